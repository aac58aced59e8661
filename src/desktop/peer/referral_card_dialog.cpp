/*
 * Keeps geometry as plain arithmetic apart from the code that applies it: cardGeometry works from
 * sizes alone, and placeCard feeds it what the layout asks for. The constructor leaves the card
 * empty, and callers add their widgets before showing the dialog, because the show handler is
 * where the content is measured. showReferralConfirmModal is such a caller: it fills a card, opens
 * it and suspends until the dialog finishes.
 */
#include "desktop/peer/referral_card_dialog.h"

#include "core/scope/app_scope.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_buttons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

ReferralCardDialog::ReferralCardDialog(QWidget *parent, QSize maxSize, QMargins margins, bool fixedHeight)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_maxSize(maxSize)
    , m_margins(margins)
    , m_fixedHeight(fixedHeight)
{
    setModal(true);
    // The dialog deletes itself once it is closed, so callers must not use their pointer after it
    // has finished.
    setAttribute(Qt::WA_DeleteOnClose);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("referralCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps this rule on the card itself; an unqualified one would also apply to
    // the labels and buttons inside it.
    m_card->setStyleSheet(QStringLiteral("#referralCard { background: white; border-radius: 16px; }"));
    m_layout = new QVBoxLayout(m_card);
    m_layout->setContentsMargins(20, 18, 20, 18);
    m_layout->setSpacing(12);
    coverParentWindow();
}

// Example: a window of 800x600, a maximum of 420x10000, margins of 24 and content 200 high give a
// 420x200 card at (190, 200). When the margins leave no room, each side is held at 1 so the size
// stays positive.
QRect ReferralCardDialog::cardGeometry(const QSize &window, int contentHeight) const
{
    const int width = std::max(1, std::min(m_maxSize.width(), window.width() - m_margins.left() - m_margins.right()));
    const int room = window.height() - m_margins.top() - m_margins.bottom();
    const int wanted = m_fixedHeight ? m_maxSize.height() : std::min(m_maxSize.height(), contentHeight);
    const int height = std::max(1, std::min(wanted, room));
    return {QPoint((window.width() - width) / 2, (window.height() - height) / 2), QSize(width, height)};
}

void ReferralCardDialog::coverParentWindow()
{
    if (QWidget *p = parentWidget()) {
        const QWidget *window = p->window();
        // A dialog is a window of its own, so its geometry needs screen coordinates, not the
        // parent's.
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
}

void ReferralCardDialog::placeCard()
{
    // The width does not depend on the content height, so 0 will do here. It has to be known
    // first, since word-wrapped text gets its height from its width.
    const int width = cardGeometry(size(), 0).width();
    const int content = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                      : m_layout->totalSizeHint().height();
    m_card->setGeometry(cardGeometry(size(), content));
}

void ReferralCardDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Alpha 102 of 255 is 40 percent black.
    m_backdrop.paint(painter, QColor(0, 0, 0, 102));
}

void ReferralCardDialog::mousePressEvent(QMouseEvent *event)
{
    // Presses that the card's own widgets ignore arrive here too, hence the test of the position.
    if (!m_card->geometry().contains(event->position().toPoint()))
        reject();
    event->accept();
}

void ReferralCardDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReferralCardDialog::showEvent(QShowEvent *event)
{
    // The parent may have moved or been resized since construction, so the cover is computed
    // again. The card is then placed explicitly, because an unchanged size brings no resize event.
    coverParentWindow();
    placeCard();
    m_backdrop.capture();
    QDialog::showEvent(event);
}

void ReferralCardDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The card sits in no layout of the dialog, so it has to be placed again by hand.
    placeCard();
}

QCoro::Task<bool> showReferralConfirmModal(QWidget *parent, QString title, QString content, QString confirmText,
                                           QString cancelText, bool showCancel)
{
    if (!parent)
        co_return false;
    // With a height limit of 10000 the window's room is the practical limit, so long content can
    // use all of it.
    auto *dialog = new ReferralCardDialog(parent, QSize(420, 10000), QMargins(24, 24, 24, 24), false);
    dialog->setObjectName(QStringLiteral("referralModal"));
    auto *heading = new Text(title, dialog->card());
    heading->setObjectName(QStringLiteral("referralModalTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 800; color: #111827;"));
    heading->setWordWrap(true);
    auto *body = new Text(content, dialog->card());
    body->setObjectName(QStringLiteral("referralModalContent"));
    body->setStyleSheet(QStringLiteral("font-size: 14px; color: #374151;"));
    body->setWordWrap(true);
    dialog->cardLayout()->addWidget(heading);
    dialog->cardLayout()->addWidget(body);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    if (showCancel) {
        auto *cancel = new DesktopSecondaryButton(cancelText, {}, dialog->card());
        cancel->setObjectName(QStringLiteral("referralModalCancel"));
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        buttons->addWidget(cancel);
    }
    auto *confirm = new DesktopPrimaryButton(confirmText, {}, dialog->card());
    confirm->setObjectName(QStringLiteral("referralModalConfirm"));
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(confirm);
    dialog->cardLayout()->addSpacing(6);
    dialog->cardLayout()->addLayout(buttons);
    DialogFinished finished(dialog);
    dialog->open();
    // open() returns at once and the coroutine waits here. Only the result code is used
    // afterwards, since the dialog deletes itself.
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}
