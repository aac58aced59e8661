/*
 * Checks how raw inventory rows from the server turn into what the list shows, and how the date
 * filter turns a named period into day strings. JSON texts are parsed into rows, which go through
 * normalizing and grouping, and the readers for quantity, type, details, time and picture are then
 * tried on the results. The date tests pass the current day in as an argument, so their results
 * don't depend on the clock.
 */
#include "core/network/api_reply.h"
#include "desktop/inventory/inventory_filter_dates.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/widgets/desktop_format.h"

#include <gtest/gtest.h>

namespace {
namespace inventory_rows_test {

// Text that fails to parse becomes an empty object, so a typo in a test shows up as default values
// rather than as a parse error. The text must hold an object. The result is returned by value, as
// the parsed document is gone when the function ends.
json::object parsed(std::string_view text)
{
    return parseJson(text).value_or(json::object()).as_object();
}

// The same for a list: broken text gives no rows, which the size checks then reveal.
json::array rowsOf(std::string_view text)
{
    return parseJson(text).value_or(json::array()).as_array();
}

} // namespace inventory_rows_test
} // namespace

TEST(InventoryRows, NewPhonesOfOneCategoryBecomeOneGroupRowAfterTheOtherRows)
{
    // Rows 2, 4 and 5 share category c1 and are mixed with used ones, so the group has to be
    // collected across gaps. Row 4 has no retail price.
    const json::array page = inventory_rows_test::rowsOf(R"([
        {"id": 1, "product_type": "used", "name": "U1"},
        {"id": 2, "product_type": "new", "category_id": "c1", "cost": 1000, "retail_price": 1500, "image": "https://cdn.example.com/a1.png"},
        {"id": 3, "product_type": "used", "name": "U2"},
        {"id": 4, "product_type": "new", "category_id": "c1", "cost": 1000},
        {"id": 5, "product_type": "new", "category_id": "c1", "cost": 1000, "retail_price": 1500}
    ])");
    const json::array shown = InventoryRows::buildDisplayItems(page, QStringLiteral("all"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(firstNonEmptyText(shown[0], {"name"}), QStringLiteral("U1"));
    EXPECT_EQ(firstNonEmptyText(shown[1], {"name"}), QStringLiteral("U2"));
    const json::object &group = shown[2].as_object();
    EXPECT_EQ(firstNonEmptyText(group, {"_uid"}), QStringLiteral("new_group_category__c1"));
    EXPECT_EQ(InventoryRows::qty(group), 3);
    // Cost is the total of the group, 3 × 1000, while retail is the average per unit: (1500 + 0 +
    // 1500) / 3 = 1000. The missing price counts as zero and still takes part in the division.
    EXPECT_DOUBLE_EQ(InventoryRows::toDouble(group, "cost"), 3000.0);
    EXPECT_DOUBLE_EQ(InventoryRows::toDouble(group, "retail"), 1000.0);
    // A group stands for several products, so it has no product id of its own; _uid identifies the
    // row and groupItems keeps the members.
    EXPECT_EQ(InventoryRows::productId(group), QString());
    EXPECT_TRUE(InventoryRows::isGroupedNewPhone(group));
    EXPECT_EQ(group.at("groupItems").as_array().size(), 3u);
    EXPECT_EQ(desktopMoney(group.at("retail")), QStringLiteral("¥1000"));
}

TEST(InventoryRows, GroupingLeavesSingleNewPhonesAndServerGroupedPagesAlone)
{
    // A lone row stays an ordinary product with its own id. It came without a product_type, and
    // grouping fills in "new".
    const json::array single = inventory_rows_test::rowsOf(R"([{"id": 7, "brand": "Apple", "model": "iPhone 15"}])");
    const json::array plain = InventoryRows::groupNewPhoneItems(single);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(InventoryRows::productId(plain[0].as_object()), QStringLiteral("7"));
    EXPECT_EQ(firstNonEmptyText(plain[0], {"product_type"}), QStringLiteral("new"));

    // Brand and model compare without case and blanks.
    const json::array loose = inventory_rows_test::rowsOf(R"([{"id": 1, "product_type": "new", "brand": "Apple ", "model": "iPhone 15"},
                                                             {"id": 2, "product_type": "new", "brand": "apple", "model": "iPhone15"}])");
    // Neither row has a category_id, so brand and model decide whether they belong together.
    EXPECT_EQ(InventoryRows::buildDisplayItems(loose, QStringLiteral("new")).size(), 1u);

    // One row grouped by the server switches grouping off for the whole page. Otherwise the two c1
    // rows would merge and leave two rows instead of three.
    const json::array serverGrouped = inventory_rows_test::rowsOf(R"([{"id": 1, "product_type": "new", "category_id": "c1"},
        {"id": 2, "product_type": "new", "category_id": "c1"}, {"server_grouped": 1, "product_type": "new", "items": []}])");
    EXPECT_EQ(InventoryRows::buildDisplayItems(serverGrouped, QStringLiteral("all")).size(), 3u);
    // "used" and "accessory" pages are never grouped.
    EXPECT_EQ(InventoryRows::buildDisplayItems(loose, QStringLiteral("used")).size(), 2u);

    // The server's flag makes the row a group even with an empty items list, and the flag may be
    // true or 1. Its id 9 is removed, so it can't be taken for a product's id.
    const json::object backendGroup = InventoryRows::normalizeInventoryRow(inventory_rows_test::parsed(R"({"server_grouped": true, "id": 9, "items": []})"));
    EXPECT_TRUE(InventoryRows::isGroupedNewPhone(backendGroup));
    EXPECT_EQ(firstNonEmptyText(backendGroup, {"id"}), QString());
}

TEST(InventoryRows, ReadersFollowTheirAliasRules)
{
    struct Case {
        const char *row;
        int qty;
        const char *type;
        const char *spec;
        const char *time;
    };
    // Halves round away from zero: 2.5 gives 3 and -1.5 gives -2. An unreadable or missing
    // quantity counts as 1. Types are lower-cased, 二手 and 配件 map to "used" and "accessory", and a
    // row without a type is "used". The details fall back to the category name, then to "--".
    // Times lose their seconds, while a bare date stays as it is.
    const Case cases[] = {
        {R"({"quantity": "2.5"})", 3, "used", "--", "--"},
        {R"({"quantity": "abc", "product_type": "Phone"})", 1, "phone", "--", "--"},
        {R"({"stock": -1.5, "is_accessory": 1})", -2, "accessory", "--", "--"},
        {R"({"type": "二手", "color": "黑", "storage": "256G", "imei": "8612", "created_at": "2025-03-01T14:22:05"})", 1, "used",
         "黑 · 256G · 8612", "2025-03-01 14:22"},
        {R"({"goods_type": "配件", "category_name": "充电器", "created_at": "2025-03-01"})", 1, "accessory", "充电器", "2025-03-01"},
    };
    for (const Case &c : cases) {
        // Names the failing row, since the checks are shared by the whole table.
        SCOPED_TRACE(c.row);
        const json::object row = inventory_rows_test::parsed(c.row);
        EXPECT_EQ(InventoryRows::qty(row), c.qty);
        EXPECT_EQ(InventoryRows::productTypeOf(row), QString::fromUtf8(c.type));
        EXPECT_EQ(InventoryRows::specText(row), QString::fromUtf8(c.spec));
        EXPECT_EQ(InventoryRows::timeText(row, false), QString::fromUtf8(c.time));
    }
    // A unit quantity of "2.0" is no whole number: it counts once in its group.
    const json::array units = inventory_rows_test::rowsOf(R"([{"id": 1, "product_type": "new", "category_id": "c", "quantity": "2.0"},
                                                             {"id": 2, "product_type": "new", "category_id": "c"}])");
    EXPECT_EQ(InventoryRows::qty(InventoryRows::groupNewPhoneItems(units)[0].as_object()), 2);

    const json::object pictured = inventory_rows_test::parsed(
        R"({"images": "[{\"url\": \"assets/x.png\"}, {\"url\": \"https://cdn.example.com/p1.png\"}]", "image": "short.png"})");
    // The images value is a string that itself contains a JSON list. The relative address in it
    // and the short image value are both passed over for the full address.
    EXPECT_EQ(InventoryRows::imageOf(pictured), QStringLiteral("https://cdn.example.com/p1.png"));
    // Picture texts that look like JSON: padded with blanks, an object, and one that does not parse (taken as
    // the address it is written as).
    const struct {
        const char *row;
        const char *image;
    } pictures[] = {
        {R"({"photos": "  [\"https://cdn.example.com/p2.png\"]\n"})", "https://cdn.example.com/p2.png"},
        {R"({"images": "{\"thumb\": \"https://cdn.example.com/p3.png\"}"})", "https://cdn.example.com/p3.png"},
    };
    // The raw literals leave the backslashes to the JSON parser, so the padding newline exists
    // only once the row is parsed.
    for (const auto &c : pictures)
        EXPECT_EQ(InventoryRows::imageOf(inventory_rows_test::parsed(c.row)), QString::fromUtf8(c.image)) << c.row;
    // A reply whose commas are repaired keeps such a list as it came.
    const json::object repaired = ApiReply::normalize(std::string_view(
        R"({"success":true,"data":{"memo":"盒[原装]" "images":"[\"https://cdn.example.com/p5.png\"]"}})"));
    // The comma between memo and images is absent from the text. The repair has to add it without
    // touching the brackets and quotes inside the strings, or the list would no longer yield its
    // address.
    EXPECT_EQ(InventoryRows::imageOf(repaired.at("data").as_object()), QStringLiteral("https://cdn.example.com/p5.png"));
    EXPECT_EQ(InventoryRows::imageOf(inventory_rows_test::parsed(R"({"images": "[https://cdn.example.com/p4.png]"})")),
              InventoryRows::normalizeImageToken(QStringLiteral("[https://cdn.example.com/p4.png]")));
}

TEST(InventoryFilterDates, WeeksMonthsAndCustomRangesAreCalendarDays)
{
    const QDate sunday(2026, 3, 15);
    // Weeks start on Monday, so a Sunday belongs to the week that began six days earlier, on the
    // 9th.
    EXPECT_EQ(InventoryFilterDates::datesOf(QStringLiteral("week"), sunday, std::nullopt),
              std::make_pair(QStringLiteral("2026-03-09"), QStringLiteral("2026-03-15")));
    // A Monday starts its own week and does not fall back to the 2nd.
    EXPECT_EQ(InventoryFilterDates::datesOf(QStringLiteral("week"), QDate(2026, 3, 9), std::nullopt).first, QStringLiteral("2026-03-09"));
    EXPECT_EQ(InventoryFilterDates::datesOf(QStringLiteral("today"), sunday, std::nullopt),
              std::make_pair(QStringLiteral("2026-03-15"), QStringLiteral("2026-03-15")));
    // Two empty strings mean no limit on either side.
    EXPECT_EQ(InventoryFilterDates::datesOf(QStringLiteral("all"), sunday, std::nullopt), std::make_pair(QString(), QString()));
    const InventoryDateRange range{QDate(2026, 3, 1), QDate(2026, 3, 14)};
    // The chip leaves out the year and leading zeros, unlike the full dates that datesOf returns
    // for the same range.
    EXPECT_EQ(InventoryFilterDates::chipLabel(range), QStringLiteral("3/1-3/14"));
    EXPECT_EQ(InventoryFilterDates::datesOf(QStringLiteral("custom"), sunday, range),
              std::make_pair(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-14")));
    // Quick ranges on 9 March 2026, across the clock change of no consequence to whole days.
    const QDate ninth(2026, 3, 9);
    // Today counts as one of the days, so seven days reach back six: 9 - 6 = 3.
    EXPECT_EQ(InventoryFilterDates::lastDays(ninth, 7).first, QDate(2026, 3, 3));
    // Thirty days reach back 29. Nine lead to 28 February and the other twenty to the 8th.
    EXPECT_EQ(InventoryFilterDates::lastDays(ninth, 30).first, QDate(2026, 2, 8));
    EXPECT_EQ(InventoryFilterDates::thisMonth(ninth).first, QDate(2026, 3, 1));
    // The limit falls on 1 January and not three years back to the day, which would be 9 March
    // 2023.
    EXPECT_EQ(InventoryFilterDates::earliestDay(ninth), QDate(2023, 1, 1));
}
