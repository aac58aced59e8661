#include "core/utils/system_image_print_io.h"

#include "core/utils/on_demand_library.h"
#include "core/utils/system_print_engine.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QUrl>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcSystemPrint, "qnz.print.system")

namespace {
namespace system_image_print_io {

bool printThroughLibrary(const QImage &image, const QString &pdfPath, bool *landscape)
{
    QString error;
    const auto print = reinterpret_cast<system_print_engine::PrintFunction>(on_demand::resolve(
        QLatin1String(system_print_engine::libraryName), system_print_engine::printSymbol, &error));
    if (!print) {
        qCWarning(lcSystemPrint) << "no print support:" << error;
        return false;
    }
    return print(image, pdfPath, landscape);
}

std::optional<SystemImagePrintRoads> &testRoads()
{
    static std::optional<SystemImagePrintRoads> roads;
    return roads;
}

} // namespace system_image_print_io
} // namespace

bool printImageToPdf(const QImage &image, const QString &path, bool *landscape)
{
    return !path.isEmpty() && system_image_print_io::printThroughLibrary(image, path, landscape);
}

QCoro::Task<void> printPngBytes(QByteArray bytes)
{
    if (bytes.isEmpty())
        throw SystemImagePrintException(QStringLiteral("没有可打印的内容"));
    const std::optional<SystemImagePrintRoads> &roads = system_image_print_io::testRoads();
    const QImage image = QImage::fromData(bytes, "PNG");
    const bool printed = roads && roads->print ? roads->print(image) : system_image_print_io::printThroughLibrary(image, QString(), nullptr);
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
