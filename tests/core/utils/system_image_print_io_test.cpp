/*
 * Checks the ways a PNG can be printed: on a printer, through the picture's default program, or
 * into a PDF file. The printer and the opener are replaced by lambdas that record what they get
 * and report success or failure, so the outcome doesn't depend on the machine. A message for the
 * user arrives as a SystemImagePrintException, which failureOf turns into a text to compare.
 */
#include "core/utils/system_image_print_io.h"

#include "support/async_test.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
namespace system_image_print_io_test {

QByteArray png(int width, int height)
{
    // The pixels of a new QImage are uninitialised, so the image is filled before it is saved.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An empty result means that the task ended without a SystemImagePrintException; an exception of
// another type passes through. A task can only be moved, so it is taken by value and moved on.
QString failureOf(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (const SystemImagePrintException &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

class SystemImagePrint : public ::testing::Test
{
protected:
    // The lambdas capture locals of a test's body by reference, so they mustn't stay installed
    // once the body has ended. TearDown runs after a failed ASSERT too.
    void TearDown() override { resetSystemImagePrintRoadsForTesting(); }
};

} // namespace system_image_print_io_test
} // namespace

using system_image_print_io_test::SystemImagePrint;

TEST_F(SystemImagePrint, PrintsOnThePrinterOrOpensThePictureForPrintingByHand)
{
    using system_image_print_io_test::failureOf;
    EXPECT_EQ(failureOf(printPngBytes({})), QStringLiteral("没有可打印的内容"));

    QSize printed;
    QList<QUrl> opened;
    setSystemImagePrintRoadsForTesting({[&printed](const QImage &image) {
                                            printed = image.size();
                                            return true;
                                        },
                                        [&opened](const QUrl &url) {
                                            opened << url;
                                            return true;
                                        }});
    EXPECT_EQ(failureOf(printPngBytes(system_image_print_io_test::png(400, 639))), QString());
    EXPECT_EQ(printed, QSize(400, 639));
    EXPECT_TRUE(opened.isEmpty());

    // No printer: the picture is written and handed to its default program.
    setSystemImagePrintRoadsForTesting({[](const QImage &) { return false; },
                                        [&opened](const QUrl &url) {
                                            opened << url;
                                            return true;
                                        }});
    const QByteArray bytes = system_image_print_io_test::png(40, 64);
    // Opening the picture also ends in the exception, because the user still has to print by hand.
    EXPECT_EQ(failureOf(printPngBytes(bytes)), QStringLiteral("已打开图片，请使用电脑打印机打印"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].fileName().startsWith(QLatin1String("qnz_system_print_")));
    QFile written(opened[0].toLocalFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bytes);
    // The file outlives the call, so the test deletes it. QFile closes it first.
    written.remove();

    // Nothing could open it either: that is said, not "opened".
    setSystemImagePrintRoadsForTesting({[](const QImage &) { return false; }, [](const QUrl &) { return false; }});
    EXPECT_EQ(failureOf(printPngBytes(bytes)), QStringLiteral("未找到可用的打印机"));
}

TEST_F(SystemImagePrint, PrintsOnePageAtThePicturesOwnSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
    bool landscape = false;
    // 1918 is wider than 1119, so the flag has to change from false to true.
    ASSERT_TRUE(printImageToPdf(QImage::fromData(system_image_print_io_test::png(1918, 1119), "PNG"), path, &landscape));
    EXPECT_TRUE(landscape);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    // The page tree is marked "/Type /Pages", which a bare search would count too. The character
    // after "Page" tells them apart.
    EXPECT_EQ(content.count("/Type /Page\n") + content.count("/Type /Page\r") + content.count("/Type /Page "), 1)
        << content.count("/Type /Page");
}
