#include "core/widgets/app_network_image.h"

#include "core/auth/session_generation.h"
#include "core/images/image_download_bound.h"

#include "support/image_cache_fixture.h"
#include "core/images/image_memory_cache.h"
#include "core/utils/stable_hash.h"
#include "support/held_reply.h"
#include "support/test_backend.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>

namespace {

// The elements made here start loading their pictures: from the test backend (the CDN stands on its address),
// and the fixture waits for the downloads before the test ends.
class AppNetworkImageRules : public ImageCacheTest
{
};

TEST_F(AppNetworkImageRules, StyleFollowsTheDecodeSize)
{
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    struct Restore {
        ~Restore() { AppImageUrl::setImageHostForTesting(QString()); }
    } restore;
    using V = AppQiniuImageVariant;
    EXPECT_EQ(AppNetworkImage::variantFor(std::nullopt, 480, std::nullopt), V::thumb);
    EXPECT_EQ(AppNetworkImage::variantFor(std::nullopt, 300, 481), V::medium);
    EXPECT_EQ(AppNetworkImage::variantFor(std::nullopt, std::nullopt, std::nullopt), V::thumb);
    EXPECT_EQ(AppNetworkImage::variantFor(V::large, 10, 10), V::large);

    // A CDN object key gets the style of its size; an address outside the CDN is loaded unchanged.
    AppNetworkImageOptions options;
    options.cacheWidth = 300;
    options.cacheHeight = 481;
    AppNetworkImage cdn(QStringLiteral("2024/05/abc.jpg"), options);
    EXPECT_TRUE(cdn.imageUrl().endsWith(AppImageUrl::styleOf(V::medium))) << cdn.imageUrl().toStdString();
    // Another host of this machine than the CDN's.
    const QString elsewhere = QStringLiteral("https://localhost:%1/a.jpg").arg(QUrl(backend.baseUrl()).port());
    AppNetworkImage other(elsewhere, options);
    EXPECT_EQ(other.imageUrl(), elsewhere);
}

TEST_F(AppNetworkImageRules, CanonicalAddressDropsCacheBusters)
{
    const std::pair<const char *, const char *> cases[] = {
        {" https://h/a.jpg?t=1 ", "https://h/a.jpg"},
        {"https://h/a.jpg?ts=2&x=1&_=3&x=2", "https://h/a.jpg?x=1&x=2"},
        {"https://h/a.jpg?T=1", "https://h/a.jpg?T=1"},
        {"https://h/a.jpg?x=a b&nonce=9#frag", "https://h/a.jpg?x=a+b#frag"},
        {"https://h/a.jpg", "https://h/a.jpg"},
    };
    for (const auto &[address, canonical] : cases)
        EXPECT_EQ(AppNetworkImage::canonicalCacheUrl(QString::fromUtf8(address)), QString::fromUtf8(canonical)) << address;
}

class AppNetworkImageTest : public ImageCacheTest
{
protected:
    // Puts the picture behind `path` into the disk cache under the binding the element looks up for the
    // HTTPS form of the address (the display address is always HTTPS; the test backend speaks plain HTTP).
    void cache(const std::string &path, QColor color)
    {
        backend.on("GET", path, TestBackend::Response{200, pngOf(color).toStdString(), "image/png"});
        const QString plain = backend.baseUrl() + QString::fromStdString(path);
        const QString secure = AppImageUrl::normalizeHttps(plain);
        const QString cached = runTask(NetworkImageFileCache::ensureCached(
            stableHash(secure), plain, QStringLiteral("app_network_image"), secure));
        ASSERT_FALSE(cached.isEmpty());
        backend.clearRequests();
    }
};

TEST_F(AppNetworkImageTest, CachedFilePaintsInTheFirstFrameWithoutRequests)
{
    cache("/img/red.png", Qt::red);
    for (const char *suffix : {"", "?t=1", "?ts=99"}) {
        SCOPED_TRACE(suffix);
        AppNetworkImage image(backend.baseUrl() + QStringLiteral("/img/red.png") + QLatin1String(suffix));
        image.resize(40, 40);
        EXPECT_EQ(image.display(), AppNetworkImage::Display::file);
        const QImage frame = image.grab().toImage();
        EXPECT_EQ(QColor(frame.pixel(20, 20)), QColor(Qt::red));
    }
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(AppNetworkImageTest, NoImageShowsTheFallbackAndDoesNothing)
{
    for (const char *url : {"", "null", "undefined"}) {
        AppNetworkImage image(QString::fromUtf8(url));
        auto *fallback = new QLabel(QStringLiteral("无图"));
        image.setFallback(fallback);
        image.resize(20, 20);
        EXPECT_EQ(image.display(), AppNetworkImage::Display::fallback);
        EXPECT_FALSE(fallback->isHidden());
    }
    pumpEvents(50);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(AppNetworkImageTest, FailedLoadCallsOnErrorAndShowsTheFallback)
{
    int errors = 0;
    AppNetworkImageOptions options;
    options.onError = [&errors] { ++errors; };
    // The HTTPS address cannot be served by the plain test backend: cache and direct load both fail.
    AppNetworkImage image(backend.baseUrl() + QStringLiteral("/img/none.png"), options);
    auto *placeholder = new QLabel(QStringLiteral("…"));
    image.setPlaceholder(placeholder);
    EXPECT_EQ(image.display(), AppNetworkImage::Display::placeholder);
    EXPECT_TRUE(waitUntil([&] { return errors == 1; }, 20000));
    EXPECT_EQ(image.display(), AppNetworkImage::Display::fallback);
    EXPECT_TRUE(placeholder->isHidden());
}

TEST_F(AppNetworkImageTest, APicturePastTheSizeBoundShowsTheFallback)
{
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    setMaxImageDownloadBytesForTesting(16 * 1024);
    // A picture that would decode, sent in chunks with more after it than the bound: the cache's download and
    // the direct load both stop.
    TestBackend::Response response{200, (pngOf(Qt::green) + QByteArray(64 * 1024, '\0')).toStdString(), "image/png"};
    response.chunked = true;
    backend.on("GET", "/images/huge.png", response);
    int errors = 0;
    AppNetworkImageOptions options;
    options.onError = [&errors] { ++errors; };
    AppNetworkImage image(backend.baseUrl() + QStringLiteral("/images/huge.png"), options);
    EXPECT_TRUE(waitUntil([&] { return errors == 1; }, 20000));
    EXPECT_EQ(image.display(), AppNetworkImage::Display::fallback);
    EXPECT_EQ(backend.countTo("/images/huge.png"), 2);
    setMaxImageDownloadBytesForTesting(0);
    AppImageUrl::setImageHostForTesting(QString());
}

TEST_F(AppNetworkImageTest, OnlyCacheArgumentsResynchronise)
{
    cache("/img/blue.png", Qt::blue);
    AppNetworkImage image(backend.baseUrl() + QStringLiteral("/img/blue.png"));
    ASSERT_EQ(image.display(), AppNetworkImage::Display::file);
    AppNetworkImageOptions options = image.options();
    options.fit = AppImageFit::contain;
    options.backgroundColor = Qt::black;
    image.setOptions(options);
    EXPECT_EQ(image.display(), AppNetworkImage::Display::file);

    // A new version for the same key never shows the old file in between.
    options.cacheVersion = QStringLiteral("v2");
    image.setOptions(options);
    EXPECT_EQ(image.display(), AppNetworkImage::Display::placeholder);
    EXPECT_TRUE(image.currentImage().isNull());
}

TEST_F(AppNetworkImageTest, OnlyADirectlyLoadedPictureFadesIn)
{
    // Addresses under this host keep plain HTTP, so the direct load can reach the test backend.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    const struct {
        const char *path;
        int fadeInDurationMs;
        bool fades;
    } cases[] = {{"/images/fade.png", 400, true}, {"/images/nofade.png", 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The cache's download fails, the direct load that follows gets the picture.
        auto served = std::make_shared<std::atomic<int>>(0);
        backend.on("GET", c.path, [served](const TestBackend::Request &) {
            if ((*served)++ == 0)
                return TestBackend::Response{404, "", "text/plain"};
            return TestBackend::Response{200, pngOf(Qt::green).toStdString(), "image/png"};
        });
        AppNetworkImageOptions options;
        options.fadeInDurationMs = c.fadeInDurationMs;
        AppNetworkImage image(backend.baseUrl() + QLatin1String(c.path), options);
        ASSERT_TRUE(waitUntil([&] { return image.display() == AppNetworkImage::Display::direct; }, 20000));
        EXPECT_EQ(image.pictureOpacity() < 1, c.fades);
        EXPECT_TRUE(waitUntil([&] { return image.pictureOpacity() == 1; }, 20000));
    }
    AppImageUrl::setImageHostForTesting(QString());
}

// The client's replies still under way for `path` (the display address may carry a style of the image host).
int repliesUnderWay(const QString &path)
{
    int count = 0;
    for (const QNetworkReply *reply : QCoreApplication::instance()->findChildren<QNetworkReply *>())
        count += reply->isRunning() && reply->url().path() == path;
    return count;
}

TEST_F(AppNetworkImageTest, APictureClosedDuringItsDirectLoadStopsTheDownload)
{
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    // The cache's download fails; the direct load that follows is held by the backend.
    auto held = std::make_shared<HeldReply>();
    const auto release = HeldReply::releasedAtExit(held);
    const TestBackend::Handler heldPicture = HeldReply::route(held, [](const TestBackend::Request &) {
        return TestBackend::Response{200, pngOf(Qt::green).toStdString(), "image/png"};
    });
    auto served = std::make_shared<std::atomic<int>>(0);
    backend.on("GET", "/images/closed.png", [served, heldPicture](const TestBackend::Request &request) {
        if ((*served)++ == 0)
            return TestBackend::Response{404, "", "text/plain"};
        return heldPicture(request);
    });
    const QString path = QStringLiteral("/images/closed.png");
    auto image = std::make_unique<AppNetworkImage>(backend.baseUrl() + path, AppNetworkImageOptions());
    ASSERT_TRUE(waitUntil([&] { return held->hasArrived() && repliesUnderWay(path) == 1; }, 20000))
        << repliesUnderWay(path);
    image.reset();
    EXPECT_EQ(repliesUnderWay(path), 0) << "nothing downloads for a picture that is gone";
    AppImageUrl::setImageHostForTesting(QString());
}

TEST_F(AppNetworkImageTest, TheEndOfTheSessionStopsItsPictureAndNothingLoadsItAgain)
{
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    const std::shared_ptr<void> restore(nullptr, [](void *) {
        SessionGeneration::resetForTesting();
        AppImageUrl::setImageHostForTesting(QString());
    });
    // No transfer limit ends the download before the session does.
    NetworkImageCacheLimits limits;
    limits.transferTimeoutMs = 10 * 60 * 1000;
    NetworkImageFileCache::setLimitsForTesting(limits);
    auto held = std::make_shared<HeldReply>();
    const auto release = HeldReply::releasedAtExit(held);
    backend.on("GET", "/images/ended.png", HeldReply::route(held, [](const TestBackend::Request &) {
                   return TestBackend::Response{200, pngOf(Qt::green).toStdString(), "image/png"};
               }));
    const QString path = QStringLiteral("/images/ended.png");
    AppNetworkImage image(backend.baseUrl() + path, AppNetworkImageOptions());
    ASSERT_TRUE(waitUntil([&] { return held->hasArrived() && repliesUnderWay(path) == 1; }));

    // A logout: the cache's download ends at once, empty, while the backend still holds the answer.
    SessionGeneration::endSession();
    ASSERT_TRUE(waitUntil([] { return NetworkImageFileCache::downloadQueueStateForTesting().running == 0; }));
    settleEvents();
    // The screen of the ended session keeps its placeholder: the picture does not go out again directly.
    EXPECT_EQ(repliesUnderWay(path), 0);
    EXPECT_EQ(image.display(), AppNetworkImage::Display::placeholder);
}

} // namespace
