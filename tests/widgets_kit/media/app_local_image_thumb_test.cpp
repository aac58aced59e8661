/*
 * Checks what a local thumbnail paints for raw bytes, a file path, a data address and a web
 * address, and when it gives way to its fallback label. Test pictures are drawn in memory, encoded
 * as PNG and handed over as bytes or through files in a temporary folder. Most results are read
 * back from the pixels of a grabbed widget, which covers decoding and painting together. Decoding
 * may end after construction, so a test that can meet the loading state waits for it to pass
 * before it judges the outcome. The web address test fills the disk cache first and then inspects
 * the network element inside the thumbnail.
 */
#include "core/widgets/app_local_image_thumb.h"

#include "support/image_cache_fixture.h"
#include "core/images/app_image_url.h"
#include "core/images/image_memory_cache.h"
#include "core/images/network_image_file_cache.h"
#include "core/utils/stable_hash.h"
#include "core/widgets/app_network_image.h"
#include "support/test_backend.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

namespace {
namespace app_local_image_thumb_test {

// Red left half, blue right half.
QImage twoColour(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
    // Blue takes the width left over by the integer division, so an odd width has no unpainted
    // column: 5 px give 2 red and 3 blue.
    painter.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), Qt::blue);
    return image;
}

QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG keeps each pixel exact, which lets the tests compare colours for equality.
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray solidPng(QColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return pngOf(image);
}

QColor centreColour(QWidget &widget)
{
    // grab() paints the widget even if it was never shown. The frame is in device pixels, so the
    // centre comes from the frame's size and not from the widget's.
    const QImage frame = widget.grab().toImage();
    return QColor(frame.pixel(frame.width() / 2, frame.height() / 2));
}

class ThumbTest : public ::testing::Test
{
protected:
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // The local QFile flushes and closes when the function returns, so the content is on disk
        // before the caller uses the path.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // gtest builds a new fixture for each test, so files are not shared between tests and vanish
    // with the fixture.
    QTemporaryDir dir;
};

} // namespace app_local_image_thumb_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using app_local_image_thumb_test::ThumbTest;
} // namespace

TEST_F(ThumbTest, ChoosesWhatToShowInOrder)
{
    const QString greenFile = writeFile(QStringLiteral("green.png"), app_local_image_thumb_test::solidPng(Qt::green));
    const QString brokenFile = writeFile(QStringLiteral("broken.png"), QByteArrayLiteral("not a picture"));
    const QString dataAddress = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(app_local_image_thumb_test::solidPng(Qt::yellow).toBase64());
    struct Case {
        const char *name;
        QString path;
        // nullopt means no bytes were given; an empty array means they were given but hold
        // nothing. Both have rows below.
        std::optional<QByteArray> bytes;
        std::optional<QColor> shown; // nullopt: the fallback
    };
    // Bytes that are not empty decide alone, even when they do not decode: the "garbage" row shows
    // the fallback, not the green file beside it. Absent or empty bytes let the trimmed path
    // count, and a path of spaces counts as none.
    const Case cases[] = {
        {"bytes win over the path", greenFile, app_local_image_thumb_test::solidPng(Qt::magenta), QColor(Qt::magenta)},
        {"empty bytes fall through to the file", greenFile, QByteArray(), QColor(Qt::green)},
        {"file path with spaces around it", QStringLiteral("  ") + greenFile + QStringLiteral(" "), std::nullopt,
         QColor(Qt::green)},
        {"neither bytes nor path", QStringLiteral("   "), QByteArray(), std::nullopt},
        {"undecodable bytes", greenFile, QByteArrayLiteral("garbage"), std::nullopt},
        {"undecodable file", brokenFile, std::nullopt, std::nullopt},
        {"missing file", dir.filePath(QStringLiteral("none.png")), std::nullopt, std::nullopt},
        {"data address", dataAddress, std::nullopt, QColor(Qt::yellow)},
        {"malformed data address", QStringLiteral("data:image/png;base64,@@@"), std::nullopt, std::nullopt},
        {"blob address", QStringLiteral("blob:https://example.org/1234"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *fallback = new QLabel(QStringLiteral("无图"));
        AppLocalImageThumb thumb(c.path, c.bytes, 24.0, 24.0, fallback);
        // Checked before the wait: the box has its final size while the picture may still be
        // loading.
        EXPECT_EQ(thumb.size(), QSize(24, 24));
        // Data of unknown size decodes on a worker thread, like a large picture.
        ASSERT_TRUE(waitUntil([&] { return thumb.display() != AppLocalImageThumb::Display::loading; }));
        if (c.shown) {
            EXPECT_EQ(thumb.display(), AppLocalImageThumb::Display::picture);
            EXPECT_TRUE(fallback->isHidden());
            EXPECT_EQ(app_local_image_thumb_test::centreColour(thumb), *c.shown);
        } else {
            EXPECT_EQ(thumb.display(), AppLocalImageThumb::Display::fallback);
            EXPECT_FALSE(fallback->isHidden());
            EXPECT_EQ(fallback->geometry(), thumb.rect());
        }
    }
}

TEST_F(ThumbTest, CoverFillsTheBoxAndCropsTheOverflow)
{
    // A 40 × 20 picture in a 20 × 20 box: scaled to cover, the middle half shows, red left, blue right.
    AppLocalImageThumb thumb(QString(), app_local_image_thumb_test::pngOf(app_local_image_thumb_test::twoColour({40, 20})), 20.0, 20.0);
    // Grabbed without a wait, so this small PNG must be decoded by the time the thumbnail paints.
    // Cover scales by max(20/40, 20/20) = 1 and cuts 10 px from each side, so box column x shows
    // picture column x + 10.
    const QImage frame = thumb.grab().toImage();
    EXPECT_EQ(QColor(frame.pixel(1, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(frame.pixel(18, 10)), QColor(Qt::blue));
    // Columns 9 and 10 show picture columns 19 and 20, the two sides of the colour border, which
    // pins the crop to the centre. Rows 0 and 19 show that the height is filled.
    EXPECT_EQ(QColor(frame.pixel(9, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(frame.pixel(10, 19)), QColor(Qt::blue));
}

TEST_F(ThumbTest, LargeFileDecodesOffTheUiThreadAtTheThumbnailSize)
{
    const QString path = writeFile(QStringLiteral("camera.png"), app_local_image_thumb_test::pngOf(app_local_image_thumb_test::twoColour({1600, 1200})));
    AppLocalImageThumb thumb(path, std::nullopt, 40.0, 30.0);
    // Read before the test returns to the event loop, so this is the state the constructor left.
    EXPECT_EQ(thumb.display(), AppLocalImageThumb::Display::loading);
    ASSERT_TRUE(waitUntil([&] { return thumb.display() != AppLocalImageThumb::Display::loading; }));
    EXPECT_EQ(thumb.display(), AppLocalImageThumb::Display::picture);
    // Decoded just large enough to cover 40 × 30, not at 1600 × 1200.
    EXPECT_EQ(thumb.currentImage().size(), QSize(40, 30) * thumb.devicePixelRatio());
}

// Adds nothing to ImageCacheTest but a suite name of its own.
class NetworkThumbTest : public ImageCacheTest
{
};

TEST_F(NetworkThumbTest, WebAddressIsTrimmedAndShownThroughTheCachedNetworkElement)
{
    // The picture is in the disk cache under the binding the network element looks up (its HTTPS form; the
    // test backend speaks plain HTTP).
    backend.on("GET", "/img/red.png", TestBackend::Response{200, app_local_image_thumb_test::solidPng(Qt::red).toStdString(), "image/png"});
    const QString plain = backend.baseUrl() + QStringLiteral("/img/red.png");
    const QString secure = AppImageUrl::normalizeHttps(plain);
    // The second argument is the address the backend can answer; the key and the last argument use
    // the HTTPS form. The namespace has to equal the one checked on the element's options below,
    // or the lookup would miss this entry.
    ASSERT_FALSE(runTask(NetworkImageFileCache::ensureCached(stableHash(secure), plain,
                                                             QStringLiteral("app_network_image"), secure))
                     .isEmpty());

    auto *fallback = new QLabel(QStringLiteral("无图"));
    // The empty byte array falls through to the address, as it does for a file path.
    AppLocalImageThumb thumb(QStringLiteral("  ") + plain + QStringLiteral("\n"), QByteArray(), 30.0, 30.0, fallback);
    thumb.resize(50, 40); // the network element takes the box it is placed in
    thumb.show();
    ASSERT_EQ(thumb.display(), AppLocalImageThumb::Display::network);
    AppNetworkImage *network = thumb.networkImage();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->imageUrl(), secure);
    EXPECT_EQ(network->geometry(), QRect(0, 0, 50, 40));
    EXPECT_EQ(network->options().fit, AppImageFit::cover);
    EXPECT_EQ(network->options().cacheNamespace, QStringLiteral("app_network_image"));
    EXPECT_EQ(network->options().fadeInDurationMs, 150);
    // Read with no wait after show(), so a cached picture must be found at once.
    EXPECT_EQ(network->display(), AppNetworkImage::Display::file);
    EXPECT_EQ(app_local_image_thumb_test::centreColour(thumb), QColor(Qt::red));
    // The thumbnail's fallback went to the network element.
    EXPECT_EQ(fallback->parentWidget(), network);
}
