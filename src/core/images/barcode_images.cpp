/*
 * Has ZXing build a symbol at its smallest size, one matrix cell per module, and either paints it
 * in whole pixels or lists its dark runs. The drawing functions and code128Runs all go through
 * encode, which turns a refused text into an empty optional, so they have no exceptions of the
 * encoder to handle.
 */
#include "core/images/barcode_images.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>

#include <optional>

namespace barcode_images {

std::optional<ZXing::BitMatrix> encode(ZXing::BarcodeFormat format, const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    try {
        ZXing::MultiFormatWriter writer(format);
        // No margin in the matrix: the callers work out the quiet zone themselves and need the
        // bare symbol width for it.
        writer.setMargin(0);
        writer.setEncoding(ZXing::CharacterSet::UTF8);
        ZXing::BitMatrix matrix = writer.encode(text.toStdString(), 0, 0);
        if (matrix.width() <= 0 || matrix.height() <= 0)
            return std::nullopt;
        return matrix;
    } catch (const std::exception &) {
        return std::nullopt; // characters the format cannot hold
    }
}

} // namespace barcode_images

namespace BarcodeImages {

QImage code128(const QString &text, QSize size, int quietZoneModules)
{
    const std::optional<ZXing::BitMatrix> matrix = barcode_images::encode(ZXing::BarcodeFormat::Code128, text);
    if (!matrix || size.width() <= 0 || size.height() <= 0)
        return {};
    const int modules = matrix->width() + 2 * qMax(0, quietZoneModules);
    // Rounded down to whole pixels. A symbol of 68 modules with 10 on each side makes 88; at a
    // width of 300 that is 3 pixels per module. The bars take 204 and start at 48, so the
    // remainder widens the quiet zone.
    const int modulePx = size.width() / modules;
    if (modulePx < 1)
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int left = (size.width() - matrix->width() * modulePx) / 2;
    for (int x = 0; x < matrix->width(); ++x)
        if (matrix->get(x, 0))
            painter.fillRect(left + x * modulePx, 0, modulePx, size.height(), Qt::black);
    return image;
}

QImage qrCode(const QString &text, int side, int quietZoneModules)
{
    const std::optional<ZXing::BitMatrix> matrix = barcode_images::encode(ZXing::BarcodeFormat::QRCode, text);
    if (!matrix || side <= 0)
        return {};
    const int modules = matrix->width() + 2 * qMax(0, quietZoneModules);
    // The same sum for a square: 21 modules and 4 on each side make 29, so a side of 200 gives
    // cells of 6 and an origin of (200 - 126) / 2 = 37.
    const int cell = side / modules;
    if (cell < 1)
        return {};
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const int origin = (side - matrix->width() * cell) / 2;
    for (int y = 0; y < matrix->height(); ++y)
        for (int x = 0; x < matrix->width(); ++x)
            if (matrix->get(x, y))
                painter.fillRect(origin + x * cell, origin + y * cell, cell, cell, Qt::black);
    return image;
}

} // namespace BarcodeImages

namespace BarcodeImages {

std::optional<Code128Runs> code128Runs(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() > 127)
            return std::nullopt;
    const std::optional<ZXing::BitMatrix> matrix = barcode_images::encode(ZXing::BarcodeFormat::Code128, text);
    if (!matrix)
        return std::nullopt;
    Code128Runs runs;
    runs.modules = matrix->width();
    int x = 0;
    while (x < runs.modules) {
        if (!matrix->get(x, 0)) {
            ++x;
            continue;
        }
        const int start = x;
        // The bound matters because a symbol ends in a dark bar. A row starting 1101001 gives the
        // runs (0, 2), (3, 1) and (6, 1).
        while (x < runs.modules && matrix->get(x, 0))
            ++x;
        runs.bars.append({start, x - start});
    }
    return runs;
}

} // namespace BarcodeImages
