/*
 * Lays a frameless dialog over the whole parent window and keeps one card centred in it.
 * Construction, showing and resizing all lead to placeCard, which asks the size rule anew each
 * time. The close button, Escape and a press on the barrier all end in reject(), where the saving
 * flag can stop them; accept() and done() are not held back, which leaves a finished save its way
 * out.
 */
#include "desktop/shell/desktop_barrier_dialog.h"

#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/literal_texts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// `sizeRule` must hold a callable, since the constructor already calls it through
// coverParentWindow; an empty std::function would throw there.
DesktopBarrierDialog::DesktopBarrierDialog(QWidget *parent, const QString &title, const QString &caption,
                                           SizeRule sizeRule, int variant)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_sizeRule(std::move(sizeRule))
    , m_variant(variant)
{
    setModal(true);
    // Closing only hides the dialog, so the code that opened it can still read its state; deleting
    // it remains the job of its owner or parent.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("desktopDialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#desktopDialogCard { background: white; border-radius: 14px; }"));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);

    auto *header = new QWidget(m_card);
    header->setObjectName(QStringLiteral("desktopDialogHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#desktopDialogHeader { background: #FFE34D; border-top-left-radius: 14px;"
                                         " border-top-right-radius: 14px; }"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 14, 12, 14);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleText = new Text(title, header);
    titleText->setObjectName(QStringLiteral("desktopDialogTitle"));
    titleText->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 800; color: #171B21;"));
    auto *captionText = new Text(caption, header);
    captionText->setObjectName(QStringLiteral("desktopDialogCaption"));
    m_captionText = captionText;
    captionText->setStyleSheet(QStringLiteral("font-size: 12px; color: #5C4A00;"));
    titles->addWidget(titleText);
    titles->addWidget(captionText);
    headerLayout->addLayout(titles, 1);
    auto *close = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x17, 0x1B, 0x21)), QString(), header);
    close->setObjectName(QStringLiteral("desktopDialogClose"));
    setLiteralToolTip(close, QStringLiteral("关闭"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(32, 32);
    // Reaches the reject() override below, with its saving check, because a call through a pointer
    // to a virtual method is dispatched virtually.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(close, 0, Qt::AlignTop);
    cardLayout->addWidget(header);

    auto *body = new QWidget(m_card);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(body, 1);
    coverParentWindow();
}

// A dialog is a window of its own, so its geometry needs global coordinates, hence mapToGlobal.
// With neither a parent nor a screen the current geometry stays.
void DesktopBarrierDialog::coverParentWindow()
{
    if (QWidget *p = parentWidget()) {
        const QWidget *window = p->window();
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    // A hidden widget gets its resize event only when it is shown, so the card is placed directly.
    placeCard();
}

void DesktopBarrierDialog::placeCard()
{
    // A 480x600 card in a 1200x800 window lands at (360, 100). A rule that yields zero or less is
    // raised to 1 pixel, but an oversized card is not shrunk: it would stick out on both sides, so
    // the rule has to respect the window size.
    const QSize cardSize = m_sizeRule(size(), m_variant).expandedTo(QSize(1, 1));
    m_card->setGeometry(QRect(QPoint((width() - cardSize.width()) / 2, (height() - cardSize.height()) / 2), cardSize));
}

void DesktopBarrierDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_backdrop.paint(painter, QColor(0, 0, 0, 102));
}

void DesktopBarrierDialog::mousePressEvent(QMouseEvent *event)
{
    // Presses on the card that no child accepts travel up to the dialog, so the position has to be
    // checked before treating one as a barrier press.
    if (m_card->geometry().contains(event->position().toPoint()))
        QDialog::mousePressEvent(event);
    else if (m_barrierDismissible && !m_saving)
        reject();
    event->accept();
}

void DesktopBarrierDialog::setSaving(bool saving)
{
    m_saving = saving;
    // Found by the object name set in the constructor; the two names must stay equal, or the
    // button remains enabled during a save.
    if (auto *close = findChild<QPushButton *>(QStringLiteral("desktopDialogClose")))
        close->setEnabled(!saving);
}

// A close request from the window system also arrives here, through QDialog's close event, and is
// refused while saving because the dialog stays visible.
void DesktopBarrierDialog::reject()
{
    if (!m_saving)
        QDialog::reject();
}

void DesktopBarrierDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape acts as the close button, dismissible or not: every dialog can be left from the keyboard. Only a
    // press outside follows the barrier rule, so a stray click never discards what was typed.
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DesktopBarrierDialog::showEvent(QShowEvent *event)
{
    // The parent may have moved or changed size since construction. The geometry is settled before
    // the backdrop is captured.
    coverParentWindow();
    m_backdrop.capture();
    QDialog::showEvent(event);
}

void DesktopBarrierDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeCard();
}
