/*
 * Moves a child as large as this widget by a position from 0 to 1, shifting it down by the missing
 * share of the height. setShown() and the first show event pick a target, animateTo() runs towards
 * it, and each value passes through setPosition(), which places the child and then emits
 * positionChanged. Resizing places the child again at the same position.
 */
#include "core/widgets/app_bottom_slide_transition.h"

#include <QShowEvent>
#include <QSysInfo>
#include <QVariantAnimation>

namespace {

QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

bool runsOnAndroid()
{
    return QSysInfo::productType() == QLatin1String("android");
}

} // namespace

AppBottomSlideTransition::AppBottomSlideTransition(QWidget *child, bool visible, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_visible(visible)
    , m_animation(new QVariantAnimation(this))
{
    if (m_child)
        m_child->setParent(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toDouble()); });
    // Hidden from the start: no pointer input and out of place. Shown from the start: the slide in waits for
    // the first appearance.
    if (m_child)
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents, !m_visible);
}

AppBottomSlideTransition::Motion AppBottomSlideTransition::motion(bool showing, bool android)
{
    if (android)
        return showing ? Motion{160, cubic(0.32, 0.72, 0.0, 1.0)} : Motion{160, cubic(0.4, 0.0, 1.0, 1.0)};
    return Motion{200, QEasingCurve(showing ? QEasingCurve::OutCubic : QEasingCurve::InCubic)};
}

void AppBottomSlideTransition::setShown(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_child)
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    // Before the first appearance a request to show is only recorded; showEvent() then starts the
    // slide, so it is not spent while the widget is out of sight.
    if (m_appeared || !visible)
        animateTo(visible ? 1.0 : 0.0);
}

void AppBottomSlideTransition::animateTo(double target)
{
    const Motion timing = motion(target > m_position, runsOnAndroid());
    m_animation->stop();
    // qFuzzyCompare is unreliable when one value is 0, so both are raised by 1.
    if (qFuzzyCompare(1.0 + m_position, 1.0 + target))
        return;
    // From the current position, so a quick switch back turns around without a jump. The stopped animation
    // reports a value for each setting changed at the time it stopped; those are no positions of the panel.
    {
        const QSignalBlocker quiet(m_animation);
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(target);
        m_animation->setDuration(timing.durationMs);
        m_animation->setEasingCurve(timing.curve);
    }
    m_animation->start();
}

void AppBottomSlideTransition::setPosition(double position)
{
    if (position == m_position)
        return;
    m_position = position;
    placeChild();
    Q_EMIT positionChanged(position);
}

void AppBottomSlideTransition::placeChild()
{
    if (!m_child)
        return;
    // At height 200 and position 0.25 the child sits 150 pixels down; this widget's bounds clip
    // what sticks out.
    const int shift = qRound((1.0 - m_position) * height());
    m_child->setGeometry(0, shift, width(), height());
}

QSize AppBottomSlideTransition::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QWidget::sizeHint();
}

QSize AppBottomSlideTransition::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QWidget::minimumSizeHint();
}

void AppBottomSlideTransition::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

void AppBottomSlideTransition::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and do not count as the first appearance.
    if (!m_appeared && !event->spontaneous()) {
        m_appeared = true;
        // setPosition() ignores an unchanged value, so a child still at 0 needs placing here.
        placeChild();
        if (m_visible)
            animateTo(1.0);
    }
}
