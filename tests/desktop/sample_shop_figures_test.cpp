// The sample shop adds up: one sale made today to a customer of the book reads the same wherever a screen shows
// it - the home page's today and month, the statistics' month, the ledger's month (its automatic "销售利润" row, its
// totals and its export) and the customer's purchases - and the stock the home page counts is the statistics'.
#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "desktop/dashboard/dashboard_home_rules.h"
#include "desktop/dashboard/dashboard_load_cycle.h"
#include "desktop/dashboard/desktop_dashboard_page.h"
#include "desktop/dashboard/desktop_statistics_workbench.h"
#include "desktop/dashboard/statistics_rules.h"
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/finance/desktop_partner_workbench.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"

#include <QSignalSpy>

#include <chrono>

using namespace std::chrono_literals;

namespace {
namespace sample_shop_figures_test {

// A number as the screens' records hold it: a number, or its text.
double amountOf(const json::value *value)
{
    return statistics_rules::toAmount(value);
}

} // namespace sample_shop_figures_test
} // namespace

using SampleShopFigures = WidgetFixture;

TEST_F(SampleShopFigures, ASaleReadsTheSameOnTheHomePageInTheStatisticsInTheLedgerAndOnItsCustomer)
{
    using sample_shop_figures_test::amountOf;
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    struct ImageHostBack {
        ~ImageHostBack() { AppImageUrl::setImageHostForTesting({}); }
    } imageHostBack;
    const json::object owner{{"id", 10001}, {"user_id", 10001}, {"user_type", "boss"}, {"store_id", "store_user_10001"}};
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), owner, QStringLiteral("boss")));

    // Today, 张伟 of the book (no purchase before) buys a used phone of the stock at its cost and 500 more.
    json::object phone;
    {
        std::lock_guard lock(shop.mutex());
        for (const json::value &value : shop.products()) {
            const json::object &row = value.as_object();
            if (sample::text(row, "product_type") == "used" && sample::unitsInStock(row) > 0) {
                phone = row;
                break;
            }
        }
    }
    ASSERT_FALSE(phone.empty());
    const double cost = sample::number(phone, "cost_price").value_or(0);
    const double price = cost + 500;
    ApiPostOptions sale;
    sale.body = {{"product_id", sample::text(phone, "product_id")}, {"sale_price", price}, {"total_amount", price},
                 {"quantity", 1}, {"customer_id", "3001"}, {"customer_name", "张伟"}, {"payment_method", "cash"}};
    const json::object sold = runTask(ApiClient::instance().post(QStringLiteral("/api/add-sale.php"), std::move(sale)));
    ASSERT_TRUE(sold.contains("success") && sold.at("success").as_bool()) << toJsonText(sold).toStdString();

    // The home page.
    DesktopDashboardOptions homeOptions;
    homeOptions.load.silentRetry = 60000ms;
    homeOptions.hooks.pushRoute = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
    auto *home = new DesktopDashboardPage(0, homeOptions, window.get());
    home->resize(window->size());
    home->show();
    ASSERT_TRUE(waitUntil([&] { return home->loadCycle()->parts().hasMainPayload() && !home->isBusy(); }));
    const dashboard_home::HomeFigures today = dashboard_home::homeFigures(home->loadCycle()->parts(), QStringLiteral("today"));
    const dashboard_home::HomeFigures month = dashboard_home::homeFigures(home->loadCycle()->parts(), QStringLiteral("month"));

    // The statistics, this month.
    auto *statistics = new DesktopStatisticsWorkbench(0, true, {}, window.get());
    QSignalSpy loaded(statistics, &DesktopStatisticsWorkbench::loadFinished);
    ASSERT_TRUE(waitUntil([&] { return loaded.count() > 0 && !statistics->isLoading(); }));
    const json::object overview = statistics_rules::asMap(statistics->inventory().if_contains("inventory"));

    // The ledger, this month, and its export.
    std::optional<json::object> exported;
    DesktopFinanceHooks ledgerHooks;
    ledgerHooks.openExportPreview = [&exported](QWidget *, bool, json::object data) -> QCoro::Task<void> {
        exported = std::move(data);
        co_return;
    };
    auto *ledger = new DesktopFinanceWorkbench(DesktopFinanceMode::finance, 0, true, false, ledgerHooks, window.get());
    runTask(ledger->setPeriodMode(QStringLiteral("month")));
    ASSERT_TRUE(waitUntil([&] { return !ledger->isLoading() && !ledger->isStatsLoading() && ledger->totalsLoaded(); }));
    const QString saleId = valueText(sold.at("data").as_object().if_contains("sale_record_id"));
    double bookedProfit = 0;
    int bookedRows = 0;
    for (const json::value &row : ledger->items()) {
        if (valueText(row.as_object().if_contains("sale_record_id")) == saleId) {
            bookedProfit += amountOf(row.as_object().if_contains("amount"));
            ++bookedRows;
        }
    }
    runTask(ledger->exportLedger());

    // The customer.
    auto *customers = new DesktopPartnerWorkbench(PartnerKind::customer, 0, true, window.get());
    customers->setSearchText(QStringLiteral("张伟"));
    json::object buyer;
    ASSERT_TRUE(waitUntil([&] {
        for (const json::value &row : customers->records())
            if (valueText(row.as_object().if_contains("id")) == QLatin1String("3001"))
                buyer = row.as_object();
        return !customers->isLoading() && !buyer.empty();
    }));

    // The sale's amount.
    EXPECT_DOUBLE_EQ(today.salesAmount, price);
    EXPECT_DOUBLE_EQ(month.salesAmount, price);
    EXPECT_DOUBLE_EQ(amountOf(statistics->sales().if_contains("amount")), price);
    EXPECT_DOUBLE_EQ(amountOf(buyer.if_contains("total_amount")), price);
    EXPECT_EQ(valueText(buyer.if_contains("purchase_count")), QStringLiteral("1"));
    // Its profit, booked by the system in the ledger.
    EXPECT_DOUBLE_EQ(amountOf(statistics->sales().if_contains("profit")), price - cost);
    EXPECT_EQ(bookedRows, 1);
    EXPECT_DOUBLE_EQ(bookedProfit, price - cost);
    // The month's books.
    EXPECT_DOUBLE_EQ(month.financeMonth.income, ledger->incomeTotal());
    EXPECT_DOUBLE_EQ(amountOf(statistics->finance().if_contains("income")), ledger->incomeTotal());
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(valueText(exported->if_contains("count")), QString::number(ledger->totalCount().value_or(-1)));
    // The stock.
    EXPECT_DOUBLE_EQ(month.inventoryTotal, amountOf(statistics_rules::pick(overview, {"totalCount", "total_count"})));
}
