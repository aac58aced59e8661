#include "core/auth/auth_session_cleanup.h"

#include "core/auth/account_status_checker.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/auth/session_generation.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widget_support/dashboard_home_widget_sync.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcSessionCleanup, "qnz.auth.logout")

QCoro::Task<bool> AuthSessionCleanup::performLocalLogout(bool markJustLoggedOut)
{
    // First, before anything is awaited: from here on no request of the ended session leaves the client and
    // no answer to one already out reaches its caller (the store writes below give the event loop to them).
    SessionGeneration::endSession();
    SessionExpiryCoordinator::instance().reset();
    // A refused write does not stop the logout: a window that looks signed in while every request is refused
    // would be worse than a sign-in page over a store that still holds the old session on disk.
    std::exception_ptr failure;
    if (markJustLoggedOut) {
        for (QLatin1StringView key : {StorageKeys::justLoggedOut, StorageKeys::needRefreshInventory, StorageKeys::needRefreshHome}) {
            try {
                const auto flagKey = QString(key);
                co_await AppStorage::setBool(flagKey, true);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    }
    try {
        co_await AppStorage::clearAuth(); // removes everything from memory even when the disk refuses
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    ApiClient::instance().clearCache();
    AccountStatusChecker::instance().resetLastCheck();
    SessionGeneration::markSignedOut();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            qCWarning(lcSessionCleanup) << "the stored session could not be cleared:" << error.what();
        } catch (...) {
            qCWarning(lcSessionCleanup) << "the stored session could not be cleared";
        }
    }
    co_return !failure;
}

QString AuthSessionCleanup::storeNotClearedMessage()
{
    return QStringLiteral("已退出登录，但本机保存的登录信息未能删除");
}

void AuthSessionCleanup::registerClearAuthSteps(ClearStep clearImageCache)
{
    AppStorage::addClearAuthStep([] { return DashboardHomeWidgetSync::clear(); });
    if (clearImageCache)
        AppStorage::addClearAuthStep(std::move(clearImageCache));
}
