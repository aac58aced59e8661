// Series of model categories: the brand rules, the fallback, and grouping in first-seen order.
#include "features/inventory/catalogue/entry_category_series.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace entry_category_series_test {

// Builds a record with a name and nothing else, so a result can come only from the name and the
// brand passed beside it.
json::object named(const char *name)
{
    json::object o;
    o["name"] = name;
    return o;
}

} // namespace entry_category_series_test
} // namespace

using entry_category_series_test::named;

TEST(EntryCategorySeries, BrandRulesAndFallback)
{
    // One row of the table: the two input names, then the expected key, display name, variant and
    // rank.
    struct Case {
        const char *brand;
        const char *model;
        const char *key;
        const char *name;
        const char *variant;
        int rank;
    };
    // Brand rules give keys of the form brand|family|number. A name they don't match in full falls
    // back to a generic key: "iPhone 15 Pro Max 256G" loses its storage size and variant words,
    // and what remains, "iPhone 15", is lowercased and joined to "generic|iphone15". Such a row is
    // always "base" with rank 6, even when the name holds a variant word.
    const Case cases[] = {
        {"苹果", "iPhone 15 Pro Max", "apple|iphone|15", "iPhone 15", "pro_max", 3},
        {"苹果", "iPhone15", "apple|iphone|15", "iPhone 15", "base", 6},
        {"苹果", "iPhone 15 Pro Max 256G", "generic|iphone15", "iPhone 15", "base", 6},
        {"苹果", "8", "apple|iphone|8", "iPhone 8", "base", 6},
        {"苹果", "iPhone SE", "apple|iphone|se", "iPhone SE", "base", 6},
        {"华为", "华为Mate60 RS", "huawei|mate|60", "Mate 60", "rs", 0},
        {"华为", "Mate 60 Pro+", "huawei|mate|60", "Mate 60", "pro_plus", 2},
        {"华为", "Mate 60 5G", "generic|mate60", "Mate 60", "base", 6},
        {"华为", "Mate X5", "huawei|mate_x|5", "Mate X5", "base", 6},
        {"华为", "P60 Art", "huawei|p|60", "P60", "art", 20},
        {"小米", "Xiaomi 14S", "xiaomi|xiaomi_number|14", "小米 14", "s", 12},
        {"小米", "MIX Flip", "xiaomi|mix_flip|flip", "MIX Flip", "base", 6},
        {"红米", "Redmi K70 至尊版", "generic|redmik70", "Redmi K70", "base", 6},
        {"三星", "Galaxy S24+", "samsung|galaxy_s|24", "Galaxy S24", "plus", 5},
        {"三星", "S24 Ultra", "samsung|galaxy_s|24", "Galaxy S24", "ultra", 1},
        {"vivo", "iQOO 12", "generic|iqoo12", "iQOO 12", "base", 6},
        {"vivo", "Y35+", "vivo|y|35", "Y35", "plus", 5},
        {"OPPO", "Find N3 Flip", "oppo|find_n_flip|3", "Find N3 Flip", "base", 6},
        {"一加", "OnePlus 9 R", "oneplus|oneplus_number|9", "一加 9", "r", 11},
        {"一加", "Open", "oneplus|open|open", "一加 Open", "base", 6},
        {"真我", "GT Master", "realme|gt_master|master", "GT Master", "base", 6},
        {"其他品牌", "Nokia 3310", "generic|nokia3310", "Nokia 3310", "base", 6},
    };
    for (const Case &c : cases) {
        const json::object brand = named(c.brand);
        const EntryCategorySeriesInfo info = resolveEntryCategorySeriesInfo(named(c.model), &brand);
        SCOPED_TRACE(c.model);
        // Fallback rows count as recognised too; only names that neither a brand rule nor the
        // fallback can read are not.
        EXPECT_TRUE(info.recognized);
        EXPECT_EQ(info.seriesKey, QString::fromUtf8(c.key));
        EXPECT_EQ(info.seriesName, QString::fromUtf8(c.name));
        EXPECT_EQ(info.variant, QString::fromUtf8(c.variant));
        EXPECT_EQ(info.variantKey, info.variant);
        EXPECT_EQ(info.variantRank, c.rank);
    }
}

TEST(EntryCategorySeries, NamesNoRuleReadsStayUnrecognised)
{
    const json::object apple = named("苹果");
    const json::object unknown = named("杂牌");
    // No pattern and no digit; a bare number needs a brand; no name at all.
    EXPECT_FALSE(resolveEntryCategorySeriesInfo(named("iPhone SE (第三代)"), &apple).recognized);
    // The same "8" becomes iPhone 8 under the Apple brand in the table above. Without a known
    // brand a bare number could belong to anyone, so it is refused.
    EXPECT_FALSE(resolveEntryCategorySeriesInfo(named("8"), &unknown).recognized);
    EXPECT_FALSE(resolveEntryCategorySeriesInfo(json::object(), &apple).recognized);
    // A name of blanks counts as missing, and the result equals a default-constructed one, with no
    // field partly filled.
    EXPECT_EQ(resolveEntryCategorySeriesInfo(named("  "), &apple), EntryCategorySeriesInfo());
}

TEST(EntryCategorySeries, BrandKeyComesFromTheFirstCandidateThatNamesOne)
{
    json::object model = named("Mate 60");
    // The parent's name is tried before the model's own, so this field decides the brand while no
    // separate brand record is passed.
    model["parent_name"] = "红米手机";
    EXPECT_EQ(resolveEntryCategoryBrandKey(model), "redmi");
    // A brand record outranks the parent name set above. This one names two brands, and the more
    // specific iqoo has to win over vivo.
    const json::object brand = named("iQOO vivo");
    EXPECT_EQ(resolveEntryCategoryBrandKey(model, &brand), "iqoo");
    // "xiaomi" must be the whole candidate; an unknown brand map falls through to the model's name.
    EXPECT_EQ(resolveEntryCategoryBrandKey(named("xiaomi 14")), "");
    // Case and inner spaces don't count when the whole candidate is compared.
    EXPECT_EQ(resolveEntryCategoryBrandKey(named("Xiao Mi")), "xiaomi");
    const json::object plain = named("手机");
    // A brand record that names no known brand doesn't end the search; the "iPhone" in the model's
    // own name still leads to apple.
    EXPECT_EQ(resolveEntryCategoryBrandKey(named("iPhone 15"), &plain), "apple");
}

TEST(EntryCategorySeries, GroupsInFirstSeenOrderWithTotals)
{
    json::object a = named("iPhone 15");
    // Counts may arrive as text or as numbers; this record and the next cover both.
    a["product_count"] = "2";
    json::object b = named("Mate 60");
    // There is no product_count here, so the total has to come from stock_count.
    b["stock_count"] = 4;
    json::object c = named("iPhone 15 Pro");
    c["product_count"] = "x"; // letters count 0 without falling through
    c["stock_count"] = 7;
    const json::array models{a, b, c};
    // No brand is passed, so each model must be placed by its own name. The two iPhones share a
    // group although the Mate stands between them, and the group keeps the position of its first
    // member.
    const json::array groups = groupEntryCategoriesBySeries(models);
    ASSERT_EQ(groups.size(), 2u);
    const json::object &iphones = groups[0].as_object();
    EXPECT_EQ(iphones.at("seriesKey").as_string(), "apple|iphone|15");
    EXPECT_EQ(iphones.at("seriesName").as_string(), "iPhone 15");
    EXPECT_EQ(iphones.at("items").as_array().size(), 2u);
    EXPECT_EQ(iphones.at("items").as_array()[1].as_object().at("name").as_string(), "iPhone 15 Pro");
    // 2 from the first model plus 0 for "x". Had the unreadable count been skipped in favour of
    // stock_count, the total would be 9.
    EXPECT_EQ(iphones.at("totalCount").as_int64(), 2);
    EXPECT_FALSE(iphones.at("isSingle").as_bool());
    const json::object &mate = groups[1].as_object();
    // "Mate 60" alone doesn't name a brand, unlike "iPhone", so this group gets the fallback key
    // even though the Huawei rules know the model.
    EXPECT_EQ(mate.at("seriesKey").as_string(), "generic|mate60");
    EXPECT_EQ(mate.at("seriesName").as_string(), "Mate 60");
    EXPECT_EQ(mate.at("totalCount").as_int64(), 4);
    EXPECT_TRUE(mate.at("isSingle").as_bool());
}

TEST(EntryCategorySeries, LoneSeriesShowsItsModelAndUnreadModelsStandAlone)
{
    const json::object apple = named("苹果");
    // An empty name can't be assigned to a series, but the model must still appear in the result.
    json::object blank = named("");
    blank["count"] = "3.0"; // no whole number: 0
    const json::array groups = groupEntryCategoriesBySeries(json::array{named("iPhone 14 Pro"), blank}, &apple);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].as_object().at("seriesKey").as_string(), "apple|iphone|14");
    // A series with one member shows the full model name, where a larger one would show "iPhone
    // 14". The key is the same in both cases.
    EXPECT_EQ(groups[0].as_object().at("seriesName").as_string(), "iPhone 14 Pro");
    EXPECT_TRUE(groups[0].as_object().at("isSingle").as_bool());
    // The number is the model's position in the input, which keeps the keys of several unreadable
    // models apart.
    EXPECT_EQ(groups[1].as_object().at("seriesKey").as_string(), "single:1");
    EXPECT_EQ(groups[1].as_object().at("totalCount").as_int64(), 0);
    EXPECT_TRUE(groupEntryCategoriesBySeries(json::array()).empty());
}

// Adding past the limits of a signed 64-bit number is undefined behaviour in C++, so the sum has
// to be clamped before the addition and not corrected afterwards.
TEST(EntryCategorySeries, TotalsStopAtTheLimitsOf64Bits)
{
    // The counts are passed as text, which carries both extreme values exactly.
    const auto counted = [](const char *name, const char *count) {
        json::object model = named(name);
        model["product_count"] = count;
        return model;
    };
    // Each pair falls into one series: the maximum plus 1 must stay at the maximum, and the
    // minimum minus 1 at the minimum.
    const json::array groups = groupEntryCategoriesBySeries(json::array{
        counted("iPhone 15", "9223372036854775807"), counted("iPhone 15 Pro", "1"),
        counted("iPhone 14", "-9223372036854775808"), counted("iPhone 14 Plus", "-1")});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].as_object().at("totalCount").as_int64(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(groups[1].as_object().at("totalCount").as_int64(), std::numeric_limits<std::int64_t>::min());
}
