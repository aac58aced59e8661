// The add-sale mode of the inventory operation page: what is known of one product in stock, the sale's price,
// quantity, customer, payment method, extra cost and remark, a profit preview for users who may see cost, and the
// submission to /api/add-sale.php. The customer picker is shared with the new-phone sale drawer.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class InventoryOperationPage;
class QWidget;

namespace add_sale {

using Row = QPair<QString, QString>;

// The product's attribute rows for the form: never the IMEI, remark, model, brand, category, supplier, quantity or
// stock-in rows (the form shows those itself), and of two rows meaning the same thing only the first.
QList<Row> gridEntries(const json::object &detail);

// What the product card shows, read from the product detail and the supplier seed.
struct ProductFacts {
    QString costText;   // cost_price, else cost, else "0"
    QString peerText;   // wholesale_price, transfer_price, transfer, else "0"
    QString retailText; // retail_price, retail, sale_price, else "0"
    QString stock;
    QString inboundTime;
    QString inboundOperator;
    QString supplier;
    QString imei;
    QString remark;
    double costValue = 0;

    static ProductFacts read(const json::object &detail, const json::object &supplierSeed);
};

// A price row is shown for a text that is not "0" and parses above 0.
bool priceShown(const QString &text);
// The trimmed text parsed (0 when not a number) with two decimals.
QString formatCompactMoney(const QString &text);
// The typed quantity; 1 when it does not parse.
int quantityOf(const QString &text);

struct ProfitPreview {
    QString text; // "+¥200.00", "¥-650.00"
    bool gain = true;
};
// The sale price is the whole sale's amount: profit = price - cost x quantity - extra.
ProfitPreview profitPreview(double salePrice, double cost, int quantity, double extraCost);

} // namespace add_sale

class AddSaleForm
{
public:
    AddSaleForm() = delete;

    static QWidget *build(InventoryOperationPage &page);
    // Asks the page's customer picker; a picked customer fills the customer id, name, phone and address.
    static QCoro::Task<void> pickCustomer(QPointer<InventoryOperationPage> page);
    // Sends the sale; on success sets the refresh flags, toasts "出库成功" and closes the page with true.
    static QCoro::Task<void> submitSale(QPointer<InventoryOperationPage> page);
    // The payment method menu under `anchor` ("结清" cash, "赊账" credit).
    static void showPaymentMethodPicker(InventoryOperationPage &page, QWidget *anchor);
};
