/*
 * Checks how a sale becomes a printed receipt. A sale row is turned into receipt texts, those into
 * lines, the lines into a layout in millimetres that shrinks when there is too much of it, and the
 * layout into a PNG at printer resolution. The barcode and QR code are checked from their pixels.
 * The hand-off tests cover the stored record that passes a sale to the receipt page; they need
 * storage set up, so they run in their own fixture.
 */
#include "features/printing/presentation/receipt_print_data.h"

#include "core/images/barcode_images.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "support/async_test.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
namespace receipt_print_data_test {

// A key missing from the table comes back as itself, so a text the table lacks shows up as its key
// in a failed comparison.
QString zh(const QString &key)
{
    static const QHash<QString, QString> texts{
        {"receiptPrintPage.preview.docTitle", "销售小票"}, {"receiptPrintPage.payment.cash", "已结清"},
        {"receiptPrintPage.payment.credit", "赊账"},       {"receiptPrintPage.fallbacks.walkIn", "散客"},
        {"receiptPrintPage.preview.storeFallback", "Quindaroz门店"}};
    return texts.value(key, key);
}

// The standard receipt: a cash sale with every field filled.
ReceiptData standardReceipt()
{
    ReceiptData receipt;
    receipt.storeName = QStringLiteral("Quindaroz 演示店");
    receipt.productName = QStringLiteral("iPhone 15 Pro 256G");
    receipt.specText = QStringLiteral("黑色 / 256G / 95新");
    receipt.imei = QStringLiteral("356789012345678");
    receipt.unitPrice = receipt.amount = QStringLiteral("5999.00");
    receipt.paymentLabel = QStringLiteral("已结清");
    receipt.customerName = QStringLiteral("刘先生");
    receipt.customerPhone = QStringLiteral("13855556666");
    receipt.operatorName = QStringLiteral("演示店员");
    receipt.saleTime = QStringLiteral("2026-03-17 17:31:00");
    receipt.orderNo = QStringLiteral("00770008");
    // Digits alone can be drawn as bars; the rendering test swaps them for Chinese text to get the
    // failure. The credit text stays empty, which is what keeps this receipt at 17 thermal lines.
    receipt.scanCode = receipt.imei;
    return receipt;
}

// Gives each hand-off test its own storage in a temporary directory, with secrets kept in memory.
class ReceiptHandoff : public ::testing::Test
{
protected:
    void SetUp() override { runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>())); }
    void TearDown() override
    {
        // Storage work started by a test may still be waiting in the event loop, so it gets to run
        // before the storage is reset.
        pumpEvents(5);
        AppStorage::resetForTesting();
    }
    // Writes under one fixed key, so each call replaces the hand-off stored before it. The
    // timestamp is in milliseconds.
    void storeHandoff(qint64 timestamp, const char *saleId)
    {
        json::object record;
        record["timestamp"] = timestamp;
        record["sale_record_id"] = saleId;
        record["product"] = json::object{{"id", 880069}};
        runTask(AppStorage::setJson(QStringLiteral("receipt_print_data"), record));
    }
    QTemporaryDir dir;
};

} // namespace receipt_print_data_test
} // namespace

using receipt_print_data_test::ReceiptHandoff;

TEST(ReceiptPrintData, WritesAmountsOrderNumbersAndDates)
{
    // The cases cover where a zero is written. A missing jiao before a fen gives one (100.05), and
    // a gap between digit groups gives a single one (10010). Amounts without fen end in 整, as 0.5
    // does.
    const struct {
        double amount;
        const char *words;
    } amounts[] = {{0, "零元整"},
                   {0.5, "零元伍角整"},
                   {0.01, "零元零壹分"},
                   {100.05, "壹佰元零伍分"},
                   {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
                   {10010, "壹万零壹拾元整"},
                   {100000000, "壹亿元整"},
                   {1000010000, "壹拾亿零壹万元整"}};
    for (const auto &c : amounts)
        EXPECT_EQ(receiptAmountToChinese(c.amount), QString::fromUtf8(c.words)) << c.amount;
    // A negative amount has no wording and gives an empty string.
    EXPECT_EQ(receiptAmountToChinese(-1), QString());

    // Short numbers are filled with zeros on the left to eight characters, so "SO-88-7" with its
    // seven gets one. The 17 letters keep only their last twelve, F to Q. A number with no usable
    // character becomes "-".
    EXPECT_EQ(receiptPadOrderNo(QStringLiteral("123")), QStringLiteral("00000123"));
    EXPECT_EQ(receiptPadOrderNo(QStringLiteral("SO-88-7")), QStringLiteral("0SO-88-7"));
    EXPECT_EQ(receiptPadOrderNo(QStringLiteral("AB-12-34")), QStringLiteral("AB-12-34"));
    EXPECT_EQ(receiptPadOrderNo(QStringLiteral("ABCDEFGHIJKLMNOPQ")), QStringLiteral("FGHIJKLMNOPQ"));
    EXPECT_EQ(receiptPadOrderNo(QStringLiteral("单号")), QStringLiteral("-"));
    for (const char *date : {"2024/1/5 10:00", "2024年1月5日", "20240105"})
        EXPECT_EQ(receiptFormatSaleDateOnly(QString::fromUtf8(date)), QStringLiteral("2024-01-05")) << date;
    // The clock time is kept as written: the trailing Z causes no shift to local time, and the
    // milliseconds are dropped.
    EXPECT_EQ(receiptFormatTime(QStringLiteral("2024-01-05T10:20:30.000Z")), QStringLiteral("2024-01-05 10:20:30"));

    ReceiptData receipt;
    receipt.imei = QStringLiteral("3567 8901");
    // The IMEI comes first, with its spaces removed. When it is the word "NULL" it counts as
    // missing and the sale id is used without its underscore. With nothing usable left the code is
    // "0", so there is still something to encode.
    EXPECT_EQ(receiptScanCode(receipt, {}, {}), QStringLiteral("35678901"));
    receipt.imei = QStringLiteral("NULL");
    EXPECT_EQ(receiptScanCode(receipt, QStringLiteral("77_0"), QStringLiteral("00000770")), QStringLiteral("770"));
    EXPECT_EQ(receiptScanCode(receipt, {}, QStringLiteral("-")), QStringLiteral("0"));
}

TEST(ReceiptPrintData, BuildsTheReceiptOfASoldRow)
{
    // The row is awkward on purpose: colour and storage are the same text, the quantity is no
    // number, amounts are strings and the payment method is in capitals.
    const json::object row = parseJson(std::string_view(R"({"id":880069,"name":"iPhone 15","color":"黑色","storage":"黑色",
        "sale_record_id":"SO-88-7","quantity":"x","total_amount":"199","customer_name":"散客",
        "payment_method":"CREDIT","credit_amount":"50","sale_date":"2024-01-05T10:20:30"})"))->as_object();
    const ReceiptData receipt = buildReceiptData(row, {}, QStringLiteral("店"), {}, receipt_print_data_test::zh);
    EXPECT_EQ(receipt.quantity, 1);
    // The row has no unit price, so it comes from the total of 199 and the quantity, which fell
    // back to 1.
    EXPECT_EQ(receipt.unitPrice, QStringLiteral("199.00"));
    // The repeated value is printed once, not as "黑色 / 黑色".
    EXPECT_EQ(receipt.specText, QStringLiteral("黑色"));
    // A customer named with the walk-in text counts as no customer.
    EXPECT_EQ(receipt.customerName, QString());
    EXPECT_EQ(receipt.paymentLabel, QStringLiteral("赊账"));
    EXPECT_EQ(receipt.creditText, QStringLiteral("¥50.00"));
    EXPECT_EQ(receipt.orderNo, QStringLiteral("0SO-88-7"));
    EXPECT_EQ(receipt.saleDate, QStringLiteral("2024-01-05"));
    EXPECT_EQ(receipt.amountInWords, QStringLiteral("壹佰玖拾玖元整"));
}

TEST(ReceiptPrintData, ShrinksTheThermalReceiptToFit)
{
    ReceiptData receipt = receipt_print_data_test::standardReceipt();
    const QList<ThermalReceiptLine> lines = thermalReceiptLines(receipt, receipt_print_data_test::zh);
    ASSERT_EQ(lines.size(), 17);
    ThermalReceiptLayout layout = thermalReceiptLayout(receipt, receipt_print_data_test::zh);
    EXPECT_NEAR(layout.estimatedHeightMm, 76.8, 1e-9);
    EXPECT_DOUBLE_EQ(layout.baseFontMm, 2.5);

    receipt.creditText = QStringLiteral("¥50.00");
    EXPECT_EQ(thermalReceiptLines(receipt, receipt_print_data_test::zh).size(), 18);
    layout = thermalReceiptLayout(receipt, receipt_print_data_test::zh);
    // The extra credit line brings the font from 2.5 mm down to 2.325, a factor of 0.93. The
    // estimated height therefore ends up below that of the shorter receipt.
    EXPECT_NEAR(layout.baseFontMm, 2.325, 1e-9);
    EXPECT_NEAR(layout.estimatedHeightMm, 74.43, 0.005);

    // Field values: 14 characters print whole, 15 are cut to 13 and an ellipsis, kept values never.
    const ThermalReceiptLayout cut = ThermalReceiptLayout::fromLines(
        {ThermalReceiptLine::field(QStringLiteral("a"), QString(14, QLatin1Char('x'))),
         ThermalReceiptLine::field(QStringLiteral("b"), QString(15, QLatin1Char('y'))),
         ThermalReceiptLine::field(QStringLiteral("c"), QString(30, QLatin1Char('z')), 1, false, true),
         ThermalReceiptLine::field(QStringLiteral("d"), QString())},
        QString());
    // Each field yields two texts, the label and then the value, so the values sit at the odd
    // indexes.
    EXPECT_EQ(cut.texts[1].text, QString(14, QLatin1Char('x')));
    EXPECT_EQ(cut.texts[3].text, QString(13, QLatin1Char('y')) + QStringLiteral("…"));
    EXPECT_EQ(cut.texts[5].text.size(), 30);
    // A kept value is marked to shrink instead, so all 30 characters stay readable.
    EXPECT_TRUE(cut.texts[5].shrinkToFit);
    EXPECT_EQ(cut.texts[7].text, QStringLiteral("-"));
    EXPECT_FALSE(cut.barcode.has_value());
}

TEST(ReceiptPrintData, RendersTheReceiptAt203Dpi)
{
    const ThermalReceiptLayout layout =
        thermalReceiptLayout(receipt_print_data_test::standardReceipt(), receipt_print_data_test::zh);
    const QImage image = QImage::fromData(renderThermalReceiptPng(layout, {}, Qt::LeftToRight), "PNG");
    // At 203 dpi, 400 dots are 50 mm and 639 dots are 80 mm.
    ASSERT_EQ(image.size(), QSize(400, 639));
    // The bars span x 16 to 384: a 9 px quiet zone inside the 368 px barcode box.
    const int row = int(std::round((layout.barcode->yMm + layout.barcode->heightMm / 2) * 639 / 80.0));
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, row)) < 128) {
            if (first < 0)
                first = x;
            last = x;
        }
    EXPECT_EQ(first, 16 + 9);
    // The last dark pixel is inclusive, hence the extra 1: the bars run from 25 to 374.
    EXPECT_EQ(last, 384 - 9 - 1);

    ReceiptData chinese = receipt_print_data_test::standardReceipt();
    chinese.scanCode = QStringLiteral("编号1");
    // Text the barcode cannot hold raises an error instead of giving a receipt without bars.
    EXPECT_THROW(renderThermalReceiptPng(thermalReceiptLayout(chinese, receipt_print_data_test::zh), {}, Qt::LeftToRight),
                 std::runtime_error);
}

TEST_F(ReceiptHandoff, TrustsAHandoffForOneMinute)
{
    // The current time is passed in, so the limit can be tested to the millisecond without
    // waiting.
    const qint64 now = 1'800'000'000'000;
    storeHandoff(now - 60000, "770008");
    EXPECT_TRUE(consumeReceiptHandoff(QStringLiteral("770008"), {}, now).has_value());
    // The removal is finished by the event loop, so events must run before the storage is read.
    pumpEvents(5);
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("receipt_print_data")).has_value());

    // One millisecond past the minute the hand-off is refused, yet still removed. No sale id is
    // asked for, so only its age can be the reason.
    storeHandoff(now - 60001, "770008");
    EXPECT_FALSE(consumeReceiptHandoff({}, {}, now).has_value());
    pumpEvents(5);
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("receipt_print_data")).has_value());

    // Another sale's hand-off is neither used nor removed.
    storeHandoff(now, "770007");
    // This record is fresh, so the refusal comes from the sale id alone.
    EXPECT_FALSE(consumeReceiptHandoff(QStringLiteral("770008"), {}, now).has_value());
    pumpEvents(5);
    EXPECT_TRUE(AppStorage::getJson(QStringLiteral("receipt_print_data")).has_value());

    // A timestamp of 0 is handled as a stale one: refused and removed. It replaces the record kept
    // by the step before.
    storeHandoff(0, "770008");
    EXPECT_FALSE(consumeReceiptHandoff({}, {}, now).has_value());
    pumpEvents(5);
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("receipt_print_data")).has_value());
}

TEST(ReceiptPrintData, TheInvoiceQrCodeIsAtLevelL)
{
    // ZXing's Lum format reads one byte per pixel, so the picture is converted to 8-bit grey
    // first.
    const QImage qr = BarcodeImages::qrCode(QStringLiteral("356789012345678"), 240, 4)
                          .convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(qr.isNull());
    // The view only points into the image, so the image must outlive it. The row length is passed
    // because QImage pads its rows to four bytes.
    const ZXing::ImageView view(qr.constBits(), qr.width(), qr.height(), ZXing::ImageFormat::Lum, int(qr.bytesPerLine()));
    // Only QR codes are looked for, so no other kind of code can satisfy the test.
    const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(QString::fromStdString(result.text()), QStringLiteral("356789012345678"));
    EXPECT_EQ(result.ecLevel(), "L");
}
