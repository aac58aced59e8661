// One text laid into its box on a picture the client draws itself (the barcode label, the receipts, the shop
// posters), the same way on each: at its own size when it fits; else on more lines where it may take them; else
// smaller, step by step, down to its smallest size; and only then cut with "…". The box holds the text's ink, not
// the font's whole line, so a line sits inside its box to the pixel (no descender cut off at the bottom, no
// accent over the top). The result keeps where each line goes, and the box and frame it was laid in, so that a
// picture can hand its texts on for checking.
#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <Qt>

class QPainter;

struct FittedTextStyle {
    QFont font;             // family, weight, letter spacing; the size is `px`
    double px = 12;         // its own size, in the picture's units
    double smallestPx = 0;  // the smallest it may shrink to; at or above `px`: never shrunk
    int maxLines = 1;
    double lineHeight = 1.2; // distance of the lines, a factor of the size
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter; // absolute: left is left, also right to left
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

struct FittedTextLine {
    QString text;
    QPointF origin; // left end of the baseline
};

struct FittedText {
    QString text;   // the whole text
    QRectF box;     // where it had to fit
    QRectF frame;   // what the box belongs to (a cell, a band, the sheet): the caller's, for checks
    QFont font;     // at the size it is drawn, `px`
    double px = 0;
    double smallestPx = 0;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QList<FittedTextLine> lines;
    bool elided = false; // the text did not fit even at its smallest size, on all the lines it may take

    // Where the drawn lines put ink, measured glyph by glyph.
    QRectF ink() const;
};

// `text` laid into `box` by the rule above. An empty text gives no lines.
FittedText fitText(const QString &text, const QRectF &box, const FittedTextStyle &style);

// The font of `family` and weight at `px` of the picture's units, where one unit is one pixel of a 96 dpi device.
QFont fittedTextFont(const QFont &base, double px);

// The width `text` takes at `font` (made by fittedTextFont), measured as fitText measures.
double fittedTextWidth(const QFont &font, const QString &text);

// Draws the lines in `color` in the painter's current coordinates (its transform scales the picture).
void paintFittedText(QPainter &painter, const FittedText &text, const QColor &color);
