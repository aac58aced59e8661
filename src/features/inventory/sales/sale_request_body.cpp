/*
 * Turns the raw texts of a sale screen into the JSON members of a request. The builder first
 * normalises the shared values (amounts, remark, day, quantity), then a switch on the sender
 * inserts them one by one. Two local lambdas write the customer and operator groups, so those
 * members stay the same wherever they are used. The functions keep no state, and bad input falls
 * back to a default instead of being reported.
 */
#include "features/inventory/sales/sale_request_body.h"

#include "core/utils/date_text.h"
#include "core/utils/json_value.h"

#include <cmath>

namespace {
namespace sale_request_body {

QString walkInName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("散客") : trimmed;
}

// Keeps an amount a JSON double even when it is whole, unlike the quantity, which is stored as an
// integer.
json::value number(double value)
{
    return json::value(value);
}

} // namespace sale_request_body
} // namespace

double saleAmountOf(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString desktopSaleEndpoint(bool editing)
{
    return editing ? QStringLiteral("/api/update-sale.php") : QStringLiteral("/api/add-sale.php");
}

json::object buildSaleRequestBody(SaleSender sender, const SaleRequestInput &input)
{
    using namespace sale_request_body;
    const double price = saleAmountOf(input.salePriceText);
    const double extra = saleAmountOf(input.extraCostText);
    const QString remark = input.remark.trimmed();
    const QString customerId = input.customerId.trimmed();
    const QDate day = input.saleDate.isValid() ? input.saleDate : QDate::currentDate();
    // The `::` is required: the new variable already hides the function of the same name within
    // its own initialiser.
    const QString dayText = ::dayText(day);
    // A quantity of 0 or -3 is sent as 1.
    const int quantity = std::max(1, input.quantity);

    // The object keeps insertion order, so the order of the statements below is the order of the
    // members.
    json::object body;
    // customer_id is left out for a blank id, while the other three members are written even when
    // empty. A name of only spaces becomes the walk-in name.
    const auto customer = [&] {
        if (!customerId.isEmpty())
            body["customer_id"] = toJsonString(customerId);
        body["customer_name"] = toJsonString(walkInName(input.customerName));
        body["customer_phone"] = toJsonString(input.customerPhone.trimmed());
        body["customer_address"] = toJsonString(input.customerAddress.trimmed());
    };
    const auto operatorMembers = [&] {
        body["sale_date"] = toJsonString(dayText);
        body["operator"] = toJsonString(input.operatorId);
        body["operator_id"] = toJsonString(input.operatorId);
        body["operator_name"] = toJsonString(input.operatorName);
    };

    switch (sender) {
    case SaleSender::addSaleForm:
        body["user_id"] = toJsonString(input.userId);
        body["store_id"] = toJsonString(input.storeId);
        body["product_id"] = toJsonString(input.productId.trimmed());
        customer();
        body["sale_price"] = number(price);
        body["total_amount"] = number(price);
        body["quantity"] = quantity;
        body["extra_cost"] = number(extra);
        body["extra_cost_description"] = toJsonString(input.extraCostNote.trimmed());
        body["remark"] = toJsonString(remark);
        body["notes"] = toJsonString(remark);
        body["payment_method"] = toJsonString(input.paymentMethod);
        operatorMembers();
        break;
    // This sender takes neither quantity, payment method, date nor operator from the input: it
    // sends one unit paid in cash and omits the date, user and operator members.
    case SaleSender::newPhoneDrawer:
        body["store_id"] = toJsonString(input.storeId);
        body["product_id"] = toJsonString(input.productId.trimmed());
        body["quantity"] = 1;
        body["sale_price"] = number(price);
        body["total_amount"] = number(price);
        body["extra_cost"] = number(extra);
        body["extra_cost_description"] = toJsonString(input.extraCostNote.trimmed());
        customer();
        body["remark"] = toJsonString(remark);
        body["notes"] = toJsonString(remark);
        body["payment_method"] = "cash";
        break;
    case SaleSender::desktopDialog: {
        body["user_id"] = toJsonString(input.userId);
        body["store_id"] = toJsonString(input.storeId);
        body["product_id"] = toJsonString(input.productId.trimmed());
        if (!input.saleRecordId.trimmed().isEmpty())
            body["sale_record_id"] = toJsonString(input.saleRecordId.trimmed());
        customer();
        body["sale_price"] = number(price);
        body["quantity"] = quantity;
        body["extra_cost"] = number(extra);
        body["extra_cost_description"] = toJsonString(input.extraCostNote.trimmed());
        body["total_amount"] = number(price);
        body["remark"] = toJsonString(remark);
        body["notes"] = toJsonString(remark);
        const bool credit = input.paymentMethod == QLatin1String("credit");
        // Any method other than exactly "credit" is sent as "cash"; the add-sale form passes its
        // text through unchanged.
        body["payment_method"] = credit ? "credit" : "cash";
        double creditAmount = 0;
        if (credit) {
            QString text = input.creditAmountText.trimmed();
            bool ok = false;
            const double typed = text.toDouble(&ok);
            // With a price of 1200, a blank credit text gives 1200, "300" gives 300 and a typed
            // "0" stays 0. A cash sale still sends the member, as 0.
            creditAmount = ok && std::isfinite(typed) ? typed : price;
        }
        body["credit_amount"] = number(creditAmount);
        operatorMembers();
        break;
    }
    }
    return body;
}
