// The home page's rules without a screen: failures and the banner, the figures and their texts, the
// distributions, the tools' order and the recent rows.
#include "core/localization/translation_catalog.h"
#include "core/utils/json_value.h"
#include "desktop/dashboard/dashboard_home_rules.h"

#include <gtest/gtest.h>

using namespace dashboard_home;

namespace {
namespace dashboard_home_rules_test {

// Text that doesn't parse, or parses to something other than an object, comes back as an empty
// map. A typo in a literal therefore shows up as missing fields, not as a parse error.
json::object homeObj(std::string_view text)
{
    const auto value = parseJson(text);
    return value && value->is_object() ? value->as_object() : json::object();
}

// Builds the marker that stands in for a part whose read failed: a flag plus the sentence to show.
// Both keys must match what loadFailures and pickUsablePayload look for.
json::object failedPart(const char *sentence)
{
    json::object map;
    map["__load_failed"] = true;
    map["__load_error"] = sentence;
    return map;
}

} // namespace dashboard_home_rules_test
using dashboard_home_rules_test::failedPart;
using dashboard_home_rules_test::homeObj;
} // namespace

// The banner is put together from parts, so each part reads in the user's language and so do the signs that join
// them (the shipped dictionaries, as the page passes its scope's).
TEST(DashboardHomeRules, TheBannerReadsInTheUsersLanguage)
{
    const json::object ok = homeObj(R"({"success":true,"data":{"sales":1}})");
    const json::object offline = failedPart("网络连接失败，请检查网络后重试");
    const struct {
        const char *language;
        bool allFailed;
        const char *banner;
    } cases[] = {
        {"en", false,
         "Some home figures could not be updated; what was loaded or last shown is shown. This month's figures, "
         "Repair figures: Network connection failed. Check your network and try again"},
        {"en", true,
         "The home figures could not be loaded. This month's figures, Repair figures: Network connection failed. "
         "Check your network and try again"},
        {"ug", true,
         "باش بەت سانلىق مەلۇماتىنى يۈكلەش مەغلۇپ بولدى. بۇ ئايلىق سانلىق مەلۇمات، رېمونت سانلىق مەلۇماتى: "
         "تور ئۇلىنىشى مەغلۇپ بولدى، تورنى تەكشۈرۈپ قايتا سىناڭ"},
    };
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        // A sentence with no dictionary entry falls back to its Chinese source, so a missing
        // translation shows as Chinese text in the banner and fails the comparison.
        const DashboardLiteral literal = [&language](const QString &chinese) {
            return TranslationCatalog::builtIn()->literal(language, chinese).value_or(chinese);
        };
        // The first two arguments are the month and the repair parts. Both carry the same sentence
        // here, so they share one group and the sentence appears once.
        const QStringList groups = loadFailures(offline, offline, ok, ok, literal);
        EXPECT_EQ(bannerMessage(groups, c.allFailed, false, true, literal), QString::fromUtf8(c.banner)) << c.language;
    }
}

TEST(DashboardHomeRules, GroupsTheFailedPartsByTheirSentence)
{
    const json::object ok = homeObj(R"({"success":true,"data":{"sales":1}})");
    EXPECT_EQ(loadFailures(ok, failedPart("X"), ok, ok), QStringList{QStringLiteral("维修数据：X")});
    EXPECT_EQ(bannerMessage(loadFailures(ok, failedPart("X"), ok, ok), false, false, true),
              QStringLiteral("部分首页数据更新失败，当前显示已获取或上次数据。维修数据：X"));
    // Groups follow the banner's order, not the argument order: the month and repair parts are
    // passed first with Y, yet the store and today group with X is named first.
    const QStringList groups = loadFailures(failedPart("Y"), failedPart("Y"), failedPart("X"), failedPart("X"));
    EXPECT_EQ(bannerMessage(groups, true, false, false),
              QStringLiteral("首页数据加载失败。店铺信息、今日数据：X；本月数据、维修数据：Y"));
    // With no failed group the last two flags decide: both false still gives a sentence asking for
    // a retry, both true gives no banner.
    EXPECT_EQ(bannerMessage({}, false, false, false), QStringLiteral("首页数据暂时未返回，请重试"));
    EXPECT_FALSE(bannerMessage({}, false, true, true).has_value());

    // Explicit failures: loose booleans at the top or in the data map.
    EXPECT_TRUE(hasExplicitFailure(homeObj(R"({"success":"0"})")));
    // The outer true doesn't hide the inner "no". Text that is neither a yes nor a no, such as
    // "maybe" below, isn't taken as a failure.
    EXPECT_TRUE(hasExplicitFailure(homeObj(R"({"success":true,"data":{"success":"no","x":1}})")));
    EXPECT_FALSE(hasExplicitFailure(homeObj(R"({"success":"maybe"})")));
    EXPECT_FALSE(isReportedLoadFailure(json::object()));
    // A store reply holding only a balance is not usable: the shown store stays.
    const json::object shown = homeObj(R"({"name":"A"})");
    EXPECT_EQ(pickUsablePayload(shown, homeObj(R"({"success":true,"data":{"balance":5}})"), storeKeys()), shown);
    // A failure marker is no more usable than the balance-only reply, so a failed read can't wipe
    // the store already on the page.
    EXPECT_EQ(pickUsablePayload(shown, failedPart("X"), storeKeys()), shown);
}

TEST(DashboardHomeRules, TheCacheRecordNeedsTheFourMainMaps)
{
    // The id is trimmed before it joins the key, and an empty id drops the underscore too. The
    // load cycle's tests write and read this key as plain text, so a change here must be made
    // there as well.
    EXPECT_EQ(cacheKey(QStringLiteral(" 12 ")), QStringLiteral("cache_dashboard_v1_12"));
    EXPECT_EQ(cacheKey({}), QStringLiteral("cache_dashboard_v1"));
    // The first record lacks the repair map and the second has text where the store map belongs;
    // either rejects the whole record. Inventory is optional, so the 5 in its place below is read
    // as an empty map.
    EXPECT_FALSE(partsFromCache(homeObj(R"({"store":{},"today":{},"month":{}})")).has_value());
    EXPECT_FALSE(partsFromCache(homeObj(R"({"store":"x","today":{},"month":{},"repair":{}})")).has_value());
    const auto parts = partsFromCache(homeObj(R"({"store":{"name":"A"},"today":{},"month":{},"repair":{},"inventory":5})"));
    ASSERT_TRUE(parts.has_value());
    EXPECT_TRUE(parts->inventory.empty());
    HomeParts changed = *parts;
    changed.store["logo"] = "other"; // outside the fingerprint
    EXPECT_EQ(fingerprint(changed), fingerprint(*parts));
    changed.store["name"] = "B";
    EXPECT_NE(fingerprint(changed), fingerprint(*parts));
}

TEST(DashboardHomeRules, FormatsMoneyAndCounts)
{
    // The minus sign goes before the yen sign, and there are always two decimals. Counts differ:
    // whole numbers have no decimals, fractions get two.
    EXPECT_EQ(formatMoney(-0.5), QStringLiteral("-¥0.50"));
    EXPECT_EQ(formatMoney(-1234.5), QStringLiteral("-¥1,234.50"));
    EXPECT_EQ(formatCount(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(formatCount(12.5), QStringLiteral("12.50"));
    // A null pointer counts as zero, so a lookup that may find nothing can be passed straight in.
    EXPECT_EQ(toDouble(nullptr), 0);
    const json::value text("1,299");
    EXPECT_EQ(toDouble(&text), 1299);
    const json::value yen("¥5");
    EXPECT_EQ(toDouble(&yen), 0) << "the figures reader keeps the yen sign";
}

TEST(DashboardHomeRules, WorksOutTheFiguresOfAPeriod)
{
    HomeParts parts;
    // Amounts may come as text with thousands separators: "1,000" must be read as 1000. This map
    // has no inventory count on purpose, to force the fallback to the month's 37.
    parts.today = homeObj(R"({"sales":2,"amount":"1,000","debtAmount":300})");
    parts.month = homeObj(R"({"sales":9,"inventoryCount":37,"totalCost":1000})");
    parts.financeMonth = homeObj(R"({"income":300,"expense":500})");
    HomeFigures figures = homeFigures(parts, QStringLiteral("today"));
    EXPECT_TRUE(figures.hasData);
    EXPECT_EQ(figures.salesAmount, 1000);
    EXPECT_EQ(figures.inventoryTotal, 37) << "from the month when the period has none";
    EXPECT_EQ(figures.overview.skuCount, 37) << "SKU falls back to the total count";
    // The finance map holds no net figure, so it is worked out as 300 - 500 = -200.
    EXPECT_EQ(figures.financeMonth.net, -200);
    EXPECT_EQ(formatMoney(figures.financeMonth.net), QStringLiteral("-¥200.00"));
    EXPECT_EQ(homeFigures(parts, QStringLiteral("month")).salesCount, 9);
    EXPECT_FALSE(homeFigures(HomeParts(), QStringLiteral("today")).hasData);

    // Retail and expected profit are each derived from the other and the cost of 1000: 1000 + 200
    // = 1200 here, and 1500 - 1000 = 500 below.
    const InventoryOverview retail = inventoryOverview(homeObj(R"({"expected_profit":200})"), 1000, 0, 0);
    EXPECT_EQ(retail.totalRetail, 1200);
    const InventoryOverview profit = inventoryOverview(homeObj(R"({"totalRetail":1500})"), 1000, 0, 0);
    EXPECT_EQ(profit.expectedProfit, 500);

    // Narrower strips get fewer columns, and 1200 gives no more than 1000 does. The exact widths
    // where the number changes are not pinned, only that they lie between these cases.
    const struct {
        int width;
        int columns;
    } strips[] = {{1000, 4}, {700, 3}, {500, 2}, {1200, 4}};
    for (const auto &strip : strips)
        EXPECT_EQ(metricStripColumns(4, strip.width, 4), strip.columns) << strip.width;
}

TEST(DashboardHomeRules, FindsTheBrandAndStockAgeSlices)
{
    // The rows use different key names for the brand and its count, and one count is text. The
    // "NULL" row has the largest count, so it ranks first and uses up the first colour before it
    // is dropped for having no name.
    const json::object data = homeObj(R"({"topBrands":[{"brand":"Apple","count":12},{"brand_name":"OPPO","quantity":"3"},
        {"brand":"NULL","count":50}],"stockAge":{"within30":5,"over90":"1,200"}})");
    const QList<DesktopChartSlice> brands = brandSlices(brandList(data));
    ASSERT_EQ(brands.size(), 2);
    EXPECT_EQ(brands.at(0).label, QStringLiteral("Apple"));
    EXPECT_EQ(brands.at(0).color, QColor(0x10B981)) << "the nameless first row keeps its colour";
    EXPECT_EQ(brands.at(1).value, 3);
    EXPECT_TRUE(brands.at(0).shopText && brands.at(1).shopText) << "a brand is the shop's word, shown as it sent it";
    const QList<DesktopChartSlice> ages = stockAgeSlices(stockAgeMap(data));
    ASSERT_EQ(ages.size(), 2);
    EXPECT_EQ(ages.at(1).label, QStringLiteral("90天以上"));
    EXPECT_EQ(ages.at(1).value, 1200);
    EXPECT_FALSE(ages.at(1).shopText);
    // A second set of age keys is understood too. Ages that are all zero give no slices, so the
    // chart is empty.
    const QList<DesktopChartSlice> second = stockAgeSlices(homeObj(R"({"within7":2,"m1_3":4})"));
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second.at(1).label, QStringLiteral("1-3月"));
    EXPECT_TRUE(stockAgeSlices(homeObj(R"({"within30":0})")).isEmpty());
    // The brand list is also found when it sits inside another map.
    EXPECT_EQ(brandList(homeObj(R"({"nested":{"brands":[{"brand":"X","count":1}]}})")).size(), 1u);
}

TEST(DashboardHomeRules, OrdersTheToolsByTheStoredRecord)
{
    EXPECT_EQ(homeMenuOrderKey({}, {}, {}), QStringLiteral("dashboard_home_menu_order_v1_guest_default_boss"));
    // The stored order holds an unknown id, a repeat, an empty text and a null. None may reach the
    // page: the two valid ids lead, and the tools not mentioned follow in their default order.
    const QStringList ids =
        readHomeMenuOrderIds(homeObj(R"({"order":["warrantyQuery","myShop","bogus","myShop","",null]})"));
    QStringList shown;
    for (const HomeMenuItem &item : orderHomeMenus(defaultHomeMenus(), ids))
        shown << item.id;
    EXPECT_EQ(shown, (QStringList{"warrantyQuery", "myShop", "community", "recycleQuote", "stocktake", "imeiTrace",
                                  "aiAssistant"}));
    // An order that isn't an array is ignored, even when its text is a valid tool id.
    EXPECT_TRUE(readHomeMenuOrderIds(homeObj(R"({"order":"myShop"})")).isEmpty());
    EXPECT_EQ(moduleForHomeMenu(QStringLiteral("recycleQuote")), QStringLiteral("recycle_price"));
    EXPECT_TRUE(moduleForHomeMenu(QStringLiteral("imeiTrace")).isEmpty());
    // Seven tools fit in one row at 1200; narrower pages wrap them.
    EXPECT_EQ(toolsColumns(1200, 7), 7);
    EXPECT_EQ(toolsColumns(800, 7), 6);
    EXPECT_EQ(toolsColumns(600, 7), 4);
}

TEST(DashboardHomeRules, ReadsTheRecentRows)
{
    const QString host = QStringLiteral("https://cdn.example.com");
    // The photos field is a JSON array written as text, and its empty first entry is skipped. The
    // expected address has 39 characters, so left(40) keeps it whole and anything appended to the
    // result would fail the comparison.
    EXPECT_EQ(recentImageOf(homeObj(R"({"photos":"[\"\",\"/uploads/a/b.jpg\"]"})"), host).left(40),
              QStringLiteral("https://cdn.example.com/uploads/a/b.jpg").left(40));
    // The word "null", a bundled asset path and a bare word without a path all count as no
    // picture.
    for (const char *row : {R"({"image":"null"})", R"({"image":"assets/x.png"})", R"({"image":"abcdefghij"})"})
        EXPECT_TRUE(recentImageOf(homeObj(row), host).isEmpty()) << row;
    // The search passes over the empty first group item and goes on to the second. A full address
    // keeps its own host.
    EXPECT_TRUE(recentImageOf(homeObj(R"({"groupItems":[{},{"images":[{"url":"https://img.example.com/p.png"}]}]})"), host)
                    .startsWith(QStringLiteral("https://img.example.com/p.png")));

    EXPECT_EQ(recentMoneyOf(homeObj(R"({"sale_price":"1,299"})"), {"sale_price", "sold_price", "price", "amount"}),
              QStringLiteral("¥1299"));
    // The first key that holds a value wins, even a zero: the price of 0 is shown, not the amount
    // of 100. An empty text, as in the next case, doesn't count as a value. Unlike formatMoney,
    // this puts no separator in 1299.
    EXPECT_EQ(recentMoneyOf(homeObj(R"({"price":0,"amount":100})"), {"sale_price", "sold_price", "price", "amount"}),
              QStringLiteral("¥0"));
    EXPECT_EQ(recentMoneyOf(homeObj(R"({"sale_price":"","amount":99.5})"), {"sale_price", "sold_price", "price", "amount"}),
              QStringLiteral("¥99.50"));
    EXPECT_EQ(shortTime(QStringLiteral("2024-05-06T12:34:56")), QStringLiteral("05-06 12:34"));
    // A date without a time is returned unchanged.
    EXPECT_EQ(shortTime(QStringLiteral("2024-05-06")), QStringLiteral("2024-05-06"));
    EXPECT_EQ(recentTypeLabel(homeObj(R"({"product_type":"USED_PHONE"})")), QStringLiteral("二手"));
    EXPECT_EQ(recentTypeLabel(homeObj(R"({"product_type":"accessory"})")), QStringLiteral("配件"));
    EXPECT_TRUE(recentTypeLabel(homeObj(R"({"product_type":"phone"})")).isEmpty());
    const json::object row = homeObj(R"({"color":"黑","storage":"256G","imei":"3561","operator_name":"小周"})");
    // The flag only decides whether the operator's name gets the staff prefix; the other parts and
    // their order stay the same.
    EXPECT_EQ(recentMetaOf(row, true), QStringLiteral("黑 · 256G · 3561 · 店员 小周"));
    EXPECT_EQ(recentMetaOf(row, false), QStringLiteral("黑 · 256G · 3561 · 小周"));
    EXPECT_EQ(recentTitleOf(homeObj(R"({"brand":"Apple","model":"iPhone 15"})")), QStringLiteral("Apple iPhone 15"));
    EXPECT_EQ(httpsOf(QStringLiteral("//a.cn/x.png")), QStringLiteral("https://a.cn/x.png"));
    EXPECT_EQ(httpsOf(QStringLiteral("http://a.cn/x.png")), QStringLiteral("https://a.cn/x.png"));
    // A relative path is left alone, because only an address with a host can be moved to https.
    EXPECT_EQ(httpsOf(QStringLiteral("uploads/x.png")), QStringLiteral("uploads/x.png"));
    EXPECT_TRUE(httpsOf(QStringLiteral("null")).isEmpty());
}

TEST(DashboardHomeRules, SizesTypeByTheInterfaceLanguage)
{
    struct Case {
        qreal base;
        std::optional<qreal> uyghur;
        bool isUyghur;
        bool android;
        qreal expected;
    };
    // A size given for Uyghur is used as it stands, on Android too. Without one, the base is
    // scaled: 17 × 0.98 = 16.66. Other languages get 13 × 1.06 = 13.78 off Android and the plain
    // base on it. The products aren't exact in floating point, hence the tolerance.
    for (const Case &c : {Case{13, 11.5, true, false, 11.5}, Case{17, std::nullopt, true, false, 16.66},
                          Case{13, 11.5, false, false, 13.78}, Case{12.5, 11.8, false, true, 12.5},
                          Case{15, 13.8, true, true, 13.8}})
        EXPECT_NEAR(localeFontSize(c.base, c.uyghur, c.isUyghur, c.android), c.expected, 1e-9)
            << c.base << (c.isUyghur ? " ug" : " other") << (c.android ? " android" : "");
}
