/*
 * Each operation emits its signal on the one shared instance and then finishes without suspending,
 * so directly connected listeners run first.
 */
#include "core/widget_support/dashboard_home_widget_sync.h"

DashboardHomeWidgetSync &DashboardHomeWidgetSync::instance()
{
    static DashboardHomeWidgetSync bridge;
    return bridge;
}

QCoro::Task<void> DashboardHomeWidgetSync::sync(HomeWidgetSummary summary)
{
    Q_EMIT instance().summarySynced(summary);
    co_return;
}

QCoro::Task<void> DashboardHomeWidgetSync::clear()
{
    Q_EMIT instance().summaryCleared();
    co_return;
}
