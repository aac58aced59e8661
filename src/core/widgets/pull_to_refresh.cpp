/*
 * Filters the mouse events of the area's viewport and feeds those of a left press begun at the top
 * to a vertical `PressDragTracker`. During a drag the travel sets the strip's height and the
 * list's offset together; on release it decides whether `refreshRequested()` goes out. The reload
 * belongs to the owner, who reports its start and end through `setRefreshing()`; while that flag
 * is set no new pull starts.
 */
#include "core/widgets/pull_to_refresh.h"

#include "core/scope/app_scope.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

PullToRefresh::PullToRefresh(QAbstractScrollArea *area)
    : QObject(area)
    , m_area(area)
    , m_viewport(area->viewport())
    , m_strip(new QLabel(area))
{
    m_strip->setObjectName(QStringLiteral("pullToRefreshStrip"));
    m_strip->setAlignment(Qt::AlignCenter);
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_strip->setStyleSheet(QStringLiteral("#pullToRefreshStrip { background: #EEF0F3; color: #6B7280; font-size: 12px; }"));
    m_strip->hide();
    m_viewport->installEventFilter(this);
}

int PullToRefresh::stripHeight(double travel)
{
    // Half the travel, rounded down: 111 px gives 55 and does not refresh, 112 gives 56 and does,
    // 168 and beyond stay at 84, and an upward pull gives 0.
    return int(std::clamp(std::floor(travel / 2), 0.0, double(tallest)));
}

bool PullToRefresh::releaseRefreshes(bool atTop, double travel)
{
    return atTop && stripHeight(travel) >= threshold;
}

bool PullToRefresh::atTop() const
{
    const QScrollBar *bar = m_area->verticalScrollBar();
    // A list too short to scroll has its bar at the minimum, so it can be pulled too.
    return bar->value() <= bar->minimum();
}

void PullToRefresh::showStrip(int height, const QString &chinese)
{
    const QWidget *viewport = m_area->viewport();
    m_strip->setText(AppScope::literal(m_area, chinese));
    m_strip->setGeometry(viewport->x(), viewport->y(), viewport->width(), height);
    m_strip->show();
    m_strip->raise();
}

void PullToRefresh::shiftContent(int by)
{
    // The list comes down with the pointer, uncovering the strip (at its top, so its position is `by`).
    if (auto *scroll = qobject_cast<QScrollArea *>(m_area); scroll && scroll->widget())
        scroll->widget()->move(scroll->widget()->x(), by);
}

void PullToRefresh::hideStrip()
{
    m_strip->hide();
}

void PullToRefresh::setRefreshing(bool refreshing)
{
    m_refreshing = refreshing;
    // The loading strip is 28 px high. If a reload ends during a drag, the strip is left alone,
    // since the drag is still sizing it and hides it on release.
    if (refreshing)
        showStrip(threshold / 2, QStringLiteral("加载中"));
    else if (!m_drag.isDragging())
        hideStrip();
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: while the area is torn down it is no scroll area any more.
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pullFromTop = mouse->button() == Qt::LeftButton && atTop() && !m_refreshing;
        if (m_pullFromTop)
            m_drag.press(mouse->globalPosition());
        break;
    }
    case QEvent::MouseMove: {
        // Moves go on to the viewport until the tracker locks; after that they are consumed.
        if (!m_pullFromTop || !m_drag.move(static_cast<QMouseEvent *>(event)->globalPosition()))
            break;
        const int height = stripHeight(m_drag.travel());
        if (height > 0)
            showStrip(height, height >= threshold ? QStringLiteral("松开刷新") : QStringLiteral("下拉刷新"));
        else
            hideStrip();
        shiftContent(height);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pullFromTop)
            break;
        m_pullFromTop = false;
        // A press that never became a drag is an ordinary click, and its release must reach the
        // list.
        if (!m_drag.release())
            break;
        // Strip and list go back before the signal, so a slot that calls `setRefreshing(true)` at
        // once does not have its strip hidden again.
        hideStrip();
        shiftContent(0);
        if (releaseRefreshes(true, m_drag.travel()))
            Q_EMIT refreshRequested();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
