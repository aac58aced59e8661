/*
 * Reads the session straight from AppStorage on each call and keeps no copy, so a login or store
 * change shows up at the next read; a missing token becomes an empty string instead of an absent
 * value.
 */
#include "core/network/session_snapshot_source.h"

#include "core/storage/app_storage.h"

QString AppStorageSessionSnapshot::token() const
{
    return AppStorage::token().value_or(QString());
}

QString AppStorageSessionSnapshot::userId() const
{
    return AppStorage::userId();
}

QString AppStorageSessionSnapshot::storeId() const
{
    return AppStorage::storeId();
}

bool AppStorageSessionSnapshot::isStaff() const
{
    return AppStorage::isStaff();
}

QString AppStorageSessionSnapshot::resolveStoreIdByUserId(const QString &userId) const
{
    return AppStorage::resolveStoreIdByUserId(userId);
}

QCoro::Task<void> AppStorageSessionSnapshot::storeDebugText(QString key, QString text)
{
    co_await AppStorage::setString(key, text);
}
