/*
 * Computes a label once and gives it out in two forms: a pixel model that the widget paints and a
 * millimetre document for the printer. New inputs lead to sizes, then fonts, then vertical
 * positions, then boxes, each step using the results of the one before. The same boxes feed both
 * forms, so a change to one must be made to the other. Setting inputs replaces the model, fixes
 * the widget's size and emits the document; painting only reads the model. If the shown parts are
 * too tall for the label, no positions exist and it stays blank.
 */
#include "features/printing/presentation/barcode_print_label_preview.h"

#include "core/images/barcode_images.h"
#include "core/localization/left_to_right_runs.h"
#include "core/widgets/i18n_text.h"
#include "core/scope/app_scope.h"
#include "features/printing/data/label_print_layout.h"
#include "features/printing/presentation/barcode_print_texts.h"

#include <QPainter>
#include <QPointer>
#include <QPainterPath>

#include <cmath>

namespace {
namespace barcode_print_label_preview {

double round2(double value)
{
    return std::round(value * 100) / 100;
}

bool is(int w, int h, int width, int height)
{
    return w == width && h == height;
}

QRectF textRect(double fontMm, double pxPerMm, double widthMm, double xMm, double bottomYMm, bool centered)
{
    const double b = std::max(fontMm * 1.1, 1.0);
    const double w = std::max(widthMm, 1.0);
    const double left = (centered ? xMm - w / 2 : xMm) * pxPerMm;
    return {left, (bottomYMm - b) * pxPerMm, w * pxPerMm, b * pxPerMm};
}

// Measures at weight 900, the weight the title is drawn with; a lighter weight could accept a line
// that then overflows. The 0.5 px allowance absorbs measuring noise.
bool fitsSingleLine(const QString &text, double fontPx, double widthPx, Qt::LayoutDirection direction)
{
    if (text.isEmpty())
        return true;
    LabelTextStyle style;
    style.fontSizePx = fontPx;
    style.fontWeight = 900;
    style.lineHeight = 1.18;
    return measureLabelText(text, style, direction).advance <= widthPx + 0.5;
}

// The list runs from large to small, ends at the smallest size and is never empty, so callers may
// take last(). From 3.0 to 2.0 by 0.4 it gives 3.0, 2.6, 2.2 and then 2.0. If the largest is below
// the smallest, only the smallest is returned.
QList<double> descendingCandidates(double largest, double smallest, double step)
{
    // A step of zero or less would keep the loop below from ever ending.
    if (step <= 0)
        step = 0.2;
    QList<double> out;
    for (double v = largest; v >= smallest; v -= step)
        out << round2(v);
    if (out.isEmpty() || std::abs(out.last() - smallest) > 0.01)
        out << round2(smallest);
    return out;
}

// The title's width factor and smallest font (mm) of each size; the smallest font is also the floor of every
// other line when it is scaled down to its box.
std::pair<double, double> titleFitOf(int widthMm, int heightMm)
{
    if (is(widthMm, heightMm, 30, 20))
        return {1.18, 1.2};
    if (is(widthMm, heightMm, 40, 30))
        return {1.2, 1.55};
    if (is(widthMm, heightMm, 60, 40))
        return {1.12, 2.45};
    return {1.14, 1.7};
}

// Returns the largest font at which the title fits on one line, in millimetres though it is
// measured in pixels. If none fits, the smallest candidate is returned. A blank title keeps the
// largest font.
double titleFontMm(const QString &line, double largestMm, int widthMm, int heightMm, double m, double o,
                   Qt::LayoutDirection direction)
{
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return largestMm;
    const auto [factor, smallest] = titleFitOf(widthMm, heightMm);
    // The factor narrows the width the title may use: a 50 mm label at 5.6 px per mm allows 45 ×
    // 5.6 / 1.14, about 221 px.
    const double budget = (widthMm - 5) * m / factor;
    const double step = std::max(0.12 * o, 0.12);
    const QList<double> candidates = descendingCandidates(largestMm * o, smallest * o, step);
    double chosen = candidates.last();
    for (double candidate : candidates) {
        if (fitsSingleLine(trimmed, candidate, budget, direction)) {
            chosen = candidate;
            break;
        }
    }
    return round2(chosen / o);
}

} // namespace barcode_print_label_preview
} // namespace

const QList<PrintLabelSize> &barcodeLabelSizes()
{
    static const QList<PrintLabelSize> sizes{{QStringLiteral("50×30"), 50, 30},
                                             {QStringLiteral("40×30"), 40, 30},
                                             {QStringLiteral("30×20"), 30, 20},
                                             {QStringLiteral("60×40"), 60, 40}};
    return sizes;
}

// The values are positional and must follow the struct's field order. The last row serves 50×30
// and every size without a row of its own.
BarcodeLabelSizeRecord barcodeLabelSizeRecord(int widthMm, int heightMm)
{
    using barcode_print_label_preview::is;
    if (is(widthMm, heightMm, 30, 20))
        return {15, 2.45, 2.0, 2.0, 26, 2.0, 26, 3.65, 1.35};
    if (is(widthMm, heightMm, 40, 30))
        return {20, 3.0, 2.5, 2.5, 35, 2.5, 35, 4.6, 2.15};
    if (is(widthMm, heightMm, 60, 40))
        return {30, 4.0, 3.0, 3.0, 54, 3.0, 54, 5.8, 2.4};
    return {25, 3.2, 2.5, 2.5, 45, 2.5, 45, 5.0, 2.0};
}

// Height comes before width here, unlike in the other functions of this file, and swapped integers
// would still compile. Each branch keeps the label's proportions, which computeBarcodeLabel relies
// on.
QSizeF resolveBarcodePrintPreviewSize(int heightMm, int widthMm, double availableWidth)
{
    // Written as a negation so that NaN is caught too; zero, negative and infinite widths also
    // fall back to 280 px.
    if (!(availableWidth > 0) || !std::isfinite(availableWidth))
        availableWidth = 280;
    // Both 30 mm high labels are scaled as if 50 mm wide, so switching between them keeps the
    // height: with 250 px available, 50×30 becomes 250×150 and 40×30 becomes 200×150.
    if (heightMm == 30 && (widthMm == 40 || widthMm == 50)) {
        const double s = std::min(availableWidth / 50, 5.6);
        return {widthMm * s, 30 * s};
    }
    // The scale is capped at 5.6 px per mm: with 280 px available, 30×20 stays at 168×112 while
    // 60×40 fills the width at 280×186.7.
    const double w = std::min(availableWidth, 5.6 * widthMm);
    return {w, heightMm * w / widthMm};
}

// Stacks the shown parts with equal gaps between them and at both ends. A text's value is the
// bottom of its box; a rule's or the barcode's is its top. Returns nothing when the parts leave no
// free height.
std::optional<BalancedVerticalLayout> resolveBalancedVerticalLayout(bool imeiShown, bool remarkShown, bool hasSpec,
                                                                    const BarcodeLabelSizeRecord &record,
                                                                    bool storeShown, double detailFontMm,
                                                                    double titleFontMm, int heightMm)
{
    struct Element {
        const char *key;
        double height;
        double font;
        bool isText;
    };
    // List order is the order from top to bottom. The title and the rule below it are always
    // present.
    QList<Element> elements{{"titleY", titleFontMm, titleFontMm, true}, {"separatorY", 0.1, 0, false}};
    if (hasSpec)
        elements.append({"specY", detailFontMm, detailFontMm, true});
    if (remarkShown)
        elements.append({"remarkY", detailFontMm, detailFontMm, true});
    // The IMEI line, the barcode and the lower rule appear or vanish together.
    if (imeiShown) {
        elements.append({"imeiY", detailFontMm, detailFontMm, true});
        elements.append({"barcodeY", record.barcodeHeightMm, 0, false});
        elements.append({"bottomSeparatorY", 0.1, 0, false});
    }
    if (storeShown)
        elements.append({"storeY", record.storeFontMm, record.storeFontMm, true});
    double sum = 0;
    for (const Element &element : elements)
        sum += element.height;
    const double free = heightMm - sum;
    if (free <= 0)
        return std::nullopt;
    // One more gap than parts. On a 30 mm high label with a 3.0 title, the 0.1 rule and a 2.5
    // spec, 24.4 mm is free and each gap is 6.1: the title ends at 9.4, the rule starts at 15.2
    // and the spec ends at 24.15.
    const double gap = free / (elements.size() + 1);
    BalancedVerticalLayout layout;
    double cursor = gap;
    for (const Element &element : elements) {
        const double value =
            barcode_print_label_preview::round2(element.isText ? cursor + std::max(element.font * 1.1, 1.0) : cursor);
        const QString key = QString::fromLatin1(element.key);
        // The last branch takes every key not named before it, so a new element needs its own
        // branch or it would overwrite storeY.
        if (key == QLatin1String("titleY"))
            layout.titleY = value;
        else if (key == QLatin1String("separatorY"))
            layout.separatorY = value;
        else if (key == QLatin1String("specY"))
            layout.specY = value;
        else if (key == QLatin1String("remarkY"))
            layout.remarkY = value;
        else if (key == QLatin1String("imeiY"))
            layout.imeiY = value;
        else if (key == QLatin1String("barcodeY"))
            layout.barcodeY = value;
        else if (key == QLatin1String("bottomSeparatorY"))
            layout.bottomSeparatorY = value;
        else
            layout.storeY = value;
        // Advances by the unrounded height and gap, so the rounding of the stored values does not
        // add up down the label.
        cursor += element.height + gap;
    }
    return layout;
}

// Three sizes have a fixed font whatever is shown. The rest use 2.8 mm when spec and barcode are
// shown without a remark, and 2.6 mm otherwise.
double resolveDetailFontMm(int widthMm, int heightMm, bool barcodeShown, bool remarkShown, bool hasSpec)
{
    using barcode_print_label_preview::is;
    if (is(widthMm, heightMm, 30, 20))
        return 1.72;
    if (is(widthMm, heightMm, 40, 30))
        return 2.5;
    if (is(widthMm, heightMm, 60, 40))
        return 2.85;
    return hasSpec && barcodeShown && !remarkShown ? 2.8 : 2.6;
}

// Fills the model and the document side by side. `tr` may be empty, in which case texts are used
// as given.
BarcodeLabelModel computeBarcodeLabel(const BarcodeLabelInputs &in, const std::function<QString(const QString &)> &tr)
{
    using namespace BarcodePrintTexts;
    const auto shownText = [&tr](const QString &text) { return tr ? translateSpecLabels(text, tr) : text; };
    // A missing or negative side is replaced on its own, which also keeps the divisions by wMm and
    // hMm below away from zero.
    const int wMm = in.labelSize.widthMm > 0 ? in.labelSize.widthMm : 50;
    const int hMm = in.labelSize.heightMm > 0 ? in.labelSize.heightMm : 30;
    const Qt::LayoutDirection direction = in.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const BarcodeLabelSizeRecord rec = barcodeLabelSizeRecord(wMm, hMm);

    BarcodeLabelModel model;
    model.size = resolveBarcodePrintPreviewSize(hMm, wMm, in.availableWidth);
    const double m = model.size.width() / wMm;
    // Equal to m apart from floating-point rounding, since the preview size keeps the proportions.
    // Text boxes use m for both axes while rules and the barcode use o vertically, so a size that
    // broke the proportions would pull them apart.
    const double o = model.size.height() / hMm;
    model.pxPerMm = m;

    const bool barcodeShown = in.showBarcode && !in.code.isEmpty();
    // Without an IMEI the code stands in for it, so whenever the barcode is shown this line has
    // text as well.
    const QString imeiText = in.imei.isEmpty() ? in.code : in.imei;
    const bool imeiShown = barcodeShown && !imeiText.isEmpty();
    const bool remarkShown = in.showRemark && !in.remark.isEmpty();
    const QStringList segments = in.showSpec ? buildSpecSegments(in.spec.trimmed()) : QStringList();
    const QString specLine = segments.join(QLatin1Char(' '));
    const bool hasSpec = !specLine.isEmpty();
    // The segments as the label shows them: in another language they are longer than in Chinese, and the font is
    // chosen, and the line spread, for what is shown.
    QStringList shownSegments;
    for (const QString &segment : segments)
        shownSegments << leftToRightRuns(shownText(segment), direction); // "88%" keeps its order under right to left
    const QString shownSpecLine = shownSegments.join(QLatin1Char(' '));

    const QString titleLine = buildTitlePriceText(in.title, in.price, in.showPrice);
    const QString remarkLine = remarkShown ? in.remarkPrefix + in.remark : QString();
    const QString imeiLine = imeiShown ? in.imeiPrefix + imeiText : QString();
    const QString storeLine = in.showStoreName ? in.storeName : QString();

    const double t = barcode_print_label_preview::titleFontMm(titleLine, rec.titleFontMm, wMm, hMm, m, o, direction);
    const double l = resolveDetailFontMm(wMm, hMm, barcodeShown, remarkShown, hasSpec);
    model.titleFontMm = t;
    model.detailFontMm = l;

    // Spec font: the detail font, or a reduced one where the segments would not fit.
    const bool reductionAllowed = (wMm == 40 && hMm == 30) || ((wMm == 50 || wMm == 60) && !remarkShown);
    const double h = rec.contentInsetMm;
    const double availablePx = model.size.width() - 2 * h * m;
    QList<double> candidatesMm{l};
    if (reductionAllowed) {
        const bool forty = wMm == 40 && hMm == 30;
        // The second candidate is one small step down with a floor: 2.5 becomes 2.35 on 40×30, and
        // 2.8 becomes 2.6 on 50×30.
        candidatesMm << std::max(forty ? 1.8 : 2.4, l - (forty ? 0.15 : 0.2));
    }
    // Starts from the smaller candidate, which stays if no candidate fits or the insets leave no
    // width.
    double specFont = candidatesMm.last();
    if (availablePx > 0) {
        // The larger font comes first and wins if either test accepts it. Widths are in
        // millimetres here, so the 0.5 allowance is half a millimetre, not half a pixel.
        for (double c : candidatesMm) {
            if (fitsNativeDistributedSpec(shownSegments, c, availablePx / m, wMm)
                || estimateNativeSpecTextWidthMm(shownSpecLine, c) <= availablePx / m + 0.5) {
                specFont = c;
                break;
            }
        }
    }
    model.specFontMm = specFont;
    const double u = wMm - 2 * h;

    // The spec's slot is reserved at the detail font even if its own font was reduced. Its box is
    // measured up from the slot's bottom, so a smaller font only lowers the top edge.
    model.vertical = resolveBalancedVerticalLayout(imeiShown, remarkShown, hasSpec, rec, in.showStoreName, l, t, hMm);
    const Qt::Alignment sideAlign = in.rtl ? Qt::AlignRight : Qt::AlignLeft;
    LabelTextStyle base;
    base.fontSizePx = 14;
    LabelPrintLayoutBuilder builder(wMm, hMm, m, base, direction);
    // The line height equals the 1.1 factor of textRect, so a line is as tall as its box wherever
    // the 1 mm floor does not apply.
    const auto textStyle = [](double px, int weight) {
        LabelTextStyle style;
        style.fontSizePx = px;
        style.fontWeight = weight;
        style.lineHeight = 1.1;
        return style;
    };
    if (model.vertical) {
        const BalancedVerticalLayout &v = *model.vertical;
        using barcode_print_label_preview::textRect;
        const QRectF titleBox = textRect(t, m, u, rec.centerXMm, v.titleY, true);
        model.texts.append({QStringLiteral("title"), shownText(titleLine), titleBox, t * o, 900, Qt::AlignHCenter});
        builder.text(QStringLiteral("title"), shownText(titleLine), titleBox, textStyle(t * o, 900), Qt::AlignHCenter);
        const QRectF topRule(rec.separatorXMm * m, v.separatorY * o, rec.separatorWidthMm * m, 1);
        model.separators.append(topRule);
        // The painted rule is 1 px high; dividing by o gives the document the same thickness,
        // about 0.18 mm at 5.6 px per mm.
        builder.line(QStringLiteral("topSeparator"), rec.separatorXMm, v.separatorY, rec.separatorWidthMm, 1 / o);
        if (v.specY) {
            const QRectF specBox = textRect(specFont, m, availablePx / m, h, *v.specY, false);
            // The document receives the spec as one joined line over the whole box. The separate
            // segments placed below go to the preview model only.
            builder.text(QStringLiteral("spec"), shownSpecLine, specBox, textStyle(specFont * o, 700), sideAlign);
            // Spread the segments over the line, except on the narrowest label.
            const bool spread = !(wMm == 30 && hMm == 20) && segments.size() >= 2;
            // Needs at least two segments, because the gap is later divided by their number less
            // one.
            if (spread) {
                QList<double> widths;
                double sum = 0;
                for (const QString &segment : std::as_const(shownSegments)) {
                    const double w =
                        std::max(1.0, measureLabelText(segment, textStyle(specFont * o, 700), direction).advance);
                    widths << w;
                    sum += w;
                }
                // Segments wider together than the line (a long language) are all drawn at one smaller size that
                // keeps the segments' own gap between them, so none runs into the next and none reads smaller
                // than the others.
                const double minimumGap = (wMm == 30 ? 0.8 : 1.2) * m;
                double segmentPx = specFont * o;
                const double gaps = minimumGap * double(segments.size() - 1);
                if (sum + gaps > specBox.width() && sum > 0) {
                    // Example: a 200 px line, three segments totalling 235 px and a 6 px minimum
                    // gap. The gaps take 12 px, so the scale is 188 / 235 = 0.8, a 15 px font
                    // becomes 12 px, and the gap worked out next is exactly 6 px.
                    const double scale = std::max(specBox.width() - gaps, 1.0) / sum;
                    for (double &w : widths)
                        w *= scale;
                    sum *= scale;
                    segmentPx *= scale;
                }
                const double gap = std::max(specBox.width() - sum, 0.0) / double(segments.size() - 1);
                if (!in.rtl) {
                    double cursor = specBox.left();
                    for (int i = 0; i < segments.size(); ++i) {
                        const bool last = i == segments.size() - 1;
                        // The last box reaches the line's right edge and is right-aligned, so the
                        // text ends flush with it even if its measured width is slightly off.
                        const double w = last ? std::max(widths[i], specBox.right() - cursor) : widths[i];
                        model.texts.append({QStringLiteral("specSegment"), shownSegments[i],
                                            QRectF(cursor, specBox.top(), w, specBox.height()), segmentPx, 700,
                                            last ? Qt::AlignRight : Qt::AlignLeft});
                        cursor += widths[i] + gap;
                    }
                } else {
                    // The mirror image for right to left: the cursor is each box's right edge and
                    // moves left, and the last segment is aligned to the line's left edge.
                    double cursor = specBox.right();
                    for (int i = 0; i < segments.size(); ++i) {
                        const bool last = i == segments.size() - 1;
                        const double w = last ? std::max(widths[i], cursor - specBox.left()) : widths[i];
                        model.texts.append({QStringLiteral("specSegment"), shownSegments[i],
                                            QRectF(cursor - w, specBox.top(), w, specBox.height()), segmentPx, 700,
                                            last ? Qt::AlignLeft : Qt::AlignRight});
                        cursor -= widths[i] + gap;
                    }
                }
            } else {
                model.texts.append({QStringLiteral("spec"), shownSpecLine, specBox, specFont * o, 700, sideAlign});
            }
        }
        if (v.remarkY) {
            const QRectF box = textRect(l, m, u, h, *v.remarkY, false);
            model.texts.append({QStringLiteral("remark"), shownText(remarkLine), box, l * o, 700, sideAlign});
            builder.text(QStringLiteral("remark"), shownText(remarkLine), box, textStyle(l * o, 700), sideAlign);
        }
        if (v.imeiY) {
            const QRectF box = textRect(l, m, u, h, *v.imeiY, false);
            model.texts.append({QStringLiteral("imei"), shownText(imeiLine), box, l * o, 700, sideAlign});
            builder.text(QStringLiteral("imei"), shownText(imeiLine), box, textStyle(l * o, 700), sideAlign);
        }
        if (barcodeShown && v.barcodeY) {
            // The bars encode the code itself, even when the line above shows a different IMEI.
            model.barcodeBox = QRectF(rec.barcodeXMm * m, *v.barcodeY * o, rec.barcodeWidthMm * m, rec.barcodeHeightMm * o);
            model.barcodeText = in.code;
            model.barcodeValid = BarcodeImages::code128Runs(in.code).has_value();
            builder.barcode(in.code, rec.barcodeXMm, *v.barcodeY, rec.barcodeWidthMm, rec.barcodeHeightMm);
        }
        if (barcodeShown && v.bottomSeparatorY) {
            model.separators.append(QRectF(rec.separatorXMm * m, *v.bottomSeparatorY * o, rec.separatorWidthMm * m, 1));
            builder.line(QStringLiteral("bottomSeparator"), rec.separatorXMm, *v.bottomSeparatorY, rec.separatorWidthMm,
                         1 / o);
        }
        // The slot depends on the switch alone: with an empty store name the space stays reserved
        // and the document gets no store text.
        if (v.storeY) {
            const QRectF box = textRect(rec.storeFontMm, m, u, wMm / 2.0, *v.storeY, true);
            model.texts.append({QStringLiteral("store"), shownText(storeLine), box, rec.storeFontMm * o, 700, Qt::AlignHCenter});
            builder.text(QStringLiteral("store"), shownText(storeLine), box, textStyle(rec.storeFontMm * o, 700),
                         Qt::AlignHCenter);
        }
    }
    // Built before the fitting loop, which changes the model only; the builder shrinks its own
    // texts to their boxes.
    model.document = builder.build();
    const QRectF label(QPointF(0, 0), model.size);
    // The title's smallest font serves every text as a floor. Spread segments may already be below
    // it: at 5.6 px per mm a 1.7 mm floor is 9.52 px, so a segment scaled to 8 px gets 7.2 px as
    // its limit instead.
    const double floorMm = barcode_print_label_preview::titleFitOf(wMm, hMm).second;
    for (BarcodeLabelText &text : model.texts) {
        FittedTextStyle style;
        style.font.setWeight(QFont::Weight(text.weight));
        style.px = text.fontPx;
        // The spread segments come at the one size that fits them all: a pixel of measuring aside, none goes smaller.
        style.smallestPx = text.role == QLatin1String("specSegment") ? std::min(floorMm * o, text.fontPx * 0.9) : floorMm * o;
        style.align = text.align | Qt::AlignVCenter;
        style.direction = direction;
        text.fitted = fitText(text.text, text.box, style);
        text.fitted.frame = label;
    }
    return model;
}

BarcodeLabelPreview::BarcodeLabelPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("barcodeLabelPreview"));
    // The label draws the product's own texts (name, specs, remark, IMEI, store name) among its captions.
    markShopText(this);
}

void BarcodeLabelPreview::setInputs(const BarcodeLabelInputs &inputs)
{
    // Equal inputs stop here, without a new layout or a second layoutChanged. The first call
    // always passes, as no inputs are stored yet.
    if (m_inputs && *m_inputs == inputs)
        return;
    m_inputs = inputs;
    // Texts are shown, and written to the document, in the current language.
    QPointer<BarcodeLabelPreview> self(this);
    // Without an application scope around the widget the text is left untranslated.
    m_model = computeBarcodeLabel(inputs, [self](const QString &text) {
        return AppScope::maybeOf(self.data()) ? AppScope::literal(self.data(), text) : text;
    });
    // The product's own texts as the shop wrote them; the prefixes, the captions of colour and storage and the price
    // sign are the label's own words.
    QStringList shopTexts{inputs.remark, inputs.code, inputs.imei, inputs.price};
    if (inputs.specIsShops)
        shopTexts << inputs.spec;
    if (inputs.titleIsShops)
        shopTexts << inputs.title;
    if (inputs.storeNameIsShops)
        shopTexts << inputs.storeName;
    markPaintedShopTexts(this, shopTexts);
    // The widget takes whole pixels while the model keeps its fractional size, so the two may
    // differ by up to half a pixel on each axis.
    const QSize size(int(std::round(m_model.size.width())), int(std::round(m_model.size.height())));
    setFixedSize(size);
    update();
    // Emitted last, so that a receiver finds the new model and widget size already in place.
    Q_EMIT layoutChanged(m_model.document);
}

void BarcodeLabelPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame(QPointF(0, 0), m_model.size);
    QPainterPath clip;
    // The half-pixel inset puts the 1 px outline drawn at the end on pixel centres, wholly inside
    // the frame.
    clip.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(clip, Qt::white);
    painter.save();
    painter.setClipPath(clip);

    for (const BarcodeLabelText &text : m_model.texts)
        paintFittedText(painter, text.fitted, QColor(0x33, 0x33, 0x33));
    for (const QRectF &rule : m_model.separators)
        painter.fillRect(rule, QColor(0x11, 0x11, 0x11));
    if (m_model.barcodeBox) {
        const QRectF box = *m_model.barcodeBox;
        painter.fillRect(box, Qt::white);
        // Encoded again from the text at paint time; a code that cannot be encoded is written out
        // as text in the same box.
        if (const auto runs = BarcodeImages::code128Runs(m_model.barcodeText)) {
            const double module = box.width() / runs->modules;
            // Smoothing is off for the bars because a module is rarely a whole number of pixels,
            // and blended edges would turn narrow bars grey. It is switched on again for what
            // follows.
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const auto &[start, length] : runs->bars)
                painter.fillRect(QRectF(box.left() + start * module, box.top(), length * module, box.height()), Qt::black);
            painter.setRenderHint(QPainter::Antialiasing, true);
        } else {
            QFont font;
            // Six tenths of the box height, but at least 6 px: a 28 px high box gives 16 px.
            font.setPixelSize(std::max(6, int(box.height() * 0.6)));
            font.setWeight(QFont::Bold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
            painter.setFont(font);
            painter.setPen(QColor(0x11, 0x11, 0x11));
            painter.drawText(box, int(Qt::AlignCenter | Qt::TextSingleLine), m_model.barcodeText);
        }
    }
    // Lifts the clip before the border is drawn; otherwise the outer half of the line would be cut
    // away.
    painter.restore();
    painter.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
}
