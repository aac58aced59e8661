/*
 * Builds the detail dialog from a spec, shows it and suspends the coroutine until it is finished.
 * Widgets are created once, top to bottom, and an empty part of the spec mostly adds no widget.
 * Two things stay live afterwards: the pictures, repainted by one closure whenever a loader
 * delivers or a thumbnail is pressed, and the buttons, whose handlers close the dialog before
 * running the caller's action. The index of the picture on show is shared by the repaint, the
 * thumbnails and the full preview. The first repaint has to follow the opening, since it measures
 * the laid-out picture button.
 */
#include "desktop/peer/peer_detail_dialog.h"

#include "core/images/thumbnail_image_loader.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_paint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace peer_detail_dialog {

// Caps the dialog at 860 x 680 and otherwise keeps a margin of 28 px at each side and 24 px above
// and below. A 1280 x 720 window gives 860 x 672: the width hits the cap, the height does not.
QSize sizeRule(const QSize &window, int)
{
    return QSize(qMin(860, window.width() - 56), qMin(680, window.height() - 48));
}

// One price as a rounded box with the label at the left and the value at the right. Fill and
// border are the price's own colour at 6% and 12% opacity, so a new price colour needs no further
// style. The returned block belongs to `parent`.
QWidget *priceBlock(const PeerDetailPrice &price, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("peerDetailPrice"));
    QColor tint = price.color;
    tint.setAlphaF(0.06);
    QColor border = price.color;
    border.setAlphaF(0.12);
    block->setAttribute(Qt::WA_StyledBackground);
    // HexArgb writes the alpha into the colour name; the default format drops it and would give a
    // solid fill. The id selector keeps the border on the block, as a rule without a selector
    // would also reach the labels inside.
    block->setStyleSheet(QStringLiteral("#peerDetailPrice { background: %1; border: 1px solid %2; border-radius: 10px; }")
                             .arg(tint.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(block);
    row->setContentsMargins(12, 10, 12, 10);
    auto *label = new Text(price.label, block);
    styleDesktopLabel(label, price.color, 13, 600);
    auto *value = new QLabel(price.value, block);
    styleDesktopLabel(value, price.color, 18, 800);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(value);
    return block;
}

} // namespace peer_detail_dialog
} // namespace

// The handlers below copy what they need out of `spec` (the image list, `onShop`, each button's
// action), so none of them refers back to the parameter.
QCoro::Task<void> showPeerDetailDialog(QWidget *parent, PeerDetailSpec spec)
{
    // A QPointer, because the dialog can be destroyed together with its parent while this
    // coroutine waits; it then reads as null instead of dangling.
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, spec.title, QString(), &peer_detail_dialog::sizeRule);
    dialog->setObjectName(QStringLiteral("peerDetailDialog"));
    auto *body = new QWidget(dialog);
    auto *columns = new QHBoxLayout(body);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    // Left: the picture on show and the thumbnails.
    auto *left = new QWidget(body);
    left->setAttribute(Qt::WA_StyledBackground);
    left->setStyleSheet(QStringLiteral("background: #F3F4F6;"));
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(16, 16, 16, 16);
    leftColumn->setSpacing(10);
    auto *picture = new QPushButton(left);
    picture->setObjectName(QStringLiteral("peerDetailPicture"));
    picture->setFlat(true);
    picture->setCursor(Qt::PointingHandCursor);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    picture->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    leftColumn->addWidget(picture, 1);
    // Two loaders, so the large picture and the small thumbnails are each requested at a size that
    // suits them; 116 is twice the 58 px thumbnail button. Both are children of the dialog and go
    // away with it.
    auto *pictures = new ThumbnailImageLoader(QSize(900, 900), dialog);
    auto *thumbs = new ThumbnailImageLoader(QSize(116, 116), dialog);
    // Shared rather than captured by value: `refreshPictures` is copied into several connections,
    // and each copy must see the index that a thumbnail press has set.
    auto shown = std::make_shared<int>(0);
    QList<QToolButton *> thumbButtons;
    // With no picture or a single one there is no strip and `thumbButtons` stays empty, so the
    // thumbnail loop of `refreshPictures` does nothing.
    if (spec.images.size() > 1) {
        auto *strip = new QScrollArea(left);
        strip->setObjectName(QStringLiteral("peerDetailThumbs"));
        strip->setFixedHeight(64);
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(true);
        // Made without a parent because `setWidget` below hands it to the scroll area, which then
        // owns it.
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        for (int i = 0; i < spec.images.size(); ++i) {
            auto *thumb = new QToolButton(row);
            thumb->setFixedSize(58, 58);
            thumb->setIconSize(QSize(54, 54));
            thumbButtons << thumb;
            rowLayout->addWidget(thumb);
        }
        rowLayout->addStretch(1);
        strip->setWidget(row);
        leftColumn->addWidget(strip);
    }
    const QStringList images = spec.images;
    // Repaints the large picture and the thumbnails from what the loaders have now, so it can run
    // any number of times. It captures `thumbButtons` by value and must therefore be created after
    // the strip is filled. Pressing the third of three thumbnails sets the index to 2: the large
    // picture changes to `images[2]` and the amber border moves to that button.
    const auto refreshPictures = [picture, pictures, thumbs, thumbButtons, images, shown] {
        if (images.isEmpty()) {
            picture->setIcon(appIcon(QStringLiteral("gallery"), QColor(0x9C, 0xA3, 0xAF)));
            picture->setIconSize(QSize(64, 64));
            return;
        }
        const QImage image = pictures->image(images.value(*shown));
        // A null image leaves the current icon in place, so the previous picture stays visible
        // until the new one arrives and `imageReady` runs this again.
        if (!image.isNull()) {
            const QSize box = picture->size() - QSize(4, 4);
            picture->setIcon(QIcon(QPixmap::fromImage(image)));
            // Fits the whole image into the button less 4 px each way, keeping its proportions:
            // 900 x 600 in a box of 500 x 500 becomes 500 x 333.
            picture->setIconSize(image.size().scaled(box, Qt::KeepAspectRatio));
        }
        for (int i = 0; i < thumbButtons.size(); ++i) {
            const QImage small = thumbs->image(images.value(i));
            if (!small.isNull())
                thumbButtons[i]->setIcon(QIcon(QPixmap::fromImage(small)));
            thumbButtons[i]->setStyleSheet(i == *shown ? QStringLiteral("QToolButton { border: 2px solid #F59E0B; border-radius: 6px; background: white; }")
                                                       : QStringLiteral("QToolButton { border: 1px solid #E5E7EB; border-radius: 6px; background: white; }"));
        }
    };
    // The dialog is the context object, so these connections end with it and the raw widget
    // pointers in the closure are not used after their widgets are gone.
    QObject::connect(pictures, &ThumbnailImageLoader::imageReady, dialog, refreshPictures);
    QObject::connect(thumbs, &ThumbnailImageLoader::imageReady, dialog, refreshPictures);
    for (int i = 0; i < thumbButtons.size(); ++i)
        QObject::connect(thumbButtons[i], &QToolButton::clicked, dialog, [i, shown, refreshPictures] {
            *shown = i;
            refreshPictures();
        });
    // The index is read at the press, so the preview starts at the picture on show. The preview
    // runs detached because a click handler cannot await it.
    QObject::connect(picture, &QPushButton::clicked, dialog, [dialog, images, shown] {
        if (!images.isEmpty())
            startDetached(showAppImagePreview(dialog, images, *shown), QStringLiteral("peer detail preview"));
    });
    columns->addWidget(left, 5);

    // Right: shop row, name, attributes, prices, facts, group lines, buttons.
    auto *right = new QWidget(body);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(18, 16, 18, 16);
    rightColumn->setSpacing(10);
    auto *scroll = new QScrollArea(right);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("peerDetailFacts"));
    content->setStyleSheet(QStringLiteral("#peerDetailFacts { background: white; }"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    // Wraps an action for a button: close first, then act, so that whatever the action opens does
    // not appear over this dialog. An empty action just closes. The action is moved into the
    // handler, which outlives this call.
    const auto closeThen = [dialog](std::function<void()> action) {
        return [dialog, action = std::move(action)] {
            if (dialog)
                dialog->accept();
            if (action)
                action();
        };
    };
    // Either field is enough for the row. With a name but no `onShop`, a press only closes the
    // dialog.
    if (!spec.shopName.isEmpty() || spec.onShop) {
        auto *shop = new QPushButton(content);
        shop->setObjectName(QStringLiteral("peerDetailShop"));
        shop->setCursor(Qt::PointingHandCursor);
        shop->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid #E5E7EB; border-radius: 10px; "
                                           "padding: 8px 10px; background: #FAFAFA; font-weight: 700; }"));
        shop->setText(spec.shopLine.isEmpty() ? spec.shopName : spec.shopName + QStringLiteral("\n") + spec.shopLine);
        shop->setIcon(appIcon(QStringLiteral("store"), QColor(0x92, 0x40, 0x0E)));
        shop->setIconSize(QSize(28, 28));
        QObject::connect(shop, &QPushButton::clicked, dialog, closeThen(spec.onShop));
        list->addWidget(shop);
    }
    auto *name = new QLabel(spec.name.isEmpty() ? QStringLiteral("--") : spec.name, content);
    name->setObjectName(QStringLiteral("peerDetailName"));
    name->setWordWrap(true);
    styleDesktopLabel(name, QColor(0x11, 0x18, 0x27), 18, 800);
    list->addWidget(name);
    if (!spec.specs.isEmpty()) {
        auto *specs = new QLabel(content);
        specs->setWordWrap(true);
        // The format is set explicitly because a label otherwise guesses it from the text; in the
        // one-line form, markup in an attribute is shown as typed.
        specs->setTextFormat(spec.specsAsChips ? Qt::RichText : Qt::PlainText);
        if (spec.specsAsChips) {
            QStringList chips;
            for (const QString &text : spec.specs)
                chips << QStringLiteral("<span style='background:#F3F4F6;'>&nbsp;%1&nbsp;</span>").arg(text.toHtmlEscaped());
            specs->setText(chips.join(QStringLiteral("&nbsp; ")));
        } else {
            specs->setText(spec.specs.join(QStringLiteral(" · ")));
        }
        styleDesktopLabel(specs, QColor(0x6B, 0x72, 0x80), 13, 400);
        list->addWidget(specs);
    }
    for (const PeerDetailPrice &price : spec.prices)
        if (!price.value.isEmpty())
            list->addWidget(peer_detail_dialog::priceBlock(price, content));
    for (const auto &[label, value] : spec.facts) {
        // A value of nothing but spaces counts as empty here.
        if (value.trimmed().isEmpty())
            continue;
        auto *line = new QWidget(content);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto *key = new Text(label, line);
        // One width for each label lines the values up in a column across separate rows.
        key->setFixedWidth(56);
        styleDesktopLabel(key, QColor(0x6B, 0x72, 0x80), 13, 400);
        auto *text = new QLabel(value, line);
        styleDesktopLabel(text, QColor(0x11, 0x18, 0x27), 13, 600);
        row->addWidget(key);
        row->addWidget(text, 1);
        list->addWidget(line);
    }
    if (!spec.groupLines.isEmpty()) {
        auto *heading = new Text(QStringLiteral("规格明细"), content);
        styleDesktopLabel(heading, QColor(0x11, 0x18, 0x27), 14, 700);
        list->addWidget(heading);
        for (const auto &[attributes, retail] : spec.groupLines) {
            auto *line = new QWidget(content);
            line->setObjectName(QStringLiteral("peerDetailGroupLine"));
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            auto *left = new Text(attributes, line);
            styleDesktopLabel(left, QColor(0x37, 0x41, 0x51), 13, 400);
            auto *price = new QLabel(retail, line);
            styleDesktopLabel(price, QColor(0xDC, 0x26, 0x26), 13, 700);
            row->addWidget(left, 1);
            row->addWidget(price);
            list->addWidget(line);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread out.
    list->addStretch(1);
    scroll->setWidget(content);
    rightColumn->addWidget(scroll, 1);
    // Added to the outer column and not to the scrolled content, so the buttons stay in view
    // however long the facts are.
    if (!spec.buttons.isEmpty()) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        for (const PeerDetailButton &button : spec.buttons) {
            // The casts give both branches the common base type, which the conditional operator
            // needs.
            QPushButton *widget = button.primary ? static_cast<QPushButton *>(new DesktopPrimaryButton(button.label, {}, right))
                                                 : static_cast<QPushButton *>(new DesktopSecondaryButton(button.label, {}, right));
            widget->setMinimumHeight(44);
            widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            QObject::connect(widget, &QPushButton::clicked, dialog, closeThen(button.action));
            // Equal stretch shares the width evenly among the buttons.
            buttons->addWidget(widget, 1);
        }
        rightColumn->addLayout(buttons);
    }
    // Stretch 4 against the 5 of the left side: of 810 px, 450 go to the pictures and 360 to the
    // facts, as far as minimum sizes allow.
    columns->addWidget(right, 4);
    dialog->bodyLayout()->addWidget(body, 1);
    dialog->open();
    // Only after `open()` has the layout given the picture button its real size, which the fitting
    // reads.
    refreshPictures();
    DialogFinished finished(dialog);
    co_await finished;
    // Null when the dialog was destroyed during the wait. Otherwise deletion is left to the event
    // loop, so a click handler that is still running after `accept()` can finish.
    if (dialog)
        dialog->deleteLater();
}
