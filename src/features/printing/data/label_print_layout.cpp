/*
 * Turns the content of a label into a JSON document measured in millimetres. The text, line and
 * barcode methods each append elements to m_elements in call order, and build() wraps that array
 * with a version and the label size. Text rectangles arrive in pixels and are divided by
 * m_pixelsPerMm, which therefore must not be zero, while lines and barcodes arrive in millimetres
 * already. Text is first measured by measureLabelText() and then shrunk, never enlarged, to fit
 * its rectangle.
 */
#include "features/printing/data/label_print_layout.h"

#include "core/images/barcode_images.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {
namespace label_print_layout {

// Texts are measured at this pixel size and scaled: QFont takes whole pixel sizes only, and the layout of a
// line grows in proportion to its font size.
constexpr int referencePx = 100;


// Centre is tested before right, and whatever has neither flag, such as justified or purely
// vertical alignment, becomes "left".
QString alignWord(Qt::Alignment align)
{
    if (align & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (align & Qt::AlignRight)
        return QStringLiteral("right");
    return QStringLiteral("left");
}

// The length passed is the UTF-8 byte count, which differs from the QString length outside ASCII:
// "门店" has 2 characters but 6 bytes.
boost::json::string jsonText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return boost::json::string(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace label_print_layout
} // namespace

// Fields set here win and unset ones come from the base: a style with only weight 700 over a base
// of 12 px and weight 400 gives 12 px and 700. A field unset in both stays unset, and the code
// that reads it applies its own default.
LabelTextStyle LabelTextStyle::mergedOver(const LabelTextStyle &base) const
{
    LabelTextStyle merged = base;
    if (fontFamily)
        merged.fontFamily = fontFamily;
    if (fontSizePx)
        merged.fontSizePx = fontSizePx;
    if (fontWeight)
        merged.fontWeight = fontWeight;
    if (lineHeight)
        merged.lineHeight = lineHeight;
    return merged;
}

// Lays the text out as a single unwrapped line at the reference size and scales the result down or
// up. For a 14 px style the scale is 0.14, so an advance of 300 at the reference size becomes 42
// px.
LabelTextMetrics measureLabelText(const QString &text, const LabelTextStyle &style, Qt::LayoutDirection direction)
{
    LabelTextMetrics metrics;
    const double size = style.fontSizePx.value_or(14.0);
    // A size of zero or less has nothing to measure, so the metrics are returned as
    // default-constructed.
    if (size <= 0)
        return metrics;
    QFont font;
    if (style.fontFamily && !style.fontFamily->isEmpty())
        font.setFamily(*style.fontFamily);
    font.setPixelSize(label_print_layout::referencePx);
    font.setWeight(QFont::Weight(std::clamp(style.fontWeight.value_or(400), 100, 900)));
    const double scale = size / label_print_layout::referencePx;

    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();

    const QFontMetricsF fontMetrics(font);
    // If the layout yields no line, ascent and descent come from the font itself and the advance
    // is 0.
    const double ascent = (line.isValid() ? line.ascent() : fontMetrics.ascent()) * scale;
    const double descent = (line.isValid() ? line.descent() : fontMetrics.descent()) * scale;
    metrics.advance = (line.isValid() ? line.naturalTextWidth() : 0) * scale;
    // Kept before any line height is applied, so the document can give both the font's natural
    // ascent and the stretched one.
    metrics.unscaledAscent = ascent;
    if (style.lineHeight && *style.lineHeight > 0 && ascent + descent > 0) {
        // The line's height becomes the factor times the font size, shared out in the font's own proportions.
        const double lineHeight = *style.lineHeight * size;
        // With size 20, line height 1.5, ascent 18 and descent 6, the line height is 30 and the
        // factor 30 / 24 = 1.25, giving ascent 22.5 and descent 7.5.
        const double factor = lineHeight / (ascent + descent);
        metrics.ascent = ascent * factor;
        metrics.descent = descent * factor;
        metrics.height = lineHeight;
    } else {
        metrics.ascent = ascent;
        metrics.descent = descent;
        metrics.height = ascent + descent;
    }
    metrics.baseline = metrics.ascent;
    return metrics;
}

LabelPrintLayoutBuilder::LabelPrintLayoutBuilder(int widthMm, int heightMm, double pixelsPerMm,
                                                 LabelTextStyle baseStyle, Qt::LayoutDirection textDirection)
    : m_widthMm(widthMm)
    , m_heightMm(heightMm)
    , m_pixelsPerMm(pixelsPerMm)
    , m_baseStyle(std::move(baseStyle))
    , m_textDirection(textDirection)
{
}

void LabelPrintLayoutBuilder::addRect(boost::json::object &element, const QRectF &rect) const
{
    element["xMm"] = rect.left() / m_pixelsPerMm;
    element["yMm"] = rect.top() / m_pixelsPerMm;
    element["widthMm"] = rect.width() / m_pixelsPerMm;
    element["heightMm"] = rect.height() / m_pixelsPerMm;
}

// Writes one text element, or none for empty text. The smaller of the width and height ratios
// decides the fit: an advance of 120 px in a rectangle 60 px wide, with enough height, gives 0.5.
// At 8 pixels per millimetre the scale is then 0.0625, and a 14 px font becomes 0.875 mm.
void LabelPrintLayoutBuilder::text(const QString &role, const QString &text, const QRectF &rect,
                                   const LabelTextStyle &style, Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    const LabelTextStyle effective = style.mergedOver(m_baseStyle);
    const LabelTextMetrics metrics = measureLabelText(text, effective, m_textDirection);
    double fit = 1;
    if (metrics.advance > 0)
        fit = std::min(fit, rect.width() / metrics.advance);
    if (metrics.height > 0)
        fit = std::min(fit, rect.height() / metrics.height);
    // A rectangle with negative width or height would give a negative fit; it is held at 0, so the
    // element is still written but with a font size of 0.
    fit = std::max(0.0, fit);
    const double scale = fit / m_pixelsPerMm;

    boost::json::object element;
    element["kind"] = "text";
    element["role"] = label_print_layout::jsonText(role);
    element["text"] = label_print_layout::jsonText(text);
    // The rectangle is written at its full size; only the font size and the text metrics are
    // shrunk, so "align" refers to the whole rectangle.
    addRect(element, rect);
    element["fontSizeMm"] = effective.fontSizePx.value_or(14.0) * scale;
    if (effective.fontFamily)
        element["fontFamily"] = label_print_layout::jsonText(*effective.fontFamily);
    else
        element["fontFamily"] = nullptr;
    // The same default and limits as in measureLabelText(), so the weight written is the weight
    // that was measured.
    element["fontWeight"] = std::clamp(effective.fontWeight.value_or(400), 100, 900);
    element["align"] = label_print_layout::jsonText(label_print_layout::alignWord(align));
    element["rtl"] = m_textDirection == Qt::RightToLeft;
    element["advanceMm"] = metrics.advance * scale;
    element["baselineMm"] = metrics.baseline * scale;
    element["ascentMm"] = metrics.ascent * scale;
    element["descentMm"] = metrics.descent * scale;
    element["unscaledAscentMm"] = metrics.unscaledAscent * scale;
    m_elements.push_back(std::move(element));
}

void LabelPrintLayoutBuilder::line(const QString &role, double xMm, double yMm, double widthMm, double heightMm)
{
    boost::json::object element;
    element["kind"] = "line";
    element["role"] = label_print_layout::jsonText(role);
    element["xMm"] = xMm;
    element["yMm"] = yMm;
    element["widthMm"] = widthMm;
    element["heightMm"] = heightMm;
    m_elements.push_back(std::move(element));
}

void LabelPrintLayoutBuilder::barcode(const QString &text, double xMm, double yMm, double widthMm, double heightMm)
{
    const std::optional<BarcodeImages::Code128Runs> runs = BarcodeImages::code128Runs(text);
    boost::json::object element;
    // Text that cannot be encoded still leaves an element marking its area, but without role, text
    // or bars. The check on modules also guards the division below.
    if (!runs || runs->modules <= 0) {
        element["kind"] = "invalidBarcode";
        element["xMm"] = xMm;
        element["yMm"] = yMm;
        element["widthMm"] = widthMm;
        element["heightMm"] = heightMm;
        m_elements.push_back(std::move(element));
        return;
    }
    // The bars are spread over the full width: 100 modules in 50 mm make each 0.5 mm, so a bar
    // starting at module 10 and 2 modules long gets xMm 5 and widthMm 1. That xMm counts from the
    // barcode's left edge, not from the label's.
    const double module = widthMm / runs->modules;
    boost::json::array bars;
    for (const auto &[start, length] : runs->bars) {
        boost::json::object bar;
        bar["xMm"] = start * module;
        bar["widthMm"] = length * module;
        bars.push_back(std::move(bar));
    }
    element["kind"] = "barcode";
    element["role"] = "barcode";
    element["text"] = label_print_layout::jsonText(text);
    element["xMm"] = xMm;
    element["yMm"] = yMm;
    element["widthMm"] = widthMm;
    element["heightMm"] = heightMm;
    element["bars"] = std::move(bars);
    m_elements.push_back(std::move(element));
}

// The elements are copied, not moved, so the builder keeps them and can be extended and built
// again.
boost::json::object LabelPrintLayoutBuilder::build() const
{
    boost::json::object document;
    document["version"] = 1;
    document["widthMm"] = m_widthMm;
    document["heightMm"] = m_heightMm;
    document["elements"] = m_elements;
    return document;
}
