/*
 * Runs the logout steps strictly one after another: the expiry state is reset before the first
 * await, the flags are written ahead of clearAuth(), and the read cache is emptied once the stored
 * session has been cleared.
 */
#include "core/auth/auth_session_cleanup_stub.h"

#include "core/auth/account_status_checker_stub.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"

QCoro::Task<void> AuthSessionCleanup::performLocalLogout(bool markJustLoggedOut)
{
    SessionExpiryCoordinator::instance().reset();
    if (markJustLoggedOut) {
        co_await AppStorage::setBool(QStringLiteral("justLoggedOut"), true);
        co_await AppStorage::setBool(QStringLiteral("needRefreshInventory"), true);
        co_await AppStorage::setBool(QStringLiteral("needRefreshHome"), true);
    }
    co_await AppStorage::clearAuth();
    ApiClient::instance().clearCache();
    AccountStatusChecker::instance().resetLastCheck();
}
