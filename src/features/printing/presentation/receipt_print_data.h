// The data side of the sales receipt: the receipt record built from a sold row, a sale record and a product, the
// hand-off left by the inventory workbench, the text rules (order number, dates, amount in Chinese capital
// numerals, payment, barcode content) and the lines of the thermal receipt. Pure functions apart from the
// hand-off, which reads and removes one preferences key.
#pragma once

#include "features/printing/presentation/receipt_thermal_layout.h"

#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <functional>
#include <optional>
#include <utility>

struct ReceiptData {
    QString storeName;
    QString productName;
    QString specText;
    QString imei;
    int quantity = 1;
    QString unitPrice = QStringLiteral("0.00");
    QString amount = QStringLiteral("0.00");
    QString amountInWords;
    QString paymentLabel;
    QString creditText;
    QString customerName; // empty for a walk-in customer
    QString customerPhone;
    QString operatorName;
    QString saleTime;
    QString saleDate;
    QString saleRecordId;
    QString orderNo = QStringLiteral("-");
    QString scanCode = QStringLiteral("0");
};

// Key -> text in the current language.
using ReceiptTranslate = std::function<QString(const QString &key)>;

// The first value whose trimmed text is neither empty, "null" nor "undefined".
QString receiptFirstNonEmpty(const QStringList &values);
QString receiptPadOrderNo(const QString &text);
QString receiptFormatSaleDateOnly(const QString &text);
QString receiptFormatTime(const QString &text);
// Empty for a negative or non-finite amount.
QString receiptAmountToChinese(double amount);
QString receiptScanCode(const ReceiptData &receipt, const QString &saleId, const QString &orderNo);
// (label, credit text)
std::pair<QString, QString> receiptPaymentParts(const QString &method, const QString &creditAmount,
                                                const ReceiptTranslate &translate);
// The sale's own texts that a receipt form paints among its captions (the goods, the customer, the shop, the staff
// member, the times and figures as recorded), the client's stand-ins for a missing one left out. The amount in
// Chinese capital numerals counts among them: the figure as an invoice writes it, the same in every language.
QStringList receiptShopTexts(const ReceiptData &receipt, const ReceiptTranslate &translate);
// The goods' name as a form prints it: the client's stand-in for goods without a name in the user's language.
QString receiptProductName(const ReceiptData &receipt, const ReceiptTranslate &translate);
QString receiptSpecText(const boost::json::object &product);
QString receiptSaleOperatorName(const boost::json::object &product, const boost::json::object &sale);
// The store name known without a request; empty when none (the forms paint their stand-in in the language of the
// moment they paint).
QString receiptStoreNameSync(const boost::json::object &product, const boost::json::object &sale);

// The receipt of `product` with the sale record under extra's "saleRecord" / "sale_record".
ReceiptData buildReceiptData(const boost::json::object &product, const boost::json::object &extra,
                             const QString &storeName, const QString &currentSaleRecordId,
                             const ReceiptTranslate &translate);

QList<ThermalReceiptLine> thermalReceiptLines(const ReceiptData &receipt, const ReceiptTranslate &translate);
ThermalReceiptLayout thermalReceiptLayout(const ReceiptData &receipt, const ReceiptTranslate &translate);

// How long a hand-off is trusted after it was written.
inline constexpr qint64 receiptHandoffMaxAgeMs = 60000;

// The hand-off record "receipt_print_data" when it is fresh and names the same sale and product (then it is
// removed); a stale or unreadable one is removed, one for another sale stays.
std::optional<boost::json::object> consumeReceiptHandoff(const QString &saleRecordId, const QString &productId,
                                                         qint64 nowMs);
