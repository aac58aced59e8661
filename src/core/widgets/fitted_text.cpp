#include "core/widgets/fitted_text.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
namespace fitted_text {

// Every size is measured on this one device, so a layout does not depend on the screen it was made on.
const QPaintDevice *referenceDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(3780); // 96 dpi
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

// Glyphs reaching highest and lowest in the scripts the client writes, so that neighbouring lines of one size
// share their baselines whatever letters each holds.
const QString &referenceGlyphs()
{
    static const QString glyphs = QStringLiteral("国gy");
    return glyphs;
}

// Ink is measured on the font at a large size and scaled down: Qt rounds a glyph's ink to whole pixels, which at
// the few pixels of a label's line would make it a fifth taller than it is.
constexpr double inkReferencePx = 100;

QRectF inkOf(const QFont &font, double px, const QString &text)
{
    const double scale = px / inkReferencePx;
    QFont reference = fittedTextFont(font, inkReferencePx);
    // A spacing in pixels grows with the reference size, or spaced-out letters would measure closer than drawn.
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0 && scale > 0)
        reference.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() / scale);
    const QFontMetricsF metrics(reference, referenceDevice());
    const QRectF ink = metrics.tightBoundingRect(text);
    return QRectF(ink.left() * scale, ink.top() * scale, ink.width() * scale, ink.height() * scale);
}

struct Extent {
    double above = 0; // ink above the baseline (positive)
    double below = 0; // ink below it
    double height() const { return above + below; }
};

Extent inkExtent(const QFont &font, double px, const QStringList &lines)
{
    QRectF ink = inkOf(font, px, referenceGlyphs());
    for (const QString &line : lines)
        ink |= inkOf(font, px, line);
    return {-ink.top(), ink.bottom()};
}

// Width the line takes: its advance at its size, or its ink where a glyph reaches past it.
double lineWidth(const QFont &font, double px, const QString &line)
{
    const QRectF ink = inkOf(font, px, line);
    const double advance = QFontMetricsF(font, referenceDevice()).horizontalAdvance(line);
    return std::max(advance, ink.right()) - std::min(0.0, ink.left());
}

// `text` broken into lines of at most `width`: at word boundaries, inside a word only when it alone is wider.
// `starts` gets where each line begins in `text`.
QStringList wrap(const QString &text, const QFont &font, double width, Qt::LayoutDirection direction,
                 QList<int> *starts)
{
    QTextLayout layout(text, font, const_cast<QPaintDevice *>(referenceDevice()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    QStringList lines;
    starts->clear();
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        starts->append(line.textStart());
    }
    layout.endLayout();
    return lines;
}

// The end of `text` cut with "…" so that its ink stays within `width`.
QString elided(const QFont &font, double px, const QString &text, double width)
{
    const QFontMetricsF metrics(font, referenceDevice());
    double room = width;
    QString cut = metrics.elidedText(text, Qt::ElideRight, room);
    for (int i = 0; i < 8 && !cut.isEmpty() && lineWidth(font, px, cut) > width; ++i) {
        room -= lineWidth(font, px, cut) - width + 0.5;
        cut = metrics.elidedText(text, Qt::ElideRight, room);
    }
    return cut;
}

} // namespace fitted_text
} // namespace

QFont fittedTextFont(const QFont &base, double px)
{
    QFont font = base;
    font.setPointSizeF(std::max(0.1, px * 72.0 / 96.0));
    return font;
}

double fittedTextWidth(const QFont &font, const QString &text)
{
    return fitted_text::lineWidth(font, font.pointSizeF() * 96.0 / 72.0, text);
}

QRectF FittedText::ink() const
{
    QRectF all;
    for (const FittedTextLine &line : lines)
        all |= fitted_text::inkOf(font, px, line.text).translated(line.origin);
    return all;
}

FittedText fitText(const QString &text, const QRectF &box, const FittedTextStyle &style)
{
    using namespace fitted_text;
    FittedText fitted;
    fitted.text = text;
    fitted.box = box;
    fitted.frame = box;
    fitted.direction = style.direction;
    fitted.smallestPx = std::min(style.px, style.smallestPx > 0 ? style.smallestPx : style.px);
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();

    // The sizes tried, largest first: about 4 % apart, the smallest always among them.
    QList<double> sizes{style.px};
    for (double px = style.px * 0.96; px > fitted.smallestPx; px *= 0.96)
        sizes << px;
    if (sizes.constLast() > fitted.smallestPx)
        sizes << fitted.smallestPx;

    QStringList lines;
    QList<int> starts;
    QFont font;
    double px = sizes.constLast();
    int allowed = 1;
    bool fits = false;
    for (const double candidate : sizes) {
        font = fittedTextFont(style.font, candidate);
        const double pitch = candidate * style.lineHeight;
        lines = flat.isEmpty() ? QStringList() : wrap(flat, font, box.width(), style.direction, &starts);
        const Extent extent = inkExtent(font, candidate, lines);
        // As many lines as the box is tall enough for, within the limit; always one.
        allowed = std::clamp(int(std::floor((box.height() - extent.height()) / pitch + 1e-6)) + 1, 1,
                             std::max(1, style.maxLines));
        fits = lines.size() <= allowed && extent.height() <= box.height() + 1e-6;
        for (const QString &line : lines)
            fits = fits && lineWidth(font, candidate, line) <= box.width() + 1e-6;
        px = candidate;
        if (fits)
            break;
    }

    if (!fits && !lines.isEmpty()) {
        // The smallest size: as many whole lines as may show, the last one cut where the text goes on.
        QStringList kept = lines.mid(0, allowed - 1);
        const QString rest = flat.mid(starts.value(allowed - 1)).trimmed();
        const QString last = elided(font, px, rest, box.width());
        fitted.elided = last != rest;
        kept << last;
        lines = kept;
    }
    fitted.font = font;
    fitted.px = px;
    if (lines.isEmpty())
        return fitted;

    const Extent extent = inkExtent(font, px, lines);
    const double pitch = px * style.lineHeight;
    const double block = (lines.size() - 1) * pitch + extent.height();
    double top = box.top();
    if (style.align & Qt::AlignVCenter)
        top = box.center().y() - block / 2;
    else if (style.align & Qt::AlignBottom)
        top = box.bottom() - block;
    for (int i = 0; i < lines.size(); ++i) {
        // The line's extent, its ink where a glyph reaches past its advance, placed by the alignment.
        const double inkLeft = std::min(0.0, inkOf(font, px, lines[i]).left());
        const double width = lineWidth(font, px, lines[i]);
        double start = box.left();
        if (style.align & Qt::AlignHCenter)
            start = box.center().x() - width / 2;
        else if (style.align & Qt::AlignRight)
            start = box.right() - width;
        fitted.lines.append({lines[i], QPointF(start - inkLeft, top + extent.above + i * pitch)});
    }
    return fitted;
}

void paintFittedText(QPainter &painter, const FittedText &text, const QColor &color)
{
    if (text.lines.isEmpty())
        return;
    painter.save();
    QFont font = text.font;
    // The same size in the painter's units on a device of another resolution.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(std::max(0.1, text.px * 72.0 / dpi));
    painter.setFont(font);
    painter.setPen(color);
    painter.setLayoutDirection(text.direction);
    for (const FittedTextLine &line : text.lines)
        painter.drawText(line.origin, line.text);
    painter.restore();
}
