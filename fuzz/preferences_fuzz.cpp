// The preferences file as it may be found on disk (damaged, cut short, edited by hand, or from an older
// version): opened, then read through the session snapshot and the generic readers.
#include "fuzz_support.h"

#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/storage/memory_secret_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace {

QTemporaryDir *folder = nullptr;

// A file the store refuses (it stops the client at start rather than drop the user's settings) fails the open;
// QCoro::waitFor would hang on a task that throws, so the failure is caught inside.
QCoro::Task<bool> open()
{
    try {
        co_await AppStorage::initForTesting(folder->path(), std::make_unique<MemorySecretStore>());
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = folder->filePath(QStringLiteral("preferences.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    if (!QCoro::waitFor(open())) {
        AppStorage::resetForTesting();
        return 0;
    }
    AppStorage::token();
    AppStorage::userType();
    AppStorage::isStaff();
    AppStorage::loginInfo();
    AppStorage::userInfo();
    AppStorage::userId();
    AppStorage::storeId();
    AppStorage::resolveStoreIdByUserId();
    AppStorage::staffInfo();
    AppStorage::isLoggedIn();
    AppStorage::language();
    for (QLatin1StringView key : {StorageKeys::userInfo, StorageKeys::staffInfo, StorageKeys::loginInfo,
                                  StorageKeys::financeDebugLast, StorageKeys::cacheFinanceList}) {
        AppStorage::getJson(key);
        AppStorage::getJsonList(key);
    }
    for (QLatin1StringView key : {StorageKeys::isLoggedIn, StorageKeys::privacyConsentAccepted,
                                  StorageKeys::justLoggedOut, StorageKeys::needRefreshHome})
        AppStorage::getBool(key);
    for (QLatin1StringView key : {StorageKeys::userId, StorageKeys::storeId, StorageKeys::appLang,
                                  StorageKeys::webBridgeInitialRoute, StorageKeys::storeName})
        AppStorage::getString(key);
    AppStorage::resetForTesting();
    return 0;
}
