/*
 * Paints the account pages' backdrop and lays out their top bar by hand. The background widget
 * fills itself with the page colour, then adds two radial glows placed relative to its current
 * size, while a margin-free layout stretches the child over it. The bar has no layout: resizes,
 * layout requests, showing, direction changes and a new top inset all lead to place(), which sets
 * the positions of the button and the title. The arrow is a drawn picture, so a direction change
 * also has to redraw it.
 */
#include "core/widgets/auth_page_background.h"

#include "core/routing/app_page_back.h"
#include "core/widgets/literal_texts.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void paintGlow(QPainter &painter, const QRect &circle, const QList<QPair<qreal, QColor>> &stops)
{
    // The radius is half the circle's width, so stop 1.0 falls on its edge. With the top glow's
    // radius of 200, the stop at 0.74 lies 148 px from the centre.
    QRadialGradient gradient(QRectF(circle).center(), circle.width() / 2.0);
    for (const auto &[at, colour] : stops)
        gradient.setColorAt(at, colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(circle);
}

// A rounded back chevron pointing to the start edge.
QIcon backArrow(bool rightToLeft)
{
    const int side = 27;
    QPixmap pixmap(side * 2, side * 2);
    // Set before the painter opens, so the path is given in 27 logical units while the pixmap
    // holds 54x54 device pixels.
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x17, 0x1B, 0x21), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(17.0, 4.5);
    path.lineTo(8.0, 13.5);
    path.lineTo(17.0, 22.5);
    // Mirrors x to 27 - x: the tip moves from 8 to 19 and the open ends from 17 to 10, so the
    // chevron points right.
    if (rightToLeft)
        path = QTransform(-1, 0, 0, 1, side, 0).map(path);
    painter.drawPath(path);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

AuthPageBackground::AuthPageBackground(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_child)
        layout->addWidget(m_child);
}

QColor AuthPageBackground::pageColor()
{
    return QColor(0xFF, 0xFD, 0xF8);
}

QRect AuthPageBackground::topGlowRect(const QSize &size)
{
    // The circle reaches 180 px past the right edge and 220 px above the top: on a page 400 wide
    // it spans x 180 to 580 and y -220 to 180.
    return QRect(size.width() + 180 - 400, -220, 400, 400);
}

QRect AuthPageBackground::bottomGlowRect(const QSize &size)
{
    // The circle's top lies 120 px above the page's bottom edge and the other 180 px fall below
    // it; 145 px are cut off on the left.
    return QRect(-145, size.height() + 180 - 300, 300, 300);
}

void AuthPageBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), pageColor());
    paintGlow(painter, topGlowRect(size()),
              {{0.0, QColor::fromRgba(0xFFFFD83D)}, {0.48, QColor::fromRgba(0xFFFFE98D)},
               {0.74, QColor::fromRgba(0x00FFEFB3)}, {1.0, QColor::fromRgba(0x00FFEFB3)}});
    paintGlow(painter, bottomGlowRect(size()),
              {{0.0, QColor::fromRgba(0xFFFFEAA0)}, {0.46, QColor::fromRgba(0x94FFEAA0)},
               {0.74, QColor::fromRgba(0x00FFEAA0)}, {1.0, QColor::fromRgba(0x00FFEAA0)}});
}

AuthPageNavBar::AuthPageNavBar(QWidget *title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_back(new QToolButton(this))
{
    if (m_title)
        m_title->setParent(this);
    m_back->setObjectName(QStringLiteral("authPageNavBack"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIconSize(QSize(27, 27));
    m_back->setFixedSize(48, barHeight);
    m_back->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
    setLiteralToolTip(m_back, QStringLiteral("返回"));
    connect(m_back, &QToolButton::clicked, this, &AuthPageNavBar::backRequested);
    AppPageBack::markBackControl(m_back);
    updateArrow();
    setFixedHeight(barHeight);
}

void AuthPageNavBar::setSafeAreaTop(int pixels)
{
    // Negative insets count as zero. The explicit place() moves the button and title at once, even
    // when the height stays the same or the bar is hidden and its resize event is still to come.
    m_safeAreaTop = qMax(0, pixels);
    setFixedHeight(barHeight + m_safeAreaTop);
    place();
}

QSize AuthPageNavBar::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), barHeight + m_safeAreaTop);
}

bool AuthPageNavBar::event(QEvent *event)
{
    // The title asks for a new layout when its text changes; the bar has no layout of its own. A bar that was
    // hidden then (its page under another, the language switched) is not asked: it places its title as it shows.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        place();
    return QWidget::event(event);
}

void AuthPageNavBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AuthPageNavBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        updateArrow();
        place();
    }
}

void AuthPageNavBar::updateArrow()
{
    m_back->setIcon(backArrow(isRightToLeft()));
}

void AuthPageNavBar::place()
{
    const int inset = 8;
    // In a bar 360 wide the button stands at x = 8, or at 360 - 8 - 48 = 304 when mirrored.
    const int backX = isRightToLeft() ? width() - inset - m_back->width() : inset;
    m_back->move(backX, m_safeAreaTop);
    if (!m_title)
        return;
    // Centred in the bar; a long title stops short of the back button rather than running under it.
    const int room = qMax(0, width() - 2 * (inset + m_back->width()));
    // The button's room is kept free on both sides so that the title stays centred: 360 - 2 * 56
    // leaves 248 px. A title 300 wide is cut to 248 and starts at 56; one 100 wide starts at 130.
    const QSize hint = m_title->sizeHint();
    const int w = qMin(hint.width(), room);
    const int h = qMin(qMax(hint.height(), 0), int(barHeight));
    m_title->setGeometry((width() - w) / 2, m_safeAreaTop + (barHeight - h) / 2, w, h);
}
