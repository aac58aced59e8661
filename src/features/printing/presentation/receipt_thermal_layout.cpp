/*
 * Turns receipt lines into placements in millimetres on a 50 x 80 sheet, then into pixels and PNG
 * bytes. ThermalReceiptLayout::fromLines shrinks one shared set of metrics until the estimated
 * height fits, then walks down the sheet with a running y. The layout it returns knows nothing of
 * pixels, so thermalReceiptTexts and paintThermalReceipt scale the same one to any canvas.
 * renderThermalReceiptPng runs that painter on a fixed-size image, so preview and picture share
 * their geometry.
 */
#include "features/printing/presentation/receipt_thermal_layout.h"

#include "core/images/barcode_images.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>
#include <stdexcept>

namespace {
namespace receipt_thermal_layout {

struct Metrics {
    double baseFont = 2.5;
    double fieldGap = 1.35;
    double textGap = 1.2;
    double separatorGap = 1.05;
    double barcodeHeight = 8.8;
    double barcodeGap = 3.0;

    // Each measure stops at its own floor, so later steps gain less. The base font reaches 1.7 at
    // the sixth step (2.5 * 0.93^6 is about 1.62), while the gaps between lines go on shrinking.
    void shrink()
    {
        baseFont = std::max(baseFont * 0.93, 1.7);
        fieldGap = std::max(fieldGap * 0.9, 0.45);
        textGap = std::max(textGap * 0.9, 0.4);
        separatorGap = std::max(separatorGap * 0.9, 0.28);
        barcodeHeight = std::max(barcodeHeight * 0.93, 5.0);
        barcodeGap = std::max(barcodeGap * 0.9, 1.5);
    }

    double gapOf(ReceiptLineKind kind) const
    {
        switch (kind) {
        case ReceiptLineKind::field:
            return fieldGap;
        case ReceiptLineKind::separator:
            return separatorGap;
        case ReceiptLineKind::text:
            break;
        }
        return textGap;
    }
};

// Has to add up the same advances as fromLines: 1.6 above the first line, then font plus gap for
// each line. A change to the spacing there must be made here too, or the fit is judged on a wrong
// height.
double estimateHeight(const QList<ThermalReceiptLine> &lines, bool hasBarcode, const Metrics &m)
{
    double height = 1.6;
    for (const ThermalReceiptLine &line : lines)
        height += line.scale * m.baseFont + m.gapOf(line.kind);
    if (hasBarcode)
        height += m.barcodeHeight + m.barcodeGap;
    return height + 1.2;
}

// The first 13 user-perceived characters and "…" for a value longer than 14 of them.
QString cutValue(const QString &value)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, value);
    QList<int> boundaries;
    // Each boundary is the end of one character, so the list's size is the character count and
    // index 12 is the end of the 13th. Cutting there never splits a surrogate pair or a combined
    // emoji.
    while (finder.toNextBoundary() != -1)
        boundaries.append(finder.position());
    if (boundaries.size() <= 14)
        return value;
    return value.left(boundaries.at(12)) + QStringLiteral("…");
}

// The smallest type of the sheet: the base font's floor, and the code under the barcode.
constexpr double baseFloorMm = 1.7;
constexpr double smallestMm = 1.25;

} // namespace receipt_thermal_layout
} // namespace

QList<FittedText> thermalReceiptTexts(const ThermalReceiptLayout &layout, const QSizeF &size,
                                      Qt::LayoutDirection direction, const QString &fontFamily)
{
    // The axes scale separately: 400 x 639 gives 8 and 7.9875 pixels per mm. Widths follow sx,
    // font sizes and heights follow sy.
    const double sx = size.width() / 50.0;
    const double sy = size.height() / 80.0;
    const QRectF sheet(QPointF(0, 0), size);
    QList<FittedText> texts;
    for (const ReceiptTextPlacement &placement : layout.texts) {
        const double width = placement.maxWidthMm * sx;
        double left = placement.xMm * sx;
        Qt::Alignment align = Qt::AlignLeft;
        if (placement.align == ReceiptTextAlign::right) {
            // xMm is the anchor, not always the left edge: a value at 48.2 with width 34.4 starts
            // at 13.8, just past its label, which ends at 13.3.
            left -= width;
            align = Qt::AlignRight;
        } else if (placement.align == ReceiptTextAlign::center) {
            left -= width / 2;
            align = Qt::AlignHCenter;
        }
        FittedTextStyle style;
        if (!fontFamily.isEmpty())
            style.font.setFamily(fontFamily);
        style.font.setWeight(placement.bold ? QFont::Bold : QFont::Normal);
        style.px = placement.fontMm * sy;
        style.smallestPx = placement.smallestMm * sy;
        style.align = align | Qt::AlignTop;
        style.direction = direction;
        // The last lines of an overfull receipt may reach below the sheet, so their box ends at
        // its bottom edge.
        const double height = std::min(placement.heightMm * sy, sheet.bottom() - placement.yMm * sy);
        FittedText text = fitText(placement.text, QRectF(left, placement.yMm * sy, width, height), style);
        text.frame = sheet;
        texts.append(std::move(text));
    }
    return texts;
}

ThermalReceiptLine ThermalReceiptLine::textLine(const QString &text, double scale, bool bold)
{
    return {text, ReceiptLineKind::text, {}, scale, bold, false};
}

ThermalReceiptLine ThermalReceiptLine::field(const QString &label, const QString &value, double scale, bool bold,
                                             bool keepFull)
{
    return {label, ReceiptLineKind::field, value, scale, bold, keepFull};
}

ThermalReceiptLine ThermalReceiptLine::separator(const QString &text, double scale)
{
    return {text, ReceiptLineKind::separator, {}, scale, false, false};
}

ThermalReceiptLayout ThermalReceiptLayout::fromLines(const QList<ThermalReceiptLine> &lines,
                                                     const QString &barcodeText)
{
    using receipt_thermal_layout::Metrics;
    const bool hasBarcode = !barcodeText.isEmpty();
    Metrics m;
    double estimate = 0;
    // Twenty plain fields with a barcode estimate at 91.6, then 84.5, then 78.0 mm, so the loop
    // stops after two shrinks. After eight shrinks the layout is accepted even if it is still too
    // tall.
    for (int step = 0; step < 8; ++step) {
        estimate = receipt_thermal_layout::estimateHeight(lines, hasBarcode, m);
        if (estimate <= 79.2)
            break;
        m.shrink();
        // The last shrink has no further pass to measure it, so the estimate is taken again to
        // match the metrics used below.
        if (step == 7)
            estimate = receipt_thermal_layout::estimateHeight(lines, hasBarcode, m);
    }

    ThermalReceiptLayout layout;
    layout.baseFontMm = m.baseFont;
    layout.estimatedHeightMm = estimate;
    double y = 1.6;
    using receipt_thermal_layout::baseFloorMm;
    using receipt_thermal_layout::smallestMm;
    for (const ThermalReceiptLine &line : lines) {
        const double f = m.baseFont * line.scale;
        const double room = f + m.gapOf(line.kind);
        const double floor = std::min(f, baseFloorMm * line.scale);
        if (line.kind == ReceiptLineKind::field) {
            // An empty value still prints "-", so its label doesn't stand alone.
            QString value = line.value.isEmpty() ? QStringLiteral("-") : line.value;
            if (!line.keepFull)
                value = receipt_thermal_layout::cutValue(value);
            layout.texts.append({line.text, 1.8, y, f, line.bold, ReceiptTextAlign::left, 11.5, false, floor, room});
            // With a small scale the type may already be below 1.25 mm (1.7 * 0.7 is 1.19). The
            // minimum keeps the smallest size from exceeding the starting size.
            layout.texts.append({value, 48.2, y, f, line.bold, ReceiptTextAlign::right, 34.4, line.keepFull,
                                 line.keepFull ? std::min(f, smallestMm) : floor, room});
        } else {
            layout.texts.append({line.text, 25, y, f, line.bold, ReceiptTextAlign::center, 46.4, false, floor, room});
        }
        y += room;
    }
    if (hasBarcode) {
        layout.barcode = ReceiptBarcodePlacement{barcodeText, 2, y + 0.2, 46, m.barcodeHeight};
        const double codeY = y + m.barcodeHeight + 0.35;
        // At the full base font the code is 1.625 mm high; at 1.7 the product would be 1.105, so
        // 1.25 is used.
        const double codeFont = std::max(m.baseFont * 0.65, smallestMm);
        layout.texts.append({barcodeText, 25, codeY, codeFont, false, ReceiptTextAlign::center, 46, true, smallestMm,
                             80 - codeY});
    }
    return layout;
}

void paintThermalReceipt(QPainter &painter, const QSizeF &size, const ThermalReceiptLayout &layout,
                         Qt::LayoutDirection direction, const QString &fontFamily)
{
    painter.save();
    const QRectF canvas(QPointF(0, 0), size);
    // Cuts off what an overfull layout places below the sheet; the restore at the end gives the
    // caller back its own clip and render hints.
    painter.setClipRect(canvas);
    painter.fillRect(canvas, Qt::white);
    const double sx = size.width() / 50.0;
    const double sy = size.height() / 80.0;
    for (const FittedText &text : thermalReceiptTexts(layout, size, direction, fontFamily))
        paintFittedText(painter, text, Qt::black);

    if (layout.barcode) {
        const std::optional<BarcodeImages::Code128Runs> runs = BarcodeImages::code128Runs(layout.barcode->text);
        // A value that cannot be encoded leaves out the bars without an error, and the code's text
        // is still drawn.
        if (runs && runs->modules > 0) {
            const double left = layout.barcode->xMm * sx;
            const double width = layout.barcode->widthMm * sx;
            // Leaves a blank margin on both sides of the bars: on the 400 pixel sheet the width is
            // 368, so 9 pixels each, and the modules share the remaining 350.
            const double quiet = std::round(width / 40);
            const double module = (width - 2 * quiet) / runs->modules;
            const double top = layout.barcode->yMm * sy;
            const double height = layout.barcode->heightMm * sy;
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const auto &[start, length] : runs->bars) {
                // Both edges are rounded from their module positions, rather than rounding a
                // width, so bars begin and end on whole pixels and rounding errors don't add up
                // across the code.
                const double x0 = std::round(left + quiet + start * module);
                const double x1 = std::round(left + quiet + (start + length) * module);
                painter.fillRect(QRectF(x0, std::round(top), x1 - x0, std::round(top + height) - std::round(top)),
                                 Qt::black);
            }
        }
    }
    painter.restore();
}

QByteArray renderThermalReceiptPng(const ThermalReceiptLayout &layout, const QString &fontFamily,
                                   Qt::LayoutDirection direction)
{
    // The painter would skip such bars silently, so the check comes first and no picture is made
    // without its barcode.
    if (layout.barcode && !BarcodeImages::code128Runs(layout.barcode->text))
        throw std::runtime_error("Code 128 cannot encode the receipt's barcode value");
    QImage image(thermalReceiptPngWidth, thermalReceiptPngHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintThermalReceipt(painter, QSizeF(image.size()), layout, direction, fontFamily);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") || bytes.isEmpty())
        throw std::runtime_error("Receipt image encoding failed");
    return bytes;
}
