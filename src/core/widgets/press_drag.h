// The press-and-drag reading that the sideways swipes and the pull-down gestures share: a left-button press that
// becomes a drag once it has travelled 8 px along its axis and further along it than across it, with the
// pointer's speed along the axis at the last move. A pause of more than 100 ms before letting go is no fling.
#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <Qt>

// Whether a drag passes its settle point: `travel` and `velocity` (px/s) are signed towards the goal, `extent`
// is the full travel. A fling of more than 240 px/s decides by its direction; otherwise 42 % of the extent.
bool dragSettlesPast(double travel, double velocity, double extent);

class PressDragTracker
{
public:
    static constexpr double lockDistance = 8;
    static constexpr qint64 flingPauseMs = 100;

    explicit PressDragTracker(Qt::Orientation axis);

    // Points are screen points, so a moving widget under the pointer does not disturb the reading.
    void press(QPointF screenPos);
    // True while the press is a drag (from the move that locks it onto the axis).
    bool move(QPointF screenPos);
    // Ends the press; true when it was a drag. `travel()` and `velocity()` keep the drag's end.
    bool release();
    void cancel();

    bool isPressed() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    // Along the axis, from the press point (right and down are positive).
    double travel() const { return m_travel; }
    double velocity() const { return m_velocity; }

private:
    double along(QPointF delta) const;
    double across(QPointF delta) const;

    Qt::Orientation m_axis;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
    double m_travel = 0;
    double m_velocity = 0;
};
