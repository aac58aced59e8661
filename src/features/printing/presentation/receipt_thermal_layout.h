// The thermal sales receipt: a fixed 50 x 80 mm sheet. Lines go in, placements in millimetres come out (the type
// shrinks step by step until the estimated height fits), and one painter draws them at any size: the on-screen
// preview and the 400 x 639 PNG (50 x 80 mm at 203 dpi) that is printed or saved. A text wider than its room
// shrinks to the sheet's smallest type (1.7 mm times its line's scale; 1.25 mm for a value kept whole and the
// code under the barcode) before it is cut with "…".
#pragma once

#include "core/widgets/fitted_text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <Qt>

#include <optional>

class QPainter;

enum class ReceiptLineKind { text, field, separator };

struct ThermalReceiptLine {
    QString text; // a text or separator line's text; a field line's label
    ReceiptLineKind kind = ReceiptLineKind::text;
    QString value; // a field line's value
    double scale = 1.0;
    bool bold = false;
    bool keepFull = false; // a field value that is never cut: it shrinks to fit instead

    static ThermalReceiptLine textLine(const QString &text, double scale = 1.0, bool bold = false);
    static ThermalReceiptLine field(const QString &label, const QString &value, double scale = 1.0, bool bold = false,
                                    bool keepFull = false);
    static ThermalReceiptLine separator(const QString &text, double scale = 0.8);
};

enum class ReceiptTextAlign { left, center, right };

struct ReceiptTextPlacement {
    QString text;
    double xMm = 0; // left edge, centre or right edge by `align`
    double yMm = 0; // top of the text
    double fontMm = 0;
    bool bold = false;
    ReceiptTextAlign align = ReceiptTextAlign::left;
    double maxWidthMm = 0;
    bool shrinkToFit = false;
    double smallestMm = 0; // it shrinks down to this before it is cut
    double heightMm = 0;   // the room down to the next line
};

struct ReceiptBarcodePlacement {
    QString text;
    double xMm = 0;
    double yMm = 0;
    double widthMm = 0;
    double heightMm = 0;
};

struct ThermalReceiptLayout {
    QList<ReceiptTextPlacement> texts; // in drawing order
    std::optional<ReceiptBarcodePlacement> barcode;
    double baseFontMm = 0;      // the base font after shrinking
    double estimatedHeightMm = 0; // the last height estimate

    static ThermalReceiptLayout fromLines(const QList<ThermalReceiptLine> &lines, const QString &barcodeText);
};

// The texts of `layout` on a canvas of `size` pixels (50 mm across, 80 mm down), each in its box within the sheet:
// shrunk down to its smallest size before anything is cut.
QList<FittedText> thermalReceiptTexts(const ThermalReceiptLayout &layout, const QSizeF &size,
                                      Qt::LayoutDirection direction, const QString &fontFamily);

// Paints `layout` on a canvas of `size` pixels (50 mm across, 80 mm down); what lies beyond 80 mm is cut off.
// An empty font family means the default font.
void paintThermalReceipt(QPainter &painter, const QSizeF &size, const ThermalReceiptLayout &layout,
                         Qt::LayoutDirection direction, const QString &fontFamily);

inline constexpr int thermalReceiptPngWidth = 400;  // 50 mm at 203 dpi
inline constexpr int thermalReceiptPngHeight = 639; // 80 mm at 203 dpi

// The 400 x 639 PNG of `layout`. Throws std::runtime_error for a barcode value Code 128 cannot hold (before
// anything is drawn) and "Receipt image encoding failed" when the encoder gives nothing.
QByteArray renderThermalReceiptPng(const ThermalReceiptLayout &layout, const QString &fontFamily,
                                   Qt::LayoutDirection direction);
