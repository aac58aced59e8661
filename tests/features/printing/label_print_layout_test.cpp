/*
 * Checks how a label is laid out for printing: text shrunk into boxes, codes turned into bars,
 * sizes converted between millimetres, dots and pixels, and elements spread over the height.
 * LabelPrintLayoutBuilder gathers elements in the order of the calls, and build returns them as a
 * JSON document measured in millimetres. The tests read that document through two small helpers.
 * The last test goes through computeBarcodeLabel instead, which makes the whole document from the
 * label's inputs.
 */
#include "features/printing/data/label_print_layout.h"
#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/print_page_common.h"

#include "core/utils/json_value.h"

#include <gtest/gtest.h>

namespace {
namespace label_print_layout_test {

// Returns a reference into the document, which must therefore outlive it. An index past the end
// throws instead of reading beyond the array.
const json::object &element(const json::object &document, std::size_t index)
{
    return document.at("elements").as_array().at(index).as_object();
}

// Converts whichever number kind is stored, because a whole value such as a width of 50 is held as
// an integer.
double number(const json::object &record, std::string_view key)
{
    return record.at(key).to_number<double>();
}

} // namespace label_print_layout_test
} // namespace

TEST(LabelPrintLayout, DescribesTextsShrunkIntoTheirBoxes)
{
    using label_print_layout_test::number;
    LabelTextStyle base;
    base.fontSizePx = 14;
    // 5.6 is the number of pixels per millimetre: boxes and fonts go in as pixels, and the
    // expected values below are divided by it.
    LabelPrintLayoutBuilder empty(50, 30, 5.6, base, Qt::LeftToRight);
    const json::object none = empty.build();
    EXPECT_EQ(none.at("version").as_int64(), 1);
    EXPECT_EQ(none.at("widthMm").as_int64(), 50);
    EXPECT_TRUE(none.at("elements").as_array().empty());

    // A box half as wide as the text halves the font, while the box itself is written unchanged.
    LabelTextStyle style;
    style.fontSizePx = 20;
    style.fontWeight = 700;
    // The box is derived from the measured text, so the expected factor holds whichever font is
    // installed.
    const LabelTextMetrics natural = measureLabelText(QStringLiteral("iPhone 15 Pro"), style.mergedOver(base));
    // With a zero advance the box would have no width and the ratios below would mean nothing.
    ASSERT_GT(natural.advance, 0);
    LabelPrintLayoutBuilder builder(50, 30, 5.6, base, Qt::RightToLeft);
    // The box is twice as high as the text, so only its width limits the font: 20 px × 0.5 / 5.6
    // is about 1.79 mm.
    builder.text(QStringLiteral("title"), QStringLiteral("iPhone 15 Pro"),
                 QRectF(0, 0, natural.advance / 2, natural.height * 2), style, Qt::AlignRight);
    builder.text(QStringLiteral("spec"), QStringLiteral("256GB"), QRectF(0, 0, 400, 100), LabelTextStyle{}, Qt::AlignJustify);
    builder.text(QStringLiteral("remark"), QString(), QRectF(0, 0, 10, 10), style, Qt::AlignLeft);
    const json::object document = builder.build();
    // Three texts were added, but the empty remark writes no element.
    ASSERT_EQ(document.at("elements").as_array().size(), 2u);
    const json::object &title = label_print_layout_test::element(document, 0);
    EXPECT_NEAR(number(title, "fontSizeMm"), 20 * 0.5 / 5.6, 1e-6);
    EXPECT_NEAR(number(title, "advanceMm"), natural.advance * 0.5 / 5.6, 1e-6);
    EXPECT_NEAR(number(title, "widthMm"), natural.advance / 2 / 5.6, 1e-6);
    EXPECT_EQ(title.at("fontWeight").as_int64(), 700);
    EXPECT_EQ(toQString(title.at("align").as_string()), QStringLiteral("right"));
    EXPECT_TRUE(title.at("rtl").as_bool());
    // No style names a font family, and the document says so with null instead of an empty string.
    EXPECT_TRUE(title.at("fontFamily").is_null());
    const json::object &spec = label_print_layout_test::element(document, 1);
    EXPECT_NEAR(number(spec, "fontSizeMm"), 14 / 5.6, 1e-6); // fits: never enlarged
    EXPECT_EQ(spec.at("fontWeight").as_int64(), 400);
    // Justified text is written as left, even though this builder runs right to left.
    EXPECT_EQ(toQString(spec.at("align").as_string()), QStringLiteral("left"));
}

TEST(LabelPrintLayout, DrawsBarcodeBarsOrMarksTheAreaInvalid)
{
    LabelPrintLayoutBuilder builder(50, 30, 5.6, LabelTextStyle{}, Qt::LeftToRight);
    builder.barcode(QStringLiteral("SN-2024-0001"), 2.5, 18, 45, 5);
    builder.barcode(QStringLiteral("条码123"), 2.5, 18, 45, 5);
    builder.barcode(QStringLiteral("ABC\u00F1"), 2.5, 18, 45, 5); // a Latin-1 letter the encoder would read as FNC1
    const json::object document = builder.build();
    const json::object &bars = label_print_layout_test::element(document, 0);
    EXPECT_EQ(toQString(bars.at("kind").as_string()), QStringLiteral("barcode"));
    // Starts below zero so that a first bar at position 0 passes the strict comparison.
    double last = -1;
    for (const json::value &bar : bars.at("bars").as_array()) {
        const double x = bar.at("xMm").to_number<double>();
        EXPECT_GT(x, last);
        // Bars are measured from the left edge of the barcode area, so the bound is its width of
        // 45 and not 47.5. The small margin absorbs rounding in the sum.
        EXPECT_LE(x + bar.at("widthMm").to_number<double>(), 45 + 1e-9);
        last = x;
    }
    EXPECT_EQ(toQString(label_print_layout_test::element(document, 1).at("kind").as_string()), QStringLiteral("invalidBarcode"));
    // The marked area keeps the width that was asked for, so the rest of the label does not depend
    // on the code being encodable.
    EXPECT_EQ(label_print_layout_test::element(document, 1).at("widthMm").to_number<double>(), 45);
    EXPECT_EQ(toQString(label_print_layout_test::element(document, 2).at("kind").as_string()), QStringLiteral("invalidBarcode"));
}

TEST(LabelGeometry, MillimetresDotsAndCaptureRatios)
{
    EXPECT_EQ(estimatePrinterDots(50), 400);
    // 50 mm / 25.4 × 300 dots per inch is 590.55, rounded to the nearest dot.
    EXPECT_EQ(estimatePrinterDots(50, 300), 591);
    EXPECT_EQ(estimatePrinterDots(30), 240);
    EXPECT_EQ(estimatePrinterDots(20, 300), 236);
    EXPECT_EQ(estimatePrinterDots(60, 300), 709);
    // A zero length or a zero resolution gives no dots.
    EXPECT_EQ(estimatePrinterDots(0), 0);
    EXPECT_EQ(estimatePrinterDots(50, 0), 0);

    // The target dots decide, not the screen ratio of 2: 400 / 280 and 240 / 168 are both about
    // 1.43.
    EXPECT_DOUBLE_EQ(resolveCapturePixelRatio({280, 168}, 2, 400, 240), 400.0 / 280);
    // 400 / 50 would be 8, but the ratio is held between 1 and 6; the next two cases show both
    // limits for a plain screen ratio.
    EXPECT_DOUBLE_EQ(resolveCapturePixelRatio({50, 30}, 2, 400), 6);
    EXPECT_DOUBLE_EQ(resolveCapturePixelRatio({280, 168}, 8), 6);
    EXPECT_DOUBLE_EQ(resolveCapturePixelRatio({280, 168}, 0.5), 1);
    // A target width of 0 means none is given, so the height decides.
    EXPECT_DOUBLE_EQ(resolveCapturePixelRatio({280, 168}, 2, 0, 240), 240.0 / 168);
    // An empty side cannot be divided by, so the screen ratio is used although a target width is
    // given.
    EXPECT_DOUBLE_EQ(resolveCapturePixelRatio({0, 168}, 2.5, 400), 2.5);

    // At 5.6 pixels per millimetre, 50 × 30 mm becomes 280 × 168. An available width of zero or
    // less does not shrink the preview.
    EXPECT_EQ(resolveBarcodePrintPreviewSize(30, 50, 0), QSizeF(280, 168));
    EXPECT_EQ(resolveBarcodePrintPreviewSize(20, 30, -5), QSizeF(168, 112));
    // Spare room does not enlarge the preview: 40 mm stays 224 pixels wide although 560 are
    // available.
    EXPECT_EQ(resolveBarcodePrintPreviewSize(30, 40, 560), QSizeF(224, 168));
    EXPECT_EQ(resolveBarcodePrintPreviewSize(40, 60, 560), QSizeF(336, 224));
}

TEST(LabelGeometry, SpreadsTheShownElementsOverTheLabelHeight)
{
    const auto full = resolveBalancedVerticalLayout(true, true, true, barcodeLabelSizeRecord(40, 30), true, 2.5, 3.0, 30);
    ASSERT_TRUE(full.has_value());
    // Positions are millimetres from the top, rounded to two decimals, which is why they can be
    // compared exactly. Spec, remark and IMEI follow each other at nearly even steps of 3.90 and
    // 3.89.
    EXPECT_DOUBLE_EQ(full->titleY, 4.69);
    EXPECT_DOUBLE_EQ(full->separatorY, 5.79);
    EXPECT_DOUBLE_EQ(*full->specY, 10.03);
    EXPECT_DOUBLE_EQ(*full->remarkY, 13.93);
    EXPECT_DOUBLE_EQ(*full->imeiY, 17.82);
    EXPECT_DOUBLE_EQ(*full->barcodeY, 18.97);
    EXPECT_DOUBLE_EQ(*full->bottomSeparatorY, 24.96);
    EXPECT_DOUBLE_EQ(*full->storeY, 28.82);

    // Without the barcode the IMEI line and the lower rule go too, and the rest spreads out.
    const auto less = resolveBalancedVerticalLayout(false, true, true, barcodeLabelSizeRecord(40, 30), true, 2.5, 3.0, 30);
    ASSERT_TRUE(less.has_value());
    EXPECT_FALSE(less->imeiY || less->barcodeY || less->bottomSeparatorY);
    // The title moves down as well, because the freed height is shared among all gaps and not left
    // at the bottom.
    EXPECT_GT(less->titleY, full->titleY);
}

TEST(LabelGeometry, TheLabelModelAgreesWithItsDocument)
{
    BarcodeLabelInputs in;
    in.title = QStringLiteral("手机 iPhone 15");
    in.spec = QStringLiteral("颜色：黑色 内存：256GB 电池：95% 成色：99新 版本：国行");
    in.remark = QStringLiteral("屏幕无划痕");
    in.code = QStringLiteral("202401057");
    in.storeName = QStringLiteral("Quindaroz 演示店");
    in.labelSize = {QStringLiteral("40×30"), 40, 30};
    in.availableWidth = 280;
    BarcodeLabelModel model = computeBarcodeLabel(in);
    ASSERT_TRUE(model.vertical.has_value());
    const json::array &elements = model.document.at("elements").as_array();
    QStringList kinds;
    // The role is added only where an element has one; asking for a missing key would throw.
    for (const json::value &element : elements)
        kinds << toQString(element.at("kind").as_string()) + QLatin1Char(':')
                     + (element.as_object().contains("role") ? toQString(element.at("role").as_string()) : QString());
    // The elements stand in the document from top to bottom, the same order as the vertical
    // positions.
    EXPECT_EQ(kinds, (QStringList{"text:title", "line:topSeparator", "text:spec", "text:remark", "text:imei",
                                  "barcode:barcode", "line:bottomSeparator", "text:store"}));
    // The leading category word is dropped from the printed title.
    EXPECT_EQ(toQString(elements.at(0).at("text").as_string()), QStringLiteral("iPhone 15"));
    EXPECT_EQ(toQString(elements.at(4).at("text").as_string()), QStringLiteral("IMEI：202401057"));

    // Chinese data cannot be a Code 128 barcode: the document marks the area instead.
    in.code = QStringLiteral("编码7");
    model = computeBarcodeLabel(in);
    // The model's flag and the document must agree, since the document is checked separately below
    // for the marked area.
    EXPECT_FALSE(model.barcodeValid);
    bool invalid = false;
    for (const json::value &element : model.document.at("elements").as_array())
        invalid = invalid || toQString(element.at("kind").as_string()) == QLatin1String("invalidBarcode");
    EXPECT_TRUE(invalid);
}
