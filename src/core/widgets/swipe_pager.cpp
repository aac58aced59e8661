/*
 * Keeps the pages side by side in one wide child widget and shows a page by moving that widget to
 * minus the index times the width. Press, move and release go through a horizontal
 * `PressDragTracker`, and the release ends either in a tap or in `setCurrentIndex()`. The row is
 * moved through `placeRow()`, which stops a running slide first. `m_index` changes as soon as the
 * target is chosen, before the row has arrived.
 */
#include "core/widgets/swipe_pager.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

SwipePager::SwipePager(QWidget *parent)
    : QWidget(parent)
    , m_row(new QWidget(this))
    , m_animation(new QPropertyAnimation(m_row, "pos", this))
{
    setObjectName(QStringLiteral("swipePager"));
    m_row->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
}

int SwipePager::pageAfterSwipe(int current, int count, double travel, double velocity, double pageWidth)
{
    if (count <= 0)
        return current;
    current = std::clamp(current, 0, count - 1);
    // Leftward figures are negated because `dragSettlesPast()` wants them signed towards the goal.
    // At width 400 a slow drag of -180 goes on to the next page, -150 springs back, and -180 let
    // go at +300 px/s stays too.
    if (travel < 0 && current + 1 < count && dragSettlesPast(-travel, -velocity, pageWidth))
        return current + 1;
    if (travel > 0 && current > 0 && dragSettlesPast(travel, velocity, pageWidth))
        return current - 1;
    return current;
}

void SwipePager::addPage(QWidget *page)
{
    page->setParent(m_row);
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pages.append(page);
    page->show();
    // Reuses the resize layout, which ignores its event, so null will do; it also cuts short a
    // slide under way.
    resizeEvent(nullptr);
}

void SwipePager::setCurrentIndex(int index, bool animated)
{
    if (m_pages.isEmpty())
        return;
    index = std::clamp(index, 0, count() - 1);
    const bool changed = index != m_index;
    // Set before the row is placed, since `restingOffset()` reads it. An unchanged index still
    // places the row, which brings it back after a short drag.
    m_index = index;
    placeRow(restingOffset(), animated);
    if (changed)
        Q_EMIT currentChanged(m_index);
}

int SwipePager::rowOffset() const
{
    return m_row->x();
}

double SwipePager::restingOffset() const
{
    return -double(m_index) * width();
}

void SwipePager::placeRow(double offset, bool animated)
{
    const QPoint target(int(std::lround(offset)), 0);
    m_animation->stop();
    if (!animated || !isVisible()) {
        m_row->move(target);
        return;
    }
    // Starting from where the row stands lets an interrupted slide or a released drag go on
    // without a jump.
    m_animation->setStartValue(m_row->pos());
    m_animation->setEndValue(target);
    m_animation->start();
}

void SwipePager::resizeEvent(QResizeEvent *)
{
    m_row->resize(width() * std::max(1, count()), height());
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setGeometry(i * width(), 0, width(), height());
    placeRow(restingOffset(), false);
}

void SwipePager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_drag.press(event->globalPosition());
    event->accept();
}

void SwipePager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drag.move(event->globalPosition()))
        return;
    m_animation->stop();
    // Past either end the row follows at a third of the pointer's pace.
    const double lowest = -double(std::max(0, count() - 1)) * width();
    // On the first page a drag 90 px to the right shows as 30. On the last of three pages at width
    // 400, 90 px to the left makes -890, shown as -830.
    double offset = restingOffset() + m_drag.travel();
    if (offset > 0)
        offset /= 3;
    else if (offset < lowest)
        offset = lowest + (offset - lowest) / 3;
    placeRow(offset, false);
}

void SwipePager::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag.isPressed())
        return;
    if (!m_drag.release()) {
        // Let go outside the pager, a press is no tap.
        if (!m_pages.isEmpty() && rect().contains(event->position().toPoint()))
            Q_EMIT tapped(m_index);
        return;
    }
    // Also springs back when the page stays.
    setCurrentIndex(pageAfterSwipe(m_index, count(), m_drag.travel(), m_drag.velocity(), width()));
}
