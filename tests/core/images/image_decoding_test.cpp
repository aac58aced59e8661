/*
 * Builds a JPEG that must be turned for display and checks that decoding from a path and from
 * bytes gives the same upright size, with and without a requested decode size.
 */
#include "core/images/image_decoding.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A JPEG stored 40x20 whose EXIF orientation (6) says it is shown turned: upright it is 20x40, as a phone
// photo taken in portrait.
QString writeSidewaysJpeg(const QTemporaryDir &dir)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("portrait.jpg"));
    EXPECT_TRUE(image.save(path, "JPEG"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray jpeg = file.readAll();
    // Closed first, because a QFile that is already open cannot be opened again for writing below.
    file.close();
    const char exif[] = {'\xFF', '\xE1', 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                         'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,
                         0x00, 0x01,
                         0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,
                         0x00, 0x06, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00};
    // The segment goes right behind the two-byte start marker of the JPEG. The length is passed
    // explicitly since the array contains zero bytes.
    jpeg.insert(2, QByteArray(exif, sizeof exif));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(jpeg);
    return path;
}

TEST(ImageDecoding, TurnedPhotosKeepTheirShapeAtADecodeSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeSidewaysJpeg(dir);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // Sizes apply to the upright 20x40 picture, and a zero side is left free: a height of 10 alone
    // gives 5x10. With both sides set the picture covers the box, so 10x10 gives 10x20, not 5x10.
    const std::pair<QSize, QSize> cases[] = {
        {QSize(), QSize(20, 40)},
        {QSize(10, 0), QSize(10, 20)},
        {QSize(0, 10), QSize(5, 10)},
        {QSize(10, 10), QSize(10, 20)},
    };
    for (const auto &[decodeSize, upright] : cases) {
        SCOPED_TRACE(testing::Message() << decodeSize.width() << "x" << decodeSize.height());
        EXPECT_EQ(decodeImageFile(path, decodeSize).size(), upright);
        EXPECT_EQ(decodeImageBytes(bytes, decodeSize).size(), upright);
    }
}

} // namespace
