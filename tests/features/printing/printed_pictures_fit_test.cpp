// What the shop prints and saves keeps every text inside its box, in Chinese, English and Uyghur: the invoice sheet,
// the thermal receipt and the barcode label on each of its sizes, made of the sample shop's longest texts and a
// 40-character shop name. The layouts are the client's own, so the check reads their boxes and frames and
// measures each drawn line's ink again (support/fitted_text_checks.h).
#include "core/localization/fake_language_store.h"
#include "core/localization/translation_catalog.h"
#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/barcode_print_texts.h"
#include "features/printing/presentation/receipt_previews.h"
#include "support/fitted_text_checks.h"
#include "support/async_test.h"
#include "support/sample_shop/sample_shop.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>

namespace {
namespace printed_pictures_fit_test {

const QString longShopEnglish = QStringLiteral("Quindaroz Phone Repair & Trade-in Centre");
const QString longShopChinese = QStringLiteral("昆达罗兹二手手机回收维修与新机数码配件批发零售旗舰店城南万达广场一楼东门店总经销");

struct Language {
    QString code;
    QString shop;
    // Uyghur prints right to left in its own font, as the receipt page does.
    Qt::LayoutDirection direction() const { return code == QLatin1String("ug") ? Qt::RightToLeft : Qt::LeftToRight; }
    QString family() const { return code == QLatin1String("ug") ? QStringLiteral("UKIJ") : QString(); }
};
const Language languages[] = {{QStringLiteral("zh"), longShopChinese},
                              {QStringLiteral("en"), longShopEnglish},
                              {QStringLiteral("ug"), longShopEnglish}};

QString keyText(const QString &language, const QString &key)
{
    const auto catalog = TranslationCatalog::builtIn();
    return catalog->lookup(language, key).value_or(catalog->lookup(QStringLiteral("zh"), key).value_or(key));
}

QString longest(const QString &a, const QString &b)
{
    return b.size() > a.size() ? b : a;
}

// The receipt of the sample shop's longest texts: each field the longest any of its sales gives (the credit sale
// brings the credit line), under the long shop name.
ReceiptData longestReceipt(SampleShop &shop, const Language &language)
{
    const ReceiptTranslate t = [code = language.code](const QString &key) { return keyText(code, key); };
    ReceiptData out;
    for (const json::value &value : shop.sales()) {
        json::object sale = value.as_object();
        json::object product = sale;
        if (const json::object *stock = shop.product(valueText(sale.at("product_id")).toStdString()))
            product = *stock;
        const ReceiptData r = buildReceiptData(product, json::object{{"saleRecord", sale}}, language.shop,
                                               valueText(sale.at("sale_record_id")), t);
        out.storeName = r.storeName;
        out.productName = longest(out.productName, r.productName);
        out.specText = longest(out.specText, r.specText);
        out.imei = longest(out.imei, r.imei);
        out.unitPrice = longest(out.unitPrice, r.unitPrice);
        out.amount = longest(out.amount, r.amount);
        out.amountInWords = longest(out.amountInWords, r.amountInWords);
        out.paymentLabel = longest(out.paymentLabel, r.paymentLabel);
        out.creditText = longest(out.creditText, r.creditText);
        out.customerName = longest(out.customerName, r.customerName);
        out.customerPhone = longest(out.customerPhone, r.customerPhone);
        out.operatorName = longest(out.operatorName, r.operatorName);
        out.saleTime = longest(out.saleTime, r.saleTime);
        out.saleDate = longest(out.saleDate, r.saleDate);
        out.orderNo = longest(out.orderNo, r.orderNo);
        out.scanCode = longest(out.scanCode, r.scanCode);
    }
    return out;
}

// The label of the shop's longest product texts, as the barcode page hands them to the preview.
BarcodeLabelInputs longestLabel(SampleShop &shop, const Language &language)
{
    const BarcodePrintTexts::Translate t = [code = language.code](const QString &key, const QString &) {
        return keyText(code, key);
    };
    BarcodeLabelInputs in;
    for (const json::value &value : shop.products()) {
        const json::object product = BarcodePrintTexts::normalizeProduct(value.as_object(), t);
        in.title = longest(in.title, BarcodePrintTexts::productName(product));
        in.spec = longest(in.spec, BarcodePrintTexts::productSpec(product));
        in.remark = longest(in.remark, BarcodePrintTexts::productRemark(product));
        in.imei = longest(in.imei, BarcodePrintTexts::productImei(product));
        in.code = longest(in.code, BarcodePrintTexts::productCode(product));
        in.price = longest(in.price, BarcodePrintTexts::productPrice(product));
    }
    in.storeName = language.shop;
    in.showPrice = true;
    in.rtl = language.direction() == Qt::RightToLeft;
    in.remarkPrefix = keyText(language.code, QStringLiteral("barcodePrintPage.preview.remarkPrefix"));
    in.imeiPrefix = keyText(language.code, QStringLiteral("newPhoneDetailPage.saleDrawer.imeiLabel"));
    return in;
}

std::string joined(const QStringList &faults)
{
    return faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace printed_pictures_fit_test
} // namespace

TEST(PrintedPicturesFit, TheInvoiceSheetAndTheThermalReceiptKeepEveryTextInItsBox)
{
    using namespace printed_pictures_fit_test;
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    for (const Language &language : languages) {
        SCOPED_TRACE(language.code.toStdString());
        const ReceiptTranslate t = [code = language.code](const QString &key) { return keyText(code, key); };
        const ReceiptData receipt = longestReceipt(shop, language);
        ASSERT_FALSE(receipt.creditText.isEmpty()) << "the credit sale is among them";

        QList<CheckedText> sheet;
        const QList<InvoiceSheetText> laid = layoutInvoiceSheet(receipt, t);
        for (const InvoiceSheetText &text : laid)
            sheet.append({text.fitted, text.toSheet});
        EXPECT_EQ(joined(textMisfits(sheet, QRectF(QPointF(0, 0), InvoiceTicketPreview::logicalSize))), "");
        // The seal's circle (its word's frame, turned with it) lies on no text but its own word: not on the
        // spaced-out title beside it, not on the order and date at the right.
        const auto seal = std::find_if(laid.cbegin(), laid.cend(), [](const InvoiceSheetText &text) {
            return text.role == QLatin1String("seal");
        });
        ASSERT_NE(seal, laid.cend());
        const QRectF sealBox = seal->toSheet.mapRect(seal->fitted.frame);
        for (const CheckedText &text : sheet) {
            if (text.text.text == seal->fitted.text || text.text.text.trimmed().isEmpty())
                continue;
            const QRectF both = textInk(text) & sealBox;
            EXPECT_FALSE(both.width() > 0.5 && both.height() > 0.5)
                << "the seal " << sealBox.x() << "," << sealBox.y() << " " << sealBox.width() << "x" << sealBox.height()
                << " lies on \"" << text.text.text.toStdString() << "\" " << textInk(text).x() << "," << textInk(text).y()
                << " " << textInk(text).width() << "x" << textInk(text).height();
        }
        QStringList shown;
        for (const CheckedText &text : sheet)
            shown << text.text.text;
        EXPECT_TRUE(shown.contains(language.shop));
        EXPECT_TRUE(shown.contains(QStringLiteral("IMEI/SN")));
        // The title is spaced out, but not in a script whose letters join (spacing breaks them apart).
        const QString title = keyText(language.code, QStringLiteral("receiptPrintPage.invoice.docTitle"));
        const auto titleText = std::find_if(sheet.cbegin(), sheet.cend(), [&](const CheckedText &c) { return c.text.text == title; });
        ASSERT_NE(titleText, sheet.cend());
        EXPECT_EQ(titleText->text.font.letterSpacing() > 0, language.code != QLatin1String("ug"));
        // Outside Chinese a label's colon is the ASCII one, with a space where the value follows in the same text.
        if (language.code != QLatin1String("zh")) {
            for (const QString &text : shown)
                EXPECT_FALSE(text.contains(QChar(u'：'))) << text.toStdString();
        }
        if (language.code == QLatin1String("en")) {
            EXPECT_TRUE(shown.contains(QStringLiteral("Issue date: ") + receipt.saleDate)) << joined(shown);
            EXPECT_TRUE(shown.contains(QStringLiteral("Staff:"))) << joined(shown);
        }

        const QSizeF png(thermalReceiptPngWidth, thermalReceiptPngHeight);
        const ThermalReceiptLayout thermal = thermalReceiptLayout(receipt, t);
        EXPECT_EQ(joined(textMisfits(thermalReceiptTexts(thermal, png, language.direction(), language.family()), QRectF(QPointF(0, 0), png))),
                  "");

        InvoiceTicketPreview preview;
        preview.resize(InvoiceTicketPreview::logicalSize * 2);
        preview.setData(receipt, t);
        test_shots::keep(&preview, QStringLiteral("printed_invoice_") + language.code);
        ThermalTicketPreview ticket;
        ticket.resize(ThermalTicketPreview::logicalSize);
        ticket.setLayout(thermal, language.direction(), language.family());
        test_shots::keep(&ticket, QStringLiteral("printed_thermal_") + language.code);
    }
}

TEST(PrintedPicturesFit, TheBarcodeLabelKeepsEveryLineInItsBoxOnEverySize)
{
    using namespace printed_pictures_fit_test;
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    for (const Language &language : languages) {
        BarcodeLabelInputs in = longestLabel(shop, language);
        for (const PrintLabelSize &size : barcodeLabelSizes()) {
            SCOPED_TRACE(language.code.toStdString() + " " + size.name.toStdString());
            in.labelSize = size;
            const auto literal = [code = language.code](const QString &text) {
                return TranslationCatalog::builtIn()->literal(code, text).value_or(text);
            };
            const BarcodeLabelModel model = computeBarcodeLabel(in, literal);
            QList<FittedText> texts;
            for (const BarcodeLabelText &text : model.texts)
                texts << text.fitted;
            ASSERT_GE(texts.size(), 4) << "title, spec, IMEI and store at least";
            EXPECT_EQ(joined(textMisfits(texts, QRectF(QPointF(0, 0), model.size))), "");
            if (size.widthMm == 50) {
                // The kept picture is the label as the page shows it in that language: the preview under a scope
                // of the language lays out the texts just checked.
                QWidget host;
                auto *languageController = new LanguageController(
                    std::make_shared<FakeLanguageStore>(), [] { return QLocale(QLocale::Chinese); }, &host);
                runTask(languageController->setLanguage(language.code));
                (new AppScope(languageController))->attachTo(&host);
                auto *preview = new BarcodeLabelPreview(&host);
                preview->setInputs(in);
                QStringList shown, checked;
                for (const BarcodeLabelText &text : preview->model().texts)
                    shown << text.text;
                for (const BarcodeLabelText &text : model.texts)
                    checked << text.text;
                EXPECT_EQ(shown, checked);
                QImage picture(preview->size() * 3, QImage::Format_ARGB32_Premultiplied);
                picture.setDevicePixelRatio(3);
                picture.fill(Qt::transparent);
                preview->render(&picture);
                test_shots::keep(picture, QStringLiteral("printed_label_") + language.code);
            }
        }
    }
}
