// Marks the home page's data stale after a change elsewhere (a sale, a return, a deletion, an edit): the
// dashboard sees the flag when it is shown again and reloads, and the cached home copies are dropped so that
// nothing shows the old figures meanwhile.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class DashboardRefreshHelper
{
public:
    DashboardRefreshHelper() = delete;

    // Sets "needRefreshHome" and removes "cache_dashboard_v1" and, for a non-blank user id (default: the
    // stored user), "cache_dashboard_v1_<id>". The three writes start together; completes when all are done.
    static QCoro::Task<void> markDirty(std::optional<QString> userId = std::nullopt);
    // Whether "needRefreshHome" is stored as true.
    static bool hasPendingRefresh();
    // Removes "needRefreshHome".
    static QCoro::Task<void> clearPendingRefresh();
    // "cache_dashboard_v1_<userId>".
    static QString cacheKeyForUser(const QString &userId);
};
