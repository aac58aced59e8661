#include "core/product/model_spec_catalog.h"

#include <gtest/gtest.h>

namespace {
namespace model_spec_catalog_test {

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QStringList qs(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace model_spec_catalog_test
} // namespace

TEST(ModelSpecCatalog, HoldsEveryRow)
{
    EXPECT_EQ(ModelSpecCatalog::rowCount(), 240);
}

TEST(ModelSpecCatalog, FindsRowsByBrandAndModel)
{
    const struct {
        const char *brand;
        const char *model;
        const char *id; // empty: no row
    } cases[] = {
        {"苹果", "iPhone 15 Pro Max", "iphone_15_pro_max"},
        {"", "15 Pro Max", ""},                       // strict row without a recognised brand
        {"Apple", "iPhone 15 Pro Max（美版）", "iphone_15_pro_max"},
        {"华为", "Mate 60 Pro", "huawei_mate60_pro"},
        {"华为", "Mate 60 Pro+", "huawei_mate60_pro_plus"},
        {"", "Mate60 Pro", "huawei_mate60_pro"},      // long non-strict pattern
        {"", "A5x", ""},                              // short pattern, no series word, no brand
        {"vivo", "X200", "vivo_x200"},
        {"华为", "15 Pro Max", ""},                   // Apple rows are foreign to a Huawei source
        {"华为", "iPhone 15", "iphone_15"},           // both brands named
        {"小米", "K70", ""},                          // Redmi rows are foreign to a Xiaomi-only source
        {"红米", "K70", "redmi_k70"},
        {"oppo", "A6 Plus", "oppo_a6_plus"},
        {"", "Galaxy S24 Ultra", "samsung_s24_ultra"},
        {"一加", "Ace 3", "oneplus_ace3"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModelSpecCatalog::matchedModelId(model_spec_catalog_test::q(c.brand), model_spec_catalog_test::q(c.model)), model_spec_catalog_test::q(c.id)) << c.brand << " " << c.model;
        EXPECT_EQ(ModelSpecCatalog::isKnownModel(model_spec_catalog_test::q(c.brand), model_spec_catalog_test::q(c.model)), *c.id != 0) << c.brand << " " << c.model;
    }
}

TEST(ModelSpecCatalog, FieldDefaults)
{
    EXPECT_EQ(ModelSpecCatalog::fieldDefaults(model_spec_catalog_test::q("苹果"), QStringLiteral("storage"), QStringLiteral("iPhone 15 Pro Max")),
              (QStringList{QStringLiteral("256GB"), QStringLiteral("512GB"), QStringLiteral("1TB")}));
    EXPECT_EQ(ModelSpecCatalog::fieldDefaults(model_spec_catalog_test::q("苹果"), QStringLiteral("color"), QStringLiteral("iPhone 15 Pro Max")),
              model_spec_catalog_test::qs({"原色钛金属", "蓝色钛金属", "白色钛金属", "黑色钛金属"}));
    EXPECT_EQ(ModelSpecCatalog::fieldDefaults(model_spec_catalog_test::q("华为"), QStringLiteral("storage"), QStringLiteral("Mate 60 Pro")),
              (QStringList{QStringLiteral("12G+256G"), QStringLiteral("12G+512G"), QStringLiteral("12G+1TB")}));
    EXPECT_TRUE(ModelSpecCatalog::fieldDefaults(QString(), QStringLiteral("storage"), QStringLiteral("15 Pro Max")).isEmpty());
    EXPECT_TRUE(ModelSpecCatalog::fieldDefaults(QStringLiteral("oppo"), QStringLiteral("storage"), QStringLiteral("A6 Plus")).isEmpty());
    EXPECT_TRUE(ModelSpecCatalog::fieldDefaults(QStringLiteral("oppo"), QStringLiteral("color"), QStringLiteral("A6 Plus")).isEmpty());
    EXPECT_TRUE(ModelSpecCatalog::fieldDefaults(model_spec_catalog_test::q("苹果"), QStringLiteral("battery"), QStringLiteral("iPhone 15")).isEmpty());
    EXPECT_FALSE(ModelSpecCatalog::allowsGenericSuggestions(QStringLiteral("color")));
    EXPECT_TRUE(ModelSpecCatalog::allowsGenericSuggestions(QStringLiteral("battery")));
}

TEST(ModelSpecCatalog, TextKeys)
{
    const struct {
        const char *in;
        const char *capacity;
        const char *memory;
        const char *label;
    } cases[] = {
        {"8G+256G", "256GB", "8+256G", "8G+256G"},
        {"256 gb", "256GB", "", "256 gb"},
        {"1T", "1TB", "", "1T"},
        {"8GB/256GB", "8GB", "8+256G", "8G+256G"}, // only "+" marks a combination for capacities
        {"12+1T", "1TB", "12+1TB", "12G+1TB"},
        {"8+256", "", "", "8+256"}, // the storage part needs a unit
        {"256GB", "256GB", "", "256GB"},
        {"16g｜1tb", "16GB", "16+1TB", "16G+1TB"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ModelSpecCatalog::normalizeCapacityKey(model_spec_catalog_test::q(c.in)), model_spec_catalog_test::q(c.capacity)) << c.in;
        EXPECT_EQ(ModelSpecCatalog::normalizeMemoryKey(model_spec_catalog_test::q(c.in)), model_spec_catalog_test::q(c.memory)) << c.in;
        EXPECT_EQ(ModelSpecCatalog::formatAndroidMemoryLabel(model_spec_catalog_test::q(c.in)), model_spec_catalog_test::q(c.label)) << c.in;
    }
    EXPECT_EQ(ModelSpecCatalog::normalizeColorKey(model_spec_catalog_test::q("深空 黑色")), model_spec_catalog_test::q("深空黑"));
    EXPECT_EQ(ModelSpecCatalog::compactModelText(model_spec_catalog_test::q("Apple iPhone 15 Pro Max (美版)")), QStringLiteral("iphone15promax"));
    EXPECT_EQ(ModelSpecCatalog::compactModelText(model_spec_catalog_test::q("华为 Mate60 Pro＞手机")), QStringLiteral("huaweimate60pro"));
    EXPECT_EQ(ModelSpecCatalog::compactModelText(QStringLiteral("One Plus 12")), QStringLiteral("oneplus12"));
    EXPECT_EQ(ModelSpecCatalog::normalizeText(json::value()), QStringLiteral("null"));
    EXPECT_EQ(ModelSpecCatalog::normalizeText(QStringLiteral("  a \t b ")), QStringLiteral("a b"));
    EXPECT_TRUE(ModelSpecCatalog::looksLikeAppleBrand(QString(), QStringLiteral("iPad Air")));
    EXPECT_FALSE(ModelSpecCatalog::looksLikeAppleBrand(model_spec_catalog_test::q("华为"), QStringLiteral("Mate 60")));
}

TEST(ModelSpecCatalog, RecommendedValue)
{
    const QStringList memories{QStringLiteral("8G+256G"), QStringLiteral("12G+256G")};
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(memories, QStringLiteral("storage"), QStringLiteral("12GB+256GB")),
              QStringLiteral("12G+256G"));
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(memories, QStringLiteral("storage"), QStringLiteral("256GB")), QString());
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue({QStringLiteral("128GB"), QStringLiteral("256GB")},
                                                        QStringLiteral("storage"), QStringLiteral("8G+256G")),
              QStringLiteral("256GB"));

    const QStringList colours = model_spec_catalog_test::qs({"深空黑色", "银色"});
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(colours, QStringLiteral("color"), model_spec_catalog_test::q("深空黑")), model_spec_catalog_test::q("深空黑色"));
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(colours, QStringLiteral("color"), model_spec_catalog_test::q("银")), model_spec_catalog_test::q("银色"));
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(colours, QStringLiteral("color"), model_spec_catalog_test::q("深")), QString());
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(model_spec_catalog_test::qs({"远峰蓝色", "远峰灰"}), QStringLiteral("color"), model_spec_catalog_test::q("远峰蓝")),
              model_spec_catalog_test::q("远峰蓝色"));
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(model_spec_catalog_test::qs({"远峰蓝色", "远峰灰"}), QStringLiteral("color"), model_spec_catalog_test::q("远峰")),
              QString()); // two options begin with it
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(model_spec_catalog_test::qs({"国行", "港版"}), QStringLiteral("version"), model_spec_catalog_test::q("国行")), model_spec_catalog_test::q("国行"));
    EXPECT_EQ(ModelSpecCatalog::resolveRecommendedValue(model_spec_catalog_test::qs({"国行", "港版"}), QStringLiteral("version"), model_spec_catalog_test::q("国")), QString());
}

TEST(ModelSpecCatalog, Compatibility)
{
    EXPECT_TRUE(ModelSpecCatalog::isCompatible({}, QStringLiteral("storage"), QString()));
    const QStringList one{QStringLiteral("128GB")};
    EXPECT_FALSE(ModelSpecCatalog::isCompatible(one, QStringLiteral("storage"), QStringLiteral(" ")));
    EXPECT_TRUE(ModelSpecCatalog::isCompatible(one, QStringLiteral("storage"), QStringLiteral("abc")));
    EXPECT_FALSE(ModelSpecCatalog::isCompatible(one, QStringLiteral("storage"), QStringLiteral("256G")));
    EXPECT_TRUE(ModelSpecCatalog::isCompatible({QStringLiteral("128GB"), QStringLiteral("256GB")}, QStringLiteral("storage"),
                                               QStringLiteral("8G+256G")));
    EXPECT_FALSE(ModelSpecCatalog::isCompatible({QStringLiteral("8G+256G")}, QStringLiteral("storage"), QStringLiteral("256G")));
    EXPECT_TRUE(ModelSpecCatalog::isCompatible(model_spec_catalog_test::qs({"黑色"}), QStringLiteral("color"), model_spec_catalog_test::q("黑")));
    EXPECT_FALSE(ModelSpecCatalog::isCompatible(model_spec_catalog_test::qs({"黑色"}), QStringLiteral("color"), model_spec_catalog_test::q("白")));
    EXPECT_TRUE(ModelSpecCatalog::isCompatible(model_spec_catalog_test::qs({"国行"}), QStringLiteral("version"), model_spec_catalog_test::q("港版")));
}

TEST(ModelSpecCatalog, DedupeSuggestions)
{
    EXPECT_EQ(ModelSpecCatalog::dedupeSuggestions(QStringLiteral("color"), model_spec_catalog_test::qs({"黑色", "黑", " Black ", "black", ""})),
              model_spec_catalog_test::qs({"黑色", "Black"}));
    EXPECT_EQ(ModelSpecCatalog::dedupeSuggestions(QStringLiteral("storage"), model_spec_catalog_test::qs({"8G+256G", "8GB/256GB", "256GB", "256 gb"})),
              model_spec_catalog_test::qs({"8G+256G", "256GB"}));
}
