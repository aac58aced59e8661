#include "core/product/community_city_helper.h"

#include <gtest/gtest.h>

namespace {
namespace community_city_helper_test {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace community_city_helper_test
} // namespace

TEST(CommunityCity, StoreCities)
{
    const struct {
        const char *store;
        const char *city;
    } cases[] = {
        {R"({"city":"乌鲁木齐市"})", "乌鲁木齐"},
        {R"({"city":"上海","address":"新疆维吾尔自治区喀什地区疏附县托克扎克镇"})", "喀什"},
        {R"({"city":"Urumqi"})", ""},
        {R"({"shop_city":"华联手机城","store_address":"新疆昌吉市延安北路"})", "昌吉"},
        {R"({"city":"null","location":"新疆维吾尔自治区伊犁哈萨克自治州伊宁市"})", "伊犁"},
        {R"({"city":"鄯善县","address":"  "})", "吐鲁番"},
        // The location wins over the address.
        {R"({"location":"库尔勒市建设路","address":"阿克苏市"})", "库尔勒"},
        {R"({"city":"喀什","address":"深圳市南山区"})", "深圳"},
        {R"({})", ""},
    };
    for (const auto &c : cases) {
        const json::object store = parseJson(std::string_view(c.store))->as_object();
        EXPECT_EQ(resolveCommunityStoreCity(store).city, community_city_helper_test::q(c.city)) << c.store;
    }
}

TEST(CommunityCity, CanonicalNames)
{
    const struct {
        const char *value;
        const char *city;
    } cases[] = {
        {"新疆乌鲁木齐市", "乌鲁木齐"}, {"广东省广州市", "广州"}, {"鄯善县", "吐鲁番"},   {"兰州市", "兰州"},
        {"华联手机城", ""},             {"定位失败", ""},         {"新疆维吾尔自治区", ""}, {"香港特别行政区", ""},
        {" \u3000", ""},                {"芒市", "芒市"},         {"德宏", "芒市"},         {"津市", "津市"},
        {"锡林郭勒盟", "锡林郭勒"},     {"阿克苏 地区", "阿克苏"}, {"中国·西安市", "西安"},  {"某某自治市", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatCommunityCityName(community_city_helper_test::q(c.value)), community_city_helper_test::q(c.city)) << c.value;
}

TEST(CommunityCity, CitiesFromAddresses)
{
    const struct {
        const char *address;
        bool simplify;
        const char *city;
    } cases[] = {
        {"北京市朝阳区建国路", true, "北京"},
        {"北京市朝阳区建国路", false, "北京市"},
        {"广东省深圳市南山区", true, "深圳"},
        {"中国浙江省杭州市西湖区", true, "杭州"},
        {"库尔勒市建设路", false, "库尔勒市"},
        {"伊宁县", true, "伊宁县"},
        {"和田路12号", true, "和田"},
        {"新疆阿克苏地区库车市", false, "阿克苏地区"},
        {"内蒙古自治区锡林郭勒盟", true, "锡林郭勒"},
        {"乌鲁木齐", true, "乌鲁木齐"},
        {"天山区", true, ""},
        {"", true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extractCommunityCityFromAddress(community_city_helper_test::q(c.address), c.simplify), community_city_helper_test::q(c.city)) << c.address;
}

TEST(CommunityCity, ComparableCity)
{
    EXPECT_EQ(getComparableCommunityCity(community_city_helper_test::q("乌鲁木齐"), community_city_helper_test::q("昌吉市延安北路")), community_city_helper_test::q("昌吉"));
    EXPECT_EQ(getComparableCommunityCity(community_city_helper_test::q("乌鲁木齐")), community_city_helper_test::q("乌鲁木齐"));
    EXPECT_EQ(getComparableCommunityCity(QString(), community_city_helper_test::q("喀什市")), community_city_helper_test::q("喀什"));
    EXPECT_EQ(getComparableCommunityCity(community_city_helper_test::q("手机城"), QString()), QString());
}
