/*
 * Builds a frameless modal dialog that covers its parent's window, with a card holding two options
 * in the middle. The constructor makes the card's contents once; placeCard then measures them for
 * the card's width and sets its geometry, and does so again on show and on resize. An option tile
 * measures its wrapped tip with the routine that also draws it, so height and painting agree. A
 * tap on an option ends the dialog with that option's number, while the other ways out go through
 * reject.
 */
#include "desktop/dashboard/poster_type_dialog.h"

#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "desktop/dashboard/dashboard_home_rules.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
namespace poster_type_dialog {

QFont sizedFont(const QFont &base, qreal pixelSize, int weight)
{
    QFont font = base;
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Lays `text` out in lines of at most `width`, `lineHeight` apart; answers the lines' total height and, with a
// painter, draws them from `topLeft`.
int wrappedText(const QString &text, const QFont &font, int width, qreal lineHeight, QPainter *painter = nullptr,
                QPointF topLeft = {})
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, since it decides where this line ends
        // and the next one begins.
        line.setLineWidth(std::max(1, width));
        // Each line sits in the middle of its line box.
        line.setPosition(QPointF(0, lines * lineHeight + (lineHeight - line.height()) / 2));
        ++lines;
    }
    layout.endLayout();
    if (painter)
        layout.draw(painter, topLeft);
    // At a tip size of 12.5 the line height is 16.875, so two lines need 33.75 and the answer is
    // 34; rounding down would cut the last line short.
    return int(std::ceil(lines * lineHeight));
}

// One option: a light grey tile holding the coloured icon box, the title above the tip, and a chevron.
class PosterOption : public QAbstractButton
{
public:
    PosterOption(const QString &title, const QString &tip, const QString &icon, const QColor &background,
                 const QColor &iconColor, QWidget *context, QWidget *parent)
        : QAbstractButton(parent)
        , m_tip(tip)
        , m_iconName(icon)
        , m_background(background)
        , m_iconColor(iconColor)
        , m_titleSize(dashboard_home::localeFontSize(context, 15, 13.8))
        , m_tipSize(dashboard_home::localeFontSize(context, 12.5, 11.8))
    {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        // Height for the width it gets: a tip in a long language takes two lines.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Adds one title line, a gap of 4 and the wrapped tip, with the same fonts, width and line
    // height as paintEvent; if the two drifted apart, the tip would be clipped or off centre. The
    // 42 px icon is the floor, so a tile asks for at least 70 px.
    int heightForWidth(int width) const override
    {
        const int text = QFontMetrics(titleFont()).height() + 4
                         + wrappedText(m_tip, tipFont(), textWidth(width), m_tipSize * 1.35);
        return std::max(42, text) + 2 * padding;
    }
    // 424 is the widest card, 460, less the content's side margins of 18 each.
    QSize sizeHint() const override { return {424, heightForWidth(424)}; }
    QSize minimumSizeHint() const override { return {200, 42 + 2 * padding}; }
    QFont titleFont() const { return sizedFont(font(), m_titleSize, QFont::Bold); }
    QFont tipFont() const { return sizedFont(font(), m_tipSize, QFont::Normal); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QColor(0xE5, 0xE7, 0xEB), 1));
        painter.setBrush(isDown() ? QColor(0xF3, 0xF4, 0xF6) : QColor(0xF9, 0xFA, 0xFB));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const QRect box(padding, (height() - 42) / 2, 42, 42);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(box, 12, 12);
        paintAppIcon(painter, box.adjusted(10, 10, -10, -10), m_iconName, m_iconColor, 22);

        const QFont title = titleFont();
        const int titleHeight = QFontMetrics(title).height();
        const int width = textWidth(this->width());
        const int tipHeight = wrappedText(m_tip, tipFont(), width, m_tipSize * 1.35);
        const int top = (height() - (titleHeight + 4 + tipHeight)) / 2;
        // QRect::right() is one less than the true edge, hence the + 1: 55 + 1 + 12 gives 68, the
        // same left part that textWidth takes off.
        const int left = box.right() + 1 + 12;
        painter.setFont(title);
        painter.setPen(QColor(0x11, 0x18, 0x27));
        // The title gets a single line, as heightForWidth assumes, so one that is too long ends in
        // an ellipsis.
        painter.drawText(QRect(left, top, width, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(title).elidedText(text(), Qt::ElideRight, width));
        painter.setPen(QColor(0x6B, 0x72, 0x80));
        wrappedText(m_tip, tipFont(), width, m_tipSize * 1.35, &painter, QPointF(left, top + titleHeight + 4));
        paintAppIcon(painter, QRect(this->width() - padding - 16, (height() - 16) / 2, 16, 16),
                     QStringLiteral("arrow_forward"), QColor(0x9C, 0xA3, 0xAF), 16);
    }

private:
    static constexpr int padding = 14;
    // Takes off the icon side (14 + 42 + 12 = 68) and the chevron side (8 + 16 + 14 = 38): a tile
    // 424 wide leaves 318 for the text.
    static int textWidth(int width) { return width - (padding + 42 + 12) - (8 + 16 + padding); }

    QString m_tip;
    QString m_iconName;
    QColor m_background;
    QColor m_iconColor;
    qreal m_titleSize;
    qreal m_tipSize;
};

QLabel *sizedLabel(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(sizedFont(parent->font(), pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

} // namespace poster_type_dialog
} // namespace

PosterTypeDialog::PosterTypeDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    using namespace poster_type_dialog;
    using dashboard_home::localeFontSize;
    setObjectName(QStringLiteral("posterTypeDialog"));
    setModal(true);

    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("posterTypeCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#posterTypeCard { background: white; border-radius: 16px; }"));
    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_card);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so the tips wrap to it and the horizontal bar can
    // stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the viewport and the content could fill their own square background over the
    // card's rounded corners.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    cardLayout->addWidget(m_scroll);

    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(m_content);
    icon->setPixmap(appIcon(QStringLiteral("qr_code"), QColor(0x11, 0x18, 0x27)).pixmap(22, 22));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = sizedLabel(AppScope::literal(parent, QStringLiteral("门店码")), localeFontSize(parent, 17, 15.5),
                               QFont::Black, QColor(0x11, 0x18, 0x27), m_content);
    title->setObjectName(QStringLiteral("posterTypeTitle"));
    QLabel *subtitle =
        sizedLabel(AppScope::t(parent, QStringLiteral("homePage.poster.selectorTitle"), QStringLiteral("选择海报类型")),
                   localeFontSize(parent, 12.5, 11.8), QFont::Normal, QColor(0x6B, 0x72, 0x80), m_content);
    subtitle->setObjectName(QStringLiteral("posterTypeSubtitle"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x6B, 0x72, 0x80)), QString(), m_content);
    close->setObjectName(QStringLiteral("posterTypeClose"));
    close->setToolTip(AppScope::literal(parent, QStringLiteral("关闭")));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedSize(32, 32);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *customer = new PosterOption(
        AppScope::t(parent, QStringLiteral("homePage.poster.customerOption"), QStringLiteral("顾客价海报")),
        AppScope::t(parent, QStringLiteral("homePage.poster.customerPriceTip"), QStringLiteral("扫码后顾客只会看到零售价")),
        QStringLiteral("store"), QColor(0xDB, 0xEA, 0xFE), QColor(0x25, 0x63, 0xEB), parent, m_content);
    customer->setObjectName(QStringLiteral("posterCustomer"));
    auto *peer = new PosterOption(
        AppScope::t(parent, QStringLiteral("homePage.poster.peerOption"), QStringLiteral("同行价海报")),
        AppScope::t(parent, QStringLiteral("homePage.poster.peerPriceTip"), QStringLiteral("扫码后同行会看到零售价和同行价")),
        QStringLiteral("customers"), QColor(0xFF, 0xED, 0xD5), QColor(0xEA, 0x58, 0x0C), parent, m_content);
    peer->setObjectName(QStringLiteral("posterPeer"));
    // done() takes the option's number as the result; accept() could report no more than 1, which
    // is `customer`.
    connect(customer, &QAbstractButton::clicked, this, [this] { done(PosterTypeDialog::customer); });
    connect(peer, &QAbstractButton::clicked, this, [this] { done(PosterTypeDialog::peer); });
    column->addSpacing(8);
    column->addWidget(customer);
    column->addSpacing(10);
    column->addWidget(peer);
    column->addStretch(1);
    // setWidget takes ownership of the content, which was made without a parent, and needs the
    // content's layout in place before the call.
    m_scroll->setWidget(m_content);

    // A dialog is a window of its own and is placed in screen coordinates, so the parent window's
    // corner is mapped to the screen. Without a parent the dialog covers the primary screen's
    // available area.
    if (QWidget *p = parentWidget()) {
        const QWidget *window = p->window();
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    // Qt holds back the resize event of a widget not yet shown, so the card is placed here to have
    // a geometry before the first show.
    placeCard();
}

// A window of 1000 by 700 with 300 of content gives a card of 460 by 300 at (270, 200); a window
// 400 wide gives a card of 328, starting at 36. The lower bound of 1 keeps the size positive in a
// tiny window.
QRect PosterTypeDialog::cardGeometry(const QSize &window, int contentHeight)
{
    const int width = std::max(1, std::min(460, window.width() - 2 * 36));
    const int height = std::max(1, std::min(contentHeight, window.height() - 2 * 28));
    return {QPoint((window.width() - width) / 2, (window.height() - height) / 2), QSize(width, height)};
}

// The content's height depends on how its texts wrap, so the width is settled first, by the same
// formula as in cardGeometry. A change to one must be made in the other, or the height is measured
// for a width the card doesn't get.
void PosterTypeDialog::placeCard()
{
    const int width = std::max(1, std::min(460, this->width() - 2 * 36));
    const int content = m_content->layout()->totalHeightForWidth(width);
    // A scroll bar only where the window is too low for the options: one shown needlessly would narrow the
    // content, wrap its tips and so keep itself needed.
    m_scroll->setVerticalScrollBarPolicy(content <= height() - 2 * 28 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_card->setGeometry(cardGeometry(size(), content));
}

void PosterTypeDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_backdrop.paint(painter, QColor(0, 0, 0, 102));
}

// The card is a direct child, so its geometry and the event's position share the dialog's
// coordinates. A press that reaches the dialog from a blank part of the card is accepted and goes
// no further.
void PosterTypeDialog::mousePressEvent(QMouseEvent *event)
{
    if (!m_card->geometry().contains(event->position().toPoint()))
        reject();
    event->accept();
}

void PosterTypeDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The parent's window may have moved or changed size since construction, so the geometry is taken
// again, and the backdrop is captured after that. Without a parent the dialog keeps the geometry
// it has.
void PosterTypeDialog::showEvent(QShowEvent *event)
{
    if (QWidget *p = parentWidget()) {
        const QWidget *window = p->window();
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    }
    placeCard();
    m_backdrop.capture();
    QDialog::showEvent(event);
}

void PosterTypeDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeCard();
}
