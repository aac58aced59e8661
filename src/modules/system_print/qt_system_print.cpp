// Printing a picture through Qt's print support, built as a library of its own that the client loads the first
// time it prints.
#include "core/utils/system_print_engine.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include <algorithm>
#include <memory>

namespace {

// The pictures are rendered for 203 dpi thermal printers; that is their size on paper too.
constexpr double pictureDpi = 203.0;

bool printOnPrinter(QPrinter &printer, const QImage &image, bool *landscape)
{
    const bool wide = image.width() > image.height();
    printer.setPageOrientation(wide ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(QStringLiteral("Quindaroz"));
    if (landscape)
        *landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    const double dpi = printer.resolution();
    QSizeF size(image.width() / pictureDpi * dpi, image.height() / pictureDpi * dpi);
    const double shrink = std::min({1.0, page.width() / size.width(), page.height() / size.height()});
    size *= shrink;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, shrink < 1.0);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    return painter.end();
}

} // namespace

extern "C" Q_DECL_EXPORT bool qnz_print_image(const QImage &image, const QString &pdfPath, bool *landscape)
{
    if (image.isNull())
        return false;
    std::unique_ptr<QPrinter> printer;
    if (pdfPath.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return false;
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdfPath);
    }
    return printOnPrinter(*printer, image, landscape);
}
