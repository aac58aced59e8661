// The inventory operation page's pure rules: route readers and modes, sale-record canonicalisation, detail rows
// and the record merge and price rules.
#include "core/utils/json_value.h"
#include "features/inventory/operation/inventory_detail_specs.h"
#include "features/inventory/operation/inventory_operation_route.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/inventory/sales/inventory_sale_record.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace inventory_operation;

namespace {
namespace inventory_operation_rules_test {

// Checks the page's rules as plain functions, with no widgets, storage or backend. Tests write
// records as JSON text, which obj() parses, and routes as a path with a query map. obj() gives an
// empty object for text that does not parse or is not an object, so a mistyped literal shows up as
// a failed comparison. Many results are compared as serialised JSON, so key order and value types
// count as well as the values.
json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    return value && value->is_object() ? value->as_object() : json::object();
}

InventoryOperationRoute route(const char *path, RouteQuery query = {})
{
    return InventoryOperationRoute(QString::fromUtf8(path), std::move(query));
}

} // namespace inventory_operation_rules_test
} // namespace

using inventory_operation_rules_test::obj;
using inventory_operation_rules_test::route;

TEST(InventoryOperationRoute, ModesAndTitlesFollowThePath)
{
    const char *accessory = "/pages/accessory-entry/accessory-entry";
    struct Case {
        RouteQuery query;
        bool edit;
        const char *title;
    };
    // If the id key is present it decides alone, even when blank: {id:"", productId:"7"} is a new
    // entry. Only when the key is absent does productId make it an edit.
    const Case cases[] = {
        {{{"id", "  "}}, false, "配件入库"},
        {{{"id", ""}, {"productId", "7"}}, false, "配件入库"},
        {{{"productId", "7"}}, true, "编辑配件"},
        {{{"id", "7"}}, true, "编辑配件"},
    };
    for (const Case &c : cases) {
        const InventoryOperationRoute r = route(accessory, c.query);
        EXPECT_EQ(r.isAccessoryEdit(), c.edit) << c.title;
        // Both arguments of entryProductType are empty, so the accessory type has to come from the
        // path.
        EXPECT_EQ(r.entryAppBarTitle(r.entryProductType({}, {})), QString::fromUtf8(c.title));
        EXPECT_TRUE(r.isEntryMode());
    }
    const InventoryOperationRoute saleDetail = route("/pkg-tools/sale-detail/sale-detail", {{"saleRecordId", "5"}});
    EXPECT_TRUE(saleDetail.isDetailMode());
    EXPECT_FALSE(saleDetail.isEntryMode());
    EXPECT_TRUE(saleDetail.loadsDetail());
    // This title is given as a translation key, while the quick menu's title further down is given
    // as ready text. Callers of titleOf() have to handle both.
    EXPECT_EQ(saleDetail.titleOf().key, "saleDetailPage.title");
    EXPECT_EQ(route("/pages/inventory-entry/inventory-entry", {{"type", "new"}}).entryAppBarTitle("new"), "入库新机");
    EXPECT_EQ(route("/pages/inventory-entry/inventory-entry", {{"type", "used"}}).entryProductType({}, {}), "used");
    // A batch entry without a type in its query counts as new phones.
    EXPECT_EQ(route("/pages/batch-entry/batch-entry").entryProductType({}, {}), "new");
    EXPECT_EQ(route("/pages/entry-select/entry-select").titleOf().text, "快捷操作");
    // The value is trimmed and compared without regard to case. In the next case an empty source
    // is still present and blocks the fallback to from, just as a blank id blocks productId.
    EXPECT_TRUE(route("/pages/product-detail/product-detail", {{"from", " Inventory "}}).isInventoryDetailMode());
    EXPECT_FALSE(route("/pages/product-detail/product-detail", {{"source", ""}, {"from", "inventory"}}).isInventoryDetailMode());
}

TEST(InventoryOperationRoute, ShareTokenAndShareType)
{
    // 512 characters is the longest token accepted. One more and the whole token is dropped, not
    // cut, since a shortened token would be a different one.
    const QString token512(512, QLatin1Char('a'));
    const QString token513(513, QLatin1Char('a'));
    const char *detail = "/pages/product-detail/product-detail";
    EXPECT_EQ(route(detail, {{"share_token", token512}}).routeShareToken(), token512);
    EXPECT_EQ(route(detail, {{"share_token", token513}}).routeShareToken(), "");
    EXPECT_EQ(route(detail, {{"share_token", "null"}}).routeShareToken(), "");
    // Unlike id and source, a blank share_token does not block its alias: s is read next and
    // trimmed.
    EXPECT_EQ(route(detail, {{"share_token", " "}, {"s", " t1 "}}).routeShareToken(), "t1");
    EXPECT_EQ(route(detail, {{"share_type", "peer"}}).normalizedShareType(), "peer");
    // An unknown share type becomes empty and is not passed through.
    EXPECT_EQ(route(detail, {{"shareType", "vip"}}).normalizedShareType(), "");
    const InventoryOperationRoute peer = route(detail, {{"shareType", "peer"}, {"s", "tok"}});
    EXPECT_EQ(peer.shareTokenForRouteType("peer"), "tok");
    // The token is handed out only for the share type the route itself carries, so a peer token
    // cannot end up in a customer share.
    EXPECT_EQ(peer.shareTokenForRouteType("customer"), "");
}

TEST(InventoryOperationRoute, PreviewIsReadAlsoWhenEncodedTwice)
{
    const QString json = QStringLiteral(R"({"id":"9","name":"iPhone 15"})");
    const QString once = QString::fromUtf8(QUrl::toPercentEncoding(json));
    const QString twice = QString::fromUtf8(QUrl::toPercentEncoding(once));
    // The router decoded once already: the page sees `once` for a twice-encoded argument.
    EXPECT_EQ(firstNonEmptyText(route("/pages/product-detail/product-detail", {{"preview", once}}).readRoutePreviewDetail(),
                                {"name"}, EmptyTexts::blankOrNull),
              "iPhone 15");
    // One decoding of `twice` still leaves percent-encoded text, which is not JSON, so the result
    // is an empty object and not an error.
    EXPECT_TRUE(decodeQueryMap(twice).empty());
    // A preview that does not parse does not end the search: detail is tried next.
    EXPECT_EQ(firstNonEmptyText(route("/pages/add-sale/add-sale", {{"preview", "{bad"}, {"detail", json}})
                                    .readRoutePreviewDetail(),
                                {"id"}, EmptyTexts::blankOrNull),
              "9");
    EXPECT_EQ(decodeRouteText(QStringLiteral(" 100%")), "100%"); // a bad escape keeps the text
    EXPECT_EQ(decodeRouteText(QStringLiteral("%E5%8D%8E%E4%B8%BA")), "华为");
}

TEST(InventoryRecordRules, UserIdsAndFirstNonEmpty)
{
    // The prefix is removed only if something follows it. Without that rule this input would turn
    // into an empty id.
    EXPECT_EQ(normalizeUserId("store_user_"), "store_user_");
    EXPECT_EQ(normalizeUserId("store_user_ 42 "), "42");
    EXPECT_EQ(normalizeUserId("undefined"), "");
    // blankOrNull skips blanks and the word "null" but lets "undefined" through, whereas
    // normalizeUserId above rejects it.
    EXPECT_EQ(firstNonEmptyText(QStringList{" ", "null", "undefined", "x"}, EmptyTexts::blankOrNull), "undefined");
}

TEST(InventoryRecordRules, MergesKeepMeaningfulValues)
{
    // The second map wins only where its value says something. "null", a blank, an empty list, an
    // empty object and "undefined" leave the base alone, while false is a real value and is added
    // as f.
    const json::object base = obj(R"({"a":"1","b":"2","c":[1],"d":{"x":1},"e":0})");
    const json::object over = obj(R"({"a":"null","b":" ","c":[],"d":{},"e":"undefined","f":false})");
    const json::object merged = mergeMeaningfulMaps(base, over);
    EXPECT_EQ(toJsonText(merged), R"({"a":"1","b":"2","c":[1],"d":{"x":1},"e":0,"f":false})");
    // Here the first map has priority: its blank a is filled with "new", but "keep" is not
    // replaced by "lost".
    const json::object missing = mergeMissingMeaningfulMaps(obj(R"({"a":"","b":"keep"})"), obj(R"({"a":"new","b":"lost"})"));
    EXPECT_EQ(toJsonText(missing), R"({"a":"new","b":"keep"})");
    // An empty product is not unwrapped, as that would lose the id beside it. In the next case
    // data is a number and is passed over, and the search goes on through detail and record.
    EXPECT_EQ(toJsonText(normalizeDetailMap(obj(R"({"id":1,"product":{}})"))), R"({"id":1,"product":{}})");
    EXPECT_EQ(toJsonText(normalizeDetailMap(obj(R"({"data":1,"detail":{"record":{"id":2}}})"))), R"({"id":2})");
}

TEST(InventoryRecordRules, PriceTextsAndFlags)
{
    const json::value zero("0");
    const json::value wholesale("12.50");
    // Zero means no price was set, so the next candidate is used. If zero is the sole candidate
    // the result is empty text, not "0".
    EXPECT_EQ(firstEditOptionalPriceText({&zero, &wholesale}), "12.5");
    const json::value commas("1,299.00");
    EXPECT_EQ(firstEditOptionalPriceText({&commas}), "1299");
    EXPECT_EQ(firstEditOptionalPriceText({&zero}), "");
    EXPECT_EQ(formatCompactNumber(12.345), "12.35");
    const json::value yes(" YES ");
    const json::value two("2");
    // Fractions are cut off, not rounded: 1.9 gives 1.
    const json::value fraction(1.9);
    const json::value no("false");
    EXPECT_EQ(flagInt(&yes), 1);
    EXPECT_EQ(flagInt(&two), 2);
    EXPECT_EQ(flagInt(&fraction), 1);
    EXPECT_EQ(flagInt(&no), 0);
    EXPECT_EQ(flagInt(nullptr), 0);
    // A number beyond int is clamped, never wrapped to a negative one.
    const json::value huge(1e20);
    const json::value hugeNegative(-1e20);
    // 2 to the power of 40 has 32 zero low bits, so plain narrowing would typically give 0 and
    // turn a set flag into an unset one.
    const json::value wide(std::int64_t(1) << 40);
    EXPECT_EQ(flagInt(&huge), std::numeric_limits<int>::max());
    EXPECT_EQ(flagInt(&hugeNegative), std::numeric_limits<int>::min());
    EXPECT_EQ(flagInt(&wide), std::numeric_limits<int>::max());
}

TEST(InventoryRecordRules, ImagesAreDistinctAndLimited)
{
    // Covers the accepted shapes: a plain address, an object with a url, and a list held as JSON
    // text. The unparsable images_json is skipped without losing the others, and mainImage repeats
    // the first address, so three remain.
    const json::object record = obj(R"({"images":["https://a/1.png",{"url":"https://a/2.png"}],
        "photos":"[\"https://a/3.png\"]","images_json":"not json","mainImage":"https://a/1.png"})");
    EXPECT_EQ(detailImages(record), (QStringList{"https://a/1.png", "https://a/2.png", "https://a/3.png"}));
    // photos is read as JSON text only; a real array under that key gives no images.
    EXPECT_TRUE(detailImages(obj(R"({"photos":["https://a/4.png"]})")).isEmpty());
    // Blanks are dropped before counting and duplicates are kept, so nine inputs end after the
    // sixth usable one, "e". Removing duplicates is left to detailImages.
    EXPECT_EQ(limitProductImages({"a", " ", "b", "b", "c", "d", "e", "f", "g"}), (QStringList{"a", "b", "b", "c", "d", "e"}));
    EXPECT_TRUE(hasRenderableDetail(obj(R"({"images":["https://a/1.png"]})")));
    // A price alone is not enough to show a detail, while a single image is.
    EXPECT_FALSE(hasRenderableDetail(obj(R"({"price":"1"})")));
}

TEST(InventorySaleRecord, CanonicalRecordsByTable)
{
    struct Case {
        const char *source;
        const char *expected;
    };
    const Case cases[] = {
        // A sale: generic operator and time are the seller and the sale time; the walk-in customer.
        {R"({"sale_id":"S1","operator_name":"小王","created_at":"2026-01-02 10:00"})",
         R"({"sale_record_id":"S1","customer_name":"散客","created_at":"2026-01-02 10:00","sale_date":"2026-01-02 10:00",)"
         R"("operator_name":"小王","sale_operator_name":"小王"})"},
        // A product: the same words are the stock-in person and time.
        {R"({"id":7,"operator_name":"小李","created_at":"2026-01-01"})",
         R"({"product_id":7,"inventory_operator_name":"小李","inventory_date":"2026-01-01"})"},
        // extra_cost 0 alone looks like a sale.
        {R"({"extra_cost":0})", R"({"customer_name":"散客","extra_cost":0})"},
        // Found through the envelope.
        {R"({"data":{"sale_record":{"sale_record_id":"R9","customer_name":"张三","total_amount":"99"}}})",
         R"({"sale_record_id":"R9","customer_name":"张三","total_amount":"99"})"},
        // A product's remark is never the sale's notes.
        {R"({"id":7,"remark":"机身划痕"})", R"({"product_id":7})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toJsonText(buildSaleRecordSeed(obj(c.source))), c.expected) << c.source;
    // The counterpart of the last table row: with a sale_id the record is a sale, and its remark
    // does become the notes.
    EXPECT_EQ(firstNonEmptyText(normalizeSaleRecord(obj(R"({"sale_id":"1","remark":"送膜"})")), {"notes"},
                                EmptyTexts::blankOrNull),
              "送膜");
    // The search through envelopes is limited. A sale_id below `a` and four levels of data is not
    // found, and the result is empty.
    EXPECT_TRUE(extractSaleRecordPayload(obj(R"({"a":{"data":{"data":{"data":{"data":{"sale_id":"1"}}}}}})")).empty());
    // Only stock-in fields pass: the sale price is left out, and so is the blank date, which could
    // otherwise overwrite a known one.
    EXPECT_EQ(toJsonText(saleInventoryOperatorFallback(obj(R"({"inventory_operator_name":"A","sale_price":"1","inventory_date":""})"))),
              R"({"inventory_operator_name":"A"})");
    EXPECT_EQ(toJsonText(buildSupplierSeed(obj(R"({"supplier":"省级代理"})"))), R"({"name":"省级代理"})");
}

TEST(InventorySaleRecord, StoredHandOffAgeAndShape)
{
    // A fixed clock makes the limit exact: an age of 29,999 ms is fresh and 30,000 ms is not.
    const qint64 now = 1'800'000'000'000;
    const auto stored = [](qint64 timestamp) {
        json::object map = obj(R"({"product":{"id":"","name":"x"},"sale_id":"S2","product_id":"P3"})");
        // The timestamp is stored as text here, so the age check must accept digits in a string as
        // well as a number.
        map["timestamp"] = QString::number(timestamp).toStdString();
        return map;
    };
    EXPECT_TRUE(isFreshSaleDetailSeed(stored(now - 29'999), now));
    EXPECT_FALSE(isFreshSaleDetailSeed(stored(now - 30'000), now));
    EXPECT_FALSE(isFreshSaleDetailSeed(stored(0), now));
    // The product's blank id is filled from product_id "P3", and sale_id is renamed to
    // sale_record_id. The timestamp is not carried into the seed.
    EXPECT_EQ(toJsonText(extractStoredSaleDetailSeed(stored(now))),
              R"({"id":"P3","name":"x","sale_record_id":"S2","product_id":"P3"})");
}

TEST(InventoryDetailSpecs, SemanticKeysMaskAndRows)
{
    // Case, spaces, slashes, hyphens and a trailing full-width colon make no difference, and the
    // Chinese term maps to the same key. This lets differently written labels be recognised as one
    // row.
    for (const char *labelText : {"IMEI/条码", "IMEI 条码", "IMEI-条码", "imei：", "串号"})
        EXPECT_EQ(inventorySpecSemanticKey(QString::fromUtf8(labelText)), "imei") << labelText;
    EXPECT_EQ(inventorySpecSemanticKey("型号："), "model");
    EXPECT_EQ(inventorySpecSemanticKey("Serial Number"), "serial_number");
    EXPECT_EQ(inventorySpecSemanticKey("   "), "");
    const json::value imei("356100730937826");
    const json::value shortCode("1234");
    const json::value nullText("null");
    // Only the last four characters stay readable, behind four stars. A value of just four
    // characters is returned as it is.
    EXPECT_EQ(maskImei(&imei), "****7826");
    EXPECT_EQ(maskImei(&shortCode), "1234");
    EXPECT_EQ(maskImei(&nullText), "");

    const auto rows = detailSpecs(obj(R"({"battery_health":"92","imei":"356100730937826","operator_name":"演示店主",
        "created_at":"2026/01/24 13:33:05","remark":"送壳"})"));
    const auto value = [&rows](const char *title) {
        for (const DetailSpecRow &row : rows)
            if (row.first == QString::fromUtf8(title))
                return row.second;
        // A missing row gives an empty string, so the comparisons below fail with a clear message.
        return QString();
    };
    EXPECT_EQ(value("IMEI"), "****7826");
    EXPECT_EQ(value("入库员"), "演示店主");
    // The time is rewritten with dashes and cut to the minute.
    EXPECT_EQ(value("入库时间"), "2026-01-24 13:33");
    EXPECT_EQ(value("备注"), "送壳");
    // The battery row is found by its value and not by its title, so the test checks the added
    // percent sign without fixing the label.
    bool batteryShown = false;
    for (const DetailSpecRow &row : rows)
        batteryShown |= row.second == QLatin1String("92%");
    EXPECT_TRUE(batteryShown);

    // The custom label 操作员 stands for the same thing as the built-in stock-in operator row, so the
    // built-in row is left out and the person is not listed twice.
    const auto withOperator = detailSpecs(obj(R"({"custom_specs":{"操作员":"小张"},"operator_name":"演示店主"})"));
    QStringList titles;
    for (const DetailSpecRow &row : withOperator)
        titles << row.first;
    EXPECT_TRUE(titles.contains("操作员")) << titles.join(',').toStdString();
    EXPECT_FALSE(titles.contains("入库员"));
    // Text that cannot be read as a time is returned unchanged and not blanked.
    EXPECT_EQ(formatNewPhoneInboundTime("明天下午"), "明天下午");
}
