/*
 * Turns an AppDialogFrame into a bottom sheet: the card is made transparent, sized from the window
 * and set on its lower edge, the widgets it came with are hidden, and a white body inside a slide
 * transition takes their place.
 */
#include "features/inventory/catalogue/entry_bottom_sheet.h"

#include "core/widgets/app_bottom_slide_transition.h"
#include "core/widgets/app_confirm_dialog.h"
#include "features/inventory/operation/inventory_operation_page.h"

#include <QFrame>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

EntryBottomSheet EntryBottomSheet::create(InventoryOperationPage &page, const QString &frameName, const QString &bodyName,
                                          double heightShare, int cornerRadius)
{
    QWidget *window = page.window();
    auto *frame = new AppDialogFrame(&page, QString(), QString(), true);
    frame->setObjectName(frameName);
    QWidget *card = frame->card();
    // The card is only the sheet's place; the sheet slides up inside it.
    card->setStyleSheet(QStringLiteral("#appDialogCard { background: transparent; }"));
    card->setMaximumWidth(QWIDGETSIZE_MAX);
    // The window's width less 108, held between 320 and 640: 600 gives 492, 400 gives 320, and 748
    // or more gives 640.
    card->setMinimumWidth(std::min(640, std::max(320, window->width() - 108)));
    card->setFixedHeight(int(window->height() * heightShare));
    frame->layout()->setAlignment(card, Qt::AlignBottom | Qt::AlignHCenter);
    // The frame's own title, message and button row stay out of sight.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    // Must run before the sheet is inserted below, or it would be hidden too. Only one level of
    // nested layouts is searched.
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        if (item->widget())
            item->widget()->hide();
        else if (item->layout()) {
            item->layout()->setContentsMargins(0, 0, 0, 0);
            for (int j = 0; j < item->layout()->count(); ++j)
                if (QWidget *inner = item->layout()->itemAt(j)->widget())
                    inner->hide();
        }
    }
    auto *body = new QFrame;
    body->setObjectName(bodyName);
    // Selecting by the object name set above keeps this style off the widgets later placed inside
    // the body.
    body->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border-top-left-radius: %2px; border-top-right-radius: %2px; }")
                            .arg(bodyName)
                            .arg(cornerRadius));
    auto *slide = new AppBottomSlideTransition(body, true);
    column->insertWidget(0, slide, 1);
    return {frame, body};
}
