#include "core/utils/system_image_print_io.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcSystemPrint, "qnz.print.system")

namespace {
namespace system_image_print_io {

constexpr double pictureDpi = 203.0;

bool printOnDefaultPrinter(const QImage &image)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    return printImageOnPrinter(printer, image);
}

std::optional<SystemImagePrintRoads> &testRoads()
{
    static std::optional<SystemImagePrintRoads> roads;
    return roads;
}

} // namespace system_image_print_io
} // namespace

bool printImageOnPrinter(QPrinter &printer, const QImage &image)
{
    if (image.isNull())
        return false;
    printer.setPageOrientation(image.width() > image.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Quindaroz"));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double dpi = printer.resolution();
    QSizeF size(image.width() / system_image_print_io::pictureDpi * dpi,
                image.height() / system_image_print_io::pictureDpi * dpi);
    const double shrink = std::min({1.0, page.width() / size.width(), page.height() / size.height()});
    size *= shrink;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shrink < 1.0);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    return painter.end();
}

QCoro::Task<void> printPngBytes(QByteArray bytes)
{
    if (bytes.isEmpty())
        throw SystemImagePrintException(QStringLiteral("没有可打印的内容"));
    const std::optional<SystemImagePrintRoads> &roads = system_image_print_io::testRoads();
    const QImage image = QImage::fromData(bytes, "PNG");
    const bool printed = roads && roads->print ? roads->print(image) : system_image_print_io::printOnDefaultPrinter(image);
    if (printed)
        co_return;

    // Nothing printed: hand the picture to its default program for printing by hand.
    const QString path = QDir::temp().filePath(QStringLiteral("qnz_system_print_%1.png")
                                                   .arg(QDateTime::currentMSecsSinceEpoch()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw SystemImagePrintException(QStringLiteral("打印失败"));
    file.close();
    const QUrl url = QUrl::fromLocalFile(path);
    const bool opened = roads && roads->open ? roads->open(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        // Saying the picture was opened when it was not would leave the user waiting for a window.
        qCWarning(lcSystemPrint) << "no program opened the picture" << path;
        throw SystemImagePrintException(QStringLiteral("未找到可用的打印机"));
    }
    throw SystemImagePrintException(QStringLiteral("已打开图片，请使用电脑打印机打印"));
}

void setSystemImagePrintRoadsForTesting(SystemImagePrintRoads roads)
{
    system_image_print_io::testRoads() = std::move(roads);
}

void resetSystemImagePrintRoadsForTesting()
{
    system_image_print_io::testRoads().reset();
}
