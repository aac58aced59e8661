// The image disk cache's hot paths: the synchronous index lookup a screen makes in its first frame, and a
// clean-up walk over a large cache folder.
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "core/utils/network_image_file_cache.h"
#include "core/utils/stable_hash.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kFiles = 10000;

namespace image_cache_bench {

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "quindaroz_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace image_cache_bench

void run(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
}

QString address(int i)
{
    return QStringLiteral("https://img.quindaroz.com/2024/05/%1.jpg").arg(i);
}

// A cache of kFiles small files, each bound under a key of "inventory" and its address, as an index the
// preferences store hands over at start.
class FilledCache
{
public:
    FilledCache()
    {
        image_cache_bench::ensureApplication();
        run(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        NetworkImageFileCache::resetForTesting(dir.path());
        const QString folder = NetworkImageFileCache::imageFolderPath();
        QDir().mkpath(folder);
        json::object index;
        for (int i = 0; i < kFiles; ++i) {
            const QString path = folder + QLatin1Char('/') + stableHash(address(i)) + QStringLiteral(".jpg");
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("jpeg");
            const std::string hash = stableHash(address(i)).toStdString();
            index["inventory|item_" + std::to_string(i) + "|" + hash] = toJsonString(path);
            index["url|" + hash] = toJsonString(path);
        }
        run(AppStorage::setJson(QString(StorageKeys::networkImageCachePathIndex), index));
        run(NetworkImageFileCache::prepare());
    }
    ~FilledCache()
    {
        NetworkImageFileCache::resetForTesting(QString());
        AppStorage::resetForTesting();
    }

    QTemporaryDir dir;
};

void BM_ImageCacheIndexLookup(benchmark::State &state)
{
    FilledCache cache;
    int i = 0;
    for (auto _ : state) {
        const int n = (i++ * 7919) % kFiles;
        const QString path = NetworkImageFileCache::rememberedCachedPathSync(QStringLiteral("item_%1").arg(n),
                                                                             address(n), QStringLiteral("inventory"));
        benchmark::DoNotOptimize(path);
        if (path.isEmpty())
            state.SkipWithError("lookup missed");
    }
}
BENCHMARK(BM_ImageCacheIndexLookup);

void BM_ImageCacheCleanupOf10000Files(benchmark::State &state)
{
    FilledCache cache;
    for (auto _ : state)
        run(NetworkImageFileCache::cleanup(true));
    if (QDir(NetworkImageFileCache::imageFolderPath()).entryList(QDir::Files).size() != kFiles)
        state.SkipWithError("clean-up deleted young files");
}
BENCHMARK(BM_ImageCacheCleanupOf10000Files)->Unit(benchmark::kMillisecond);

} // namespace
