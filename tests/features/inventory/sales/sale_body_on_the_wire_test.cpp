// What a sale puts on the wire: the bytes the client sends for a phone sold at 900 yuan with no extra cost and no
// credit hold the amounts in plain decimal notation, as the backend's forms and logs read them.
#include "core/utils/json_value.h"
#include "features/inventory/sales/sale_request_body.h"

#include <gtest/gtest.h>

TEST(SaleBodyOnTheWire, AmountsGoOutInPlainDecimals)
{
    SaleRequestInput input;
    input.userId = QStringLiteral("12");
    input.storeId = QStringLiteral("store_user_12");
    input.productId = QStringLiteral("5");
    input.salePriceText = QStringLiteral("900");
    input.extraCostText = QStringLiteral("0");
    input.saleDate = QDate(2026, 3, 1);
    for (const SaleSender sender : {SaleSender::addSaleForm, SaleSender::newPhoneDrawer, SaleSender::desktopDialog}) {
        SCOPED_TRACE(int(sender));
        const QByteArray wire = toJsonBytes(buildSaleRequestBody(sender, input));
        EXPECT_TRUE(wire.contains(R"("sale_price":900,)")) << wire.constData();
        EXPECT_TRUE(wire.contains(R"("total_amount":900,)")) << wire.constData();
        EXPECT_TRUE(wire.contains(R"("extra_cost":0,)")) << wire.constData();
        EXPECT_FALSE(wire.contains("E2") || wire.contains("E0") || wire.contains("e+")) << wire.constData();
    }
    input.paymentMethod = QStringLiteral("cash");
    input.salePriceText = QStringLiteral("899.5");
    const QByteArray desk = toJsonBytes(buildSaleRequestBody(SaleSender::desktopDialog, input));
    EXPECT_TRUE(desk.contains(R"("sale_price":899.5,)")) << desk.constData();
    EXPECT_TRUE(desk.contains(R"("credit_amount":0,)")) << desk.constData();
}
