/*
 * Answers version questions from what the build and local storage already hold. The installed
 * version and the store addresses come from BuildConfig, the update hint from AppStorage, and no
 * step goes to the network. Comparison cuts both texts at their dots and reduces each part to a
 * number through versionPartValue, so odd text still gives an answer instead of an error.
 */
#include "core/utils/app_update_helper.h"

#include "build_config.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"

namespace {

qint64 versionPartValue(const QString &part)
{
    qsizetype start = 0;
    // Skips to the first digit: "v2" gives 2, and "80-beta3" gives 80 because the scan ends with
    // the first run.
    while (start < part.size() && !(part[start] >= QLatin1Char('0') && part[start] <= QLatin1Char('9')))
        ++start;
    qsizetype end = start;
    while (end < part.size() && part[end] >= QLatin1Char('0') && part[end] <= QLatin1Char('9'))
        ++end;
    if (start == end)
        return 0;
    bool ok = false;
    const qint64 value = part.mid(start, end - start).toLongLong(&ok);
    // A run too long for qint64 fails to convert and counts as 0.
    return ok ? value : 0;
}

} // namespace

QCoro::Task<QString> AppUpdateHelper::readInstalledVersion()
{
    co_return QString::fromLatin1(BuildConfig::clientVersion);
}

QCoro::Task<AppUpdateCheckResult> AppUpdateHelper::checkSilently(QString installedVersion, bool)
{
    co_return AppUpdateCheckResult{installedVersion, QString(), false};
}

int AppUpdateHelper::compareVersion(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // The shorter text is filled up with zeros, so "1.2" equals "1.2.0"; "1.10" ranks above "1.9"
    // because 10 and 9 compare as numbers.
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 l = i < left.size() ? versionPartValue(left[i]) : 0;
        const qint64 r = i < right.size() ? versionPartValue(right[i]) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

std::optional<boost::json::object> AppUpdateHelper::readUpdateHintCache()
{
    return AppStorage::getJson(QString(StorageKeys::cacheProfileUpdateHint));
}

QString AppUpdateHelper::resolveStoreUrl(const QString &configured, const QString &fallback)
{
    const QString trimmed = configured.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString AppUpdateHelper::resolveStoreUrl()
{
    // Without a download address of its own, the build points at the product's web page.
    return resolveStoreUrl(QString::fromUtf8(BuildConfig::storeDownloadUrl), QString::fromUtf8(BuildConfig::webUrl));
}
