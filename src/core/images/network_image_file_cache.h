// NetworkImageFileCache: the one process-wide disk cache of remote images.
//
// Every image file lives in <app-data>/network_image_cache/_shared, named by the stable hash of its address
// (plus a revision when a key's version changed while the old file is still on disk) and the address's
// extension. A path index in the preferences store (`network_image_cache_path_index_v1`) maps
// "<namespace>|<key>|<version>" bindings and "url|<hash>" address keys to those files, so that a screen can
// find a cached file synchronously in its first frame.
//
// Downloads go through one queue per priority (critical before foreground before background), at most six at
// once; requests for the same file share one download. Bytes are written to a ".part" file and renamed into
// place. Clean-up deletes files unused for 30 days (14 for full-size preview images), holds the preview images
// to 256 MiB and the whole cache to 1 GiB, oldest first. `clearAll` empties everything at logout; the end of a session
// first ends the downloads it asked for, queued or running, empty.
//
// A class of static members living on the UI thread. No public operation throws: every failure gives the
// empty text or the empty display data, and callers fall back to loading the address directly.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The download priority of an image; a higher value is served first.
enum class NetworkImageLoadPriority {
    background,
    foreground,
    critical,
};

// What display loading answers: the path of a cached file, or the freshly downloaded bytes when no file was
// ready yet. The empty result has neither.
struct NetworkImageCacheDisplayData {
    QString path;
    std::optional<QByteArray> bytes;

    bool isEmpty() const { return path.isEmpty() && !bytes; }
};

// Limits of the cache; tests shorten the timers and shrink the caps.
struct NetworkImageCacheLimits {
    qint64 defaultMaxUnusedAgeSecs = 30LL * 24 * 3600;
    qint64 previewOriginMaxUnusedAgeSecs = 14LL * 24 * 3600;
    qint64 previewOriginByteCap = 256LL * 1024 * 1024;
    qint64 totalByteCap = 1024LL * 1024 * 1024;
    qint64 cleanupIntervalSecs = 6 * 3600;  // between runs that are not forced
    qint64 touchIntervalSecs = 6 * 3600;    // between two modification-time updates of one file
    int maxParallelDownloads = 6;
    int connectTimeoutMs = 12000;
    int transferTimeoutMs = 20000;          // without any data received or sent
    int indexSaveDelayMs = 800;
};

class NetworkImageFileCache
{
public:
    NetworkImageFileCache() = delete;

    // ---- layout, index and bindings -----------------------------------------------------------------------
    // Creates the cache folders and loads the index; called once after the first frame. Never fails.
    static QCoro::Task<void> prepare();
    // The existing file of a namespace, key and version, or "" (also when any of the three texts is blank).
    static QString rememberedCachedPathSync(const QString &cacheKey, const QString &url,
                                            const QString &cacheNamespace, const QString &version = {});
    // The existing file indexed under the address alone (any namespace, key or version), or "".
    static QString rememberedCachedPathForUrlSync(const QString &url);
    // Protects a cache file in use from clean-up: sets its modification time to now, at most once per six
    // hours per file. Paths outside the cache folder are left alone.
    static void markFileUsed(const QString &path);

    // ---- downloads ----------------------------------------------------------------------------------------
    // The path of a cached file of the image, downloading it first when needed; "" on a blank argument or any
    // failure. Without a priority, `foreground` chooses foreground or background.
    static QCoro::Task<QString> ensureCached(QString cacheKey, QString url, QString cacheNamespace,
                                             QString version = {},
                                             std::optional<NetworkImageLoadPriority> priority = std::nullopt,
                                             bool foreground = false);
    // Like ensureCached, but a fresh download is answered with its bytes at once; the file is written and
    // bound afterwards.
    static QCoro::Task<NetworkImageCacheDisplayData> loadForDisplay(QString cacheKey, QString url,
                                                                    QString cacheNamespace,
                                                                    NetworkImageLoadPriority priority,
                                                                    QString version = {});

    // ---- clean-up and clearing ----------------------------------------------------------------------------
    static void scheduleCleanup(bool force = false);
    // One clean-up run, unless one started less than six hours ago (and `force` is false); a run already
    // going is shared.
    static QCoro::Task<void> cleanup(bool force = false);
    // Empties the cache (folder, index, queued downloads); used at logout. Never fails.
    static QCoro::Task<void> clearAll();

    // The cache root (<app-data>/network_image_cache) and the image folder below it; created by neither.
    static QString cacheRootPath();
    static QString imageFolderPath();

    // ---- tests and benchmarks -----------------------------------------------------------------------------
    struct DownloadQueueState {
        int running = 0;
        int critical = 0;
        int foreground = 0;
        int background = 0;
    };
    // Forgets every in-memory state (queued jobs complete empty) and places the cache under `appDataFolder`.
    static void resetForTesting(const QString &appDataFolder);
    static void setLimitsForTesting(const NetworkImageCacheLimits &limits);
    // The clock that clean-up ages and touches use; null restores the system clock.
    static void setClockForTesting(std::function<QDateTime()> clock);
    static DownloadQueueState downloadQueueStateForTesting();
};
