/*
 * Draws three quarters of a circle whose start angle a timer moves on; showing the widget starts
 * the timer and hiding it stops it.
 */
#include "desktop/widgets/desktop_spinner.h"

#include <QPainter>

DesktopSpinner::DesktopSpinner(int size, qreal strokeWidth, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_stroke(strokeWidth)
    , m_color(color)
{
    setObjectName(QStringLiteral("desktopSpinner"));
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(33);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms is 30 steps, so about one second a turn; the modulo keeps the
        // angle below 360.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void DesktopSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen lies outside the arc's line: a stroke of 3 needs an inset of 2 to stay uncut.
    const qreal inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt angles are in 1/16 degree, counter-clockwise: turn clockwise by going negative.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void DesktopSpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void DesktopSpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
