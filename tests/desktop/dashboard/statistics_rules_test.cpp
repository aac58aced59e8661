// The statistics readers and rules as tables.
#include "core/utils/date_text.h"
#include "core/utils/json_value.h"
#include "desktop/dashboard/statistics_rules.h"

#include <gtest/gtest.h>

using namespace statistics_rules;

namespace {
namespace statistics_rules_test {

// Text that does not parse, or parses to something other than an object, gives an empty object. A
// typo in a fixture therefore shows only as a failed figure later on, and a row that expects false
// or empty can pass because of it.
json::object statsObj(std::string_view text)
{
    const auto value = parseJson(text);
    return value && value->is_object() ? value->as_object() : json::object();
}

} // namespace statistics_rules_test
using statistics_rules_test::statsObj;
} // namespace

TEST(StatisticsRules, BundleFlagAndBlocks)
{
    // The flag counts as the number 1 or the text "TRUE", but not as the text "1". Even a good
    // flag is not enough when success is false or data is empty.
    const struct {
        const char *reply;
        bool usable;
    } cases[] = {
        {R"({"bundle":"TRUE","data":{"sales":{}}})", true},
        {R"({"bundle":1,"data":{"sales":{}}})", true},
        {R"({"bundle":"1","data":{"sales":{}}})", false},
        {R"({"data":{"sales":{}}})", false},
        {R"({"success":false,"bundle":true,"data":{"sales":{}}})", false},
        {R"({"bundle":true,"data":{}})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(statsBundleUsable(statsObj(c.reply)), c.usable) << c.reply;
    // A block comes back wrapped as a whole reply with its own success and data, the shape an
    // endpoint's reply has, so the normalize readers can take either.
    const json::object bundle = statsObj(R"({"bundle":true,"data":{"sales":{"sales":1},"staff_ranking":[1]}})");
    EXPECT_EQ(bundleBlockOrNull(bundle, "sales"), statsObj(R"({"success":true,"data":{"sales":1}})"));
    EXPECT_FALSE(bundleBlockOrNull(bundle, "staff_ranking").has_value()) << "a list counts as missing";
}

TEST(StatisticsRules, PeriodDates)
{
    // A day in January makes lastMonth cross the year: from 15 January 2027 it must give December
    // 2026.
    const QDate today(2027, 1, 15);
    EXPECT_EQ(periodRange(QStringLiteral("lastMonth"), today, {}), DateRange(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    EXPECT_EQ(periodRange(QStringLiteral("quarter"), QDate(2026, 11, 5), {}).first, QDate(2026, 10, 1));
    EXPECT_EQ(periodRange(QStringLiteral("year"), today, {}).first, QDate(2027, 1, 1));
    // With nothing picked, custom still gives a closed range that ends today.
    EXPECT_EQ(periodRange(QStringLiteral("custom"), today, {}), DateRange(QDate(2027, 1, 1), today));
    EXPECT_EQ(dayText(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
}

TEST(StatisticsRules, ReadersFindTheFigures)
{
    // normalizeSales keeps the backend's text as it came, comma included; only toAmount turns
    // "3,456" into 3456.
    const json::object sales = normalizeSales(statsObj(R"({"success":true,"data":{"sales":"12","amount":"3,456"}})"));
    EXPECT_EQ(valueText(sales.at("sales")), QStringLiteral("12"));
    EXPECT_EQ(valueText(sales.at("amount")), QStringLiteral("3,456"));
    EXPECT_EQ(toAmount(&sales.at("amount")), 3456);
    // A profit at the top level does not end the search: the count is still found under month, as
    // sales_count.
    EXPECT_EQ(valueText(normalizeSales(statsObj(R"({"profit":5,"month":{"sales_count":5}})")).at("sales")), QStringLiteral("5"));
    EXPECT_TRUE(normalizeFinance(statsObj(R"({"data":{"balance":5}})")).empty());
    // A null figure is left out rather than turned into 0.
    EXPECT_EQ(normalizeInventory(statsObj(R"({"data":{"total_count":10,"total_cost":null}})")).at("inventory"),
              statsObj(R"({"totalCount":10})"));
    const json::value price("¥1,299.50");
    EXPECT_EQ(toAmount(&price), 1299.5);
    const json::value junk("abc");
    EXPECT_EQ(toAmount(&junk), 0);
    // The text "null" and blank text are passed over like missing values, and the value found is
    // trimmed.
    EXPECT_EQ(first(statsObj(R"({"a":"null","b":"  ","c":" x "})"), {"a", "b", "c"}), QStringLiteral("x"));

    // "Accessory", "配件" and the code "3" fall into one type, giving 3. A row without a quantity
    // counts as one piece, while the last row brings 2.
    const json::object types = buildSalesProductTypes(statsObj(R"({"products":[{"product_type":"Accessory"},
        {"product_type":"配件"},{"type":"3"},{"type":"2"},{"product_type":"全新机","quantity":2}]})"));
    EXPECT_EQ(types.at("accessory").at("count").to_number<double>(), 3);
    EXPECT_EQ(types.at("used").at("count").to_number<double>(), 1);
    EXPECT_EQ(types.at("new").at("count").to_number<double>(), 2);
    // An empty breakdown counts as none, yet one type with an empty object is enough.
    EXPECT_FALSE(dashboardHasSalesByType(statsObj(R"({"data":{"sales_by_type":{}}})")));
    EXPECT_TRUE(dashboardHasSalesByType(statsObj(R"({"data":{"sales_by_type":{"new":{}}}})")));

    // A full date is cut to month and day; one in another form keeps its own text as the label.
    const DesktopLineSeries daily = extractDailySeries(statsObj(R"({"data":{"daily":[{"date":"2026-03-07 12:00:00","amount":5},
        {"date":"3/7","amount":1}]}})"));
    ASSERT_EQ(daily.size(), 1);
    EXPECT_EQ(daily.at(0).second.at(0).label, QStringLiteral("03-07"));
    EXPECT_EQ(daily.at(0).second.at(1).label, QStringLiteral("3/7"));
    const json::array sold = statsObj(R"({"l":[{"sold_at":"2026-03-07T10:00:00","sale_price":100,"cost_price":60},
        {"sold_at":"2025-01-01","sale_price":100}]})").at("l").as_array();
    // The window is 30 days ending on the given day, so index 29 is 20 March and index 16 is 7
    // March. Profit there is 100 - 60 = 40, and the sale of 2025 falls outside.
    const DesktopLineSeries trend = soldInventoryTrend(sold, QDate(2026, 3, 20), true);
    ASSERT_EQ(trend.size(), 2);
    EXPECT_EQ(trend.at(0).second.size(), 30);
    EXPECT_EQ(trend.at(0).second.at(16).label, QStringLiteral("03-07"));
    EXPECT_EQ(trend.at(0).second.at(16).value, 100);
    EXPECT_EQ(trend.at(1).second.at(16).value, 40);
    EXPECT_EQ(salesTrendSeries({}, sold, QDate(2026, 3, 20), false).size(), 1) << "no profit line without the right";
}

TEST(StatisticsRules, ScreenTexts)
{
    // A rate of "0" beside a real profit is worked out anew: 250 / 1000 gives 25.0.
    EXPECT_EQ(profitRateText(statsObj(R"({"profitRate":"0","profit":"250","amount":"1000"})"), true), QStringLiteral("25.0"));
    const json::value negative(-20);
    EXPECT_EQ(money(&negative), QStringLiteral("¥-20"));
    const json::value part(1234.5);
    EXPECT_EQ(money(&part), QStringLiteral("¥1234.50"));
    EXPECT_EQ(money(&part, true), QStringLiteral("***"));
    const struct {
        int width;
        int columns;
    } grids[] = {{1300, 5}, {1500, 6}, {1000, 3}, {700, 2}};
    for (const auto &g : grids)
        EXPECT_EQ(kpiColumns(g.width, 6), g.columns) << g.width;
    EXPECT_EQ(statsStockAgeSlices(statsObj(R"({"over90":1})")).size(), 4) << "one bucket above 0 shows all four";
    EXPECT_TRUE(statsStockAgeSlices(statsObj(R"({"over90":0})")).isEmpty());

    json::object finance;
    json::array rows;
    for (int i = 0; i < 10; ++i) {
        json::object row;
        row["category_name"] = toJsonString(QStringLiteral("类%1").arg(i));
        // The one amount with a comma must sort as 1200, above the 90 of the last row; compared as
        // text, "90" would come first.
        row["amount"] = toJsonString(i == 3 ? QStringLiteral("1,200") : QString::number(i * 10));
        rows.push_back(row);
    }
    finance["expense_breakdown"] = rows;
    const json::array sorted = sortedBreakdown(finance, true);
    EXPECT_EQ(valueText(sorted.at(0).at("category_name")), QStringLiteral("类3"));
    EXPECT_EQ(breakdownSegments(sorted).size(), 8);
}
