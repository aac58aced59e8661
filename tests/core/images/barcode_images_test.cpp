/*
 * Draws Code 128 and QR images and reads them back with decodeCodesInImage, so a drawing counts as
 * right when the decoder returns the same text. The second test covers input that must give a null
 * image instead.
 */
#include "core/images/barcode_images.h"
#include "core/widgets/app_camera_scanner.h"

#include <gtest/gtest.h>

namespace barcode_images_test {

// True when every pixel of the columns [from, to) is white: the quiet zone holds no bar.
bool columnsWhite(const QImage &image, int from, int to)
{
    for (int x = from; x < to; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

QStringList decoded(const QImage &image)
{
    QStringList texts;
    // A code without a raw value adds an empty string, so it still makes the comparison fail
    // instead of vanishing.
    for (const AppScanCode &code : decodeCodesInImage(image).codes)
        texts << code.rawValue.value_or(QString());
    return texts;
}

} // namespace barcode_images_test

using namespace barcode_images_test;

TEST(BarcodeImages, DrawsCodesThatReadBack)
{
    struct Case {
        const char *name;
        bool qr;
        QString text;
        QSize size;
    };
    const Case cases[] = {
        {"IMEI as Code 128", false, QStringLiteral("356789104512347"), {480, 120}},
        {"shop link as QR", true, QStringLiteral("https://www.quindaroz.com/shop?token=abc"), {300, 300}},
        {"Chinese text as QR", true, QStringLiteral("演示店 iPhone 13 Pro"), {260, 260}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = c.qr ? BarcodeImages::qrCode(c.text, c.size.width())
                                  : BarcodeImages::code128(c.text, c.size);
        // Stops here on a null image, before its size and pixels are used.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        // Comparing whole lists also demands that exactly one code is found.
        EXPECT_EQ(decoded(image), QStringList{c.text});
        EXPECT_TRUE(columnsWhite(image, 0, c.qr ? 4 : 10)) << "quiet zone on the left";
        // The end column is exclusive: at a width of 480, Code 128 is checked from 470 to 479.
        EXPECT_TRUE(columnsWhite(image, image.width() - (c.qr ? 4 : 10), image.width())) << "quiet zone on the right";
    }
}

TEST(BarcodeImages, GivesNothingForWhatCannotBeDrawn)
{
    EXPECT_TRUE(BarcodeImages::code128(QString(), {400, 100}).isNull());
    EXPECT_TRUE(BarcodeImages::code128(QStringLiteral("苹果"), {400, 100}).isNull()) << "Code 128 holds no Chinese";
    // Fifteen digits need at least eight symbols of 11 modules, 88 in all before start, check and
    // stop, so 60 pixels are too few.
    EXPECT_TRUE(BarcodeImages::code128(QStringLiteral("356789104512347"), {60, 40}).isNull())
        << "under one pixel per module";
    // The smallest QR code is 21 modules wide.
    EXPECT_TRUE(BarcodeImages::qrCode(QStringLiteral("x"), 10).isNull());
    EXPECT_TRUE(BarcodeImages::qrCode(QString(), 200).isNull());
}
