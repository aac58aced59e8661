#include "core/product/product_display.h"
#include "features/shop/data/shop_pagination.h"
#include "features/shop/data/shop_product_records.h"

#include <gtest/gtest.h>

#include <memory>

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

    // The earlier list may repeat an id itself; ids match as trimmed texts, whatever their type.
    const json::array again = mergeShopProductsById(
        parseList(R"([{"id":" 7 ","n":"A"},{"id":8,"n":"B"},{"id":7,"n":"A2"},{"id":"小","n":"C"},{"id":9.5,"n":"D"}])"),
        parseList(R"([{"id":"8","n":"B2"},{"id":" 小","n":"C2"},{"id":"9.5","n":"D2"},{"id":"NULL","n":"E"},{"id":"NULL","n":"F"}])"));
    names.clear();
    for (const json::value &item : again)
        names << field(item, "n");
    EXPECT_EQ(names, (QStringList{"A2", "B2", "C2", "D2", "F"}));
}

TEST(ShopProductRecords, GroupsNewPhonesOfOneModelWithRanges)
{
    auto items = std::make_shared<json::array>();
    for (const char *row : {R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":5000,"quantity":1})",
                            R"({"id":2,"name":"壳","product_type":"accessory","retail_price":30,"quantity":5})",
                            R"({"id":3,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":5200,"quantity":2})",
                            R"({"id":4,"product_type":"new","retail_price":100})",
                            R"({"id":5,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":0,"quantity":1})"})
        items->push_back(shop_records::normalizeProduct(shopRecord(row)));
    const json::array grouped = shop_records::groupNewPhones(items).toArray();
    ASSERT_EQ(grouped.size(), 3u);
    EXPECT_EQ(field(grouped[0], "id"), "group_apple_iphone 15");
    EXPECT_EQ(field(grouped[0], "quantity"), "4");
    EXPECT_EQ(field(grouped[0], "retail"), "5000-5200");
    EXPECT_EQ(field(grouped[0], "isGrouped"), "true");
    EXPECT_EQ(grouped[0].at("groupItems").as_array().size(), 3u);
    EXPECT_EQ(field(grouped[1], "id"), "2"); // the others keep their order
    EXPECT_EQ(field(grouped[2], "id"), "4"); // a new phone without brand and model comes last
    // Quantities beyond the range add up to the largest figure, never to a negative one.
    auto huge = std::make_shared<json::array>();
    for (const char *row : {R"({"id":1,"brand":"Apple","model":"X","product_type":"new","quantity":1e20})",
                            R"({"id":2,"brand":"Apple","model":"X","product_type":"new","quantity":9223372036854775808})"})
        huge->push_back(shop_records::normalizeProduct(shopRecord(row)));
    EXPECT_EQ(field(shop_records::groupNewPhones(huge).toArray()[0], "quantity"), "9223372036854775807");

    struct Range {
        double min, max;
        const char *text;
    };
    for (const Range &range : {Range{5000, 5000.00004, "5000"}, Range{4999.5, 5000, "4999.50-5000"},
                               Range{std::numeric_limits<double>::infinity(), 0, ""}})
        EXPECT_EQ(shop_records::rangeText(range.min, range.max), range.text) << range.text;
}

// A card's ranges and picture read the members' prices and pictures as `first` reads them, whatever form the
// stored texts take (the list may hold records that were never normalised).
TEST(ShopProductRecords, GroupCardsReadStoredPricesAndPicturesAsTexts)
{
    const struct {
        const char *first;  // retail and image of the group's first member
        const char *second; // ... of the second
        const char *retail;
        const char *image;
    } cases[] = {
        {R"("retail":"0599","image":"a.png")", R"("retail":"600","image":"b.png")", "599-600", "a.png"},
        {R"("retail":" 700 ","image":"null")", R"("retail":"800","image":"b.png")", "700-800", "b.png"},
        {R"("retail":"1e3","image":" ")", R"("retail":900,"image":" NULL ")", "900-1000", " "},
        {R"("retail":"12345678901234567")", R"("retail":"1")", "1-12345678901234568", ""},
        {R"("retail":"null")", R"("retail":"5.5")", "5.50", ""},
        {R"("retail":"5999.5")", R"("retail":"6000","image":"c.png")", "5999.50-6000", "c.png"},
        {R"("retail":"")", R"("retail":"-3")", "", ""},
    };
    for (const auto &c : cases) {
        auto items = std::make_shared<json::array>();
        for (const char *member : {c.first, c.second})
            items->push_back(shopRecord((QByteArray(R"({"brand":"Apple","model":"X","product_type":"new",)") + member + "}").constData()));
        const shop_records::ShopDisplayList list = shop_records::groupNewPhones(items);
        ASSERT_EQ(list.size(), 1u) << c.first;
        EXPECT_EQ(field(list.at(0), "retail"), QString::fromUtf8(c.retail)) << c.first;
        EXPECT_EQ(field(list.at(0), "image"), QString::fromUtf8(c.image)) << c.first;
    }
}

// The display list reads the products in the list by position; only group cards are new records.
TEST(ShopProductRecords, DisplayListRowsAndGroupCards)
{
    auto items = std::make_shared<json::array>();
    for (const char *row : {R"({"id":10,"brand":"Apple","model":"iPhone 15","product_type":"new","quantity":1})",
                            R"({"id":11,"brand":"小米","model":"14","product_type":"used"})",
                            R"({"id":12,"brand":"华为","model":"Mate 60","product_type":"new","images":["m.png"]})",
                            R"({"id":13,"brand":"apple","model":"IPHONE 15","product_type":"new","quantity":2,"images":["b.png","b2.png"]})",
                            R"({"id":14,"product_type":"new"})",
                            R"({"id":15,"name":"壳","product_type":"accessory"})",
                            R"({"id":16,"brand":"Apple","model":"iPhone 15","product_type":"new","images":["c.png"]})"})
        items->push_back(shop_records::normalizeProduct(shopRecord(row)));
    items->push_back("not a map");
    const shop_records::ShopDisplayList list = shop_records::groupNewPhones(items);

    // Groups in the order of their first product, the others in list order, then the keyless new phones.
    struct Row {
        std::int64_t position;
        const char *id;
    };
    const Row expected[] = {{-1, "group_apple_iphone 15"}, {-1, "group_华为_mate 60"}, {1, "11"}, {5, "15"}, {7, ""}, {4, "14"}};
    ASSERT_EQ(list.size(), std::size(expected));
    for (std::size_t row = 0; row < list.size(); ++row) {
        EXPECT_EQ(list.productPosition(row), expected[row].position) << row;
        EXPECT_EQ(field(list.at(row), "id"), QString::fromUtf8(expected[row].id)) << row;
    }
    EXPECT_EQ(&list.at(2), &(*items)[1].as_object()); // shared, not copied
    EXPECT_TRUE(list.at(list.size()).empty());
    EXPECT_EQ(list.productPosition(list.size()), -1);

    // The first product has no picture: the card takes the first later one's, and keeps it.
    const json::object &apple = list.at(0);
    EXPECT_EQ(field(apple, "image"), "b.png");
    EXPECT_EQ(apple.at("images").as_array().size(), 2u);
    EXPECT_EQ(field(apple, "quantity"), "3");
    EXPECT_EQ(field(list.at(1), "image"), "m.png");
    QStringList members;
    for (const json::value &member : list.groupItems(0))
        members << field(member, "id");
    EXPECT_EQ(members, (QStringList{"10", "13", "16"}));
    EXPECT_TRUE(list.groupItems(2).empty());
    EXPECT_EQ(list.fullItem(0).at("groupItems").as_array().size(), 3u);
    EXPECT_EQ(list.toArray().size(), list.size());

    // Without new phones every product is a row of its own, in order.
    auto used = std::make_shared<json::array>();
    for (int id = 1; id <= 3; ++id)
        used->push_back(shop_records::normalizeProduct(json::object{{"id", id}, {"model", "X"}, {"product_type", "used"}}));
    const shop_records::ShopDisplayList plain = shop_records::groupNewPhones(used);
    ASSERT_EQ(plain.size(), 3u);
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_EQ(plain.productPosition(row), static_cast<std::int64_t>(row));
    EXPECT_TRUE(shop_records::groupNewPhones(nullptr).empty());
}

// The grouping's reading of "new phone" answers as isNewPhoneProduct does, for the row as sent and for the
// normalised record it reads in the list.
TEST(ShopProductRecords, NewPhoneTestAnswersAsTheProductRule)
{
    const struct {
        const char *product;
        bool newPhone;
    } cases[] = {
        {R"({"product_type":"new"})", true},
        {R"({"product_type":" NEW "})", true},
        {R"({"product_type":"used","type":"new"})", false},
        {R"({"product_type":"","type":"New"})", true},
        {R"({"product_type":"null","type":"new"})", false}, // "null" is a type as sent; normalising skips it
        {R"({"product_type":null,"inventory_type":"new"})", true},
        {R"({"product_type":"news"})", false},
        {R"({"product_type":1,"type":"new"})", false},
        {R"({"type":"Accessory"})", false},
        {R"({"condition_level":"全新"})", true},
        {R"({"condition_level":" 全新　"})", true},
        {R"({"condition_level":"全新﻿"})", true},
        {R"({"condition_level":"95新"})", false},
        {R"({"condition_level":"准全新"})", false},
        {R"({"is_new_phone":"1"})", true},
        {R"({"is_new_phone":" Yes "})", true},
        {R"({"is_new_phone":"Y"})", false},
        {R"({"is_new_phone":"0","for_new_phone":0})", false},
        {R"({"for_new_phone":2})", true},
        {R"({"for_new_phone":0.5})", true},
        {R"({"for_new_phone":null})", false},
        {R"({"main_category_name":"全新机"})", true},
        {R"({"category_name":"二手新机专区"})", true},
        {R"({"parent_name":"新 机"})", false},
        {R"({"parent_category_name":["新机"]})", true},
        {R"({"category_name":"new"})", false}, // the category test knows only the Chinese words
        {R"({"category_name":"Model 7","parent_category_name":"Apple","product_type":"used","condition_level":"95新"})", false},
        {R"({})", false},
    };
    for (const auto &c : cases) {
        const json::object product = shopRecord(c.product);
        EXPECT_EQ(shop_records::isNewPhone(product), c.newPhone) << c.product;
        EXPECT_EQ(isNewPhoneProduct(product), c.newPhone) << c.product;
        const json::object normalized = shop_records::normalizeProduct(product);
        EXPECT_EQ(shop_records::isNewPhone(normalized), isNewPhoneProduct(normalized)) << c.product;
    }
}

// A list from makeProductList holds its records in its own arena: normalising and a first merge put them there
// without a copy, a next page in other storage is copied in, and what the display list hands out is a copy in
// the default storage that outlives the list.
TEST(ShopProductRecords, ProductListArenaAndCopiesHandedOut)
{
    std::shared_ptr<json::array> list = shop_records::makeProductList();
    json::storage_ptr arena = list->storage();
    ASSERT_NE(arena.get(), json::storage_ptr().get());
    {
        json::array page(arena);
        for (const char *row : {R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","images":["a.png"]})",
                            R"({"id":2,"brand":"Apple","model":"iPhone 15","product_type":"new","condition_level":"全新"})",
                            R"({"id":3,"name":"壳","product_type":"accessory"})",
                            R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":"5999"})"})
            page.push_back(shop_records::normalizeProduct(shopRecord(row), arena));
        *list = mergeShopProductsById({}, std::move(page));
    }
    ASSERT_EQ(list->size(), 3u); // the later id 1 replaced the first in its place
    EXPECT_EQ(field((*list)[0], "retail"), "5999");
    EXPECT_EQ(list->storage().get(), arena.get());
    for (const json::value &item : *list) {
        EXPECT_EQ(item.storage().get(), arena.get());
        EXPECT_EQ(item.as_object().at("name").storage().get(), arena.get());
    }

    json::array next;
    next.push_back(shop_records::normalizeProduct(shopRecord(R"({"id":4,"model":"X","product_type":"used"})")));
    *list = mergeShopProductsById(std::move(*list), std::move(next));
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[3].storage().get(), arena.get());
    arena = {}; // from here the list holds the last reference to its arena

    json::object card;
    json::array members;
    json::object product;
    {
        const shop_records::ShopDisplayList display = shop_records::groupNewPhones(std::move(list));
        ASSERT_EQ(display.size(), 3u);
        EXPECT_EQ(display.at(0).storage().get(), json::storage_ptr().get());
        card = display.fullItem(0);
        members = display.groupItems(0);
        product = display.fullItem(1);
    }
    // The list and its arena are gone with the display list; the copies stand on their own.
    EXPECT_EQ(card.storage().get(), json::storage_ptr().get());
    EXPECT_EQ(product.storage().get(), json::storage_ptr().get());
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].storage().get(), json::storage_ptr().get());
    EXPECT_EQ(field(card, "retail"), "5999");
    EXPECT_EQ(card.at("groupItems").as_array().size(), 2u);
    EXPECT_EQ(field(members[1], "id"), "2");
    EXPECT_EQ(field(product, "name"), "壳");
}

// The category chips and the category filter read a display list as they read its rows copied out.
TEST(ShopProductRecords, CategoriesOverTheDisplayList)
{
    auto items = std::make_shared<json::array>();
    for (const char *row : {R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","category_id":3,"category_name":"苹果","quantity":2})",
                            R"({"id":2,"category_id":9,"category_name":"手机壳","quantity":4})",
                            R"({"id":3,"brand":"Apple","model":"iPhone 15","product_type":"new","category_id":3,"category_name":"苹果"})",
                            R"({"id":4,"category_id":4,"main_category_name":"耳机"})",
                            R"({"id":5,"category_id":30,"category_name":"苹果"})"})
        items->push_back(shop_records::normalizeProduct(shopRecord(row)));
    const shop_records::ShopDisplayList list = shop_records::groupNewPhones(items);
    const json::array rows = list.toArray();
    const json::array chips = shop_records::buildCategories({}, list);
    EXPECT_EQ(chips, shop_records::buildCategories({}, rows));
    for (const char *selected : {"all", "3", "9", "4", "missing"}) {
        const QString id = QString::fromUtf8(selected);
        const json::array copied = shop_records::visibleProducts(rows, id, chips);
        const std::vector<std::size_t> visible = shop_records::visibleRows(list, id, chips);
        ASSERT_EQ(visible.size(), copied.size()) << selected;
        for (std::size_t at = 0; at < visible.size(); ++at)
            EXPECT_EQ(field(list.at(visible[at]), "id"), field(copied[at], "id")) << selected;
    }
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

// The normalised picture list is what extractImages reads from the stored one, however the stored list looks.
TEST(ShopProductRecords, NormalisedPicturesReadLikeExtractImages)
{
    const char *lists[] = {R"(["a.png"])", R"(["a.png","b.png"])", R"(["a.png","a.png"])", R"(["//cdn/x.png"])",
                           R"(["http://a/b.png"])", R"(["a.png,b.png"])", R"(["a.png|b.png"])", R"(["a.png，b.png"])",
                           R"([" a.png"])", R"(["null","b.png"])", R"([])", R"([{"url":"u.png"}])", R"([1,"b.png"])",
                           R"(["https://img/相册.png"])"};
    for (const char *list : lists) {
        const QByteArray text = QByteArray(R"({"images":)") + list + R"(,"cover":"c.png"})";
        const json::object record = shopRecord(text.constData());
        const QStringList expected = shop_records::extractImages(&record.at("images"));
        const json::object normalized = shop_records::normalizeProduct(record);
        QStringList images;
        for (const json::value &image : normalized.at("images").as_array())
            images << valueText(image);
        EXPECT_EQ(images, expected) << list;
        EXPECT_EQ(field(normalized, "image"), expected.isEmpty() ? QString("c.png") : expected.first()) << list;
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
        json::array());
    QStringList chips;
    for (const json::value &chip : server)
        chips << field(chip, "name") + QLatin1Char(':') + field(chip, "count") + QLatin1Char(':') + field(chip, "server_filter_id");
    EXPECT_EQ(chips, (QStringList{"全部:30:all", "苹果:10:5", "配件:10:n_配件", "其他:3:7"}));
    // The total may also come as a category named "全部" without the id "all".
    const json::array named = shop_records::buildCategories(
        shopRecord(R"({"data":{"categories":[{"id":0,"name":"全部","count":25},{"id":5,"name":"苹果","count":10}]}})"), json::array());
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(field(named[0], "name") + QLatin1Char(':') + field(named[0], "count"), QStringLiteral("全部:25"));
    // Counts beyond the range, twice for one category: the chip and the total stop at the largest figure.
    const json::array huge = shop_records::buildCategories(
        shopRecord(R"({"data":{"categories":[{"id":5,"name":"苹果","count":1e20},{"id":5,"count":9223372036854775808},{"id":6,"name":"华为","count":1}]}})"),
        json::array());
    EXPECT_EQ(field(huge[0], "count"), "9223372036854775807");
    EXPECT_EQ(field(huge[1], "count"), "9223372036854775807");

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

// A list made from the rows as sent holds, merges and groups exactly what normalising each row and grouping the
// records gives: the same maps (member order included), ids, groups, cards and chips. The rows cover the products
// whose names are read from the row as sent and those whose names need the whole record (names, types and
// categories under other keys, accessory words, values that are not texts, a missing main category).
TEST(ShopProductRecords, ProductListFromRowsMatchesNormalisedRecords)
{
    const char *const rows[] = {
        R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":"5999","transfer_price":"5800","quantity":1,"category_id":101,"category_name":"iPhone 15","parent_category_id":11,"parent_category_name":"Apple","images":["products/p1.png"]})",
        R"({"id":"2","brand":"apple","model":"IPHONE 15","product_type":"New","retail_price":6100,"quantity":"2","category_name":"手机","images":"//img.x/a.png,b.png"})",
        R"({"id":3,"brand_name":"华为","name":"Mate 60","type":"new","condition":"全新","price":"4999.5","stock_quantity":"3"})",
        R"({"id":4,"name":"壳","product_type":"accessory","category_name":"手机配件","retail_price":30,"quantity":5})",
        R"({"id":5,"brand":"小米","model":"14","product_type":"used","main_category_name":"小米手机","parent_name":"维修工具"})",
        R"({"id":6,"brand":" vivo ","model":null,"title":"X100","product_type":"used","condition_level":"全新","category_name":"vivo"})",
        R"({"id":"null","brand":"OPPO","model":"Find X7","product_type":"used","is_accessory":0,"category_name":"Find"})",
        R"({"id":1,"brand":"Apple","model":"iPhone 15","product_type":"new","retail_price":"6300","quantity":2,"image":"c.png"})",
        R"({"id":8,"brand":"Apple","model":"iPhone 15","product_type":7,"inventory_type":"new","category_name":"新机"})",
        R"({"id":9,"model":"Model 3","product_type":"used","category_name":"Model 3","main_category_name":null})",
        R"({"id":10,"brand":"\ufeffApple","model":"iPhone 15 ","product_type":"NULL","for_new_phone":1,"name":"苹果 15","formattedSpecs":["x"]})",
        R"({})",
    };
    json::array sent;
    auto records = std::make_shared<json::array>();
    for (const char *row : rows) {
        sent.push_back(shopRecord(row));
        records->push_back(shop_records::normalizeProduct(shopRecord(row)));
    }
    const json::array merged = mergeShopProductsById(json::array(*records), {});

    auto list = std::make_shared<shop_records::ShopProductList>(
        shop_records::ShopProductList::normalize(std::make_shared<const json::array>(sent)));
    ASSERT_EQ(list->size(), std::size(rows));
    for (std::size_t at = 0; at < list->size(); ++at)
        EXPECT_EQ(toJsonBytes(list->at(at)), toJsonBytes((*records)[at])) << rows[at];
    list->merge({});
    ASSERT_EQ(list->size(), merged.size());
    EXPECT_EQ(toJsonBytes(list->toArray()), toJsonBytes(merged));

    const shop_records::ShopDisplayList fromRows = shop_records::groupNewPhones(list);
    const shop_records::ShopDisplayList fromRecords =
        shop_records::groupNewPhones(std::make_shared<const json::array>(merged));
    ASSERT_EQ(fromRows.size(), fromRecords.size());
    EXPECT_GT(fromRows.size(), 0u);
    for (std::size_t row = 0; row < fromRows.size(); ++row) {
        EXPECT_EQ(fromRows.productPosition(row), fromRecords.productPosition(row)) << row;
        EXPECT_EQ(toJsonBytes(fromRows.fullItem(row)), toJsonBytes(fromRecords.fullItem(row))) << row;
    }
    EXPECT_EQ(toJsonBytes(shop_records::buildCategories(json::object{}, fromRows)),
              toJsonBytes(shop_records::buildCategories(json::object{}, fromRecords)));

    // A next page merges into the list as mergeShopProductsById merges it into the records.
    const char *const next[] = {R"({"id":"2","brand":"Apple","model":"iPhone 15","product_type":"new"})",
                                R"({"id":11,"model":"X","product_type":"used"})", R"({"model":"Y"})"};
    json::array nextSent;
    json::array nextRecords;
    for (const char *row : next) {
        nextSent.push_back(shopRecord(row));
        nextRecords.push_back(shop_records::normalizeProduct(shopRecord(row)));
    }
    list->merge(shop_records::ShopProductList::normalize(std::make_shared<const json::array>(nextSent)));
    EXPECT_EQ(toJsonBytes(list->toArray()), toJsonBytes(mergeShopProductsById(json::array(merged), std::move(nextRecords))));
    EXPECT_TRUE(list->at(list->size()).empty());
}
