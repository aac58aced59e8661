#include "features/shop/data/shop_pagination.h"
#include "features/shop/data/shop_product_records.h"

#include <gtest/gtest.h>

namespace {
namespace shop_product_records_test {

json::object shopRecord(const char *text)
{
    return parseJson(QByteArray(text))->as_object();
}

json::array parseList(const char *text)
{
    return parseJson(QByteArray(text))->as_array();
}

QString field(const json::value &record, std::string_view key)
{
    return valueText(member(record, key));
}

} // namespace shop_product_records_test
} // namespace

using shop_product_records_test::field;
using shop_product_records_test::shopRecord;
using shop_product_records_test::parseList;

TEST(ShopProductRecords, MergesPagesByIdKeepingFirstPlaces)
{
    const json::array merged = mergeShopProductsById(parseList(R"([{"id":1,"n":"A"},{"n":"B"}])"),
                                                     parseList(R"([{"id":"1","n":"A2"},{"id":2,"n":"C"},{"n":"D"},{"id":"null","n":"E"}])"));
    QStringList names;
    for (const json::value &item : merged)
        names << field(item, "n");
    EXPECT_EQ(names, (QStringList{"A2", "B", "C", "D", "E"}));
}

TEST(ShopProductRecords, GroupsNewPhonesOfOneModelWithRanges)
{
    json::array items;
    for (const char *row : {R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":5000,"quantity":1})",
                            R"({"id":2,"name":"壳","product_type":"accessory","retail_price":30,"quantity":5})",
                            R"({"id":3,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":5200,"quantity":2})",
                            R"({"id":4,"product_type":"new","retail_price":100})",
                            R"({"id":5,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":0,"quantity":1})"})
        items.push_back(shop_records::normalizeProduct(shopRecord(row)));
    const json::array grouped = shop_records::groupNewPhones(items);
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_EQ(field(grouped[0], "id"), "group_apple_iphone 15");
    EXPECT_EQ(field(grouped[0], "quantity"), "4");
    EXPECT_EQ(field(grouped[0], "retail"), "5000-5200");
    EXPECT_EQ(field(grouped[0], "isGrouped"), "true");
    EXPECT_EQ(grouped[0].at("groupItems").as_array().size(), 3u);
    EXPECT_EQ(field(grouped[1], "id"), "2"); // the others keep their order
    EXPECT_EQ(field(grouped[2], "id"), "4"); // a new phone without brand and model comes last

    struct Range {
        double min, max;
        const char *text;
    };
    for (const Range &range : {Range{5000, 5000.00004, "5000"}, Range{4999.5, 5000, "4999.50-5000"},
                               Range{std::numeric_limits<double>::infinity(), 0, ""}})
        EXPECT_EQ(shop_records::rangeText(range.min, range.max), range.text) << range.text;
}

TEST(ShopProductRecords, ReadersAndNormalising)
{
    EXPECT_EQ(shop_records::first(shopRecord(R"({"a":null,"b":"  ","c":"null","d":" A "})"), {"a", "b", "c", "d"}), "A");
    const json::value seven = "7", sevenNine = 7.9, sevenNineText = "7.9";
    EXPECT_EQ(shop_records::toInt(&seven), 7);
    EXPECT_EQ(shop_records::toInt(&sevenNine), 7);
    EXPECT_EQ(shop_records::toInt(&sevenNineText), 0);
    EXPECT_EQ(shop_records::https("//cdn/x.png"), "https://cdn/x.png");
    EXPECT_EQ(shop_records::https("http://a/b"), "https://a/b");
    EXPECT_EQ(shop_records::https("https://a/b"), "https://a/b");

    const json::value joined = "a.jpg,b.jpg|a.jpg";
    EXPECT_EQ(shop_records::extractImages(&joined), (QStringList{"a.jpg", "b.jpg"}));
    const json::value nested = shopRecord(R"({"url":"u1","images":["u2",{"src":"u3"}]})");
    EXPECT_EQ(shop_records::extractImages(&nested), (QStringList{"u1", "u2", "u3"}));

    const json::object stock = shop_records::normalizeProduct(shopRecord(R"({"quantity":0,"stock_quantity":"3"})"));
    EXPECT_EQ(field(stock, "quantity"), "3");
    EXPECT_EQ(field(shop_records::normalizeProduct(shopRecord(R"({"model":"X"})")), "quantity"), "0");
}

// The canonical fields hold what the reader `first` gives for their source keys, whatever the stored value:
// texts padded with ASCII or wide spaces, "null", numbers of every kind, a leading byte order mark.
TEST(ShopProductRecords, NormalisedFieldsReadLikeFirst)
{
    const char *values[] = {R"("Apple")", R"(" 华为 ")", R"("\u3000小米\u3000")", R"("\u00a0vivo")", R"("\ufeffOPPO")",
                            R"("null")", R"("NULL")", R"(" null ")", R"("")", R"("\t")", R"(42)", R"(-7)", R"(18446744073709551615)",
                            R"(3.5)", R"(true)", R"(null)", R"(["a"])", R"("（全新）")", R"("𝄞")"};
    for (const char *value : values) {
        const QByteArray text = QByteArray(R"({"brand":)") + value + R"(,"brand_name":"Fallback","id":)" + value +
                                R"(,"retail":)" + value + "}";
        const json::object record = shopRecord(text.constData());
        const json::object normalized = shop_records::normalizeProduct(record);
        EXPECT_EQ(field(normalized, "brand"), shop_records::first(record, {"brand", "brand_name"})) << value;
        EXPECT_EQ(field(normalized, "id"), shop_records::first(record, {"id", "product_id", "goods_id"})) << value;
        EXPECT_EQ(field(normalized, "retail"), shop_records::first(record, {"retail_price", "retail", "price"})) << value;
        EXPECT_TRUE(normalized.at("brand").is_string()) << value;
    }
}

TEST(ShopProductRecords, MoneyTexts)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1,299", "¥1299"},     {"1299.5", "¥1299.50"}, {"1200-1500", "1200-1500"}, {"1200-1200", "¥1200"},
        {"面议", "¥面议"},      {"¥88", "¥88"},         {"0.0", ""},                {"-5", ""},
        {"null", ""},           {"", ""},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(shop_records::money(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
    EXPECT_EQ(shop_records::money(nullptr), "");
}

TEST(ShopProductRecords, CategoriesFromServerAndFromItems)
{
    const json::array server = shop_records::buildCategories(
        shopRecord(R"({"data":{"categories":[{"id":"all","count":30},{"id":5,"name":"苹果","count":10},{"name":"配件","count":10},{"id":7,"count":3}]}})"),
        {});
    QStringList chips;
    for (const json::value &chip : server)
        chips << field(chip, "name") + QLatin1Char(':') + field(chip, "count") + QLatin1Char(':') + field(chip, "server_filter_id");
    EXPECT_EQ(chips, (QStringList{"全部:30:all", "苹果:10:5", "配件:10:n_配件", "其他:3:7"}));

    json::array items;
    items.push_back(shop_records::normalizeProduct(shopRecord(R"({"id":1,"category_id":9,"category_name":"手机壳","quantity":0})")));
    items.push_back(shop_records::normalizeProduct(shopRecord(R"({"id":2,"category_id":9,"category_name":"手机壳","quantity":2})")));
    items.push_back(shop_records::normalizeProduct(shopRecord(R"({"id":3,"category_id":4,"category_name":"耳机","quantity":1})")));
    const json::array local = shop_records::buildCategories({}, items);
    EXPECT_EQ(field(local[1], "id"), "9");
    EXPECT_EQ(field(local[1], "count"), "3");
    EXPECT_EQ(field(local[0], "count"), "4");
    EXPECT_EQ(shop_records::visibleProducts(items, "9", local).size(), 2u);
    EXPECT_EQ(shop_records::visibleProducts(items, "all", local).size(), 3u);
    EXPECT_TRUE(shop_records::visibleProducts(items, "missing", local).empty());
}

TEST(ShopProductRecords, WhoseShopAndPaging)
{
    struct Case {
        const char *userId, *owner, *storeId;
        QStringList expected;
    };
    for (const Case &c : {Case{"", "", "store_user_", {}}, Case{"", "", "store_user_88", {"88"}},
                          Case{"12", "", "store_user_12", {"12"}}, Case{"0", "null", "", {}},
                          Case{"5", "6", "store_user_7", {"5", "6", "7"}}})
        EXPECT_EQ(shop_records::targetCandidates(c.userId, c.owner, c.storeId), c.expected) << c.storeId;

    const json::object silent = shopRecord(R"({"data":{"products":[]}})");
    EXPECT_FALSE(shop_records::hasMorePages(silent, 23, true, 23, 0));
    EXPECT_TRUE(shop_records::hasMorePages(silent, 24, true, 24, 0));
    EXPECT_FALSE(shop_records::hasMorePages(shopRecord(R"({"has_more":true})"), 0, true, 0, 0));
    EXPECT_FALSE(shop_records::hasMorePages(shopRecord(R"({"has_more":false})"), 24, true, 24, 0));
    // A second page that brings only products already listed ends paging.
    EXPECT_FALSE(shop_records::hasMorePages(shopRecord(R"({"has_more":true})"), 24, false, 24, 24));
    EXPECT_EQ(shop_records::gridColumns(1499), 5);
    EXPECT_EQ(shop_records::gridColumns(1500), 6);
    EXPECT_EQ(shop_records::gridColumns(400), 3);
}

TEST(ShopProductRecords, ShareTokensAndAnotherDealersFields)
{
    QHash<QString, QString> tokens;
    const QString longest(512, QLatin1Char('t'));
    json::object reply;
    reply["data"] = json::object{{"share_tokens", json::object{{"PEER", toJsonString(longest)},
                                                               {"customer", toJsonString(QString(513, 'x'))}}}};
    shop_records::captureShareTokens(reply, "customer", tokens);
    EXPECT_EQ(tokens.value("peer"), longest);
    EXPECT_FALSE(tokens.contains("customer"));
    shop_records::captureShareTokens(shopRecord(R"({"share_token":" c1 "})"), "customer", tokens);
    EXPECT_EQ(tokens.value("customer"), "c1");

    const json::object product = shopRecord(
        R"({"id":3,"model":"X","retail_price":100,"transfer_price":80,"wholesale_price":80,"cost_price":60,"imei":"35","supplier_name":"S"})");
    const json::object publicOnly = shop_records::sanitizeForAccess(product, true, false);
    for (std::string_view key : {"transfer_price", "wholesale_price", "cost_price", "imei", "supplier_name"})
        EXPECT_FALSE(publicOnly.contains(key)) << key;
    EXPECT_EQ(field(publicOnly, "retail_price"), "100");
    EXPECT_EQ(shop_records::sanitizeForAccess(product, false, false), product);
}
