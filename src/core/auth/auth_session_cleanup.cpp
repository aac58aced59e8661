#include "core/auth/auth_session_cleanup.h"

#include "core/auth/account_status_checker.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widget_support/dashboard_home_widget_sync.h"

QCoro::Task<void> AuthSessionCleanup::performLocalLogout(bool markJustLoggedOut)
{
    SessionExpiryCoordinator::instance().reset();
    if (markJustLoggedOut) {
        co_await AppStorage::setBool(QString(StorageKeys::justLoggedOut), true);
        co_await AppStorage::setBool(QString(StorageKeys::needRefreshInventory), true);
        co_await AppStorage::setBool(QString(StorageKeys::needRefreshHome), true);
    }
    co_await AppStorage::clearAuth();
    ApiClient::instance().clearCache();
    AccountStatusChecker::instance().resetLastCheck();
}

void AuthSessionCleanup::registerClearAuthSteps(ClearStep clearImageCache)
{
    AppStorage::addClearAuthStep([] { return DashboardHomeWidgetSync::clear(); });
    if (clearImageCache)
        AppStorage::addClearAuthStep(std::move(clearImageCache));
}
