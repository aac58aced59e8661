// Pull-to-refresh for a scroll area with a mouse: a press-drag down that starts while the list stands at its top
// brings the list down at half the pointer's pace, uncovering a strip above it ("下拉刷新", then "松开刷新" once
// past the threshold); let go there, it asks for a reload and shows "加载中" over the list's top edge until the
// owner says the reload is over. A pull that starts anywhere but the top, or goes back above the threshold
// before letting go, does nothing. Controls in the list keep their own presses. The keyboard way (F5) is the
// page's own shortcut.
#pragma once

#include "core/widgets/press_drag.h"

#include <QObject>
#include <QPointer>

class QAbstractScrollArea;
class QLabel;
class QWidget;

class PullToRefresh : public QObject
{
    Q_OBJECT
public:
    static constexpr int threshold = 56;
    static constexpr int tallest = 84;

    // Watches `area` (and is deleted with it).
    explicit PullToRefresh(QAbstractScrollArea *area);

    // The strip's height for a pull of `travel` px (negative is upwards).
    static int stripHeight(double travel);
    // Whether letting go of a pull of `travel` px that started with the list `atTop` asks for a reload.
    static bool releaseRefreshes(bool atTop, double travel);

    void setRefreshing(bool refreshing);
    bool isRefreshing() const { return m_refreshing; }

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop() const;
    void showStrip(int height, const QString &chinese);
    void hideStrip();
    void shiftContent(int by);

    QAbstractScrollArea *m_area;
    QWidget *m_viewport;
    QLabel *m_strip;
    PressDragTracker m_drag{Qt::Vertical};
    bool m_pullFromTop = false;
    bool m_refreshing = false;
};
