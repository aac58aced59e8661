/*
 * Follows a thumbnail from the first request through download, decoding and the caches, using a
 * test backend that counts the requests for each path. A call to image() returns null and starts
 * the load, imageReady reports success, and a later image() call gives the picture. Failures are
 * seen through state() alone, since they send no signal. The request counts show that neither a
 * loaded nor a failed picture is fetched again.
 */
#include "core/images/app_image_url.h"
#include "core/images/image_memory_cache.h"
#include "core/images/network_image_file_cache.h"
#include "core/images/thumbnail_image_loader.h"
#include "support/image_cache_fixture.h"
#include "support/test_backend.h"

#include <QBuffer>
#include <QSignalSpy>

namespace thumbnail_image_loader_test {

// Stored picture keys resolve under the test backend's /images, as product records carry them.
class ThumbnailImageLoaderTest : public ImageCacheTest
{
protected:
    // The base fixture is set up first and torn down last, so the image host is changed only while
    // the base fixture is in place.
    void SetUp() override
    {
        ImageCacheTest::SetUp();
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
        backend.on("GET", "/images/products/red.png",
                   TestBackend::Response{200, pngOf(Qt::red, {200, 100}).toStdString(), "image/png"});
        // Status 200 and an image type make the download itself succeed, so this picture can fail
        // only when its bytes are decoded.
        backend.on("GET", "/images/products/broken.png", TestBackend::Response{200, "not a picture", "image/png"});
    }
    void TearDown() override
    {
        AppImageUrl::setImageHostForTesting(QString());
        ImageCacheTest::TearDown();
    }
};

TEST_F(ThumbnailImageLoaderTest, APictureLoadsOnceThenShowsAtOnceEvenForANewLoader)
{
    const QString reference = QStringLiteral("products/red.png");
    {
        ThumbnailImageLoader loader(QSize(48, 48));
        QSignalSpy ready(&loader, &ThumbnailImageLoader::imageReady);
        EXPECT_TRUE(loader.image(reference).isNull());
        EXPECT_EQ(loader.state(reference), ThumbnailImageLoader::State::loading);
        EXPECT_TRUE(loader.image(reference).isNull()); // asked again while on its way: no second download
        ASSERT_TRUE(waitUntil([&] { return ready.count() == 1; }));
        EXPECT_EQ(ready.at(0).at(0).toString(), reference);
        const QImage shown = loader.image(reference);
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
        EXPECT_LE(shown.height(), 48); // decoded small, not at the picture's own size
        EXPECT_EQ(backend.countTo("/images/products/red.png"), 1);
    }
    // Another list after the memory cache was emptied: the file on disk gives the picture in the first paint.
    ImageMemoryCache::instance().clear();
    // This loader has no state of its own and memory is empty, so a picture on the very first
    // call, with the count still 1, must come from disk.
    ThumbnailImageLoader next(QSize(48, 48));
    EXPECT_FALSE(next.image(reference).isNull());
    EXPECT_EQ(next.state(reference), ThumbnailImageLoader::State::ready);
    EXPECT_EQ(backend.countTo("/images/products/red.png"), 1);
}

TEST_F(ThumbnailImageLoaderTest, ReferencesWithoutAPictureFailOnceAndAreNotFetchedAgain)
{
    const struct {
        const char *reference;
        const char *path; // what the backend is asked for; "" when nothing is fetched
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"products/missing.png", "/images/products/missing.png"},
        {"products/broken.png", "/images/products/broken.png"},
    };
    for (const auto &c : cases) {
        const QString reference = QString::fromUtf8(c.reference);
        // A new loader for each row starts without remembered failures, and the spy watches that
        // row alone.
        ThumbnailImageLoader loader(QSize(48, 48));
        QSignalSpy ready(&loader, &ThumbnailImageLoader::imageReady);
        EXPECT_TRUE(loader.image(reference).isNull()) << c.reference;
        ASSERT_TRUE(waitUntil([&] { return loader.state(reference) == ThumbnailImageLoader::State::failed; }))
            << c.reference;
        // The count is taken after the failure and may be above 1; what matters is that the next
        // image() call does not raise it.
        const int asked = std::string(c.path).empty() ? 0 : backend.countTo(c.path);
        EXPECT_TRUE(loader.image(reference).isNull()) << c.reference;
        // Gives a late request or signal time to arrive before the counts are compared.
        pumpEvents(50);
        EXPECT_EQ(ready.count(), 0) << c.reference;
        if (*c.path) {
            EXPECT_GE(asked, 1) << c.reference;
            EXPECT_EQ(backend.countTo(c.path), asked) << c.reference;
        }
    }
}

} // namespace thumbnail_image_loader_test
