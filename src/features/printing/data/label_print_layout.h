// The label layout document, version 1: the same label as the captured picture, described in millimetres for
// the printer service (every text with its box and font measures, every rule, every barcode with its bars).
// The barcode label preview builds one document per layout pass with LabelPrintLayoutBuilder and the barcode
// page sends it with the picture. Origin top-left, x to the right, y downwards, whatever the text direction.
#pragma once

#include <QRectF>
#include <QString>
#include <boost/json.hpp>
#include <Qt>

#include <optional>

// A text style as the preview draws it; unset members fall back to the builder's base style.
struct LabelTextStyle {
    std::optional<QString> fontFamily;
    std::optional<double> fontSizePx;
    std::optional<int> fontWeight;  // 100..900
    std::optional<double> lineHeight; // a factor of the font size; unset: the font's own line
    LabelTextStyle mergedOver(const LabelTextStyle &base) const;
};

// One line of text laid out with the platform's text layout, in pixels.
struct LabelTextMetrics {
    double advance = 0;         // width of the laid-out text
    double height = 0;          // height of the laid-out line
    double baseline = 0;        // from the top of the line to its baseline
    double ascent = 0;          // above the baseline, line height applied
    double descent = 0;         // below the baseline, line height applied
    double unscaledAscent = 0;  // the font's ascent before the line height factor
};
LabelTextMetrics measureLabelText(const QString &text, const LabelTextStyle &style,
                                  Qt::LayoutDirection direction = Qt::LeftToRight);

class LabelPrintLayoutBuilder
{
public:
    LabelPrintLayoutBuilder(int widthMm, int heightMm, double pixelsPerMm, LabelTextStyle baseStyle,
                            Qt::LayoutDirection textDirection);

    // `rect` is the text's box in preview pixels. A text that does not fit its box is shrunk uniformly until it
    // does (never enlarged); the box itself is written unchanged. An empty text adds nothing.
    void text(const QString &role, const QString &text, const QRectF &rect, const LabelTextStyle &style,
              Qt::Alignment align);
    void line(const QString &role, double xMm, double yMm, double widthMm, double heightMm);
    // The Code 128 bars of `text` over exactly the box (no quiet zone), or an "invalidBarcode" element with the
    // same box when the text cannot be encoded.
    void barcode(const QString &text, double xMm, double yMm, double widthMm, double heightMm);
    boost::json::object build() const;

private:
    void addRect(boost::json::object &element, const QRectF &rect) const;

    int m_widthMm = 0;
    int m_heightMm = 0;
    double m_pixelsPerMm = 1;
    LabelTextStyle m_baseStyle;
    Qt::LayoutDirection m_textDirection = Qt::LeftToRight;
    boost::json::array m_elements;
};
