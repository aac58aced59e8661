// The new-phone stock rules: unit normalising, the page's model rule, search values and totals, the preview
// seed, the prefetch entry's age and store, and the drawer's height, hit-test and blank-tap rules.
#include "core/auth/session_fixture.h"
#include "core/storage/app_storage.h"
#include "features/inventory/new_phone/new_phone_sale_drawer.h"
#include "features/inventory/new_phone/new_phone_stock.h"
#include "support/async_test.h"

#include <QDateTime>
#include <QTimeZone>

namespace {
namespace new_phone_stock_test {

// Feeds small JSON literals and hand-made keys straight into the stock and drawer functions,
// without opening a page. Rows usually pass through normalizeItem with apple15 as the page's
// model, and the result then goes to the filter, the totals or the search index, so a change in
// normalising shows up in several tests. The two prefetch tests need the session fixture because
// their entries travel through AppStorage; they pass the current time in as a number, so ages do
// not depend on the clock.
json::object npRecord(std::string_view text)
{
    // The text must be valid JSON with an object at the top: the parse result is dereferenced at
    // once and as_object accepts nothing else.
    return parseJson(text)->as_object();
}

// The two spaces in the model are deliberate. Rows below spell it "iphone 15 pro" with single
// spaces and must still match, so runs of spaces and letter case may not count in the comparison.
// The empty third part means the page has no category.
const NewPhoneStock::ModelKey apple15{QStringLiteral("Apple"), QStringLiteral("iPhone  15 Pro"), {}};

class Fixture : public SessionFixture
{
protected:
    // Writes raw text under the key instead of going through cachePrefetchItems, so a test can
    // store entries with no ts, no store or broken JSON.
    void storeEntry(const NewPhoneStock::ModelKey &key, std::string_view entry)
    {
        runTask(AppStorage::setString(NewPhoneStock::prefetchKey(key), QString::fromUtf8(entry.data(), entry.size())));
    }
};

} // namespace new_phone_stock_test
} // namespace

using new_phone_stock_test::npRecord;
using new_phone_stock_test::apple15;
using NewPhoneStockTest = new_phone_stock_test::Fixture;

TEST(NewPhoneStockRules, NormalisesPricesAndStaysTheSameWhenNormalisedAgain)
{
    struct Case {
        const char *row;
        const char *key;
        const char *expected;
    };
    // Zero is treated differently by field: a cost of 0 is a real cost and stays "0", while a
    // retail of 0 counts as missing, so sale_price is tried next and otherwise the field is blank.
    // "1,299.50" loses its comma and trailing zero, but "abc" is kept as typed. A remark that is a
    // test marker gives way to notes.
    const Case cases[] = {
        {R"({"cost":"1,299.50"})", "cost_price", "1299.5"},
        {R"({"cost":0,"cost_price":""})", "cost_price", "0"},
        {R"({"cost":"abc"})", "cost_price", "abc"},
        {R"({"retail":0,"sale_price":"1999"})", "retail_price", "1999"},
        {R"({"retail":0})", "retail_price", ""},
        {R"({"wholesale_price":"1500.00"})", "transfer_price", "1500"},
        {R"({"category_name":"Mate 60"})", "model", "Mate 60"},
        {R"({})", "brand", "Apple"},
        {R"({"supplier":{"name":"华强北"}})", "supplier_name", "华强北"},
        {R"({"remark":"[TEST_DEMO_1] source=x type=y","notes":"有划痕"})", "remark", "有划痕"},
        {R"({"created_at":"2024/05/06 09:03:00"})", "inbound_time_text", "2024-05-06 09:03"},
    };
    for (const Case &c : cases) {
        const json::object once = NewPhoneStock::normalizeItem(npRecord(c.row), apple15);
        EXPECT_EQ(firstNonEmptyText(once, {c.key}, EmptyTexts::blank), QString::fromUtf8(c.expected)) << c.row;
        // Normalising must be idempotent, because a unit that has been through it once may be
        // passed in again: "1299.5" has to stay "1299.5" and the filled-in brand must not change.
        EXPECT_EQ(NewPhoneStock::normalizeItem(once, apple15), once) << c.row;
    }
}

TEST(NewPhoneStockRules, InboundTimeIsShownLocallyAndUnparsableTextsComeBack)
{
    EXPECT_EQ(NewPhoneStock::formatInboundTime(QStringLiteral("null")), QString());
    // Single-digit months do not parse here, so the text comes back merely trimmed and is not
    // padded to 2024-05-06.
    EXPECT_EQ(NewPhoneStock::formatInboundTime(QStringLiteral(" 2024-5-6 09:03 ")), QStringLiteral("2024-5-6 09:03"));
    EXPECT_EQ(NewPhoneStock::formatInboundTime(QStringLiteral("soon")), QStringLiteral("soon"));
    // The expected text is worked out with toLocalTime, so the test holds in any time zone; at
    // UTC+8, 01:02Z reads 09:02.
    const QDateTime utc(QDate(2024, 5, 6), QTime(1, 2), Qt::UTC);
    EXPECT_EQ(NewPhoneStock::formatInboundTime(QStringLiteral("2024-05-06T01:02:00Z")),
              utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

TEST(NewPhoneStockRules, ThePageRuleDropsSoldUnitsAndOtherModels)
{
    // Normalising comes first because it fills a missing brand from the page's key; the filter
    // then sees a complete unit.
    const auto unit = [](std::string_view row, const NewPhoneStock::ModelKey &key) {
        return NewPhoneStock::matchesFilter(NewPhoneStock::normalizeItem(npRecord(row), key), key);
    };
    EXPECT_TRUE(unit(R"({"brand":"apple","model":"iphone 15 pro"})", apple15));
    EXPECT_TRUE(unit(R"({"model":"iPhone 15 Pro"})", apple15)); // no brand: the page's
    EXPECT_FALSE(unit(R"({"brand":"apple","model":"iphone 15 pro","status":" Sold "})", apple15));
    // The model has to match as a whole: "iphone 15" is the start of "iPhone 15 Pro" but is
    // another model.
    EXPECT_FALSE(unit(R"({"brand":"apple","model":"iphone 15"})", apple15));
    // Once the key has a category, the category decides alone. Matching brand and model do not
    // save a unit of category 8, and a Huawei P60 of category 7 is let in.
    const NewPhoneStock::ModelKey category{QStringLiteral("Apple"), QStringLiteral("iPhone 15 Pro"), QStringLiteral("7")};
    EXPECT_FALSE(unit(R"({"brand":"Apple","model":"iPhone 15 Pro","category_id":8})", category));
    EXPECT_TRUE(unit(R"({"brand":"Huawei","model":"P60","category_id":"7"})", category));
}

TEST(NewPhoneStockRules, SeedsComeFromGroupItemsOrANewPhonePreview)
{
    // Of the four group items, the string and the empty object are skipped, which leaves two.
    // Without groupItems the preview itself becomes the single seed, provided its product_type is
    // "new" in any letter case.
    EXPECT_EQ(NewPhoneStock::seedItemsFromPreview(npRecord(R"({"groupItems":[{"id":1},"x",{},{"id":2}]})")).size(), 2u);
    EXPECT_EQ(NewPhoneStock::seedItemsFromPreview(npRecord(R"({"id":3,"product_type":"NEW"})")).size(), 1u);
    EXPECT_TRUE(NewPhoneStock::seedItemsFromPreview(npRecord(R"({"id":4,"product_type":"used"})")).empty());
}

TEST(NewPhoneStockRules, TotalsAndSearchFollowTheKeyword)
{
    EXPECT_EQ(NewPhoneStock::totalCostText({}), QStringLiteral("0"));
    json::array units;
    // Costs are summed first and rounded last: 1000.4 + 1000.2 = 2000.6 gives 2001, whereas
    // rounding each unit first would give 2000. The unparsable "abc" adds nothing.
    for (const char *row : {R"({"id":1,"color":"黑色","cost":"1000.4","imei":"861234567890123","supplier_name":"华强北"})",
                            R"({"id":2,"color":"白色","cost_price":1000.2,"custom_specs":{"内存":"256G"},"operator_name":"小王"})",
                            R"({"id":3,"color":"蓝色","cost":"abc","remark":"iPhone 15 Pro 展示机"})"})
        units.push_back(NewPhoneStock::normalizeItem(npRecord(row), apple15));
    EXPECT_EQ(NewPhoneStock::totalCostText(units), QStringLiteral("2001"));

    NewPhoneStock::NewPhoneUnitIndex index;
    index.reset(units);
    struct Case {
        const char *keyword;
        QList<int> expected;
    };
    // The expected numbers are positions in units, not ids. "567890" sits in the middle of the
    // first unit's imei, "256G" is a value inside custom_specs, and "苹果15" must find the remark
    // that says "iPhone 15 Pro" although it shares no Chinese text with it.
    const Case cases[] = {
        {"", {0, 1, 2}},       {" 华强北 ", {0}}, {"567890", {0}}, {"256G", {1}}, {"小王", {1}},
        {"Apple", {2}} /* only the remark naming an iPhone: the brand field is not searched */,
        {"苹果15", {2}},   {"白色", {1}},
    };
    for (const Case &c : cases) {
        const NewPhoneStock::VisibleState state = index.visibleState(QString::fromUtf8(c.keyword));
        EXPECT_EQ(state.items, c.expected) << c.keyword;
        EXPECT_EQ(state.searchText, QString::fromUtf8(c.keyword).trimmed());
        // The index answers exactly what the matcher answers over the unit's search values.
        for (int i = 0; i < index.size(); ++i) {
            EXPECT_EQ(state.items.contains(i), SearchMatcher::matchesKeyword(state.searchText,
                                                                             NewPhoneStock::searchValues(index.unit(i))))
                << c.keyword << " unit " << i;
        }
    }
    // The total covers the visible units: only the white one is left, and its 1000.2 rounds to
    // 1000.
    EXPECT_EQ(index.visibleState(QStringLiteral("白色")).visibleTotalCost, QStringLiteral("1000"));
}

TEST(NewPhoneStockRules, QueryAsksByCategoryElseByBrandAndModel)
{
    // With a category, the brand is left out of the query and the id is trimmed.
    EXPECT_EQ(NewPhoneStock::inventoryQuery({QStringLiteral("Apple"), {}, QStringLiteral(" 7 ")}, QStringLiteral("s1")),
              npRecord(R"({"store_id":"s1","product_type":"new","category_id":"7"})"));
    // A blank model is omitted altogether; comparing whole objects would catch an empty "model"
    // entry.
    EXPECT_EQ(NewPhoneStock::inventoryQuery({QStringLiteral(" Apple "), {}, {}}, QStringLiteral("s1")),
              npRecord(R"({"store_id":"s1","product_type":"new","brand":"Apple"})"));
}

TEST_F(NewPhoneStockTest, PrefetchEntriesAgeOutAndBelongToOneStore)
{
    const qint64 now = 1'700'000'000'000;
    const QString store = QStringLiteral("store_user_12");
    // "used" tells whether the read returns the items, "kept" whether the entry is still in
    // storage afterwards.
    struct Case {
        const char *name;
        std::string entry;
        bool used;
        bool kept;
    };
    const std::string items = R"("items":[{"id":1},"x"])";
    // The age limit is inclusive: 600000 ms is still used, 600001 ms is refused and the entry
    // removed. A missing ts does not age, but a missing or different store_id also removes the
    // entry. Text that is not JSON is ignored and left in place. The "x" among the items is
    // dropped, hence a size of 1.
    const Case cases[] = {
        {"exactly ten minutes", R"({"store_id":"store_user_12","ts":)" + std::to_string(now - 600000) + "," + items + "}", true, true},
        {"a millisecond older", R"({"store_id":"store_user_12","ts":)" + std::to_string(now - 600001) + "," + items + "}", false, false},
        {"no ts", R"({"store_id":"store_user_12",)" + items + "}", true, true},
        {"another store", R"({"store_id":"store_user_99","ts":)" + std::to_string(now) + "," + items + "}", false, false},
        {"no store", R"({"ts":)" + std::to_string(now) + "," + items + "}", false, false},
        {"not JSON", "{oops", false, true},
    };
    for (const Case &c : cases) {
        storeEntry(apple15, c.entry);
        const json::array read = NewPhoneStock::readPrefetchItems(apple15, store, now);
        EXPECT_EQ(read.size(), c.used ? 1u : 0u) << c.name;
        // The read hands back its items directly, so events are pumped to let a removal finish
        // before storage is checked.
        pumpEvents(5);
        EXPECT_EQ(AppStorage::getString(NewPhoneStock::prefetchKey(apple15)).has_value(), c.kept) << c.name;
    }
}

TEST_F(NewPhoneStockTest, PrefetchIsWrittenForABrandOrModelWithUnitsOnly)
{
    const json::array units{npRecord(R"({"id":1})")};
    // A key with a category but neither brand nor model gets no entry.
    const NewPhoneStock::ModelKey byCategory{{}, {}, QStringLiteral("7")};
    runTask(NewPhoneStock::cachePrefetchItems(byCategory, QStringLiteral("s"), units, 5));
    EXPECT_FALSE(AppStorage::getString(NewPhoneStock::prefetchKey(byCategory)).has_value());
    runTask(NewPhoneStock::cachePrefetchItems(apple15, QStringLiteral("s"), units, 5));
    EXPECT_EQ(NewPhoneStock::readPrefetchItems(apple15, QStringLiteral("s"), 5).size(), 1u);
    // Must come after the read for "s": reading for another store removes the entry, as the
    // previous test shows.
    EXPECT_TRUE(NewPhoneStock::readPrefetchItems(apple15, QStringLiteral("t"), 5).empty());
}

TEST(NewPhoneDrawerRules, PanelHeightTapsAndLift)
{
    // The height is held between bounds: a tall 1000 stops at 560, a short 350 still gets 320, and
    // 600 gives 480 in between.
    EXPECT_EQ(NewPhoneDrawerRules::maxDrawerHeight(1000), 560);
    EXPECT_EQ(NewPhoneDrawerRules::maxDrawerHeight(350), 320);
    EXPECT_EQ(NewPhoneDrawerRules::maxDrawerHeight(600), 480);

    // The field spans 100 to 300 across and 100 to 130 down, and its hit area reaches 8 further on
    // each side. The left edge at 92 belongs to it, the right edge at 308 does not.
    const QList<QRectF> fields{QRectF(100, 100, 200, 30)};
    EXPECT_TRUE(NewPhoneDrawerRules::insideAnyField({92, 92}, fields));
    EXPECT_TRUE(NewPhoneDrawerRules::insideAnyField({307.9, 137.9}, fields));
    EXPECT_FALSE(NewPhoneDrawerRules::insideAnyField({308, 120}, fields));
    EXPECT_FALSE(NewPhoneDrawerRules::insideAnyField({91.9, 120}, fields));

    using NewPhoneDrawerRules::blankPointerUpDismisses;
    // Moving by 2 each way is a tap, moving 20 down is a drag. A drag dismisses even where a tap
    // would have landed on a field.
    const QPointF down(10, 10);
    EXPECT_TRUE(blankPointerUpDismisses(down, false, {12, 12}, true, false, false));  // a tap beside the fields
    EXPECT_FALSE(blankPointerUpDismisses(down, false, {12, 12}, true, true, false));  // a tap on a field
    EXPECT_TRUE(blankPointerUpDismisses(down, false, {10, 30}, true, true, false));   // a drag, once
    EXPECT_FALSE(blankPointerUpDismisses(down, true, {10, 30}, true, true, true));
    EXPECT_FALSE(blankPointerUpDismisses(down, false, {12, 12}, false, false, false)); // no keyboard: nothing
    EXPECT_TRUE(NewPhoneDrawerRules::pointerMoveDismisses(down, false, {10, 25}, true));
    // The same move of 15 does nothing once the flag is set, so one gesture dismisses once.
    EXPECT_FALSE(NewPhoneDrawerRules::pointerMoveDismisses(down, true, {10, 25}, true));

    EXPECT_EQ(NewPhoneDrawerRules::keyboardLift(true, 0, false, std::nullopt, QStringLiteral("salePrice"), 0, 800), 0);
    // The lift is a share of the keyboard's height that depends on the focused field: 120 of 300
    // is 0.4 for extraCost, while a field with no ratio of its own gets 0.3.
    EXPECT_DOUBLE_EQ(NewPhoneDrawerRules::keyboardLift(true, 300, false, std::nullopt, QStringLiteral("extraCost"), 0, 800), 120);
    EXPECT_EQ(NewPhoneDrawerRules::keyboardLift(true, 300, true, std::nullopt, QStringLiteral("extraCost"), 0, 800), 0);
    EXPECT_DOUBLE_EQ(NewPhoneDrawerRules::liftRatio(QStringLiteral("other")), 0.3);

    // A gain has its plus before the currency sign, a loss has its minus after it, and whole
    // amounts show no decimals.
    EXPECT_EQ(NewPhoneDrawerRules::profitText(400), QStringLiteral("+￥400"));
    EXPECT_EQ(NewPhoneDrawerRules::profitText(-500), QStringLiteral("￥-500"));
    EXPECT_EQ(NewPhoneDrawerRules::profitText(0.5), QStringLiteral("+￥0.5"));
}
