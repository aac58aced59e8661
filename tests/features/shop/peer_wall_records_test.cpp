/*
 * Feeds small JSON records to the peer_wall functions and compares the plain values that come
 * back, with no widgets and no state kept between tests. The main path starts with a reply, from
 * which the viewer's right to see peer prices is read. That right goes into normalizeProduct
 * together with a row, and the resulting item feeds the city match, the shop target, the shop seed
 * and the share data. Wherever a peer price must be gone, a recursive key search goes through the
 * whole result, so a price left in a nested map or list fails the test too.
 */
#include "features/shop/data/peer_wall_records.h"

#include <gtest/gtest.h>

namespace {
namespace peer_wall_records_test {

// The text must be valid JSON with an object at the top, because the parse result is used
// directly.
json::object wallRecord(const char *text)
{
    return parseJson(QByteArray(text))->as_object();
}

// Any peer-price key left anywhere in the value.
bool holdsPeerPrice(const json::value &value)
{
    // A matching key counts whatever its value, even null or an empty text. Only keys are
    // examined, so a price written inside a string goes unnoticed here and needs its own check, as
    // the specs text has below.
    if (const json::object *map = value.if_object()) {
        for (const auto &entry : *map)
            if (peer_wall::isPeerPriceKey(toQString(entry.key())) || holdsPeerPrice(entry.value()))
                return true;
    } else if (const json::array *list = value.if_array()) {
        for (const json::value &element : *list)
            if (holdsPeerPrice(element))
                return true;
    }
    return false;
}

} // namespace peer_wall_records_test
} // namespace

using peer_wall_records_test::holdsPeerPrice;
using peer_wall_records_test::wallRecord;

TEST(PeerWallRecords, RightComesFromTheReplyAndARowCanOnlyWithdrawIt)
{
    struct Case {
        const char *reply;
        const char *row;
        bool expected;
    };
    // A row without a flag inherits the right from the reply, a false flag withdraws it, and a
    // true flag cannot grant what the reply did not. In the fifth case the null at the top level
    // wins over the nested 1, so a key that is present but null means no. The text "2" does not
    // count as true, while "yes" and "TRUE" do.
    const Case cases[] = {
        {R"({"permissions":{"can_view_peer_price":"yes"}})", R"({})", true},
        {R"({"permissions":{"can_view_peer_price":"yes"}})", R"({"canViewPeerPrice":0})", false},
        {R"({})", R"({"can_view_peer_price":true})", false},
        {R"({"canViewPeerPrice":1})", R"({"permissions":{"canViewPeerPrice":"TRUE"}})", true},
        {R"({"can_view_peer_price":null,"permissions":{"can_view_peer_price":1}})", R"({})", false},
        {R"({"can_view_peer_price":"2"})", R"({})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(peer_wall::rowCanViewPeerPrice(wallRecord(c.row), peer_wall::payloadCanViewPeerPrice(wallRecord(c.reply))),
                  c.expected)
            << c.reply << " " << c.row;
}

TEST(PeerWallRecords, AWithdrawnRowLosesEveryPeerPrice)
{
    const json::object reply = wallRecord(R"({"permissions":{"can_view_peer_price":"yes"}})");
    // Peer prices sit at four depths under different spellings: beside the model, in detail, in a
    // list within detail, and as a line of the specs text.
    const json::object row = wallRecord(R"({"id":9,"model":"iPhone 13","retail_price":3999,"wholesale_price":3500,
        "canViewPeerPrice":0,"transfer":3400,"detail":{"Transfer_Price":1,"list":[{"peerPrice":2,"同行价":3,"color":"蓝"}]},
        "specs":"颜色: 蓝\r\n同行价: 3500\n容量: 128G"})");
    const json::object item = peer_wall::normalizeProduct(row, peer_wall::payloadCanViewPeerPrice(reply));
    EXPECT_EQ(valueText(member(item, "wholesalePrice")), "");
    EXPECT_FALSE(item.at("canViewPeerPrice").as_bool());
    const json::object &source = item.at("originalData").as_object();
    EXPECT_FALSE(holdsPeerPrice(source));
    // The peer price line is cut from the text and the remaining lines are joined with a plain \n,
    // although the input used \r\n.
    EXPECT_EQ(valueText(member(source, "specs")), "颜色: 蓝\n容量: 128G");
    // The row said 0 under canViewPeerPrice; the kept source also states the refusal under the
    // snake_case key, so a later reader of either name gets the same answer.
    EXPECT_EQ(valueText(member(source, "can_view_peer_price")), "false");
    EXPECT_EQ(valueText(member(item, "retailPrice")), "3999");

    const json::object granted = peer_wall::normalizeProduct(wallRecord(R"({"id":1,"transfer_price":"3300"})"), true);
    EXPECT_EQ(valueText(member(granted, "wholesalePrice")), "3300");
    // Case, hyphens, underscores and surrounding spaces make no difference to the match.
    for (const char *key : {"wholesale_price", "WholesalePrice", "transfer-price", " 批发价 ", "trade_price"})
        EXPECT_TRUE(peer_wall::isPeerPriceKey(QString::fromUtf8(key))) << key;
    EXPECT_FALSE(peer_wall::isPeerPriceKey("retail_price"));
}

TEST(PeerWallRecords, ImagesTimesAndMoney)
{
    const json::value jsonText = R"(["https://a/1.png","https://a/2.png"])";
    EXPECT_EQ(peer_wall::extractImages(&jsonText).size(), 2);
    // A full-width comma, a space after it and a vertical bar all separate addresses. The third
    // repeats the first and is dropped.
    const json::value separated = "https://a/1.png， https://a/2.png|https://a/1.png";
    EXPECT_EQ(peer_wall::extractImages(&separated), (QStringList{"https://a/1.png", "https://a/2.png"}));
    const json::value maps = wallRecord(R"({"list":[{"thumb":"https://a/t.png"},{"url":"https://a/u.png"}]})");
    EXPECT_EQ(peer_wall::extractImages(&maps), (QStringList{"https://a/t.png", "https://a/u.png"}));
    json::array seven;
    for (int i = 1; i <= 7; ++i)
        seven.push_back(json::value(toJsonString(QStringLiteral("https://a/%1.png").arg(i))));
    const json::value sevenValue = seven;
    // Six pictures is the limit, so the seventh address is left out.
    EXPECT_EQ(peer_wall::extractImages(&sevenValue).size(), 6);

    EXPECT_EQ(peer_wall::formatTime("2024/05/06 07:08"), "2024-05-06 07:08");
    EXPECT_EQ(peer_wall::formatTime("2024-05-06T07:08:09"), "2024-05-06 07:08");
    EXPECT_EQ(peer_wall::formatTime("昨天下午三点左右发布的"), "昨天下午三点左右发布的");
    // Text that is not a time is cut to 16 characters, the length of "2024-05-06 07:08". The
    // Chinese text above has 11 and stays whole.
    EXPECT_EQ(peer_wall::formatTime("not a date but long text"), "not a date but l");

    // Grouping commas go, a fraction is padded to two digits, and a sign already there is not
    // doubled. Zero is a real price and is shown, whereas an empty text stays empty instead of
    // becoming a lone sign.
    const std::pair<const char *, const char *> prices[] = {
        {"1,299", "¥1299"}, {"1299.5", "¥1299.50"}, {"0", "¥0"}, {"面议", "¥面议"}, {"¥1299", "¥1299"}, {"", ""}};
    for (const auto &[input, expected] : prices)
        EXPECT_EQ(peer_wall::money(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
    // 719 and 720 are the two sides of a breakpoint: the fifth column starts at exactly 720.
    EXPECT_EQ(peer_wall::gridColumns(719), 4);
    EXPECT_EQ(peer_wall::gridColumns(720), 5);
    EXPECT_EQ(peer_wall::gridColumns(1760), 6);
}

TEST(PeerWallRecords, CityKeysAndTheShopOfAnItem)
{
    const json::object xian = peer_wall::normalizeProduct(wallRecord(R"({"id":1,"shop_address":"陕西省西安市雁塔区小寨"})"), false);
    EXPECT_EQ(valueText(member(xian, "shopCity")), "西安");
    EXPECT_TRUE(peer_wall::matchSameCity(xian, "西安"));
    EXPECT_FALSE(peer_wall::matchSameCity(xian, "北京"));
    // An item without a city fails a named city but passes the empty one, which means no filter.
    EXPECT_FALSE(peer_wall::matchSameCity(peer_wall::normalizeProduct(wallRecord(R"({"id":2})"), false), "西安"));
    EXPECT_TRUE(peer_wall::matchSameCity(peer_wall::normalizeProduct(wallRecord(R"({"id":2})"), false), ""));
    EXPECT_EQ(peer_wall::cityOfStore(wallRecord(R"({"address":"西安市雁塔区小寨东路"})")), "西安");
    // An empty id counts as missing, so the key is built from user, model and publish time.
    EXPECT_EQ(peer_wall::itemKey(wallRecord(R"({"id":"","user_id":"5","model":"X","publishTime":"t"})")), "5_X_t");

    struct Case {
        const char *row;
        const char *userId, *owner, *storeId;
    };
    // The number at the end of store_user_77 wins over user_id 5. Without a number after the
    // prefix, user_id is used, yet the store id is still passed on unchanged. boss_user_id goes
    // before user_id and also fills the owner.
    const Case cases[] = {
        {R"({"store_id":"store_user_77","user_id":"5"})", "77", "", "store_user_77"},
        {R"({"store_id":"store_user_","user_id":"5"})", "5", "", "store_user_"},
        {R"({"boss_user_id":"40","user_id":"41"})", "40", "40", ""},
        {R"({"shop_name":"无名"})", "", "", ""},
    };
    for (const Case &c : cases) {
        const peer_wall::ShopTarget target = peer_wall::resolveShopTarget(peer_wall::normalizeProduct(wallRecord(c.row), true));
        EXPECT_EQ(target.userId, c.userId) << c.row;
        EXPECT_EQ(target.ownerUserId, c.owner) << c.row;
        EXPECT_EQ(target.storeId, c.storeId) << c.row;
    }
}

TEST(PeerWallRecords, WhatLeavesTheWallHoldsNoPeerPrice)
{
    // A viewer who may see peer prices still hands none to the dealer's shop or the share page.
    const json::object item = peer_wall::normalizeProduct(
        wallRecord(R"({"id":3,"user_id":"55","model":"Mate 60","retail_price":5999,"wholesale_price":5500,
                  "detail":{"transfer":5400},"images":"https://a/1.png,https://a/2.png"})"),
        true);
    // The item must hold the price first; otherwise finding none in the seed and the shared data
    // would prove nothing.
    ASSERT_EQ(valueText(member(item, "wholesalePrice")), "5500");
    const json::object seed = peer_wall::shopSeedProduct(item, peer_wall::resolveShopTarget(item));
    EXPECT_FALSE(holdsPeerPrice(seed));
    EXPECT_EQ(valueText(member(seed, "can_view_peer_price")), "false");
    EXPECT_EQ(valueText(member(seed, "user_id")), "55");
    EXPECT_EQ(valueText(member(seed, "image")), "https://a/1.png");
    const json::object shared = peer_wall::shareProductData(item);
    EXPECT_FALSE(holdsPeerPrice(shared));
    EXPECT_EQ(valueText(member(shared, "retail")), "5999");
    const json::object bare = peer_wall::shareProductData(peer_wall::normalizeProduct(wallRecord(R"({"id":4})"), false));
    EXPECT_EQ(valueText(member(bare, "image")), "");
    // With no pictures the images key still exists and holds an empty array, so a reader can take
    // it without a test.
    EXPECT_TRUE(bare.at("images").as_array().empty());
}
