/*
 * Runs the disk cache for network images against a local test server, a temporary data folder and
 * a clock the tests move by hand. A request goes from a key, address, namespace and version to a
 * queued download, then to a file named by a hash, and to entries in an index that is saved a
 * little later. The cache's functions are static and share state, so the fixture resets them
 * around each test. Tests that look at the saved index, the queue or a file made after display
 * therefore wait for it first.
 */
#include "core/images/network_image_file_cache.h"

#include "core/images/image_download_bound.h"

#include "core/storage/app_storage_keys.h"
#include "core/storage/storage_fixture.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/stable_hash.h"
#include "support/held_reply.h"
#include "support/test_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

using Priority = NetworkImageLoadPriority;
// In seconds, the unit addSecs takes.
constexpr qint64 kDay = 24 * 3600;
constexpr qint64 kMiB = 1024 * 1024;

// Serves both as readable text in failure messages and as a key for the JSON objects.
std::string s(const QString &text)
{
    return text.toStdString();
}

// Setting a time needs an open file. ExistingOnly makes a wrong path fail here instead of creating
// an empty file.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) << s(path);
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// A file of `size` bytes that occupies (almost) no disk: the size caps are tested at their real values.
void writeSparseFile(const QString &path, qint64 size, const QDateTime &modified)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
    // Closed before the time is set, so that finishing this handle cannot change the modification
    // time afterwards.
    file.close();
    setModified(path, modified);
}

// Hidden files are listed too, so stray temporary files are noticed. A folder that does not exist
// gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class DiskCacheTest : public StorageTest
{
protected:
    void SetUp() override
    {
        // The storage comes first because the cache keeps its index in AppStorage.
        StorageTest::SetUp();
        ASSERT_TRUE(appData.isValid());
        NetworkImageFileCache::resetForTesting(appData.path());
        // Keeps the wait for the delayed index save short in tests that read storedIndex().
        limits.indexSaveDelayMs = 20;
        NetworkImageFileCache::setLimitsForTesting(limits);
        // The clock reads the member at each call, so a test moves time forward just by assigning
        // to `now`.
        NetworkImageFileCache::setClockForTesting([this] { return now; });
        backend.start();
    }

    void TearDown() override
    {
        // Downloads still running belong to this test; let them end before the next one starts.
        waitUntil([] { return NetworkImageFileCache::downloadQueueStateForTesting().running == 0; }, 20000);
        // Gives the work that follows a finished download a moment to run before the state is
        // reset. The storage is torn down last, as the cache writes to it.
        pumpEvents(30);
        NetworkImageFileCache::resetForTesting(appData.path());
        StorageTest::TearDown();
    }

    // A test that edits `limits` after SetUp has to call this for the change to reach the cache.
    void applyLimits() { NetworkImageFileCache::setLimitsForTesting(limits); }

    QString url(const QString &path) const { return backend.baseUrl() + path; }

    // The delay holds the answer back, which lets a test add further requests while this download
    // is still running.
    void serve(const std::string &path, const std::string &body, int delayMs = 0)
    {
        TestBackend::Response response;
        response.body = body;
        response.contentType = "image/png";
        response.delayMs = delayMs;
        backend.on("GET", path, response);
    }

    QString ensure(const QString &key, const QString &address, const QString &ns, const QString &version = {})
    {
        return runTask(NetworkImageFileCache::ensureCached(key, address, ns, version));
    }

    // Starts a request without waiting; the returned slot is filled when it ends.
    std::shared_ptr<std::optional<QString>> startEnsure(const QString &key, const QString &address,
                                                        const QString &ns, Priority priority)
    {
        // An empty optional means the request is still running; an empty string inside it means it
        // ended without a file. Shared ownership keeps the slot alive for the coroutine even if
        // the caller drops it.
        auto slot = std::make_shared<std::optional<QString>>();
        // Slot and task are passed as parameters, not captured: a coroutine keeps its parameters
        // in its own frame, while captures would die with the temporary lambda at the end of this
        // statement.
        startDetached(
            [](std::shared_ptr<std::optional<QString>> out, QCoro::Task<QString> task) -> QCoro::Task<void> {
                *out = co_await std::move(task);
            }(slot, NetworkImageFileCache::ensureCached(key, address, ns, {}, priority)));
        return slot;
    }

    // Without a value until the first save has happened, so callers wait for it before they
    // dereference it.
    std::optional<json::object> storedIndex() const
    {
        return AppStorage::getJson(QString(StorageKeys::networkImageCachePathIndex));
    }

    QString imageFolder() const { return NetworkImageFileCache::imageFolderPath(); }

    QTemporaryDir appData;
    TestBackend backend;
    NetworkImageCacheLimits limits;
    // Taken once and then fixed, so that age checks do not depend on how long a test takes.
    QDateTime now = QDateTime::currentDateTimeUtc();
};

} // namespace

TEST_F(DiskCacheTest, BlankArgumentsGiveEmptyWithoutNetwork)
{
    // The address would work, so a count of zero at the end shows that the blank arguments were
    // refused before any request.
    serve("/a.png", "PNG");
    const QString address = url(QStringLiteral("/a.png"));
    const struct {
        QString key, address, ns;
    } cases[] = {
        {QStringLiteral(" "), address, QStringLiteral("inventory")},
        {QStringLiteral("k"), QString(), QStringLiteral("inventory")},
        {QStringLiteral("k"), address, QStringLiteral("\t")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ensure(c.key, c.address, c.ns), QString());
        EXPECT_TRUE(runTask(NetworkImageFileCache::loadForDisplay(c.key, c.address, c.ns, Priority::foreground))
                        .isEmpty());
        EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathSync(c.key, c.address, c.ns), QString());
    }
    EXPECT_EQ(backend.countTo("/a.png"), 0);
}

TEST_F(DiskCacheTest, DownloadIsNamedByHashBoundAndStored)
{
    serve("/img/photo.PNG", "image-bytes");
    // The query is part of what is hashed, but the extension comes from the path alone and is
    // lower-cased.
    const QString address = url(QStringLiteral("/img/photo.PNG?token=1"));
    const QString path = ensure(QStringLiteral("k1"), address, QStringLiteral("inventory"));

    EXPECT_EQ(s(path), s(imageFolder() + QLatin1Char('/') + stableHash(address) + QStringLiteral(".png")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("image-bytes"));
    EXPECT_EQ(filesIn(imageFolder()).size(), 1) << "no .part file is left";

    // The key is trimmed before the lookup, and so is the address in the next one.
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral(" k1 "), address,
                                                              QStringLiteral("inventory")),
              path);
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(QLatin1Char(' ') + address), path);
    // Another key and namespace asking for the same address reuse the file.
    EXPECT_EQ(ensure(QStringLiteral("other"), address, QStringLiteral("smart_entry")), path);
    EXPECT_EQ(backend.countTo("/img/photo.PNG"), 1);

    ASSERT_TRUE(waitUntil([&] { return storedIndex().has_value(); }, 20000));
    const json::object stored = *storedIndex();
    // Without a version, the hash of the address fills the third part of the binding key. The
    // separate "url|" entry is what lets another key or namespace find the file.
    const QString bindingKey = QStringLiteral("inventory|k1|") + stableHash(address);
    EXPECT_EQ(valueText(member(stored, s(bindingKey))), path);
    EXPECT_EQ(valueText(member(stored, "url|" + s(stableHash(address)))), path);
    EXPECT_EQ(valueText(member(stored, "smart_entry|other|" + s(stableHash(address)))), path);
}

TEST_F(DiskCacheTest, ADownloadPastTheSizeBoundFails)
{
    setMaxImageDownloadBytesForTesting(64 * 1024);
    // The bound is inclusive: 65536 bytes are taken and 65537 are refused. The small chunked reply
    // shows that a missing length alone is no reason to refuse.
    const struct {
        const char *path;
        qint64 size;
        bool chunked; // no length announced: stopped by what arrives
        bool taken;
    } cases[] = {
        {"/at-bound.png", 64 * 1024, false, true},
        {"/announced.png", 64 * 1024 + 1, false, false},
        {"/streamed.png", 256 * 1024, true, false},
        {"/streamed-small.png", 20 * 1024, true, true},
    };
    for (const auto &c : cases) {
        TestBackend::Response response;
        response.body = std::string(std::size_t(c.size), 'x');
        response.contentType = "image/png";
        response.chunked = c.chunked;
        backend.on("GET", c.path, response);
        const QString address = url(QString::fromUtf8(c.path));
        const QString path = ensure(QStringLiteral("k"), address, QStringLiteral("inventory"));
        EXPECT_EQ(!path.isEmpty(), c.taken) << c.path;
        // For a refused download the path is empty, and QFileInfo reports size 0 for it.
        EXPECT_EQ(QFileInfo(path).size(), c.taken ? c.size : 0) << c.path;
        // The added "?d" makes this a different address. Otherwise the file just stored would be
        // found and the result would hold a path and no bytes.
        EXPECT_EQ(runTask(NetworkImageFileCache::loadForDisplay(QStringLiteral("d"), address + QStringLiteral("?d"),
                                                                QStringLiteral("inventory"), Priority::foreground))
                      .bytes.value_or(QByteArray())
                      .size(),
                  c.taken ? c.size : 0)
            << c.path;
    }
    // The bound is not part of `limits`, so the test sets it back itself. The loop uses EXPECT, so
    // a failed case does not skip this line.
    setMaxImageDownloadBytesForTesting(0);
}

TEST_F(DiskCacheTest, IndexKeysAreCleanedSegments)
{
    serve("/a.jpg", "A");
    const QString address = url(QStringLiteral("/a.jpg"));
    // Keys are lower-cased and cut: 70 letters become 64. The version below has 71 characters and
    // is replaced by its hash instead of being cut.
    const QString longKey = QString(70, QLatin1Char('K'));
    const QString longVersion = QStringLiteral("2024-05-06 ") + QString(60, QLatin1Char('v'));
    ASSERT_FALSE(ensure(longKey, address, QStringLiteral(" App  Image!! "), longVersion).isEmpty());
    // Each run of other characters becomes one underscore: the two Chinese characters and the
    // space give "_1", and "V.2!" gives "v_2_".
    ASSERT_FALSE(ensure(QStringLiteral("商品 1"), address, QStringLiteral("inventory"), QStringLiteral("V.2!")).isEmpty());

    ASSERT_TRUE(waitUntil([&] { return storedIndex().has_value(); }, 20000));
    const json::object stored = *storedIndex();
    QStringList keys;
    for (const auto &m : stored)
        keys.append(toQString(m.key()));
    // Sorted so that the comparison does not depend on the order in which entries were stored.
    // Both requests share one address, hence a single "url|" entry.
    keys.sort();
    const QStringList expected = QStringList{
        QStringLiteral("app_image_|") + QString(64, QLatin1Char('k')) + QLatin1Char('|') + stableHash(longVersion),
        QStringLiteral("inventory|_1|v_2_"),
        QStringLiteral("url|") + stableHash(address),
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(DiskCacheTest, ExtensionOfTheAddress)
{
    // Dots in a folder name or in the query do not count. Seven letters are accepted and nine are
    // not; an empty ending or one with a hyphen also falls back to .jpg.
    const struct {
        const char *path;
        const char *query;
        QString extension;
    } cases[] = {
        {"/e/Photo.WEBP", "?x=1.png", QStringLiteral(".webp")},
        {"/e/v1.2/noext", "", QStringLiteral(".jpg")},
        {"/e/dot.", "", QStringLiteral(".jpg")},
        {"/e/long.abcdefghi", "", QStringLiteral(".jpg")},
        {"/e/odd.we-bp", "", QStringLiteral(".jpg")},
        {"/e/max.abcdefg", "", QStringLiteral(".abcdefg")},
        {"/e/evil.png", "?name=../../../../tmp/evil.sh", QStringLiteral(".png")},
    };
    for (const auto &c : cases) {
        serve(c.path, "X");
        const QString address = url(QString::fromLatin1(c.path) + QString::fromLatin1(c.query));
        const QString path = ensure(QStringLiteral("k"), address, QStringLiteral("ext"));
        EXPECT_EQ(s(QFileInfo(path).fileName()), s(stableHash(address) + c.extension)) << c.path;
        EXPECT_EQ(s(QFileInfo(path).path()), s(imageFolder())) << "only the hash names a file";
    }
}

TEST_F(DiskCacheTest, FailedDownloadsLeaveNothing)
{
    // Short enough that the held reply below is given up quickly.
    limits.transferTimeoutMs = 150;
    applyLimits();
    backend.on("GET", "/404.png", TestBackend::Response{404, "gone", "text/plain", {}, 0});
    backend.on("GET", "/500.png", TestBackend::Response{500, "oops", "text/plain", {}, 0});
    // The redirect itself is followed, and it is the 404 at its end that makes the download fail.
    backend.on("GET", "/redirect.png", TestBackend::Response{302, "", "text/plain", {{"Location", "/404.png"}}, 0});
    // A success status with an empty body counts as a failure too.
    backend.on("GET", "/empty.png", TestBackend::Response{200, "", "image/png", {}, 0});
    // Held until the transfer limit has given up on it (released when the test ends).
    auto heldSlow = std::make_shared<HeldReply>();
    const auto releaseSlow = HeldReply::releasedAtExit(heldSlow);
    backend.on("GET", "/slow.png", HeldReply::route(heldSlow, [](const TestBackend::Request &) {
                   return TestBackend::Response{200, "late", "image/png", {}, 0};
               }));
    // Started just to obtain a real local address, then stopped, so that connecting to it is
    // refused.
    TestBackend closed;
    closed.start();
    const QString refused = closed.baseUrl() + QStringLiteral("/x.png");
    closed.stop();

    const QStringList addresses{url(QStringLiteral("/404.png")), url(QStringLiteral("/500.png")),
                                url(QStringLiteral("/redirect.png")), url(QStringLiteral("/empty.png")),
                                url(QStringLiteral("/slow.png")), refused, QStringLiteral("no address at all")};
    for (const QString &address : addresses) {
        EXPECT_EQ(ensure(QStringLiteral("k"), address, QStringLiteral("inventory")), QString()) << s(address);
        EXPECT_TRUE(runTask(NetworkImageFileCache::loadForDisplay(QStringLiteral("k2"), address,
                                                                  QStringLiteral("inventory"), Priority::critical))
                        .isEmpty())
            << s(address);
        EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(address), QString());
    }
    // Neither a finished file nor a partial one may remain after all these attempts.
    EXPECT_EQ(filesIn(imageFolder()), QStringList());
    // A failure is not remembered: the next request tries again.
    EXPECT_EQ(backend.countTo("/500.png"), 2);
}

TEST_F(DiskCacheTest, RedirectToAnImageIsFollowed)
{
    serve("/real.png", "REAL");
    // Differs from the redirect among the failures in its target, which answers with an image.
    backend.on("GET", "/moved.png", TestBackend::Response{301, "", "text/plain", {{"Location", "/real.png"}}, 0});
    const QString path = ensure(QStringLiteral("k"), url(QStringLiteral("/moved.png")), QStringLiteral("inventory"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("REAL"));
}

TEST_F(DiskCacheTest, LoadForDisplayGivesBytesFirstThenTheFile)
{
    serve("/fresh.png", "FRESH");
    const QString address = url(QStringLiteral("/fresh.png"));
    const NetworkImageCacheDisplayData first = runTask(
        NetworkImageFileCache::loadForDisplay(QStringLiteral("k"), address, QStringLiteral("poster"), Priority::critical));
    // The first display gets the downloaded bytes without waiting for the file, so there is no
    // path yet.
    EXPECT_EQ(first.path, QString());
    ASSERT_TRUE(first.bytes.has_value());
    EXPECT_EQ(*first.bytes, QByteArray("FRESH"));

    // The file is stored after the bytes are handed out. Asking again before it is remembered
    // would not test the path from disk.
    ASSERT_TRUE(waitUntil([&] {
        return !NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral("k"), address, QStringLiteral("poster"))
                    .isEmpty();
    }));
    const NetworkImageCacheDisplayData second = runTask(
        NetworkImageFileCache::loadForDisplay(QStringLiteral("k"), address, QStringLiteral("poster"), Priority::critical));
    EXPECT_FALSE(second.path.isEmpty());
    EXPECT_FALSE(second.bytes.has_value());
    // One request in total: the second display was answered from the file.
    EXPECT_EQ(backend.countTo("/fresh.png"), 1);
}

TEST_F(DiskCacheTest, SameFileRequestedTwiceSharesOneDownload)
{
    // The delay keeps the first download running while the second request arrives. Their
    // priorities differ, which must not split them into two downloads.
    serve("/shared.png", "S", 100);
    const QString address = url(QStringLiteral("/shared.png"));
    auto a = startEnsure(QStringLiteral("k"), address, QStringLiteral("inventory"), Priority::background);
    auto b = startEnsure(QStringLiteral("k"), address, QStringLiteral("inventory"), Priority::critical);
    ASSERT_TRUE(waitUntil([&] { return a->has_value() && b->has_value(); }));
    EXPECT_FALSE((*a)->isEmpty());
    EXPECT_EQ(**a, **b);
    EXPECT_EQ(backend.countTo("/shared.png"), 1);
}

TEST_F(DiskCacheTest, SixDownloadsRunAtOnceAndTheSeventhWaits)
{
    // Answers are slow enough for the queue to be inspected while the first six are still open.
    for (int i = 0; i < 7; ++i)
        serve("/p" + std::to_string(i) + ".png", "P", 400);
    std::vector<std::shared_ptr<std::optional<QString>>> results;
    for (int i = 0; i < 7; ++i)
        results.push_back(startEnsure(QStringLiteral("k%1").arg(i), url(QStringLiteral("/p%1.png").arg(i)),
                                      QStringLiteral("inventory"), Priority::background));
    ASSERT_TRUE(waitUntil([&] { return backend.requests().size() == 6; }, 20000));
    // Gives a seventh request the chance to start wrongly before the counts are checked.
    pumpEvents(20);
    const auto running = NetworkImageFileCache::downloadQueueStateForTesting();
    EXPECT_EQ(running.running, 6);
    // Counts the jobs waiting in the background queue, not the ones running: seven asked for, six
    // started, one left.
    EXPECT_EQ(running.background, 1);
    EXPECT_EQ(backend.requests().size(), 6u);

    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(results.begin(), results.end(), [](const auto &r) { return r->has_value(); });
    }));
    for (const auto &r : results)
        EXPECT_FALSE((*r)->isEmpty());
    EXPECT_EQ(backend.requests().size(), 7u);
    EXPECT_EQ(NetworkImageFileCache::downloadQueueStateForTesting().running, 0);
}

TEST_F(DiskCacheTest, HigherPrioritiesOvertakeAndPromotionMovesAQueuedJob)
{
    // With a single slot, the order of requests at the server is the order in which the queue
    // hands out jobs.
    limits.maxParallelDownloads = 1;
    applyLimits();
    serve("/first.png", "1", 150);
    for (const char *name : {"/bg.png", "/fg.png", "/bg2.png", "/crit.png"})
        serve(name, "x");
    auto first = startEnsure(QStringLiteral("first"), url(QStringLiteral("/first.png")), QStringLiteral("n"),
                             Priority::background);
    // The slot must be taken before the others are added, or one of them could start at once and
    // the expected order would not hold.
    ASSERT_TRUE(waitUntil([&] { return backend.requests().size() == 1; }));

    auto bg = startEnsure(QStringLiteral("bg"), url(QStringLiteral("/bg.png")), QStringLiteral("n"), Priority::background);
    auto fg = startEnsure(QStringLiteral("fg"), url(QStringLiteral("/fg.png")), QStringLiteral("n"), Priority::foreground);
    auto bg2 = startEnsure(QStringLiteral("bg2"), url(QStringLiteral("/bg2.png")), QStringLiteral("n"),
                           Priority::background);
    auto crit = startEnsure(QStringLiteral("crit"), url(QStringLiteral("/crit.png")), QStringLiteral("n"),
                            Priority::critical);
    // "bg" asked for again as critical goes to the end of the critical queue.
    auto bgAgain = startEnsure(QStringLiteral("bg"), url(QStringLiteral("/bg.png")), QStringLiteral("n"),
                               Priority::critical);
    // The running job cannot be moved: this changes nothing.
    auto firstAgain = startEnsure(QStringLiteral("first"), url(QStringLiteral("/first.png")), QStringLiteral("n"),
                                  Priority::critical);

    // Seven calls but five requests, since the two repeats join jobs that exist already. "bg2" is
    // the last to run, so once it has ended the other queued results are filled as well.
    ASSERT_TRUE(waitUntil([&] { return backend.requests().size() == 5 && bg2->has_value() && firstAgain->has_value(); }));
    std::vector<std::string> order;
    for (const auto &request : backend.requests())
        order.push_back(request.path);
    // Critical jobs come first, "crit" ahead of the promoted "bg" that joined behind it; then the
    // foreground job, then the remaining background one.
    EXPECT_EQ(order, (std::vector<std::string>{"/first.png", "/crit.png", "/bg.png", "/fg.png", "/bg2.png"}));
    EXPECT_EQ(**bg, **bgAgain);
    EXPECT_EQ(**first, **firstAgain);
}

TEST_F(DiskCacheTest, NewVersionOfAKeyGetsItsOwnFile)
{
    serve("/avatar.jpg", "AV");
    const QString address = url(QStringLiteral("/avatar.jpg"));
    const QString ns = QStringLiteral("profile_avatar");
    const QString v1 = ensure(QStringLiteral("me"), address, ns, QStringLiteral("v1"));
    ASSERT_FALSE(v1.isEmpty());

    // Version 2 has no file yet: the address key's file holds version 1's content and is not served.
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral("me"), address, ns, QStringLiteral("v2")),
              QString());
    // A lookup by address alone names no version, so it still gives the first file.
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(address), v1);

    const QString v2 = ensure(QStringLiteral("me"), address, ns, QStringLiteral(" v2 "));
    // The version is trimmed and added to the hashed text, which gives the same address a second
    // file name.
    EXPECT_EQ(s(QFileInfo(v2).fileName()), s(stableHash(address + QStringLiteral("\nrevision:v2")) + QStringLiteral(".jpg")));
    EXPECT_EQ(backend.countTo("/avatar.jpg"), 2);
    EXPECT_TRUE(QFileInfo::exists(v1)) << "the old version's file stays until clean-up";
    // A key stays bound to one version: after v2 is stored, v1 is no longer found although its
    // file still exists.
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral("me"), address, ns, QStringLiteral("v1")),
              QString());
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral("me"), address, ns, QStringLiteral("v2")),
              v2);
}

TEST_F(DiskCacheTest, StoredIndexIsReadToleratingStaleAndForeignEntries)
{
    const QString folder = imageFolder();
    QDir().mkpath(folder);
    const QString address = QStringLiteral("https://img.example.com/a.jpg");
    const QString file = folder + QLatin1Char('/') + stableHash(address) + QStringLiteral(".jpg");
    writeSparseFile(file, 10, now);
    // This file exists, so a refusal of the entries that lead to it comes from where it lies and
    // not from its absence.
    const QString outside = appData.filePath(QStringLiteral("secret.txt"));
    writeSparseFile(outside, 10, now);

    const QString foreign1 = QStringLiteral("https://x.example.com/1.jpg");
    const QString foreign2 = QStringLiteral("https://x.example.com/2.jpg");
    json::object stored;
    stored["inventory|k|v"] = toJsonString(folder + QStringLiteral("/deadbeef.jpg")); // file gone
    stored["url|" + s(stableHash(address))] = toJsonString(file);
    stored["url|" + s(stableHash(foreign1))] = toJsonString(outside);
    // The text starts with the cache folder but climbs out of it again.
    stored["url|" + s(stableHash(foreign2))] = toJsonString(folder + QStringLiteral("/../../secret.txt"));
    stored["empty|k|v"] = nullptr;
    runTask(AppStorage::setJson(QString(StorageKeys::networkImageCachePathIndex), stored));
    // Has to follow setJson, because it works with the index as stored at that moment.
    runTask(NetworkImageFileCache::prepare());

    // The stale binding goes, and the lookup falls back to the file found by address.
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral("k"), address, QStringLiteral("inventory"),
                                                              QStringLiteral("v")),
              file);
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(foreign1), QString());
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(foreign2), QString());

    // The null entry is dropped when the index is saved again, so its absence shows that the
    // rewrite has happened.
    ASSERT_TRUE(waitUntil([&] { return !member(*storedIndex(), "empty|k|v"); }, 20000));
    // The lookup above also repaired the binding, which now names the file that was found by
    // address.
    EXPECT_EQ(valueText(member(*storedIndex(), "inventory|k|v")), file);
}

TEST_F(DiskCacheTest, MarkFileUsedTouchesOnlyCacheFilesAndAtMostEverySixHours)
{
    const QDateTime old = now.addDays(-20);
    const QString inside = imageFolder() + QStringLiteral("/abc.jpg");
    const QString outside = appData.filePath(QStringLiteral("elsewhere/abc.jpg"));
    writeSparseFile(inside, 10, old);
    writeSparseFile(outside, 10, old);

    // A link planted in the cache folder names the outside file by a path inside it.
    const QString planted = imageFolder() + QStringLiteral("/planted.jpg");
    ASSERT_TRUE(QFile::link(outside, planted));
    NetworkImageFileCache::markFileUsed(outside);
    NetworkImageFileCache::markFileUsed(imageFolder() + QStringLiteral("/../../elsewhere/abc.jpg"));
    NetworkImageFileCache::markFileUsed(planted);
    // Checked once after three attempts: a direct path, one with ".." and a link. Whole seconds
    // are compared because a file system may store times more coarsely.
    EXPECT_EQ(QFileInfo(outside).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    NetworkImageFileCache::markFileUsed(inside);
    EXPECT_EQ(QFileInfo(inside).lastModified().toSecsSinceEpoch(), now.toSecsSinceEpoch());

    // The file looks old again, yet five hours later it is not touched: the interval runs from the
    // last marking, not from the file's own time. The added hour makes exactly six, which is
    // enough.
    setModified(inside, old);
    now = now.addSecs(5 * 3600);
    NetworkImageFileCache::markFileUsed(inside);
    EXPECT_EQ(QFileInfo(inside).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    now = now.addSecs(3600);
    NetworkImageFileCache::markFileUsed(inside);
    EXPECT_EQ(QFileInfo(inside).lastModified().toSecsSinceEpoch(), now.toSecsSinceEpoch());
}

TEST_F(DiskCacheTest, CleanupDeletesByAgeOfTheFilesNamespace)
{
    for (const char *name : {"/preview.jpg", "/app.jpg", "/both.jpg"})
        serve(name, "IMG");
    const QString preview = QStringLiteral("image_preview_origin");
    const QString app = QStringLiteral("app_network_image");
    const QString previewFile = ensure(QStringLiteral("p"), url(QStringLiteral("/preview.jpg")), preview);
    const QString appFile = ensure(QStringLiteral("a"), url(QStringLiteral("/app.jpg")), app);
    // Bound under two namespaces, a shared file has the default age limit.
    const QString bothFile = ensure(QStringLiteral("b"), url(QStringLiteral("/both.jpg")), preview);
    // The same address is asked for in a second namespace, which reuses the file and adds a second
    // binding to it.
    ASSERT_EQ(ensure(QStringLiteral("b"), url(QStringLiteral("/both.jpg")), app), bothFile);
    // A file of its own folder below the root counts under that folder's name; a crash's leftover under
    // the shared folder's.
    const QString loose = NetworkImageFileCache::cacheRootPath() + QStringLiteral("/image_preview_origin/x.jpg");
    const QString leftover = previewFile + QStringLiteral(".123.part");
    writeSparseFile(loose, 10, now);
    writeSparseFile(leftover, 10, now);

    // Fifteen days is past the age limit of preview images but within the default one, so the same
    // clean-up deletes some files and keeps others.
    now = now.addSecs(15 * kDay);
    runTask(NetworkImageFileCache::cleanup(true));
    EXPECT_FALSE(QFileInfo::exists(previewFile));
    EXPECT_FALSE(QFileInfo::exists(loose));
    EXPECT_FALSE(QDir(QFileInfo(loose).path()).exists()) << "emptied folders are removed";
    EXPECT_TRUE(QFileInfo::exists(appFile));
    EXPECT_TRUE(QFileInfo::exists(bothFile));
    EXPECT_TRUE(QFileInfo::exists(leftover));
    // The index entry goes together with the file.
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(url(QStringLiteral("/preview.jpg"))), QString());

    // Now 31 days after the files were made, past the default limit as well.
    now = now.addSecs(16 * kDay);
    runTask(NetworkImageFileCache::cleanup(true));
    EXPECT_EQ(filesIn(imageFolder()), QStringList());
    EXPECT_TRUE(QDir(NetworkImageFileCache::cacheRootPath()).exists()) << "the root itself stays";
    // The saved index is an empty object here, not a missing one as after clearAll.
    ASSERT_TRUE(waitUntil([&] { return storedIndex() && storedIndex()->empty(); }, 20000));
}

TEST_F(DiskCacheTest, CleanupHoldsTheByteCapsOldestFirst)
{
    // Integer division rounds down to 107374182 bytes, so ten files stay 4 bytes below 1 GiB and
    // twelve must lose two.
    const qint64 tenth = qint64(1024) * kMiB / 10; // 0.1 GiB
    const struct {
        const char *name;
        QString folder;
        int files;
        qint64 size;
        int expectedLeft;
    } cases[] = {
        {"1.2 GiB shrinks to 1 GiB", QStringLiteral("_shared"), 12, tenth, 10},
        {"exactly 1 GiB stays", QStringLiteral("_shared"), 4, 256 * kMiB, 4},
        {"300 MiB of preview images shrink to 256 MiB", QStringLiteral("image_preview_origin"), 3, 100 * kMiB, 2},
    };
    for (const auto &c : cases) {
        const QString folder = NetworkImageFileCache::cacheRootPath() + QLatin1Char('/') + c.folder;
        QStringList paths;
        for (int i = 0; i < c.files; ++i) {
            // File 0 is the oldest.
            paths.append(folder + QStringLiteral("/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
            // File 0 is an hour old and each next one a minute newer, so age limits play no part
            // and just the byte caps decide.
            writeSparseFile(paths.last(), c.size, now.addSecs(-3600 + i * 60));
        }
        runTask(NetworkImageFileCache::cleanup(true));
        // The survivors are the newest: with 12 files and 10 left, f02 to f11. The zero-padded
        // numbers make name order equal to age order.
        EXPECT_EQ(filesIn(folder), paths.mid(c.files - c.expectedLeft).replaceInStrings(folder + QLatin1Char('/'), QString()))
            << c.name;
        // Cleared so that this case's bytes do not count towards the next one.
        QDir(folder).removeRecursively();
    }
}

TEST_F(DiskCacheTest, CleanupRunsAtMostEverySixHoursUnlessForced)
{
    // Runs on an empty cache to start the six-hour interval; the unforced call below then does
    // nothing.
    runTask(NetworkImageFileCache::cleanup());
    const QString old = imageFolder() + QStringLiteral("/old.jpg");
    writeSparseFile(old, 10, now.addSecs(-40 * kDay));

    runTask(NetworkImageFileCache::cleanup());
    EXPECT_TRUE(QFileInfo::exists(old));
    runTask(NetworkImageFileCache::cleanup(true));
    EXPECT_FALSE(QFileInfo::exists(old));

    writeSparseFile(old, 10, now.addSecs(-40 * kDay));
    // One second past six hours, counted from the forced run, which happened at the same clock
    // time as the first.
    now = now.addSecs(6 * 3600 + 1);
    runTask(NetworkImageFileCache::cleanup());
    EXPECT_FALSE(QFileInfo::exists(old));
}

TEST_F(DiskCacheTest, ClearAllEmptiesFolderIndexAndQueue)
{
    // One slot, so the second request has to wait in the queue behind the slow one.
    limits.maxParallelDownloads = 1;
    applyLimits();
    serve("/kept.png", "K");
    serve("/slow.png", "S", 300);
    serve("/queued.png", "Q");
    ASSERT_FALSE(ensure(QStringLiteral("k"), url(QStringLiteral("/kept.png")), QStringLiteral("n")).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return storedIndex().has_value(); }, 20000));

    auto slow = startEnsure(QStringLiteral("s"), url(QStringLiteral("/slow.png")), QStringLiteral("n"), Priority::critical);
    // The slow download must have reached the server first, so that clearing meets one running job
    // and one queued job.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/slow.png") == 1; }));
    auto queued = startEnsure(QStringLiteral("q"), url(QStringLiteral("/queued.png")), QStringLiteral("n"),
                              Priority::critical);
    pumpEvents(10);

    runTask(NetworkImageFileCache::clearAll());
    // Unlike cleanup, this removes the root folder as well.
    EXPECT_FALSE(QDir(NetworkImageFileCache::cacheRootPath()).exists());
    EXPECT_FALSE(storedIndex().has_value());
    EXPECT_EQ(NetworkImageFileCache::rememberedCachedPathForUrlSync(url(QStringLiteral("/kept.png"))), QString());
    // A queued job that is dropped still has to end its caller's wait; the caller gets an empty
    // path and the server sees no request.
    ASSERT_TRUE(waitUntil([&] { return queued->has_value(); }, 20000));
    EXPECT_EQ(**queued, QString());
    EXPECT_EQ(backend.countTo("/queued.png"), 0);

    // The cache works again afterwards.
    EXPECT_FALSE(ensure(QStringLiteral("k"), url(QStringLiteral("/kept.png")), QStringLiteral("n")).isEmpty());
    // Waits for the interrupted request to end, whatever its result, so that it does not run on
    // past the test.
    ASSERT_TRUE(waitUntil([&] { return slow->has_value(); }));
}
