/*
 * Measures fitted texts again with font metrics of its own and returns one sentence per fault, so
 * an empty list means that all fits. Lines, box and frame are compared in the text's own
 * coordinates; frame and ink are then mapped by `toPicture`, to be held against the picture and
 * the inks of earlier texts. The overload without transforms joins the same path with identity
 * ones.
 */
#include "support/fitted_text_checks.h"

#include <QFontMetricsF>
#include <QImage>

namespace {
namespace fitted_text_checks {

// Half a pixel of the picture: what rounding may add.
constexpr double slack = 0.5;

// Each edge may stick out by the slack: against a right edge of 100, 100.5 passes and 100.6 does
// not.
bool inside(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - slack && inner.top() >= outer.top() - slack &&
           inner.right() <= outer.right() + slack && inner.bottom() <= outer.bottom() + slack;
}

QString rect(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.left(), 0, 'f', 1).arg(r.top(), 0, 'f', 1).arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

// The ink of every line, and the advance of each, from font metrics of our own: 96 dpi, as fitText measures, and
// the ink on the font at 100 px scaled down (Qt rounds ink to whole pixels). A letter spacing in pixels grows with
// the font, or the spaced-out letters would be measured closer together than they are drawn.
QRectF measuredInk(const FittedText &text, QStringList *faults)
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(text.font, &device);
    const double scale = text.px / 100;
    QFont largeFont = fittedTextFont(text.font, 100);
    // At 30 px the scale is 0.3, so a spacing of 3 px becomes 10 px here and 3 px again once
    // scaled down. A size of zero must not reach the division.
    if (text.font.letterSpacingType() == QFont::AbsoluteSpacing && scale > 0)
        largeFont.setLetterSpacing(QFont::AbsoluteSpacing, text.font.letterSpacing() / scale);
    const QFontMetricsF large(largeFont, &device);
    QRectF ink;
    for (const FittedTextLine &line : text.lines) {
        const QRectF design = large.tightBoundingRect(line.text);
        // The design rectangle is relative to the baseline, so its top is usually negative; the
        // line's origin moves it into place.
        const QRectF glyphs = QRectF(design.left() * scale, design.top() * scale, design.width() * scale,
                                     design.height() * scale)
                                  .translated(line.origin);
        // Borrows the ink's top and height, so it adds width only: trailing blanks count against
        // the box too.
        const QRectF advance(line.origin.x(), glyphs.top(), metrics.horizontalAdvance(line.text), glyphs.height());
        if (faults && !inside(glyphs | advance, text.box))
            *faults << QStringLiteral("\"%1\": line \"%2\" %3 leaves its box %4")
                           .arg(text.text, line.text, rect(glyphs | advance), rect(text.box));
        // Only ink is joined, not advances, so blank ends never count as an overlap.
        ink |= glyphs;
    }
    return ink;
}

} // namespace fitted_text_checks
} // namespace

QStringList textMisfits(const QList<CheckedText> &texts, const QRectF &picture)
{
    using namespace fitted_text_checks;
    QStringList faults;
    QList<std::pair<QString, QRectF>> inks;
    for (const CheckedText &checked : texts) {
        const FittedText &text = checked.text;
        if (text.text.trimmed().isEmpty())
            continue;
        if (text.lines.isEmpty())
            faults << QStringLiteral("\"%1\" is not drawn").arg(text.text);
        const QRectF frame = checked.toPicture.mapRect(text.frame);
        if (!inside(frame, picture))
            faults << QStringLiteral("\"%1\": frame %2 leaves the picture %3").arg(text.text, rect(frame), rect(picture));
        if (!inside(text.box, text.frame))
            faults << QStringLiteral("\"%1\": box %2 leaves its frame %3").arg(text.text, rect(text.box), rect(text.frame));
        // Eliding is accepted only at the smallest size: with a smallest of 12, 12.005 px passes
        // and 12.5 px is reported.
        if (text.elided && text.px > text.smallestPx + 0.01)
            faults << QStringLiteral("\"%1\" cut at %2 px before shrinking to %3").arg(text.text).arg(text.px).arg(text.smallestPx);
        const QRectF ink = checked.toPicture.mapRect(measuredInk(text, &faults));
        for (const auto &[other, otherInk] : inks) {
            const QRectF both = ink & otherInk;
            // Both sides must exceed the slack: a shared strip of 30 x 0.4 is no overlap.
            if (both.width() > slack && both.height() > slack)
                faults << QStringLiteral("\"%1\" %2 is drawn over \"%3\" %4").arg(text.text, rect(ink), other, rect(otherInk));
        }
        // Added after the comparison, so a text never meets itself and each pair is reported once
        // at most.
        inks.append({text.text, ink});
    }
    return faults;
}

QStringList textMisfits(const QList<FittedText> &texts, const QRectF &picture)
{
    QList<CheckedText> checked;
    for (const FittedText &text : texts)
        checked.append({text, QTransform()});
    return textMisfits(checked, picture);
}

QRectF textInk(const CheckedText &text)
{
    // Without a fault list the box check is skipped and only the ink is measured.
    return text.toPicture.mapRect(fitted_text_checks::measuredInk(text.text, nullptr));
}
