/*
 * Keeps downloaded pictures on disk and answers requests with a file path or with the bytes. A
 * request looks in a stored index, first by namespace, key and version, then by address; on a miss
 * it works out a target file and joins or starts the download for it. Jobs wait in three priority
 * queues that the event loop drains up to a parallel limit, and each body is written through a
 * part file and then bound in the index. Clean-up deletes by age, then by size. The functions
 * share one process-wide state without a lock, so they rely on running on one thread.
 */
#include "core/images/network_image_file_cache.h"

#include "core/auth/session_generation.h"
#include "core/images/image_download_bound.h"
#include "core/network/process_network_manager.h"
#include "core/network/reply_wait.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/stable_hash.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcImageCache, "qnz.image.cache")

namespace {
namespace network_image_file_cache {

const QLatin1StringView kRootFolderName{"network_image_cache"};
const QLatin1StringView kSharedFolderName{"_shared"};
// An address key is this prefix and a hash, with no second "|", which is how
// bindingPrefixFromIndexKey tells it from a binding key.
const QLatin1StringView kAddressKeyPrefix{"url|"};
const QLatin1StringView kPreviewOriginNamespace{"image_preview_origin"};
constexpr int kSegmentMaxLength = 64;
// How many files clean-up looks at before it lets the event loop run again.
constexpr int kCleanupEntriesPerSlice = 256;

// ---- download jobs ----------------------------------------------------------------------------------------

struct QueuedImageDownload {
    QString url;
    NetworkImageLoadPriority priority = NetworkImageLoadPriority::background;
    // Set when the job leaves its queue; from then on its priority has no effect and
    // promotePendingDownload leaves it alone.
    bool started = false;
    // Lets completeJob answer the waiters once only.
    bool completed = false;
    QPromise<QByteArray> completer;
};
using DownloadJob = std::shared_ptr<QueuedImageDownload>;

// One in-flight download, shared by every caller that needs the same target file.
struct PendingImageDownload {
    // Finishes as soon as the body is there, before the file is written, so a display need not
    // wait for the disk.
    QFuture<QByteArray> bytesFuture;
    QFuture<QString> pathFuture; // the written file, or "" when nothing was written
    DownloadJob job;
};
using PendingDownload = std::shared_ptr<PendingImageDownload>;

// A file as the clean-up walk saw it. The later steps sort and add up by this size and time and do
// not read them again.
struct CacheFileEntry {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    QString cacheNamespace;
};

// ---- process-wide state -----------------------------------------------------------------------------------

struct CacheState {
    NetworkImageCacheLimits limits;
    // Empty unless a test sets it; currentTime then takes the system's UTC time.
    std::function<QDateTime()> clock;
    QString appDataFolderOverride;
    // An empty string held here means that no data folder was found, and that answer is kept as
    // well.
    std::optional<QString> rootPath; // resolved once

    // Without a value until the first read. After that this copy is the one that counts, and
    // storage only receives snapshots of it.
    std::optional<QHash<QString, QString>> index;             // index key -> file path
    // Derived from the index and built on demand. Once built, it has to gain and lose binding keys
    // together with the index, or hasDifferentVersionBinding would miss a version or look for one
    // that is gone.
    std::optional<QHash<QString, QSet<QString>>> groups;      // binding prefix -> binding keys
    // Limits how often markFileUsed writes a file time, so a picture shown again and again does
    // not cost a disk write each time.
    QHash<QString, QDateTime> lastTouchAt;                    // file path -> last touch by this process
    QPointer<QTimer> saveTimer;
    // Saves a mkpath call for each target path; clearAll lowers it because it removes the folder.
    bool imageFolderCreated = false;

    std::deque<DownloadJob> criticalQueue;
    std::deque<DownloadJob> foregroundQueue;
    std::deque<DownloadJob> backgroundQueue;
    // Holds a download from its start until its file is written, so that a second request for the
    // same target joins it.
    QHash<QString, PendingDownload> downloadingTasks;          // target path -> download
    int runningDownloads = 0;
    // True from the posting of a drain until that drain begins, so that many requests in a row
    // post a single event.
    bool drainScheduled = false;
    bool quitting = false; // the event loop has stopped for good: nothing downloads any more
    QPointer<QNetworkAccessManager> http;

    std::optional<QDateTime> lastCleanupStart;
    std::optional<QFuture<void>> runningCleanup;
    // Names the latest clean-up run. A run that ends compares its own number with this one before
    // it clears runningCleanup, which may by then belong to a later run.
    quint64 cleanupRunId = 0;

    // Bumped by the test reset so that work started before it leaves the new state alone.
    quint64 generation = 0;
};

CacheState &state()
{
    static CacheState instance;
    return instance;
}

QDateTime currentTime()
{
    const CacheState &s = state();
    return s.clock ? s.clock() : QDateTime::currentDateTimeUtc();
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

bool isExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

// ---- names ------------------------------------------------------------------------------------------------

// Trimmed, lower-cased, every run of characters outside a-z and 0-9 as one "_"; "current" when empty.
QString cleanSegment(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    bool inRun = false;
    for (const QChar c : lower) {
        const char16_t u = c.unicode();
        // Only these characters pass, so a segment can contain neither "|", the separator of the
        // index keys, nor a slash.
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            // One "_" stands for the whole run: " User 42!? " is trimmed, lower-cased and becomes
            // "user_42_".
            out.append(QLatin1Char('_'));
            inRun = true;
        }
    }
    return out.isEmpty() ? QStringLiteral("current") : out;
}

QString safeSegment(const QString &text)
{
    return cleanSegment(text).left(kSegmentMaxLength);
}

// Without a version the hash of the address takes its place, so a new address under the same key
// counts as a new version of it.
QString safeVersionSegment(const QString &version, const QString &url)
{
    const QString cleaned = cleanSegment(version.trimmed().isEmpty() ? stableHash(url) : version);
    // A long version is hashed instead of cut, because two versions that differ only after the
    // 64th character must still give different keys.
    return cleaned.size() > kSegmentMaxLength ? stableHash(version) : cleaned;
}

// The namespace "avatar" and the key "User 7" give "avatar|user_7|". The closing bar belongs to
// the prefix, and bindingPrefixFromIndexKey has to return it too, since both results serve as keys
// of the groups.
QString bindingPrefix(const QString &cacheNamespace, const QString &cacheKey)
{
    return safeSegment(cacheNamespace) + QLatin1Char('|') + safeSegment(cacheKey) + QLatin1Char('|');
}

QString bindingKeyFor(const QString &cacheKey, const QString &url, const QString &cacheNamespace,
                      const QString &version)
{
    return bindingPrefix(cacheNamespace, cacheKey) + safeVersionSegment(version, url);
}

// The key under which any namespace can find a file that was already fetched from this address.
QString addressKeyFor(const QString &url)
{
    return kAddressKeyPrefix + stableHash(url.trimmed());
}

// Recovers what bindingPrefix built: "avatar|user_7|v2" has its bars at 6 and 13, and the first 14
// characters are "avatar|user_7|". An address key has no second bar and gives an empty string,
// which keeps it out of the groups.
QString bindingPrefixFromIndexKey(const QString &key)
{
    const qsizetype first = key.indexOf(QLatin1Char('|'));
    if (first <= 0)
        return {};
    const qsizetype second = key.indexOf(QLatin1Char('|'), first + 1);
    if (second <= first + 1)
        return {};
    return key.left(second + 1);
}

// The address's extension (".png"), or ".jpg" when it has none that is short, lower-case letters and digits.
QString extensionFromPath(const QString &url)
{
    // The query goes first, so "/a.PNG?w=2.5" gives ".png" and not a piece of the query.
    const QString path = url.section(QLatin1Char('?'), 0, 0).trimmed();
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == path.size() - 1)
        return QStringLiteral(".jpg");
    const QString extension = path.mid(dot).toLower();
    static const QRegularExpression pattern(QStringLiteral("^\\.[a-z0-9]+$"));
    // The eight characters include the dot, which leaves seven for the letters; isManagedImagePath
    // accepts the same range and must stay in step, or the index would drop files the cache wrote.
    // The pattern also catches a dot in the host name: "host.net/pic" gives ".net/pic", which
    // fails on the slash and becomes ".jpg".
    if (extension.size() <= 8 && pattern.match(extension).hasMatch())
        return extension;
    return QStringLiteral(".jpg");
}

// ---- folders ----------------------------------------------------------------------------------------------

QString appDataFolder()
{
    const CacheState &s = state();
    // An empty override counts as none, so a reset with an empty folder name goes back to the
    // platform's location.
    if (!s.appDataFolderOverride.isEmpty())
        return s.appDataFolderOverride;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString resolveCacheRoot()
{
    CacheState &s = state();
    if (!s.rootPath) {
        const QString base = appDataFolder();
        s.rootPath = base.isEmpty() ? QString() : base + QLatin1Char('/') + kRootFolderName;
    }
    return *s.rootPath;
}

// The image folder, created when needed; "" when it cannot be.
QString cacheDirectory()
{
    CacheState &s = state();
    const QString folder = NetworkImageFileCache::imageFolderPath();
    if (folder.isEmpty())
        return {};
    if (!s.imageFolderCreated) {
        if (!QDir().mkpath(folder))
            return {};
        s.imageFolderCreated = true;
    }
    return folder;
}

// Whether a stored index value names a file the cache itself could have written: a hash-named file directly
// in the image folder. Anything else (another folder, "..", a tampered value) is dropped when the index is read.
bool isManagedImagePath(const QString &path)
{
    const QString folder = NetworkImageFileCache::imageFolderPath();
    // A path that cleanPath would change, through "..", a doubled slash or a slash at the end, is
    // refused before its folder is compared.
    if (folder.isEmpty() || QDir::cleanPath(path) != path)
        return false;
    const QFileInfo info(path);
    // One dot only, so a part file such as "1f.jpg.1700.part" does not match either.
    static const QRegularExpression namePattern(QStringLiteral("^[0-9a-f]{1,8}\\.[a-z0-9]{1,7}$"));
    return info.path() == folder && namePattern.match(info.fileName()).hasMatch();
}

// ---- the path index ---------------------------------------------------------------------------------------

QHash<QString, QString> &readPathIndexSync()
{
    CacheState &s = state();
    if (s.index)
        return *s.index;
    QHash<QString, QString> map;
    try {
        const std::optional<json::object> stored =
            AppStorage::getJson(QString(StorageKeys::networkImageCachePathIndex));
        if (stored) {
            for (const auto &member : *stored) {
                const QString name = toQString(member.key()).trimmed();
                const QString value = member.value().is_null() ? QString() : valueText(member.value()).trimmed();
                if (name.isEmpty() || value.isEmpty())
                    continue;
                if (!isManagedImagePath(value)) {
                    qCWarning(lcImageCache) << "dropping an index entry outside the image folder";
                    continue;
                }
                map.insert(name, value);
            }
        }
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image cache index not readable:" << error.what();
    }
    s.index = std::move(map);
    // Groups built from another index would name keys that this one does not have.
    s.groups.reset();
    return *s.index;
}

QHash<QString, QSet<QString>> &bindingGroups()
{
    CacheState &s = state();
    // The index is read before the groups are tested, because its first read resets them.
    const QHash<QString, QString> &index = readPathIndexSync();
    if (!s.groups) {
        QHash<QString, QSet<QString>> groups;
        for (auto it = index.cbegin(); it != index.cend(); ++it) {
            const QString prefix = bindingPrefixFromIndexKey(it.key());
            if (!prefix.isEmpty())
                groups[prefix].insert(it.key());
        }
        s.groups = std::move(groups);
    }
    return *s.groups;
}

// Takes the snapshot by value, so it lives in the coroutine's frame for as long as the save takes.
QCoro::Task<void> writeIndex(json::object snapshot)
{
    try {
        const auto networkImageCachePathKey = QString(StorageKeys::networkImageCachePathIndex);
        co_await AppStorage::setJson(networkImageCachePathKey, snapshot);
    } catch (const std::exception &error) {
        // The in-memory index stays authoritative; the next change writes again.
        qCDebug(lcImageCache) << "image cache index not saved:" << error.what();
    }
}

// Copies the whole index before the detached save begins; a change made while storage is busy goes
// into the next snapshot.
void persistPathIndexNow()
{
    const QHash<QString, QString> &index = readPathIndexSync();
    json::object snapshot;
    snapshot.reserve(std::size_t(index.size()));
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        snapshot[toJsonString(it.key())] = toJsonString(it.value());
    startDetached(writeIndex(std::move(snapshot)), QStringLiteral("image cache index save"));
}

void schedulePersistPathIndex()
{
    CacheState &s = state();
    if (!s.saveTimer) {
        // The application object owns the timer, and the QPointer turns null when the timer is
        // deleted with it.
        s.saveTimer = new QTimer(QCoreApplication::instance());
        s.saveTimer->setSingleShot(true);
        QObject::connect(s.saveTimer, &QTimer::timeout, &persistPathIndexNow);
    }
    // Starting a running timer restarts it, so a burst of changes ends in one save,
    // indexSaveDelayMs after the last of them.
    s.saveTimer->start(s.limits.indexSaveDelayMs);
}

// Takes a key out of the index and out of its group, and drops the group once it is empty. It does
// not schedule a save: callers remove several keys in a loop and schedule one save afterwards.
void removePathIndexKey(const QString &key)
{
    CacheState &s = state();
    readPathIndexSync().remove(key);
    const QString prefix = bindingPrefixFromIndexKey(key);
    // Groups not built yet need no change, as they will be built from the index that has just lost
    // the key.
    if (prefix.isEmpty() || !s.groups)
        return;
    auto group = s.groups->find(prefix);
    if (group == s.groups->end())
        return;
    group->remove(key);
    if (group->isEmpty())
        s.groups->erase(group);
}

QString existingIndexedPath(const QString &key)
{
    const QString path = readPathIndexSync().value(key).trimmed();
    if (path.isEmpty())
        return {};
    if (isExistingFile(path)) {
        // A lookup counts as use and renews the file's time, by which clean-up judges its age.
        NetworkImageFileCache::markFileUsed(path);
        return path;
    }
    // The file can be gone while its entry remains, after a clean-up for example. The lookup that
    // notices this drops the entry, so the caller sees a plain miss.
    removePathIndexKey(key);
    schedulePersistPathIndex();
    return {};
}

// Whether another version of this namespace and key still has its file on disk; drops the versions whose file
// is gone.
bool hasDifferentVersionBinding(const QString &cacheKey, const QString &bindingKey, const QString &cacheNamespace)
{
    const QSet<QString> group = bindingGroups().value(bindingPrefix(cacheNamespace, cacheKey));
    const QHash<QString, QString> &index = readPathIndexSync();
    bool found = false;
    QStringList stale;
    for (const QString &key : group) {
        if (key == bindingKey)
            continue;
        // An entry counts as another version only while its file exists; a dead one must not block
        // the search by address or force a new file name.
        const QString path = index.value(key).trimmed();
        if (path.isEmpty() || !isExistingFile(path))
            stale.append(key);
        else
            found = true;
    }
    for (const QString &key : std::as_const(stale))
        removePathIndexKey(key);
    if (!stale.isEmpty())
        schedulePersistPathIndex();
    return found;
}

// Removes the index keys of every other version of the binding's namespace and key (their files stay until
// clean-up); whether any was removed.
bool removeOtherVersions(const QString &prefix, const QString &bindingKey)
{
    // value() gives a copy, which this loop needs: removePathIndexKey takes keys out of the live
    // group, and erases the group when it is empty, while the loop runs.
    const QSet<QString> group = bindingGroups().value(prefix);
    bool removed = false;
    for (const QString &key : group) {
        if (key != bindingKey) {
            removePathIndexKey(key);
            removed = true;
        }
    }
    return removed;
}

// Points the binding key and the address key at the file, then drops the key's other versions.
// With "avatar|user_7|v1" in the index, remembering v2 removes the v1 entry and moves the address
// key to the v2 file, so later lookups by address get the newer content.
void rememberCachedPath(const QString &cacheKey, const QString &url, const QString &cacheNamespace,
                        const QString &rawPath, const QString &version)
{
    const QString path = rawPath.trimmed();
    if (path.isEmpty())
        return;
    const QString prefix = bindingPrefix(cacheNamespace, cacheKey);
    const QString bindingKey = prefix + safeVersionSegment(version, url);
    const QString addressKey = addressKeyFor(url);
    QHash<QString, QString> &index = readPathIndexSync();
    bindingGroups()[prefix].insert(bindingKey);
    // Compared before anything is written, so that a repeated hit on a known picture does not set
    // off a save of the index.
    const bool unchanged = index.value(bindingKey) == path && index.value(addressKey) == path;
    if (!unchanged) {
        index.insert(bindingKey, path);
        index.insert(addressKey, path);
    }
    const bool removed = removeOtherVersions(prefix, bindingKey);
    if (!unchanged || removed)
        schedulePersistPathIndex();
}

// Tries the binding key, then the address. A file found by address is bound to the asking key at
// once, so two keys with one address share a file and the next lookup ends at the first step. If
// v1 of a key is on disk and v2 is asked for, the result is empty even when the address is the
// same, and the caller goes on to download.
QString resolveExistingCachedPathSync(const QString &cacheKey, const QString &url, const QString &cacheNamespace,
                                      const QString &version)
{
    const QString bindingKey = bindingKeyFor(cacheKey, url, cacheNamespace, version);
    QString path = existingIndexedPath(bindingKey);
    if (!path.isEmpty())
        return path;
    // A key whose version changed must not be served the old content found by address.
    if (hasDifferentVersionBinding(cacheKey, bindingKey, cacheNamespace))
        return {};
    path = existingIndexedPath(addressKeyFor(url));
    if (path.isEmpty())
        return {};
    rememberCachedPath(cacheKey, url, cacheNamespace, path, version);
    return path;
}

QString bindCachedPath(const QString &cacheKey, const QString &url, const QString &cacheNamespace,
                       const QString &rawPath, const QString &version)
{
    const QString path = rawPath.trimmed();
    // Other work can run between the writing of a file and this call. If the file has gone
    // meanwhile, the answer is empty and no dead entry is made.
    if (path.isEmpty() || !isExistingFile(path))
        return {};
    rememberCachedPath(cacheKey, url, cacheNamespace, path, version);
    NetworkImageFileCache::markFileUsed(path);
    NetworkImageFileCache::scheduleCleanup();
    return path;
}

// Where a new download of this image goes: one file per address, and a file of its own for a new version of a
// key while the old version's file is still on disk.
QString buildTargetPath(const QString &cacheKey, const QString &url, const QString &cacheNamespace,
                        const QString &version)
{
    const QString folder = cacheDirectory();
    if (folder.isEmpty())
        return {};
    const QString bindingKey = bindingKeyFor(cacheKey, url, cacheNamespace, version);
    const QString trimmedVersion = version.trimmed();
    // With no version given, the name depends on the address alone.
    const bool newRevision =
        hasDifferentVersionBinding(cacheKey, bindingKey, cacheNamespace) && !trimmedVersion.isEmpty();
    // Say v1 was stored under the hash of the address. Version v2 of the same address then hashes
    // the address plus "\nrevision:v2" and gets another name. Under the same name, the callers'
    // check for an existing target would find the v1 file and bind it as v2.
    const QString hashInput = newRevision ? url + QStringLiteral("\nrevision:") + trimmedVersion : url;
    return folder + QLatin1Char('/') + stableHash(hashInput) + extensionFromPath(url);
}

void forgetCachedPaths(const QSet<QString> &paths)
{
    if (paths.isEmpty())
        return;
    QHash<QString, QString> &index = readPathIndexSync();
    // The keys are collected first, because removing one inside the loop would invalidate the
    // iterator.
    QStringList keys;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (paths.contains(it.value()))
            keys.append(it.key());
    }
    for (const QString &key : std::as_const(keys))
        removePathIndexKey(key);
    if (!keys.isEmpty())
        schedulePersistPathIndex();
}

// Turns the index round, from a path to the namespaces that use it. A file bound as
// "avatar|user_7|v1" and "cover|9|v1" gets the set of "avatar" and "cover". Address keys are left
// out, since they belong to no namespace.
QHash<QString, QSet<QString>> buildNamespacesByCachedPath()
{
    QHash<QString, QSet<QString>> byPath;
    const QHash<QString, QString> &index = readPathIndexSync();
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const QString &key = it.key();
        const QString path = it.value().trimmed();
        if (key.startsWith(kAddressKeyPrefix) || path.isEmpty() || key.indexOf(QLatin1Char('|'), 1) < 0)
            continue;
        byPath[path].insert(key.left(key.indexOf(QLatin1Char('|'))));
    }
    return byPath;
}

// The namespace of a file on disk: the first folder below the root (or the file's own name directly in it),
// and for the shared folder the one namespace the index binds the file to ("_shared" for none or several).
QString namespaceForCacheFile(const QString &rootAbsolute, const QString &filePath,
                              const QHash<QString, QSet<QString>> &namespacesByPath)
{
    const QString fileAbsolute = QFileInfo(filePath).absoluteFilePath();
    if (!fileAbsolute.startsWith(rootAbsolute + QLatin1Char('/')))
        return {};
    QString rest = fileAbsolute.mid(rootAbsolute.size());
    qsizetype start = 0;
    while (start < rest.size() && (rest.at(start) == QLatin1Char('/') || rest.at(start) == QLatin1Char('\\')))
        ++start;
    rest = rest.mid(start);
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != QLatin1Char('/') && rest.at(end) != QLatin1Char('\\'))
        ++end;
    const QString first = rest.left(end).trimmed();
    // Downloads go into the shared folder, so there the folder says nothing about the use and the
    // index decides. A file bound only by the preview origin namespace falls under that
    // namespace's limits; one that "avatar" uses too is counted as "_shared" and falls under the
    // default ones.
    if (first != kSharedFolderName)
        return first;
    // Looked up by the path as the walk gave it, because the indexed paths begin with the same
    // root text.
    const QSet<QString> namespaces = namespacesByPath.value(filePath);
    return namespaces.size() == 1 ? *namespaces.cbegin() : QString(kSharedFolderName);
}

// ---- downloads --------------------------------------------------------------------------------------------

int rank(NetworkImageLoadPriority priority)
{
    // Promotion compares these numbers, so the enumerators have to rise with urgency.
    return int(priority);
}

std::deque<DownloadJob> &queueOf(NetworkImageLoadPriority priority)
{
    CacheState &s = state();
    switch (priority) {
    case NetworkImageLoadPriority::critical:
        return s.criticalQueue;
    case NetworkImageLoadPriority::foreground:
        return s.foregroundQueue;
    case NetworkImageLoadPriority::background:
        break;
    }
    return s.backgroundQueue;
}

// Finishes the job's future at most once. Empty bytes are the only sign of failure: waiters test
// for them and get no exception.
void completeJob(QueuedImageDownload &job, const QByteArray &bytes)
{
    if (job.completed)
        return;
    job.completed = true;
    job.completer.addResult(bytes);
    job.completer.finish();
}

void cancelQueuedJobs()
{
    CacheState &s = state();
    for (std::deque<DownloadJob> *queue : {&s.criticalQueue, &s.foregroundQueue, &s.backgroundQueue}) {
        // The waiting jobs are answered before the queue is cleared. Clearing alone would leave
        // the coroutines that await their futures suspended.
        for (const DownloadJob &job : *queue)
            completeJob(*job, QByteArray());
        queue->clear();
    }
    // A drain already posted still runs and takes whatever is queued by then; the lowered flag
    // only lets the next request post one of its own.
    s.drainScheduled = false;
}

// Finishes every running download at once, empty: nothing is written or bound for it.
void abortRunningDownloads()
{
    CacheState &s = state();
    if (!s.http)
        return;
    // Guarded pointers, because ending one reply may run code that deletes another before its
    // turn.
    QList<QPointer<QNetworkReply>> replies;
    // Qt makes the manager the parent of its replies, so its direct children are the downloads
    // that still exist.
    for (QNetworkReply *reply : s.http->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        replies.append(reply);
    for (const QPointer<QNetworkReply> &reply : replies)
        if (reply && !reply->isFinished())
            endUnfinished(reply.data()); // its download resumes as it goes, empty
}

// Once the event loop has stopped, a download still running would keep its task suspended for ever (its reply
// is deleted with the application and never finishes). Aborting finishes each one, empty, while the widgets that
// wait for them still exist; queued and later requests are answered empty at once.
void stopDownloadsForQuit()
{
    // Set before anything is ended, so that a request made by a waiter that resumes meanwhile is
    // answered empty and not queued.
    state().quitting = true;
    cancelQueuedJobs();
    abortRunningDownloads();
}

QNetworkAccessManager &httpClient()
{
    CacheState &s = state();
    if (!s.http) {
        s.http = newProcessNetworkManager();
        // Follows redirects but refuses one that leads from https to http.
        s.http->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        // The manager is the context object, so this connection goes away with it and a new
        // manager makes its own.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, s.http,
                         &network_image_file_cache::stopDownloadsForQuit);
    }
    return *s.http;
}

// The body of a GET of the address; empty on a refused status (outside 200-399 after redirects), an empty
// body, a time-out or any other failure.
QCoro::Task<QByteArray> downloadImageBytesNow(QString url)
{
    const NetworkImageCacheLimits limits = state().limits;
    QNetworkRequest request{QUrl(url)};
    // Ends a transfer on which no bytes move for this long; a slow one that keeps moving is not
    // cut off.
    request.setTransferTimeout(limits.transferTimeoutMs);
    QNetworkReply *reply = httpClient().get(request);
    boundImageDownload(reply);
    QTimer connectGuard;
    connectGuard.setSingleShot(true);
    // A connection not made in time ends the download as a time-out ends it (endUnfinished), not by an abort
    // that the network thread's own failure of that connection could meet.
    QObject::connect(&connectGuard, &QTimer::timeout, reply, [reply] { endUnfinished(reply); });
    // Once the request is sent the connection stands, and from then on the transfer time-out keeps
    // watch alone.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectGuard, &QTimer::stop);
    connectGuard.start(limits.connectTimeoutMs);

    ReplyFinished replyWait(reply); // bounded by the connect guard and the transfer time-out
    const bool finished = co_await replyWait;
    // The guard must not fire for a reply that has already ended.
    connectGuard.stop();
    if (!finished) {
        qCDebug(lcImageCache) << "image download ended unfinished";
        co_return QByteArray();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status is tested as well as the error. An address that is not HTTP carries no status,
    // reads as 0 and is refused. A reply aborted by boundImageDownload has an error set and so
    // gives an empty body too.
    const bool accepted = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 399;
    QByteArray body = accepted ? reply->readAll() : QByteArray();
    if (!accepted)
        qCDebug(lcImageCache) << "image download refused:" << status << reply->error();
    reply->deleteLater();
    co_return body;
}

// Declared ahead because a finished job schedules the next drain, and the drain starts the jobs.
void scheduleDownloadQueueDrain();

QCoro::Task<void> runDownloadJob(DownloadJob job, quint64 generation)
{
    QByteArray bytes;
    // Nothing may escape from here: without the lines after the catch, the waiters would never be
    // answered and the job's place among the running downloads would stay taken.
    try {
        bytes = co_await downloadImageBytesNow(job->url);
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image download failed:" << error.what();
    }
    // Comes before the generation check, since those who wait for the job need their answer even
    // when the state was reset in between.
    completeJob(*job, bytes);
    CacheState &s = state();
    // After a reset the count starts at 0 again. A job from before it would take the count to -1,
    // and one download more than the limit could run.
    if (generation != s.generation)
        co_return;
    --s.runningDownloads;
    scheduleDownloadQueueDrain();
}

// From the end of a session until its clean-up is done nothing is fetched: the screens that asked are on their
// way out. Once signed out, the pages open without a login get their pictures again.
bool sessionEnding()
{
    return SessionGeneration::ended() && !SessionGeneration::signedOut();
}

// The pictures the ended session's screens asked for are dropped at its end: the queued ones before anything
// can drain them, the running ones aborted. Left running, a download would land its file in the cache that the
// logout has just emptied, and bind the former account's picture in the index of the next one.
void dropQueueAtEverySessionEnd()
{
    static bool watching = false;
    // Registers one watcher for the process. Without an application object the flag stays false,
    // so a later request tries again.
    if (watching || !QCoreApplication::instance())
        return;
    watching = true;
    SessionGeneration::whenEnded(QCoreApplication::instance(), [] {
        cancelQueuedJobs();
        abortRunningDownloads();
    });
}

void drainDownloadQueue()
{
    CacheState &s = state();
    // Lowered first, so that a request arriving from here on posts its own drain.
    s.drainScheduled = false;
    if (sessionEnding()) {
        cancelQueuedJobs(); // queued under the session that has just ended
        return;
    }
    // The queues are looked at afresh for each free place. With a limit of 2, nothing running, one
    // critical and two background jobs, the critical and the first background job start; the
    // second waits until a finished download schedules the next drain.
    while (s.runningDownloads < s.limits.maxParallelDownloads) {
        std::deque<DownloadJob> *queue = !s.criticalQueue.empty()     ? &s.criticalQueue
                                         : !s.foregroundQueue.empty() ? &s.foregroundQueue
                                         : !s.backgroundQueue.empty() ? &s.backgroundQueue
                                                                      : nullptr;
        if (!queue)
            return;
        DownloadJob job = queue->front();
        queue->pop_front();
        job->started = true;
        // The place is taken before the start, because runDownloadJob gives it back when it ends.
        ++s.runningDownloads;
        startDetached(runDownloadJob(job, s.generation), QStringLiteral("image download"));
    }
}

// Drains from the event loop rather than at once, so that the many requests a screen makes while it is being
// built are ordered by priority before the first download starts.
void scheduleDownloadQueueDrain()
{
    CacheState &s = state();
    if (s.drainScheduled)
        return;
    s.drainScheduled = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &drainDownloadQueue, Qt::QueuedConnection);
}

DownloadJob enqueueImageDownload(const QString &url, NetworkImageLoadPriority priority)
{
    auto job = std::make_shared<QueuedImageDownload>();
    job->url = url;
    job->priority = priority;
    job->completer.start();
    dropQueueAtEverySessionEnd();
    // The job comes back already finished and empty, so callers can await it like any other.
    if (state().quitting || sessionEnding()) {
        completeJob(*job, QByteArray());
        return job;
    }
    queueOf(priority).push_back(job);
    scheduleDownloadQueueDrain();
    return job;
}

// Writes the bytes to "<target>.<microseconds>.part" and renames that into place; the target path, or "" when
// nothing was written.
QString writeDownloadedBytes(const QByteArray &bytes, const QString &targetPath)
{
    if (bytes.isEmpty())
        return {};
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The part file lies beside its target, so the rename stays within one folder, and the time in
    // its name keeps it apart from part files of earlier attempts.
    const QString partPath = targetPath + QLatin1Char('.') + QString::number(micros) + QStringLiteral(".part");
    const auto removePart = [&partPath] {
        if (QFileInfo::exists(partPath))
            QFile::remove(partPath);
    };
    if (!QDir().mkpath(QFileInfo(targetPath).path()))
        return {};
    {
        // The inner scope closes the file before the rename, as Windows does not rename a file
        // that is open.
        QFile part(partPath);
        // A short write counts as a failure, and the flush brings out an error such as a full disk
        // here, before the file gets its final name.
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(bytes) != bytes.size()
            || !part.flush()) {
            part.close();
            removePart();
            return {};
        }
    }
    if (QFileInfo::exists(targetPath)) {
        removePart(); // another writer finished first
    } else if (!QFile::rename(partPath, targetPath)) {
        // QFile::rename does not overwrite. If another writer took the name after the check above,
        // the rename fails, and that writer's file is used as the result.
        removePart();
        return isExistingFile(targetPath) ? targetPath : QString();
    }
    removePart();
    return targetPath;
}

// Waits for the bytes, writes the file and hands the path to whoever awaits pathFuture. The
// parameters are held by value because the task runs on after its caller has returned.
QCoro::Task<void> writeWhenDownloaded(PendingDownload pending, QString targetPath,
                                      std::shared_ptr<QPromise<QString>> pathPromise, quint64 generation)
{
    QString path;
    try {
        const QByteArray bytes = co_await pending->bytesFuture;
        path = writeDownloadedBytes(bytes, targetPath);
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image file not written:" << error.what();
    }
    // Delivered in every case, empty after a failure, as ensureCached and bindWhenWritten are
    // suspended on it.
    pathPromise->addResult(path);
    pathPromise->finish();
    CacheState &s = state();
    if (generation != s.generation)
        co_return;
    const auto it = s.downloadingTasks.constFind(targetPath);
    // The entry goes only if it is still this download: clearAll may have emptied the table, and a
    // new request may have put another download under the same path.
    if (it != s.downloadingTasks.cend() && it.value() == pending)
        s.downloadingTasks.erase(it);
}

PendingDownload startDownload(const QString &url, NetworkImageLoadPriority priority, const QString &targetPath)
{
    CacheState &s = state();
    auto pending = std::make_shared<PendingImageDownload>();
    pending->job = enqueueImageDownload(url, priority);
    pending->bytesFuture = pending->job->completer.future();
    auto pathPromise = std::make_shared<QPromise<QString>>();
    pathPromise->start();
    pending->pathFuture = pathPromise->future();
    // Entered before the write task starts. A job that is answered at once can let that task run
    // straight to its end, where it removes the entry; inserted afterwards, the entry of a
    // finished download would stay.
    s.downloadingTasks.insert(targetPath, pending);
    startDetached(writeWhenDownloaded(pending, targetPath, pathPromise, s.generation),
                  QStringLiteral("image file write"));
    return pending;
}

// Moves a waiting job to a more urgent queue when someone needs it sooner, for instance when a
// picture fetched ahead in the background comes on screen. It never lowers a priority, and it
// leaves started and finished jobs as they are.
void promotePendingDownload(const PendingDownload &pending, NetworkImageLoadPriority priority)
{
    const DownloadJob &job = pending->job;
    if (job->started || job->completed || rank(job->priority) >= rank(priority))
        return;
    // The old queue is found through the job's priority, so it has to be taken before the priority
    // changes.
    std::deque<DownloadJob> &from = queueOf(job->priority);
    from.erase(std::remove(from.begin(), from.end(), job), from.end());
    job->priority = priority;
    queueOf(priority).push_back(job);
    scheduleDownloadQueueDrain();
}

PendingDownload startOrPromoteDownload(const QString &url, NetworkImageLoadPriority priority,
                                       const QString &targetPath)
{
    // Requests for one target share one download, whichever keys they came with; each caller binds
    // its own key when the file is there.
    const PendingDownload existing = state().downloadingTasks.value(targetPath);
    if (existing) {
        promotePendingDownload(existing, priority);
        return existing;
    }
    return startDownload(url, priority, targetPath);
}

// Runs after loadForDisplay has returned, so it keeps copies of the strings and its own share of
// the download.
QCoro::Task<void> bindWhenWritten(PendingDownload pending, QString cacheKey, QString url, QString cacheNamespace,
                                  QString version)
{
    const QString path = co_await pending->pathFuture;
    if (!path.isEmpty())
        bindCachedPath(cacheKey, url, cacheNamespace, path, version);
}

// ---- clean-up ---------------------------------------------------------------------------------------------

qint64 maxUnusedAgeSecsFor(const QString &cacheNamespace)
{
    const NetworkImageCacheLimits &limits = state().limits;
    return cacheNamespace == kPreviewOriginNamespace ? limits.previewOriginMaxUnusedAgeSecs
                                                     : limits.defaultMaxUnusedAgeSecs;
}

// Notes a path as deleted only when the removal worked, so a file that could not be removed keeps
// its index entries.
bool deleteCacheFile(const QString &path, QSet<QString> &deleted)
{
    if (!QFile::remove(path))
        return false;
    deleted.insert(path);
    state().lastTouchAt.remove(path);
    return true;
}

bool olderFirst(const CacheFileEntry &a, const CacheFileEntry &b)
{
    if (a.modified != b.modified)
        return a.modified < b.modified;
    // Equal times are ordered by path, so the order of deletion does not depend on the order of
    // the walk.
    return a.path < b.path;
}

// Deletes the oldest of `entries` until `total` is at most `cap`; entries that cannot be deleted are skipped.
void shrinkOldestFirst(std::vector<CacheFileEntry> entries, qint64 &total, qint64 cap, QSet<QString> &deleted)
{
    std::sort(entries.begin(), entries.end(), olderFirst);
    for (const CacheFileEntry &entry : entries) {
        // Stops as soon as the total fits. With a total of 120, a cap of 100 and sizes 15, 10 and
        // 30 from the oldest on, the first two go (105, then 95) and the third stays.
        if (total <= cap)
            break;
        if (deleted.contains(entry.path))
            continue;
        // Only a real deletion lowers the total; after a failed one the loop goes on to newer
        // files.
        if (deleteCacheFile(entry.path, deleted))
            total -= entry.size;
    }
}

void enforceNamespaceByteLimits(const std::vector<CacheFileEntry> &entries, QHash<QString, qint64> &bytesByNamespace,
                                QSet<QString> &deleted)
{
    // One row for each namespace with a cap of its own; a further one needs only another row.
    const struct {
        QString cacheNamespace;
        qint64 cap;
    } caps[] = {{QString(kPreviewOriginNamespace), state().limits.previewOriginByteCap}};
    for (const auto &[cacheNamespace, cap] : caps) {
        qint64 total = bytesByNamespace.value(cacheNamespace);
        // A cap of 0 or less means that the namespace has no limit of its own.
        if (cap <= 0 || total <= cap)
            continue;
        std::vector<CacheFileEntry> ofNamespace;
        for (const CacheFileEntry &entry : entries) {
            if (entry.cacheNamespace == cacheNamespace)
                ofNamespace.push_back(entry);
        }
        shrinkOldestFirst(std::move(ofNamespace), total, cap, deleted);
        bytesByNamespace.insert(cacheNamespace, total);
    }
}

void deleteEmptyDirectories(const QString &root)
{
    // The folders are listed in full first, so that none is removed while the iterator is still
    // walking.
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    // A folder's path is longer than its parent's, so sorting by length puts "a/b" before "a", and
    // a parent that held only empty folders is itself empty when its turn comes.
    std::sort(folders.begin(), folders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &folder : std::as_const(folders))
        QDir().rmdir(folder); // only succeeds on an empty folder
}

// Walks the cache once and deletes files unused for too long, then applies the namespace cap, then
// the total cap, and finally brings index and folders into line with what was deleted. The time is
// passed in, so the whole run measures age from one moment, however long the walk takes.
QCoro::Task<void> runCleanup(QDateTime now)
{
    CacheState &s = state();
    const quint64 generation = s.generation;
    // Noted at the start, before the folder check, so the interval also holds back further runs
    // when there is no cache folder yet.
    s.lastCleanupStart = now;
    const QString root = resolveCacheRoot();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        co_return;
    // Built once before the walk. Bindings made while the walk pauses do not change how this run
    // classes a file.
    const QHash<QString, QSet<QString>> namespacesByPath = buildNamespacesByCachedPath();
    const QString rootAbsolute = QFileInfo(root).absoluteFilePath();

    QSet<QString> deleted;
    std::vector<CacheFileEntry> entries;
    QHash<QString, qint64> bytesByNamespace;
    // Links are neither followed nor deleted: only regular files the cache could have written are judged.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    int seen = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isFile() || info.isSymLink())
            continue;
        const QString cacheNamespace = namespaceForCacheFile(rootAbsolute, path, namespacesByPath);
        const QDateTime modified = info.lastModified();
        // markFileUsed sets the modification time, so this is the time since the last noted use,
        // not since the download. With a limit of 100 seconds and now at 1000, a file from 899
        // goes and one from 900 stays. Part files left by an interrupted write age out in the same
        // way.
        if (modified < now.addSecs(-maxUnusedAgeSecsFor(cacheNamespace))) {
            deleteCacheFile(path, deleted);
        } else {
            entries.push_back({path, info.size(), modified, cacheNamespace});
            bytesByNamespace[cacheNamespace] += info.size();
        }
        // A large cache is walked in slices so that the screen stays responsive.
        if (++seen % kCleanupEntriesPerSlice == 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            // The state may have been reset during the pause, and the rest of this run must not
            // act on the new one.
            if (generation != s.generation)
                co_return;
        }
    }

    // Comes before the total is added up, so that what the namespace cap frees already counts
    // towards the total cap.
    enforceNamespaceByteLimits(entries, bytesByNamespace, deleted);

    qint64 total = 0;
    for (const CacheFileEntry &entry : entries) {
        if (!deleted.contains(entry.path))
            total += entry.size;
    }
    if (total > s.limits.totalByteCap) {
        // Files that went away since the walk (the walk lets other work run) no longer count.
        std::vector<CacheFileEntry> kept;
        total = 0;
        for (CacheFileEntry &entry : entries) {
            if (!deleted.contains(entry.path) && QFileInfo::exists(entry.path)) {
                total += entry.size;
                kept.push_back(std::move(entry));
            }
        }
        shrinkOldestFirst(std::move(kept), total, s.limits.totalByteCap, deleted);
    }

    // Index entries of deleted files go in one pass at the end, with one save. A lookup that comes
    // earlier copes by itself, as existingIndexedPath checks the file.
    forgetCachedPaths(deleted);
    deleteEmptyDirectories(root);
    if (!deleted.isEmpty())
        qCInfo(lcImageCache) << "image cache clean-up deleted" << deleted.size() << "files";
}

// Wraps a run so that its future finishes whatever happens; callers of cleanup are waiting on it.
QCoro::Task<void> runCleanupAndFinish(QDateTime now, std::shared_ptr<QPromise<void>> done, quint64 runId)
{
    try {
        co_await runCleanup(now);
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image cache clean-up stopped:" << error.what();
    }
    done->finish();
    CacheState &s = state();
    // clearAll may have let go of this run and a later one may be under way, whose future must
    // stay in place.
    if (s.cleanupRunId == runId)
        s.runningCleanup.reset();
}

} // namespace network_image_file_cache
} // namespace

// ---- public: layout, index and bindings -------------------------------------------------------------------

QString NetworkImageFileCache::cacheRootPath()
{
    return network_image_file_cache::resolveCacheRoot();
}

QString NetworkImageFileCache::imageFolderPath()
{
    const QString root = network_image_file_cache::resolveCacheRoot();
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + network_image_file_cache::kSharedFolderName;
}

// Creates the folder and loads the index ahead of time, so that the first synchronous lookup need
// not read storage. It awaits nothing, so the work is done when the call returns.
QCoro::Task<void> NetworkImageFileCache::prepare()
{
    try {
        network_image_file_cache::cacheDirectory();
        network_image_file_cache::readPathIndexSync();
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image cache not prepared:" << error.what();
    }
    co_return;
}

QString NetworkImageFileCache::rememberedCachedPathSync(const QString &cacheKey, const QString &url,
                                                        const QString &cacheNamespace, const QString &version)
{
    const QString key = network_image_file_cache::trimmed(cacheKey);
    const QString address = network_image_file_cache::trimmed(url);
    const QString ns = network_image_file_cache::trimmed(cacheNamespace);
    // Blank parts are refused here because cleanSegment turns an empty text into "current", and
    // unrelated requests would then share one binding.
    if (key.isEmpty() || address.isEmpty() || ns.isEmpty())
        return {};
    return network_image_file_cache::resolveExistingCachedPathSync(key, address, ns, version);
}

// Knows neither key nor version: it gives the file last bound to the address, if that still
// exists.
QString NetworkImageFileCache::rememberedCachedPathForUrlSync(const QString &url)
{
    const QString address = network_image_file_cache::trimmed(url);
    if (address.isEmpty())
        return {};
    return network_image_file_cache::existingIndexedPath(network_image_file_cache::addressKeyFor(address));
}

void NetworkImageFileCache::markFileUsed(const QString &rawPath)
{
    const QString path = rawPath.trimmed();
    const QString root = network_image_file_cache::resolveCacheRoot();
    // Only files inside the cache folder, after resolving any "..", are ever touched.
    if (path.isEmpty() || root.isEmpty() || !QDir::cleanPath(path).startsWith(root + QLatin1Char('/')))
        return;
    network_image_file_cache::CacheState &s = network_image_file_cache::state();
    const QDateTime now = network_image_file_cache::currentTime();
    const auto last = s.lastTouchAt.constFind(path);
    if (last != s.lastTouchAt.cend() && last.value().secsTo(now) < s.limits.touchIntervalSecs)
        return;
    // Noted before the checks below, so a missing file or a refused link is not examined again
    // until the interval has passed.
    s.lastTouchAt.insert(path, now);
    if (!network_image_file_cache::isExistingFile(path))
        return;
    // A link in the folder may name a file anywhere: the file touched is the one the path leads to, and only
    // when that one lies inside the folder too.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QString folder = QFileInfo(root).canonicalFilePath();
    if (target.isEmpty() || folder.isEmpty() || !target.startsWith(folder + QLatin1Char('/')))
        return;
    QFile file(target);
    // ExistingOnly keeps open() from creating an empty file, which would pass for a cached
    // picture, if this one was deleted since the check.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(now, QFileDevice::FileModificationTime);
}

// ---- public: downloads ------------------------------------------------------------------------------------

QCoro::Task<QString> NetworkImageFileCache::ensureCached(QString cacheKey, QString url, QString cacheNamespace,
                                                         QString version,
                                                         std::optional<NetworkImageLoadPriority> priority,
                                                         bool foreground)
{
    // Tries the cheapest source first: the index, then a file already at the target path, then a
    // download. Failures, exceptions included, end as an empty path.
    try {
        const QString key = cacheKey.trimmed();
        const QString address = url.trimmed();
        const QString ns = cacheNamespace.trimmed();
        if (key.isEmpty() || address.isEmpty() || ns.isEmpty())
            co_return QString();

        const QString existing = network_image_file_cache::resolveExistingCachedPathSync(key, address, ns, version);
        if (!existing.isEmpty()) {
            markFileUsed(existing);
            scheduleCleanup();
            co_return existing;
        }
        const QString targetPath = network_image_file_cache::buildTargetPath(key, address, ns, version);
        if (targetPath.isEmpty())
            co_return QString();
        // A file can lie at its target without an index entry, for example when the index was not
        // saved before the process ended. Binding it again spares a download.
        if (network_image_file_cache::isExistingFile(targetPath))
            co_return network_image_file_cache::bindCachedPath(key, address, ns, targetPath, version);

        // A priority given by the caller wins; the foreground flag counts only when there is none.
        const NetworkImageLoadPriority settled =
            priority.value_or(foreground ? NetworkImageLoadPriority::foreground : NetworkImageLoadPriority::background);
        const network_image_file_cache::PendingDownload pending = network_image_file_cache::startOrPromoteDownload(address, settled, targetPath);
        // Waits for the written file, since the caller asked for a path; loadForDisplay waits for
        // the bytes only.
        const QString path = co_await pending->pathFuture;
        if (path.isEmpty())
            co_return QString();
        co_return network_image_file_cache::bindCachedPath(key, address, ns, path, version);
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image not cached:" << error.what();
    }
    co_return QString();
}

// Searches in the same order as ensureCached. A success holds either a path, when the file was on
// disk, or the bytes of a fresh download, never both; a result with neither means failure.
QCoro::Task<NetworkImageCacheDisplayData> NetworkImageFileCache::loadForDisplay(QString cacheKey, QString url,
                                                                                QString cacheNamespace,
                                                                                NetworkImageLoadPriority priority,
                                                                                QString version)
{
    try {
        const QString key = cacheKey.trimmed();
        const QString address = url.trimmed();
        const QString ns = cacheNamespace.trimmed();
        if (key.isEmpty() || address.isEmpty() || ns.isEmpty())
            co_return NetworkImageCacheDisplayData{};

        const QString existing = network_image_file_cache::resolveExistingCachedPathSync(key, address, ns, version);
        if (!existing.isEmpty()) {
            markFileUsed(existing);
            scheduleCleanup();
            co_return NetworkImageCacheDisplayData{existing, std::nullopt};
        }
        const QString targetPath = network_image_file_cache::buildTargetPath(key, address, ns, version);
        if (targetPath.isEmpty())
            co_return NetworkImageCacheDisplayData{};
        if (network_image_file_cache::isExistingFile(targetPath))
            co_return NetworkImageCacheDisplayData{network_image_file_cache::bindCachedPath(key, address, ns, targetPath, version),
                                                   std::nullopt};

        const network_image_file_cache::PendingDownload pending = network_image_file_cache::startOrPromoteDownload(address, priority, targetPath);
        // Waiting for the bytes and not for the path means that the picture can be shown even when
        // it cannot be written to disk.
        const QByteArray bytes = co_await pending->bytesFuture;
        if (bytes.isEmpty())
            co_return NetworkImageCacheDisplayData{};
        // The screen gets the bytes now; the file is bound once it is written.
        startDetached(network_image_file_cache::bindWhenWritten(pending, key, address, ns, version), QStringLiteral("image file binding"));
        co_return NetworkImageCacheDisplayData{QString(), bytes};
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image not loaded:" << error.what();
    }
    co_return NetworkImageCacheDisplayData{};
}

// ---- public: clean-up and clearing ------------------------------------------------------------------------

void NetworkImageFileCache::scheduleCleanup(bool force)
{
    // Can be called after every hit, as cleanup starts no new run until the interval since the
    // last start has passed.
    startDetached(cleanup(force), QStringLiteral("image cache clean-up"));
}

QCoro::Task<void> NetworkImageFileCache::cleanup(bool force)
{
    network_image_file_cache::CacheState &s = network_image_file_cache::state();
    const QDateTime now = network_image_file_cache::currentTime();
    // Within the interval no new run starts, but a caller still waits for one under way, so that
    // it is over when the task ends.
    if (!force && s.lastCleanupStart && s.lastCleanupStart->secsTo(now) < s.limits.cleanupIntervalSecs) {
        if (s.runningCleanup) {
            // Copied out of the state, because runningCleanup can be reset while this coroutine is
            // suspended.
            const QFuture<void> running = *s.runningCleanup;
            co_await running;
        }
        co_return;
    }
    // Reached when the interval has passed or the call is forced. Even a forced call joins the run
    // under way, so two walks never start side by side from here.
    if (s.runningCleanup) {
        const QFuture<void> running = *s.runningCleanup;
        co_await running;
        co_return;
    }
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    const QFuture<void> run = done->future();
    // Stored before the run starts. Without a cache folder the run ends without a pause and clears
    // this field; set afterwards, it would hold a finished run as if it were still going.
    s.runningCleanup = run;
    const quint64 runId = ++s.cleanupRunId;
    startDetached(network_image_file_cache::runCleanupAndFinish(now, done, runId), QStringLiteral("image cache clean-up run"));
    co_await run;
}

QCoro::Task<void> NetworkImageFileCache::clearAll()
{
    network_image_file_cache::CacheState &s = network_image_file_cache::state();
    try {
        // A save still waiting would write the index back after the stored copy is removed below.
        if (s.saveTimer)
            s.saveTimer->stop();
        s.runningCleanup.reset();
        // A run still under way now has an old number and will not clear the future of a later
        // one.
        ++s.cleanupRunId;
        s.lastCleanupStart.reset();
        s.lastTouchAt.clear();
        // Empty maps and not a reset: after a reset, the next lookup would read the old entries
        // back from storage, where they remain until the end of this method.
        s.index = QHash<QString, QString>();
        s.groups = QHash<QString, QSet<QString>>();

        // Queued downloads end empty; the session's end has aborted those that were running.
        network_image_file_cache::cancelQueuedJobs();
        // Without their entries here, a new request for the same target starts its own download
        // and does not join an old one.
        s.downloadingTasks.clear();

        const QString root = network_image_file_cache::resolveCacheRoot();
        s.imageFolderCreated = false;
        // When some file resists removal, a forced clean-up still applies the age and size limits
        // to what is left.
        if (!root.isEmpty() && QFileInfo(root).isDir() && !QDir(root).removeRecursively()) {
            qCWarning(lcImageCache) << "image cache folder not fully removed; cleaning up instead";
            co_await cleanup(true);
        }
        const auto pathIndexKey = QString(StorageKeys::networkImageCachePathIndex);
        // Should the process end before this, the stored entries name files that are gone, and the
        // lookups drop them one by one.
        co_await AppStorage::remove(pathIndexKey);
    } catch (const std::exception &error) {
        qCDebug(lcImageCache) << "image cache not fully cleared:" << error.what();
    }
}

// ---- tests ------------------------------------------------------------------------------------------------

void NetworkImageFileCache::resetForTesting(const QString &appDataFolder)
{
    network_image_file_cache::CacheState &s = network_image_file_cache::state();
    if (s.saveTimer)
        s.saveTimer->stop();
    network_image_file_cache::cancelQueuedJobs();
    // Tasks still suspended carry the old number. When they resume they see the difference and
    // leave the counters and tables that are set afresh below alone.
    ++s.generation;
    s.quitting = false;
    s.limits = NetworkImageCacheLimits();
    s.clock = nullptr;
    s.appDataFolderOverride = appDataFolder;
    s.rootPath.reset();
    // Reset and not emptied as in clearAll, so that the next lookup reads the index from storage,
    // as a new process would.
    s.index.reset();
    s.groups.reset();
    s.lastTouchAt.clear();
    s.imageFolderCreated = false;
    s.downloadingTasks.clear();
    s.runningDownloads = 0;
    s.lastCleanupStart.reset();
    s.runningCleanup.reset();
    ++s.cleanupRunId;
}

void NetworkImageFileCache::setLimitsForTesting(const NetworkImageCacheLimits &limits)
{
    // The limits are read when they are needed, so new ones apply from the next drain, touch or
    // clean-up on; resetForTesting puts the defaults back.
    network_image_file_cache::state().limits = limits;
}

void NetworkImageFileCache::setClockForTesting(std::function<QDateTime()> clock)
{
    // An empty function brings the system clock back.
    network_image_file_cache::state().clock = std::move(clock);
}

NetworkImageFileCache::DownloadQueueState NetworkImageFileCache::downloadQueueStateForTesting()
{
    const network_image_file_cache::CacheState &s = network_image_file_cache::state();
    // Filled by position: the running downloads, then the critical, foreground and background
    // queues, in the order of the struct's fields.
    return {s.runningDownloads, int(s.criticalQueue.size()), int(s.foregroundQueue.size()),
            int(s.backgroundQueue.size())};
}
