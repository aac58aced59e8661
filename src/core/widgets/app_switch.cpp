#include "core/widgets/app_switch.h"

#include <QPainter>

namespace {
namespace app_switch {

constexpr int trackWidth = 44;
constexpr int trackHeight = 26;
constexpr int knobMargin = 3;

} // namespace app_switch
} // namespace

AppSwitch::AppSwitch(QWidget *parent)
    : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A click does not take the focus, so the focus ring shows only for the keyboard's Tab.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QSize AppSwitch::sizeHint() const
{
    return {app_switch::trackWidth + 4, app_switch::trackHeight + 4};
}

bool AppSwitch::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    using namespace app_switch;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(QPointF((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0), QSizeF(trackWidth, trackHeight));
    const bool on = isChecked();
    QColor trackColor = on ? QColor(0xF5, 0x9E, 0x0B) : QColor(0xC9, 0xCD, 0xD4);
    if (!isEnabled())
        trackColor = on ? QColor(0xF8, 0xD8, 0x9A) : QColor(0xE5, 0xE7, 0xEB);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // The knob stands at the trailing end when on, so a mirrored screen reads its switches the way it reads.
    const qreal knob = trackHeight - 2 * knobMargin;
    const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atRight ? track.right() - knobMargin - knob : track.left() + knobMargin;
    const QRectF knobRect(x, track.top() + knobMargin, knob, knob);
    painter.setBrush(QColor(0, 0, 0, 38));
    painter.drawEllipse(knobRect.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);

    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0xF5, 0x9E, 0x0B, 140), 1.5));
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), trackHeight / 2.0 + 1.5, trackHeight / 2.0 + 1.5);
    }
}
