/*
 * Checks when an image file goes to upload as it is and when a JPEG copy takes its place. The
 * first two tests call the preparation directly, while the last goes through the upload pipeline
 * and the method channel, whose handler is registered before each test and removed after it. The
 * source images are drawn on the spot into a temporary folder that is deleted with the fixture.
 * The results are judged by reading the copies back, so their real format and size count and not
 * just the reported file name.
 */
#include "platform/desktop_image_preparation.h"

#include "core/network/image_upload_client.h"
#include "core/images/upload_image_pipeline.h"
#include "core/channels/method_channel.h"
#include "support/async_test.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DesktopImagePreparationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here leaves SetUp at once, and the test body is then skipped, so no test runs
        // without a folder to write to.
        ASSERT_TRUE(dir.isValid());
        registerDesktopImagePreparation();
    }
    void TearDown() override { MethodChannelRegistry::removeHandler(QStringLiteral("qnz/image_upload")); }

    // The encoder is chosen by the format argument and not by the file's ending, so the two have
    // to be kept in step by the caller. Of the transformations only the 90 degree turn has an
    // effect.
    QString writeImage(const QString &name, QSize size, const char *format, QColor color = Qt::red,
                       QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        QImageWriter writer(path, format);
        EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        // Closing the device puts the whole image on disk before the file is opened again, either
        // to add the orientation or by the code under test.
        writer.device()->close();
        if (transformation == QImageIOHandler::TransformationRotate90)
            addExifOrientation(path, 6); // Qt's JPEG writer does not record the orientation itself
        return path;
    }

    // Puts a minimal EXIF segment with the given orientation right after the JPEG's start marker, as a camera
    // does for a photo taken turned.
    static void addExifOrientation(const QString &path, quint8 orientation)
    {
        QFile file(path);
        // ASSERT_TRUE returns from the function it stands in, which is why this helper returns
        // void. The failure is recorded, but writeImage carries on.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray jpeg = file.readAll();
        file.close();
        // The length 0x0022 is 34: the 36 bytes of the array without the two marker bytes. The
        // offset 8 in the TIFF header points to the entry list right behind it, so adding an entry
        // means changing both the length and the count.
        const char exif[] = {'\xFF', '\xE1', 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0,
                             'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,            // big-endian TIFF header
                             0x00, 0x01,                                              // one entry
                             0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,          // orientation, SHORT, 1
                             0x00, char(orientation), 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00};                                 // no next IFD
        jpeg.insert(2, QByteArray(exif, sizeof exif));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg);
    }

    ImagePreparationResult prepare(const QString &path, std::optional<double> maxPixelSize = std::nullopt,
                                   bool forceJpeg = false)
    {
        return prepareImageFile({path, QFileInfo(path).fileName(), maxPixelSize, forceJpeg, 85, dir.path()});
    }

    QTemporaryDir dir;
};

TEST_F(DesktopImagePreparationTest, UploadReadyFilesAreAnsweredUnchanged)
{
    for (const char *format : {"jpeg", "png"}) {
        const QString path = writeImage(QStringLiteral("ok.") + QLatin1String(format), {300, 200}, format);
        // 300 by 200 is well below the limit of 2560 and both formats are accepted, so nothing
        // calls for a copy. The result is then the source itself and must not be marked temporary,
        // or a cleanup could delete the user's file.
        const ImagePreparationResult result = prepare(path, 2560);
        EXPECT_TRUE(result.error.isEmpty());
        EXPECT_EQ(result.path, path);
        EXPECT_FALSE(result.temporary);
    }
}

TEST_F(DesktopImagePreparationTest, LargeOtherFormatAndTurnedFilesBecomeJpegCopies)
{
    struct Case {
        QString path;
        std::optional<double> maxPixelSize;
        bool forceJpeg;
        QSize expected;
    };
    // Each case has one reason for a copy: too large, another format, JPEG demanded, or turned.
    // With a limit of 100, 400 by 200 shrinks by a factor of four to 100 by 50, and the turned 40
    // by 20 photo comes out as 20 by 40.
    const std::vector<Case> cases = {
        {writeImage(QStringLiteral("big.png"), {400, 200}, "png", Qt::transparent), 100.0, false, {100, 50}},
        {writeImage(QStringLiteral("shot.bmp"), {60, 40}, "bmp"), std::nullopt, false, {60, 40}},
        {writeImage(QStringLiteral("force.png"), {60, 40}, "png"), std::nullopt, true, {60, 40}},
        {writeImage(QStringLiteral("turned.jpg"), {40, 20}, "jpeg", Qt::red, QImageIOHandler::TransformationRotate90),
         std::nullopt, false, {20, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const ImagePreparationResult result = prepare(c.path, c.maxPixelSize, c.forceJpeg);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_TRUE(result.temporary);
        EXPECT_NE(result.path, c.path);
        EXPECT_TRUE(result.filename.endsWith(QLatin1String(".jpg")));
        // The reader does not apply a stored orientation unless told to, so a size of 20 by 40
        // proves that the pixels themselves were turned.
        QImageReader reader(result.path);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        const QImage copy = reader.read();
        EXPECT_EQ(copy.size(), c.expected);
        // JPEG has no transparency, so the copy needs a background colour. The pixel is the middle
        // of the 100 by 50 copy, and the bound of 240 leaves room for lossy compression.
        if (c.path.endsWith(QLatin1String("big.png"))) {
            // Transparent parts become white, not black.
            EXPECT_GT(qGray(copy.pixel(50, 25)), 240);
        }
    }
}

TEST_F(DesktopImagePreparationTest, ThroughTheChannelAnUnreadableFileIsUploadedAsItIs)
{
    const QString png = writeImage(QStringLiteral("wide.png"), {3000, 1000}, "png");
    // The limit of 1500 halves 3000 by 1000 to 1500 by 500, and the reported name changes its
    // ending to match the new format.
    PreparedUploadImage prepared = runTask(AppImageUploadPipeline::preparePath(
        QStringLiteral("wide.png"), png, AppImageSourceType::gallery, 1500.0, false, 80));
    EXPECT_TRUE(prepared.temporary);
    EXPECT_EQ(prepared.filename, QStringLiteral("wide.jpg"));
    EXPECT_EQ(QImageReader(prepared.path).size(), QSize(1500, 500));
    // Cleanup removes the temporary copy only; the source has to survive it.
    runTask(prepared.cleanup());
    EXPECT_FALSE(QFile::exists(prepared.path));
    EXPECT_TRUE(QFile::exists(png));

    const QString heic = dir.filePath(QStringLiteral("x.HEIC"));
    QFile file(heic);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image this build can read");
    file.close();
    // With an empty name the file name is taken from the path. The content cannot be decoded, and
    // the answer is then the original file instead of an error.
    prepared = runTask(AppImageUploadPipeline::preparePath(QString(), heic, AppImageSourceType::camera));
    EXPECT_EQ(prepared.path, heic);
    EXPECT_EQ(prepared.filename, QStringLiteral("x.HEIC"));
    EXPECT_FALSE(prepared.temporary);
    // Only the name sent with the upload changes its ending to .jpg; the file's content stays as
    // it is.
    EXPECT_EQ(AppImageUploadClient::safeUploadFilename(prepared.filename), QStringLiteral("x.jpg"));
}

} // namespace
