/*
 * Shows a block of text in an AppDialogFrame whose own widgets are hidden and replaced by a new
 * column. The coroutine sets the card's height once before opening, and the drag bar later resizes
 * that same card. Both heights go through smartEntryTextSheetHeight, so opening and dragging obey
 * the same limits. Closing ends the frame, and the coroutine, which waits on DialogFinished,
 * completes after that.
 */
#include "features/smart_entry/presentation/smart_entry_text_sheet.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/dialog_finished.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_text_sheet {

// The grab bar at the sheet's top: dragging it up makes the sheet taller.
class DragBar : public QWidget
{
public:
    // Both pointers are borrowed. The bar sits inside the card it resizes, so it is destroyed
    // along with it.
    DragBar(QWidget *card, QWidget *window, QWidget *parent) : QWidget(parent), m_card(card), m_window(window)
    {
        setObjectName(u"smart-entry-text-sheet-handle"_s);
        setFixedHeight(18);
        setCursor(Qt::SizeVerCursor);
        auto *line = new QHBoxLayout(this);
        // 18 px of height less 7 above and 7 below leaves exactly the 4 px of the visible line.
        line->setContentsMargins(0, 7, 0, 7);
        auto *bar = new QFrame(this);
        bar->setFixedSize(40, 4);
        bar->setStyleSheet(u"background:#D1D5DB;border-radius:2px;"_s);
        line->addWidget(bar, 0, Qt::AlignHCenter);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Global coordinates are needed because the bar moves with the card's top edge: a local y
        // would shift under the pointer during the drag.
        m_startY = event->globalPosition().y();
        m_startHeight = m_card->height();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // Screen y grows downwards, so moving up adds height: pressed at y 500 on a 400 px card
        // and moved to 450, it asks for 450 px. Measuring from the press rather than the last move
        // keeps an overshoot past a limit from adding up.
        const int wanted = m_startHeight + int(std::lround(m_startY - event->globalPosition().y()));
        m_card->setFixedHeight(smartEntryTextSheetHeight(m_window->height(), wanted));
        event->accept();
    }

private:
    QWidget *m_card;
    QWidget *m_window;
    double m_startY = 0;
    int m_startHeight = 0;
};

} // namespace smart_entry_text_sheet
} // namespace

int smartEntryTextSheetHeight(int windowHeight, int wanted)
{
    const int low = int(std::lround(windowHeight * 0.32));
    const int high = int(std::lround(windowHeight * 0.85));
    // std::clamp requires its lower bound not to exceed the upper one, which the inner max
    // ensures. For a 1000 px window the range is 320..850, so a wanted 900 becomes 850.
    return std::clamp(wanted, low, std::max(low, high));
}

QCoro::Task<void> showSmartEntryRecognizedText(QWidget *page, QString text)
{
    QWidget *window = page->window();
    auto *frame = new AppDialogFrame(page, QString(), QString(), true);
    frame->setObjectName(u"smart-entry-text-sheet"_s);
    QWidget *card = frame->card();
    card->setMaximumWidth(QWIDGETSIZE_MAX);
    // A 1000 px window gives 720, a 600 px one gives 492, and a 400 px one gives 320 because 292
    // is below the floor.
    card->setMinimumWidth(std::min(720, std::max(320, window->width() - 108)));
    card->setFixedHeight(smartEntryTextSheetHeight(window->height(), int(std::lround(window->height() * 0.55))));
    // With the card held to the bottom, a change of height moves its top edge, which is what the
    // drag bar relies on.
    frame->layout()->setAlignment(card, Qt::AlignBottom | Qt::AlignHCenter);
    card->setStyleSheet(u"#appDialogCard { background: white; border-top-left-radius: 14px; border-top-right-radius: 14px; }"_s);
    // The frame's own title, message and button row stay empty: the sheet has its header at the top.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    // This must run before the sheet is inserted into the same column, or the sheet would be
    // hidden too. A nested layout cannot be hidden itself, so its margins are zeroed and its
    // direct widgets are hidden.
    for (int i = 0; i < column->count(); ++i) {
        if (QLayoutItem *item = column->itemAt(i); item && item->widget())
            item->widget()->hide();
        else if (item && item->layout()) {
            item->layout()->setContentsMargins(0, 0, 0, 0);
            for (int j = 0; j < item->layout()->count(); ++j)
                if (QWidget *inner = item->layout()->itemAt(j)->widget())
                    inner->hide();
        }
    }
    auto *sheet = new QWidget(card);
    auto *body = new QVBoxLayout(sheet);
    body->setContentsMargins(16, 0, 16, 12);
    body->setSpacing(6);
    body->addWidget(new smart_entry_text_sheet::DragBar(card, window, sheet));
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(AppScope::literal(page, u"识别文字"_s), sheet);
    title->setObjectName(u"smart-entry-text-sheet-title"_s);
    title->setStyleSheet(u"font-size:16px;font-weight:700;color:#111827;"_s);
    auto *close = new QPushButton(AppScope::literal(page, u"关闭"_s), sheet);
    close->setObjectName(u"smart-entry-text-sheet-close"_s);
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(u"QPushButton{border:none;color:#2563EB;font-size:14px;padding:6px 10px;}"_s);
    header->addWidget(title, 1);
    header->addWidget(close);
    body->addLayout(header);
    auto *divider = new QFrame(sheet);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background:#EEF0F3;border:none;"_s);
    body->addWidget(divider);
    auto *content = new QPlainTextEdit(sheet);
    content->setObjectName(u"smart-entry-text-sheet-text"_s);
    content->setReadOnly(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->setFrameShape(QFrame::NoFrame);
    content->setStyleSheet(u"QPlainTextEdit{font-size:14px;color:#1F2937;background:white;}"_s);
    content->setPlainText(text);
    body->addWidget(content, 1);
    column->insertWidget(0, sheet, 1);
    QObject::connect(close, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    // open() returns at once, so the wait below is what keeps the task unfinished while the dialog
    // is up.
    frame->open();
    DialogFinished finished(frame);
    co_await finished;
}
