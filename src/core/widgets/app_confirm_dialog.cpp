/*
 * Builds a frameless dialog that covers its parent's window, dims it and centres a card holding a
 * title, a message and a row of buttons. The two coroutine functions create such a frame, fill its
 * row, connect each button to done(), open it and suspend until it has finished. The frame deletes
 * itself on closing, so nothing may use it after the await. The m_finished flag links done() and
 * the destructor, so that a waiting caller gets its answer once, however the dialog goes away.
 */
#include "core/widgets/app_confirm_dialog.h"

#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

Text *dialogText(const QString &text, int pixelSize, int weight, const QString &color, const QString &objectName,
                 QWidget *parent)
{
    auto *label = new Text(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The colour goes in first, and the later arg() calls search the text it has become part of,
    // so it must hold no percent placeholders. The title gives "color: #191919; font-size: 18px;
    // font-weight: 500".
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(color)
                             .arg(pixelSize)
                             .arg(weight));
    return label;
}

} // namespace

AppDialogFrame::AppDialogFrame(QWidget *parent, const QString &title, const QString &message,
                               bool barrierDismissible)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_barrierDismissible(barrierDismissible)
{
    // Frees the frame once done() has run; neither show function deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    // 54 px free on the left and right, none above and below; the card is at most 286 px wide.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(54, 0, 54, 0);
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("appDialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white fill and the rounding on the card itself; a bare rule would
    // be inherited by the labels and buttons inside it.
    m_card->setStyleSheet(QStringLiteral("#appDialogCard { background: white; border-radius: 14px; }"));
    m_card->setMaximumWidth(286);
    m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    outer->addWidget(m_card, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *titleBox = new QVBoxLayout;
    titleBox->setContentsMargins(28, 26, 28, 12);
    titleBox->addWidget(dialogText(title, 18, 500, QStringLiteral("#191919"), QStringLiteral("appDialogTitle"), m_card));
    column->addLayout(titleBox);

    auto *messageBox = new QVBoxLayout;
    messageBox->setContentsMargins(28, 0, 28, 22);
    messageBox->addWidget(
        dialogText(message, 15, 400, QStringLiteral("#666666"), QStringLiteral("appDialogMessage"), m_card));
    column->addLayout(messageBox);

    auto *divider = new QFrame(m_card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EDEDED;"));
    column->addWidget(divider);

    m_actionRow = new QWidget(m_card);
    m_actionRow->setFixedHeight(52);
    auto *row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addWidget(m_actionRow);
}

AppDialogFrame::~AppDialogFrame()
{
    // Destroyed while still open (its window went away): tell the waiting caller, which then finds its screen
    // gone, instead of leaving it suspended for ever. The caller resumes later, from the event loop.
    if (!m_finished) {
        // Set before the signal goes out, so a slot that leads back here finds the dialog already
        // answered.
        m_finished = true;
        Q_EMIT finished(QDialog::Rejected);
    }
}

// Returns the button unconnected: the caller decides which result a click gives. Buttons appear in
// the order of the calls.
QPushButton *AppDialogFrame::addAction(const QString &objectName, const QString &text, const QColor &color,
                                       int corners)
{
    auto *button = new QPushButton(m_actionRow);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The 14 px matches the card's own radius, so the pressed shade stays inside its rounded
    // corners. BottomLeftCorner gives 14px and 0, -1 gives 14px on both sides, and other values
    // give square corners.
    const QString left = (corners == -1 || corners == Qt::BottomLeftCorner) ? QStringLiteral("14px") : QStringLiteral("0");
    const QString right = (corners == -1 || corners == Qt::BottomRightCorner) ? QStringLiteral("14px") : QStringLiteral("0");
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                         " border-bottom-left-radius: %1; border-bottom-right-radius: %2; }"
                                         "QPushButton:pressed { background: rgba(0,0,0,20); }")
                              .arg(left, right));
    auto *inner = new QHBoxLayout(button);
    inner->setContentsMargins(4, 0, 4, 0);
    auto *label = new Text(text, button);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    // The label covers the button, which has no text of its own; presses have to pass through to
    // the button beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 400; background: transparent;")
                             .arg(color.name()));
    inner->addWidget(label);
    // The cast relies on the constructor having given the row a QHBoxLayout. Stretch 1 shares the
    // width evenly: two buttons and a 1 px divider on a 286 px card get about 142 px each.
    static_cast<QHBoxLayout *>(m_actionRow->layout())->addWidget(button, 1);
    return button;
}

// Call it between two addAction() calls, since the line lands at the current end of the row. It
// has no stretch and keeps its 1 px.
void AppDialogFrame::addActionDivider()
{
    auto *divider = new QFrame(m_actionRow);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: #E5E5E5;"));
    static_cast<QHBoxLayout *>(m_actionRow->layout())->addWidget(divider);
}

void AppDialogFrame::done(int result)
{
    // Marked before the base call, which emits finished and arranges the deletion; otherwise the
    // destructor would emit a second, rejected result. reject() ends up here too, so Escape and
    // barrier presses are covered.
    m_finished = true;
    QDialog::done(result);
}

void AppDialogFrame::coverParentWindow()
{
    if (QWidget *p = parentWidget()) {
        const QWidget *window = p->window();
        // A dialog is a window of its own and is placed in screen coordinates, hence the mapping
        // of the parent window's top left corner. Without a parent the primary screen's free area
        // is used.
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

void AppDialogFrame::showEvent(QShowEvent *event)
{
    // The geometry comes first, so the backdrop is captured with the frame already in its final
    // place. Both are done again on each show, as the parent window may have moved or changed
    // size.
    coverParentWindow();
    m_backdrop.capture();
    QDialog::showEvent(event);
}

void AppDialogFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 0x66 is 102 of 255, which is the 40 % dimming.
    m_backdrop.paint(painter, QColor(0, 0, 0, 0x66));
}

void AppDialogFrame::mousePressEvent(QMouseEvent *event)
{
    // A press that the card's widgets ignore travels up to the dialog, so the card's rectangle has
    // to be excluded here.
    if (m_barrierDismissible && !m_card->geometry().contains(event->position().toPoint()))
        reject();
    event->accept();
}

void AppDialogFrame::keyPressEvent(QKeyEvent *event)
{
    // Escape acts as a press on the barrier: it closes only a dialog whose barrier may close it.
    if (event->key() == Qt::Key_Escape) {
        if (m_barrierDismissible)
            reject();
        // Accepted even when nothing closes, and kept from QDialog, whose own handler rejects on
        // Escape whatever the barrier setting.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QCoro::Task<bool> showAppConfirmDialog(QWidget *parent, AppConfirmDialogOptions options)
{
    auto *frame = new AppDialogFrame(parent, options.title, options.message, options.barrierDismissible);
    // The row follows the text direction: in a right-to-left layout the cancel button is on the right.
    QPushButton *cancel = frame->addAction(QStringLiteral("appDialogCancel"), options.cancelText,
                                           QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
    frame->addActionDivider();
    QPushButton *confirm = frame->addAction(QStringLiteral("appDialogConfirm"), options.confirmText,
                                            options.confirmTextColor, Qt::BottomRightCorner);
    QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    QObject::connect(confirm, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Accepted); });
    frame->open();
    // open() returns at once and no click can be handled before the await below, because the event
    // loop does not run in between.
    DialogFinished finished(frame);
    const int result = co_await finished;
    // A barrier press, Escape and destruction while open all arrive as Rejected, so they read as
    // "no".
    co_return result == QDialog::Accepted;
}

QCoro::Task<void> showAppAlertDialog(QWidget *parent, QString buttonText, QString message, QString title)
{
    auto *frame = new AppDialogFrame(parent, title, message, false);
    // A single button spans the whole row, so -1 rounds both of its bottom corners. The barrier is
    // off, which leaves Escape without effect as well.
    QPushButton *button = frame->addAction(QStringLiteral("appDialogButton"), buttonText, QColor(0x57, 0x6B, 0x95), -1);
    // The result code carries no meaning here; the await below discards it.
    QObject::connect(button, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    frame->open();
    DialogFinished finished(frame);
    co_await finished;
}
