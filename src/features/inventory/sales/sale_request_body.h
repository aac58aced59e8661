// The one body of a sale request (/api/add-sale.php, /api/update-sale.php), for its three senders: the add-sale
// form, the new-phone sale drawer and the desktop sale dialog. Each sender fills SaleRequestInput from its
// screen; the builder decides which members that sender sends and in which order, and applies the shared rules
// (the walk-in customer "散客", the sale price sent unchanged as the total, remark and notes alike, the desktop's
// credit amount). UI-free.
#pragma once

#include <QDate>
#include <QString>
#include <boost/json/object.hpp>

enum class SaleSender { addSaleForm, newPhoneDrawer, desktopDialog };

struct SaleRequestInput {
    QString userId;
    QString storeId;
    QString productId;
    QString saleRecordId;  // desktop only, when editing a recorded sale
    QString customerId;
    QString customerName;
    QString customerPhone;
    QString customerAddress;
    QString salePriceText;
    int quantity = 1;
    QString extraCostText;
    QString extraCostNote;
    QString remark;
    QString paymentMethod = QStringLiteral("cash"); // "cash" or "credit"
    QString creditAmountText;                        // desktop only
    QDate saleDate;                                  // invalid: today
    QString operatorId;
    QString operatorName;
};

// The typed amount: commas removed and trimmed, parsed; 0 when it does not parse.
double saleAmountOf(const QString &text);

// The body of `sender`, members in that sender's order.
boost::json::object buildSaleRequestBody(SaleSender sender, const SaleRequestInput &input);

// The endpoint of the desktop dialog: the update endpoint while it edits a recorded sale.
QString desktopSaleEndpoint(bool editing);
