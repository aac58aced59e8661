// Stand-in for the image disk cache until it lands: nothing is downloaded, and `ensureCached` answers an empty
// path (as the real cache does when a download fails). Replace with the real cache.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

enum class NetworkImageLoadPriority { low, normal, high, critical };

class NetworkImageFileCache
{
public:
    static QCoro::Task<QString> ensureCached(QString source, QString displayUrl, QString bucket, QString version,
                                             NetworkImageLoadPriority priority)
    {
        co_return QString();
    }
    static void scheduleCleanup(bool force = false) {}
};
