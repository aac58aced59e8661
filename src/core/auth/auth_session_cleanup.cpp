#include "core/auth/auth_session_cleanup.h"

#include "core/auth/account_status_checker.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/auth/session_generation.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widget_support/dashboard_home_widget_sync.h"

QCoro::Task<void> AuthSessionCleanup::performLocalLogout(bool markJustLoggedOut)
{
    // First, before anything is awaited: from here on no request of the ended session leaves the client and
    // no answer to one already out reaches its caller (the store writes below give the event loop to them).
    SessionGeneration::endSession();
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
