// The client's version: the installed one, how two version texts compare, the cached update hint and where
// the client can be downloaded. The check asks no server: it never announces an update.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

struct AppUpdateCheckResult {
    QString currentVersion;
    QString latestVersion;   // always empty: no source of newer versions is known
    bool hasUpdate = false;
};

class AppUpdateHelper
{
public:
    // "1.1.80", the version of this build.
    static QCoro::Task<QString> readInstalledVersion();
    // `userAsked` (the about dialog) or not (a background check) changes nothing.
    static QCoro::Task<AppUpdateCheckResult> checkSilently(QString installedVersion, bool userAsked);
    // -1, 0 or 1; parts are compared as numbers (the first run of ASCII digits in each; 0 when none or too long).
    static int compareVersion(const QString &a, const QString &b);
    // The hint object stored under `cache_profile_update_hint_v2`, or nullopt.
    static std::optional<boost::json::object> readUpdateHintCache();
    // The store address of the build, or its fallback when that is blank.
    static QString resolveStoreUrl();
    static QString resolveStoreUrl(const QString &configured, const QString &fallback);
};
