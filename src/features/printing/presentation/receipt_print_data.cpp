/*
 * Turns a sale's loosely typed JSON into a ReceiptData, and that into the lines and layout of the
 * thermal receipt. buildReceiptData takes its values from ordered candidate members, the sale
 * record's before the product's, and derives the date, amount, order number and code texts with
 * the small formatters here. thermalReceiptLines and thermalReceiptLayout then work on that
 * finished record alone. State lives in AppStorage: the user info that can supply a shop name, and
 * the hand-off record that consumeReceiptHandoff checks, returns and removes.
 */
#include "features/printing/presentation/receipt_print_data.h"

#include "core/product/product_display.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "features/printing/presentation/print_texts.h"

#include <QRegularExpression>

#include <cmath>

namespace {
namespace receipt_print_data {

// A member's text: the print pages' one reader.
constexpr auto text = &PrintTexts::fieldText;

// The reference points into `record`, or to one shared empty object when the member is missing or
// is no map. Callers can read members from it without a test, but `record` must outlive it.
const json::object &mapAt(const json::object &record, std::string_view key)
{
    const auto it = record.find(key);
    static const json::object empty;
    return it != record.end() && it->value().is_object() ? it->value().get_object() : empty;
}

// Tells a missing map from an empty one, which mapAt returns alike.
bool isMapAt(const json::object &record, std::string_view key)
{
    const auto it = record.find(key);
    return it != record.end() && it->value().is_object();
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// A loosely typed number: digits, a sign and a point; anything else gives nothing.
std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The ranges are spelled out in ASCII because a general letter test would also let Chinese
// characters through. "A-1_号" becomes "A-1_" with `underscore` and "A-1" without; the hyphen stays
// either way.
QString keepChars(const QString &text, bool underscore)
{
    QString kept;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
            || (underscore && u == '_'))
            kept.append(c);
    }
    return kept;
}

} // namespace receipt_print_data
} // namespace

// Unlike PrintTexts::firstNonEmpty, this also passes over "undefined". Both placeholder words
// match in lower case only. A caller that needs a text in every case ends its list with a default,
// as buildReceiptData does with "1", "0" and "cash".
QString receiptFirstNonEmpty(const QStringList &values)
{
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("null") && trimmed != QLatin1String("undefined"))
            return trimmed;
    }
    return {};
}

// Brings an id to 8 to 12 characters: "42" becomes "00000042", and a longer id keeps its last 12
// characters. An id with no usable character gives "-", which receiptScanCode knows as no number.
QString receiptPadOrderNo(const QString &text)
{
    const QString kept = receipt_print_data::keepChars(text, true);
    if (kept.isEmpty())
        return QStringLiteral("-");
    if (kept.size() < 8)
        return kept.rightJustified(8, QLatin1Char('0'));
    if (kept.size() <= 12)
        return kept;
    return kept.right(12);
}

// Gives yyyy-MM-dd from the first date found anywhere in the text: "2024/3/5 10:20" and "20240305"
// both become "2024-03-05".
QString receiptFormatSaleDateOnly(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The separators are optional so that dates written as plain digits match too. The pattern
    // checks digit counts only, not whether the month and day exist.
    static const QRegularExpression date(QStringLiteral("(\\d{4})[-/年]?(\\d{1,2})[-/月]?(\\d{1,2})"));
    const QRegularExpressionMatch match = date.match(trimmed);
    if (match.hasMatch())
        return match.captured(1) + QLatin1Char('-') + match.captured(2).rightJustified(2, QLatin1Char('0'))
               + QLatin1Char('-') + match.captured(3).rightJustified(2, QLatin1Char('0'));
    // A text without a recognisable date is shown as it stands, cut to the ten characters a date
    // would take.
    return trimmed.size() < 10 ? trimmed : trimmed.left(10);
}

// Works on the text alone: "2024-03-05T14:07:09.123Z" becomes "2024-03-05 14:07:09". Fractions and
// the zone are cut off, not converted.
QString receiptFormatTime(const QString &text)
{
    QString value = text.trimmed();
    value.replace(QLatin1Char('T'), QLatin1Char(' '));
    return value.left(19);
}

// Writes an amount in Chinese capital numerals: 10050.30 gives 壹万零伍拾元叁角整. A negative or non-finite
// amount gives an empty text, and one beyond twelve whole digits falls back to plain figures.
QString receiptAmountToChinese(double amount)
{
    if (!std::isfinite(amount) || amount < 0)
        return {};
    if (amount > 999999999999.99)
        return QString::number(amount, 'f', 1);
    static const QStringList digits{QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"),
                                    QStringLiteral("叁"), QStringLiteral("肆"), QStringLiteral("伍"),
                                    QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"),
                                    QStringLiteral("玖")};
    static const QStringList units{QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QStringList sections{QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("兆")};

    // Whole cents, halves away from zero, kept as an integer so that large amounts stay exact.
    const qint64 cents = qint64(std::llround(amount * 100));
    const QString whole = QString::number(cents / 100);
    const int jiao = int((cents % 100) / 10);
    const int fen = int(cents % 10);

    QString out;
    if (whole == QLatin1String("0")) {
        out = QStringLiteral("零元");
    } else {
        // `zeros` counts the zeros since the last written digit. A run of them is written as a
        // single 零, and only once another digit follows, so 1005 reads 壹仟零伍 while 1500 ends
        // without one.
        int zeros = 0;
        for (int i = 0; i < whole.size(); ++i) {
            const int digit = whole.at(i).digitValue();
            // `p` is the digit's place from the right: p % 4 picks the unit within a group of four
            // digits, p / 4 the group's own unit.
            const int p = int(whole.size()) - 1 - i;
            if (digit == 0) {
                ++zeros;
            } else {
                if (zeros > 0)
                    out += digits[0];
                out += digits[digit] + units[p % 4];
                zeros = 0;
            }
            // A group's unit is written at its last digit, unless the whole group was zero:
            // 100000000 gives 壹亿 with no 万 after it. The count runs on across groups, so four or
            // more zeros here mean an empty group.
            if (p % 4 == 0 && zeros < 4)
                out += sections[p / 4];
        }
        out += QStringLiteral("元"); // joined-text: ok (an amount in Chinese capital numerals, as receipts write it)
    }
    if (jiao == 0 && fen == 0)
        return out + QStringLiteral("整"); // joined-text: ok (as above)
    if (jiao > 0)
        out += digits[jiao] + QStringLiteral("角"); // joined-text: ok (as above)
    else
        out += digits[0];
    if (fen > 0)
        return out + digits[fen] + QStringLiteral("分"); // joined-text: ok (as above)
    return out + QStringLiteral("整"); // joined-text: ok (as above)
}

// Picks what the code holds: the IMEI first, then the sale's id, then the order number, and "0"
// last, so the result is never empty.
QString receiptScanCode(const ReceiptData &receipt, const QString &saleId, const QString &orderNo)
{
    QString imei = receipt.imei;
    // Whitespace is removed inside the IMEI as well, since a number typed in groups must scan as
    // one.
    imei.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!imei.isEmpty() && imei != QLatin1String("-") && imei.toLower() != QLatin1String("null"))
        return imei;
    // The underscore is dropped here although receiptPadOrderNo keeps it, so the scanned id can
    // differ from the printed order number: "a_1" is scanned as "a1".
    const QString sale =
        receipt_print_data::keepChars(receiptFirstNonEmpty({receipt.saleRecordId, saleId}), false);
    if (!sale.isEmpty())
        return sale;
    // "-" is the order number of a sale without an id: no code to scan.
    const QString order = receipt_print_data::keepChars(orderNo, false);
    if (!order.isEmpty() && order != QLatin1String("-"))
        return order;
    return QStringLiteral("0");
}

// Returns the payment label and the credit text. Any method that is not credit, by the word
// "credit" in any case or by 赊 within the text, is labelled cash. `translate` must be callable.
std::pair<QString, QString> receiptPaymentParts(const QString &method, const QString &creditAmount,
                                                const ReceiptTranslate &translate)
{
    const bool credit = method.toLower() == QLatin1String("credit") || method.contains(QStringLiteral("赊"));
    if (!credit)
        return {translate(QStringLiteral("receiptPrintPage.payment.cash")), {}};
    // A credit sale whose owed amount is missing, unreadable or not above zero keeps the credit
    // label but has an empty text, which leaves the credit line off the receipt.
    const std::optional<double> owed = receipt_print_data::parseNumber(creditAmount);
    const QString creditText =
        owed && *owed > 0 ? QStringLiteral("¥") + receipt_print_data::twoDecimals(*owed) : QString();
    return {translate(QStringLiteral("receiptPrintPage.payment.credit")), creditText};
}

// Collects the texts that come from the shop's own data. The payment label is left out because it
// is a translated caption.
QStringList receiptShopTexts(const ReceiptData &receipt, const ReceiptTranslate &translate)
{
    QStringList texts{receipt.productName, receipt.specText, receipt.imei, receipt.customerName, receipt.customerPhone,
                      receipt.operatorName, receipt.saleTime, receipt.saleDate, receipt.orderNo, receipt.creditText,
                      receipt.unitPrice, receipt.amount, receipt.amountInWords, receipt.storeName};
    // The placeholder name is no shop text, as receiptProductName replaces it with a translation.
    // Removing the first entry relies on the product name heading the list above.
    if (receipt.productName == unknownProductName())
        texts.removeFirst();
    texts.removeAll(QString());
    return texts;
}

// The record keeps the placeholder name itself and it is translated only here, so the same record
// can be shown in another language.
QString receiptProductName(const ReceiptData &receipt, const ReceiptTranslate &translate)
{
    if (receipt.productName == unknownProductName() && translate)
        return translate(QStringLiteral("receiptPrintPage.fallbacks.unknownProduct"));
    return receipt.productName;
}

// Joins the filled members in the order of the keys, each distinct value once: color "Black",
// memory "8GB" and ram "8GB" give "Black / 8GB".
QString receiptSpecText(const json::object &product)
{
    QStringList parts;
    for (const char *key : {"color", "memory", "storage", "ram", "condition", "battery", "battery_health", "spec",
                            "specs"}) {
        const QString value = receiptFirstNonEmpty({receipt_print_data::text(product, key)});
        if (!value.isEmpty() && !parts.contains(value))
            parts.append(value);
    }
    // Without any such member the display name stands in, but not when it merely repeats the
    // product's name, which the receipt already prints on its own line.
    if (parts.isEmpty()) {
        const QString display = getProductDisplayName(product);
        if (!display.isEmpty() && display != receipt_print_data::text(product, "name"))
            return display;
    }
    return parts.join(QStringLiteral(" / "));
}

// The names on the sale record win over those on the product, whatever their keys.
QString receiptSaleOperatorName(const json::object &product, const json::object &sale)
{
    using receipt_print_data::text;
    return receiptFirstNonEmpty({text(sale, "sale_operator_name"), text(sale, "operator_name"),
                                 text(sale, "salesperson_name"), text(sale, "staff_name"), text(sale, "seller_name"),
                                 text(product, "sale_operator_name"), text(product, "salesperson_name"),
                                 text(product, "sold_operator_name"), text(product, "operator_name"),
                                 text(product, "staff_name")});
}

QString receiptStoreNameSync(const json::object &product, const json::object &sale)
{
    using receipt_print_data::text;
    QStringList candidates{text(sale, "store_name"), text(sale, "shop_name"), text(product, "store_name"),
                           text(product, "shop_name"), text(product, "storeName")};
    // The user's own shop comes last, so a shop named on the sale or the product is kept.
    if (const std::optional<json::object> user = AppStorage::userInfo())
        candidates << text(*user, "store_name") << text(*user, "shop_name") << text(*user, "storeName");
    return receiptFirstNonEmpty(candidates);
}

// The steps build on each other: the quantity is needed for the unit price, the record id for the
// order number, and the IMEI, id and order number for the scan code.
ReceiptData buildReceiptData(const json::object &product, const json::object &extra, const QString &storeName,
                             const QString &currentSaleRecordId, const ReceiptTranslate &translate)
{
    using receipt_print_data::text;
    // The camel-case key wins whenever it holds a map, even an empty one. With neither key `sale`
    // is empty and the values come from the product or the defaults.
    const json::object sale = receipt_print_data::isMapAt(extra, "saleRecord")
                                  ? receipt_print_data::mapAt(extra, "saleRecord")
                                  : receipt_print_data::mapAt(extra, "sale_record");
    ReceiptData receipt;
    receipt.storeName = storeName;
    receipt.productName = getSaleDisplayName(product);
    receipt.specText = receiptSpecText(product);
    receipt.imei = receiptFirstNonEmpty({text(sale, "imei"), text(product, "imei"), text(product, "serial_number")});

    const QString quantityText =
        receiptFirstNonEmpty({text(sale, "quantity"), text(product, "displaySoldQuantity"),
                              text(product, "soldQuantity"), text(product, "quantity"), QStringLiteral("1")});
    bool quantityOk = false;
    const int quantity = quantityText.toInt(&quantityOk);
    // Anything that is not a whole number above zero counts as 1, which also keeps the division
    // for the unit price away from zero.
    receipt.quantity = quantityOk && quantity > 0 ? quantity : 1;

    const QString amountText = receiptFirstNonEmpty(
        {text(sale, "total_amount"), text(sale, "sale_price"), text(product, "total_amount"),
         text(product, "totalAmount"), text(product, "salePrice"), text(product, "retail"), QStringLiteral("0")});
    const double amount = receipt_print_data::parseNumber(amountText).value_or(0);
    receipt.amount = receipt_print_data::twoDecimals(amount);
    // The amount found is taken as the total of the sale, so the unit price is derived and rounded
    // on its own: 100 for 3 pieces gives 33.33.
    receipt.unitPrice = receipt_print_data::twoDecimals(amount / receipt.quantity);
    receipt.amountInWords = receiptAmountToChinese(amount);

    const QString method =
        receiptFirstNonEmpty({text(sale, "payment_method"), text(product, "payment_method"), QStringLiteral("cash")});
    const QString credit =
        receiptFirstNonEmpty({text(sale, "credit_amount"), text(product, "credit_amount"), QStringLiteral("0")});
    std::tie(receipt.paymentLabel, receipt.creditText) = receiptPaymentParts(method, credit, translate);

    const QString customer = receiptFirstNonEmpty(
        {text(sale, "customer_name"), text(product, "customer_name"), text(product, "customerName")});
    // A stored walk-in name is emptied, in Chinese or in the current language, so that both
    // receipt forms put in their own translated fallback.
    receipt.customerName = customer == QStringLiteral("散客")
                                   || customer == translate(QStringLiteral("receiptPrintPage.fallbacks.walkIn"))
                               ? QString()
                               : customer;
    receipt.customerPhone = receiptFirstNonEmpty(
        {text(sale, "customer_phone"), text(product, "customer_phone"), text(product, "customerPhone")});
    receipt.operatorName = receiptSaleOperatorName(product, sale);
    // The product's own id is the last resort, used when no sale id is known.
    receipt.saleRecordId = receiptFirstNonEmpty(
        {text(sale, "id"), text(product, "sale_record_id"), currentSaleRecordId, text(product, "id")});
    // Time and date come from the same text, so the two can't name different moments.
    const QString rawTime =
        receiptFirstNonEmpty({text(sale, "sale_date"), text(sale, "created_at"), text(product, "sale_date"),
                              text(product, "sold_at"), text(product, "updated_at")});
    receipt.saleTime = receiptFormatTime(rawTime);
    receipt.saleDate = receiptFormatSaleDateOnly(rawTime);
    receipt.orderNo = receiptPadOrderNo(receipt.saleRecordId);
    receipt.scanCode = receiptScanCode(receipt, receipt.saleRecordId, receipt.orderNo);
    return receipt;
}

// The order of the list is the order of the lines on the ticket. Values may be empty here; only
// the shop, customer and time lines put in a substitute themselves.
QList<ThermalReceiptLine> thermalReceiptLines(const ReceiptData &receipt, const ReceiptTranslate &t)
{
    const QString rule(32, QLatin1Char('-'));
    QList<ThermalReceiptLine> lines;
    lines << ThermalReceiptLine::textLine(receipt.storeName.isEmpty()
                                              ? t(QStringLiteral("receiptPrintPage.preview.storeFallback"))
                                              : receipt.storeName,
                                          1.15, true)
          << ThermalReceiptLine::textLine(t(QStringLiteral("receiptPrintPage.preview.docTitle")), 0.95)
          << ThermalReceiptLine::textLine(t(QStringLiteral("receiptPrintPage.fields.orderNo")) + QLatin1Char(' ')
                                              + receipt.orderNo,
                                          0.85)
          << ThermalReceiptLine::separator(rule)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.product")), receiptProductName(receipt, t), 1,
                                       true)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.spec")), receipt.specText)
          << ThermalReceiptLine::field(QStringLiteral("IMEI/SN"), receipt.imei, 1, false, true)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.qty")),
                                       QStringLiteral("×") + QString::number(receipt.quantity))
          << ThermalReceiptLine::separator(rule)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.unitPrice")),
                                       QStringLiteral("¥") + receipt.unitPrice)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.amount")),
                                       QStringLiteral("¥") + receipt.amount, 1.1, true)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.payment")), receipt.paymentLabel);
    // The line exists only for a credit sale with an amount owed.
    if (!receipt.creditText.isEmpty())
        lines << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.credit")), receipt.creditText);
    lines << ThermalReceiptLine::separator(rule)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.customer")),
                                       receipt.customerName.isEmpty()
                                           ? t(QStringLiteral("receiptPrintPage.fallbacks.walkIn"))
                                           : receipt.customerName)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.phone")), receipt.customerPhone, 1,
                                       false, true)
          << ThermalReceiptLine::field(t(QStringLiteral("receiptPrintPage.fields.operator")), receipt.operatorName)
          << ThermalReceiptLine::textLine(receipt.saleTime.isEmpty() ? QStringLiteral("-") : receipt.saleTime, 0.85);
    return lines;
}

ThermalReceiptLayout thermalReceiptLayout(const ReceiptData &receipt, const ReceiptTranslate &translate)
{
    // A record not built by buildReceiptData may lack a scan code; "0" is also what the invoice
    // sheet's QR code holds then.
    return ThermalReceiptLayout::fromLines(thermalReceiptLines(receipt, translate),
                                           receipt.scanCode.isEmpty() ? QStringLiteral("0") : receipt.scanCode);
}

// Returns the stored record if it is recent and fits the ids asked for, and removes it so that it
// serves one receipt only. Nothing is returned when it is missing, unreadable, expired or meant
// for another sale.
std::optional<json::object> consumeReceiptHandoff(const QString &saleRecordId, const QString &productId, qint64 nowMs)
{
    const QString key(StorageKeys::receiptPrintData);
    std::optional<json::object> stored;
    try {
        stored = AppStorage::getJson(key);
    } catch (...) {
        return std::nullopt;
    }
    if (!stored)
        return std::nullopt;
    using receipt_print_data::text;
    bool ok = false;
    const qint64 timestamp = text(*stored, "timestamp").trimmed().toLongLong(&ok);
    // A record without a usable timestamp is treated like an expired one and removed, since its
    // age can't be judged. The removal runs detached and is not waited for.
    if (!ok || timestamp <= 0 || nowMs - timestamp > receiptHandoffMaxAgeMs) {
        startDetached(AppStorage::remove(key), QStringLiteral("receipt hand-off"));
        return std::nullopt;
    }
    const bool hasProduct = receipt_print_data::isMapAt(*stored, "product");
    const json::object &product = receipt_print_data::mapAt(*stored, "product");
    const QString recordSale = receiptFirstNonEmpty(
        {text(*stored, "sale_record_id"), hasProduct ? text(product, "sale_record_id") : QString()});
    // When the product map has a "product_id" member that one decides, even if it is empty; "id"
    // is read only when the member is absent.
    const QString recordProduct = receiptFirstNonEmpty(
        {text(*stored, "product_id"),
         hasProduct ? (product.contains("product_id") ? text(product, "product_id") : text(product, "id")) : QString()});
    // An id missing on either side does not count against the record, so only two filled and
    // different ids reject it. Both the sale and the product must pass.
    const bool saleMatches = saleRecordId.isEmpty() || recordSale.isEmpty() || saleRecordId == recordSale;
    const bool productMatches = productId.isEmpty() || recordProduct.isEmpty() || productId == recordProduct;
    // A record for another sale or product stays in storage, so the page it was meant for can
    // still pick it up.
    if (!saleMatches || !productMatches)
        return std::nullopt;
    startDetached(AppStorage::remove(key), QStringLiteral("receipt hand-off"));
    return stored;
}
