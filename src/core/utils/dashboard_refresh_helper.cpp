/*
 * Keeps the staleness of the home page in AppStorage, so separate pages share it without knowing
 * each other. One stored flag links the methods: markDirty sets it, hasPendingRefresh reads it and
 * clearPendingRefresh removes it.
 */
#include "core/utils/dashboard_refresh_helper.h"

#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"

QString DashboardRefreshHelper::cacheKeyForUser(const QString &userId)
{
    return StorageKeys::cacheDashboardFor(userId);
}

QCoro::Task<void> DashboardRefreshHelper::markDirty(std::optional<QString> userId)
{
    // A blank id passed in is not replaced by the stored one; it skips the per-user removal below.
    const QString id = userId.value_or(AppStorage::userId()).trimmed();
    QCoro::Task<void> flag = AppStorage::setBool(QString(StorageKeys::needRefreshHome), true);
    QCoro::Task<void> shared = AppStorage::remove(QString(StorageKeys::cacheDashboard));
    if (!id.isEmpty()) {
        QCoro::Task<void> perUser = AppStorage::remove(cacheKeyForUser(id));
        co_await std::move(perUser);
    }
    co_await std::move(flag);
    co_await std::move(shared);
}

bool DashboardRefreshHelper::hasPendingRefresh()
{
    // An absent flag reads as false, so removing the key is enough to clear it.
    return AppStorage::getBool(QString(StorageKeys::needRefreshHome)).value_or(false);
}

QCoro::Task<void> DashboardRefreshHelper::clearPendingRefresh()
{
    const auto needRefreshHomeKey = QString(StorageKeys::needRefreshHome);
    co_await AppStorage::remove(needRefreshHomeKey);
}
