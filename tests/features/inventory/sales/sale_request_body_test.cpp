#include "features/inventory/inventory_list_reply.h"
#include "features/inventory/sales/sale_request_body.h"

#include <gtest/gtest.h>

namespace {
namespace sale_request_body_test {

// A json::object iterates in the order its keys were inserted, so the returned list tells the
// order in the body as well as its contents.
QStringList keysOf(const json::object &body)
{
    QStringList keys;
    for (const auto &entry : body)
        keys << toQString(entry.key());
    return keys;
}

// The product id and remark carry outer spaces and the customer name is only spaces, to exercise
// trimming and the walk-in customer's name. Quantity 3 beside a price of 900 tells a total of 900
// from one of 2700.
SaleRequestInput sample()
{
    SaleRequestInput input;
    input.userId = QStringLiteral("10001");
    input.storeId = QStringLiteral("store_user_10001");
    input.productId = QStringLiteral(" 42 ");
    input.customerName = QStringLiteral("  ");
    input.salePriceText = QStringLiteral("900");
    input.quantity = 3;
    input.remark = QStringLiteral(" 送膜 ");
    input.paymentMethod = QStringLiteral("credit");
    input.saleDate = QDate(2026, 1, 5);
    input.operatorId = QStringLiteral("10001");
    input.operatorName = QStringLiteral("店员");
    return input;
}

} // namespace sale_request_body_test
} // namespace

TEST(SaleRequestBody, TheDesktopDialogSendsItsMembersInItsOrder)
{
    SaleRequestInput input = sale_request_body_test::sample();
    input.creditAmountText = QString(); // emptied: the whole sale is owed
    const json::object body = buildSaleRequestBody(SaleSender::desktopDialog, input);
    EXPECT_EQ(sale_request_body_test::keysOf(body).join(u','),
              QStringLiteral("user_id,store_id,product_id,customer_name,customer_phone,customer_address,sale_price,quantity,"
                             "extra_cost,extra_cost_description,total_amount,remark,notes,payment_method,credit_amount,sale_date,"
                             "operator,operator_id,operator_name"));
    EXPECT_EQ(valueText(body.at("product_id")), QStringLiteral("42"));
    EXPECT_EQ(valueText(body.at("customer_name")), QStringLiteral("散客"));
    EXPECT_DOUBLE_EQ(body.at("sale_price").to_number<double>(), 900.0);
    EXPECT_DOUBLE_EQ(body.at("total_amount").to_number<double>(), 900.0); // the amount of the whole sale, not 2700
    EXPECT_EQ(body.at("quantity").to_number<int>(), 3);
    // With credit payment and no amount typed, the amount owed falls back to the sale price, 900.
    EXPECT_DOUBLE_EQ(body.at("credit_amount").to_number<double>(), 900.0);
    EXPECT_EQ(valueText(body.at("remark")), QStringLiteral("送膜"));
    EXPECT_EQ(valueText(body.at("notes")), QStringLiteral("送膜"));
    EXPECT_EQ(valueText(body.at("sale_date")), QStringLiteral("2026-01-05"));
    EXPECT_EQ(valueText(body.at("operator_name")), QStringLiteral("店员"));

    // The same input turned into an edit: paid in cash although 300 is still typed as credit, and
    // with a record id and a customer id set.
    input.paymentMethod = QStringLiteral("cash");
    input.creditAmountText = QStringLiteral("300");
    input.saleRecordId = QStringLiteral("9");
    input.customerId = QStringLiteral("c7");
    const json::object edit = buildSaleRequestBody(SaleSender::desktopDialog, input);
    // The payment method decides: a cash sale owes 0, whatever the credit field still holds.
    EXPECT_DOUBLE_EQ(edit.at("credit_amount").to_number<double>(), 0.0);
    // Positions 0 to 2 are user_id, store_id and product_id, so the two ids come right after them.
    // The first body has neither key: an unset id is left out, not sent empty.
    EXPECT_EQ(sale_request_body_test::keysOf(edit).mid(3, 2).join(u','), QStringLiteral("sale_record_id,customer_id"));
    EXPECT_EQ(desktopSaleEndpoint(true), QStringLiteral("/api/update-sale.php"));
}

TEST(SaleRequestBody, TheFormAndTheDrawerSendTheirOwnSets)
{
    const SaleRequestInput input = sale_request_body_test::sample();
    // The input still says credit, yet the form's body has no credit_amount, and its total_amount
    // comes before the quantity instead of after the extra costs.
    const json::object form = buildSaleRequestBody(SaleSender::addSaleForm, input);
    EXPECT_EQ(sale_request_body_test::keysOf(form).join(u','),
              QStringLiteral("user_id,store_id,product_id,customer_name,customer_phone,customer_address,sale_price,total_amount,"
                             "quantity,extra_cost,extra_cost_description,remark,notes,payment_method,sale_date,operator,"
                             "operator_id,operator_name"));
    const json::object drawer = buildSaleRequestBody(SaleSender::newPhoneDrawer, input);
    EXPECT_EQ(sale_request_body_test::keysOf(drawer).join(u','),
              QStringLiteral("store_id,product_id,quantity,sale_price,total_amount,extra_cost,extra_cost_description,"
                             "customer_name,customer_phone,customer_address,remark,notes,payment_method"));
    // The drawer fixes both values itself: the input's quantity of 3 and its credit payment are
    // not passed on.
    EXPECT_EQ(drawer.at("quantity").to_number<int>(), 1);
    EXPECT_EQ(valueText(drawer.at("payment_method")), QStringLiteral("cash"));
    // Outer spaces and the thousands comma are dropped before parsing, so " 1,299.5 " gives
    // 1299.5; text that is no number gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(saleAmountOf(QStringLiteral(" 1,299.5 ")), 1299.5);
    EXPECT_DOUBLE_EQ(saleAmountOf(QStringLiteral("abc")), 0.0);
}

TEST(InventoryListReply, AnEmptyAnswerIsAFailedLoadAndSummariesAreFound)
{
    EXPECT_TRUE(InventoryListReply::isFailedLoad(json::object()));
    // total_cost holds the word "null" as a string, not a JSON null, to check that this word also
    // counts as no value.
    const json::object reply =
        parseJson(std::string_view(R"({"success": true, "data": {"products": [{"id": 1}], "summary": {"total_count": 12, "total_cost": "null"}}})"))->as_object();
    EXPECT_FALSE(InventoryListReply::isFailedLoad(reply));
    EXPECT_EQ(InventoryListReply::items(reply).size(), 1u);
    const json::object summary = InventoryListReply::summary(reply);
    // The names are tried as alternatives: totalCount is absent, so total_count answers, and its
    // number 12 comes back as text.
    EXPECT_EQ(InventoryListReply::pickSummary(summary, {"totalCount", "total_count"}), QStringLiteral("12"));
    EXPECT_EQ(InventoryListReply::pickSummary(summary, {"total_cost"}), QStringLiteral("--"));
}
