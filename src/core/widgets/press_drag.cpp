/*
 * Follows one press from `press()` through `move()` to `release()` or `cancel()`, taking the
 * distance from the press point and the speed from the last two points. `dragSettlesPast()` keeps
 * no state: callers hand it figures already signed towards their goal.
 */
#include "core/widgets/press_drag.h"

#include <cmath>

bool dragSettlesPast(double travel, double velocity, double extent)
{
    if (velocity > 240)
        return true;
    if (velocity < -240)
        return false;
    return travel >= 0.42 * extent;
}

PressDragTracker::PressDragTracker(Qt::Orientation axis)
    : m_axis(axis)
{
}

double PressDragTracker::along(QPointF delta) const
{
    return m_axis == Qt::Horizontal ? delta.x() : delta.y();
}

double PressDragTracker::across(QPointF delta) const
{
    return m_axis == Qt::Horizontal ? delta.y() : delta.x();
}

void PressDragTracker::press(QPointF screenPos)
{
    m_pressed = true;
    m_dragging = false;
    m_pressPos = screenPos;
    m_lastPos = screenPos;
    m_clock.start();
    m_lastMs = 0;
    m_travel = 0;
    m_velocity = 0;
}

bool PressDragTracker::move(QPointF screenPos)
{
    if (!m_pressed)
        return false;
    const QPointF delta = screenPos - m_pressPos;
    if (!m_dragging) {
        // On the horizontal axis (9, 5) locks, (7, 0) is too short and (9, 12) too steep. Once
        // locked, the test is not repeated, so the drag may come back or wander across.
        if (std::abs(along(delta)) < lockDistance || std::abs(along(delta)) < std::abs(across(delta)))
            return false;
        m_dragging = true;
    }
    const qint64 now = m_clock.elapsed();
    // Two moves within the same millisecond would divide by zero, so the earlier speed stands.
    if (now > m_lastMs)
        m_velocity = along(screenPos - m_lastPos) * 1000.0 / double(now - m_lastMs);
    m_lastPos = screenPos;
    m_lastMs = now;
    m_travel = along(delta);
    return true;
}

bool PressDragTracker::release()
{
    const bool wasDragging = m_dragging;
    m_pressed = false;
    m_dragging = false;
    // A pointer held still sends no moves, so without this the last speed would outlive the pause.
    if (wasDragging && m_clock.elapsed() - m_lastMs > flingPauseMs)
        m_velocity = 0;
    return wasDragging;
}

void PressDragTracker::cancel()
{
    m_pressed = false;
    m_dragging = false;
    m_travel = 0;
    m_velocity = 0;
}
