/*
 * Checks how recognised phone data is cleaned, matched against a two-level tree of brands and
 * models, and turned into the category state shown for it. The hand-written tree serves exact
 * expectations: facts go in, and a match with its score or a state with label, hint and mode comes
 * out. The larger and odder trees have no written answers; there the catalogue, built once per
 * tree and asked for many phones, must agree with the functions of smart_category_oracle.
 */
#include "core/product/smart_brand_category.h"

#include "support/generated_category_tree.h"
#include "support/smart_category_oracle.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using SBC = SmartBrandCategory;

namespace {

// 苹果 lists its models under "subCategories", 华为 under "children" (both shapes come from the backend).
json::array categoryTree()
{
    // The order of the entries counts: a test below reaches 华为 as at(1) and the entry whose
    // "subCategories" is a number as at(3). The strings, the empty object and that number are
    // shapes the readers have to skip without failing.
    return parseJson(std::string_view(R"([
        {"name": "苹果", "subCategories": [{"name": "iPhone 15 Pro"}, {"name": "iPhone 15 Pro Max"}, {"name": "iPhone 15"}]},
        {"name": "华为", "children": [{"name": "Mate 60"}, {"name": "Mate 60 Pro+"}, {"name": "P60"}, "broken", {}]},
        "not a category",
        {"subCategories": 7}
    ])")).value().as_array();
}

// Trees that make every entry score: main categories named as variants of one brand ("Apple 7", "苹果手机 12",
// "Apple 二手 9", ...), each with near-duplicate models ("iPhone 15 Pro", "iPhone15ProMax 256G", ...); or with
// names of 2,000 characters.
json::array oddTree(int mains, int models, bool longNames)
{
    static const QStringList brands = {u"苹果"_s, u"Apple"_s, u"苹果手机"_s, u"APPLE"_s, u"Apple 二手"_s, u"iPhone"_s};
    static const QStringList names = {u"iPhone 15 Pro Max"_s, u"iPhone15ProMax"_s, u"iPhone 15 Pro"_s,
                                      u"iPhone 15 Pro Max 256G"_s, u"15 Pro Max"_s, u"iPhone 15"_s,
                                      u"Apple iPhone 15 Pro"_s, u"苹果 15 Pro Max"_s};
    json::array tree;
    for (int b = 0; b < mains; ++b) {
        json::object main;
        main["id"] = b + 1;
        // The first six main categories carry the plain brand texts. Later ones start over with
        // their index added, so b = 7 gives "Apple 7" and no two main names are equal.
        main["name"] = toJsonString(b < brands.size() ? brands.at(b) : brands.at(b % brands.size()) + u' ' + QString::number(b));
        json::array children;
        for (int m = 0; m < models; ++m) {
            // The starting name shifts by one with each main category. With six models from eight
            // names, a category never repeats a name, but it shares five with the next one, so the
            // same model text stands under several brands.
            QString sub = names.at((b + m) % names.size());
            // Padding goes on until the name has at least 2,000 characters. The number in it
            // belongs to this one model, so long names that begin alike still differ.
            while (longNames && sub.size() < 2000)
                sub += u" 国行 256GB 黑色 全新 "_s + QString::number(b * models + m);
            json::object child;
            // Unique across the tree because m stays below models: with six models, b = 2 and m =
            // 3 give 1015. Main ids start at 1 and stay below 1000 for the sizes used here, so the
            // two kinds do not meet.
            child["id"] = 1000 + b * models + m;
            child["name"] = toJsonString(sub);
            children.push_back(std::move(child));
        }
        main["children"] = std::move(children);
        tree.push_back(std::move(main));
    }
    return tree;
}

// Gives a null QString when there is no category. Qt compares that equal to an empty string, which
// lets a table row say "no main category" with u""_s.
QString name(const std::optional<json::object> &category)
{
    return category ? valueText(category->at("name")) : QString();
}

} // namespace

TEST(SmartBrandCategory, CleansRecognisedBrandAndModelTexts)
{
    for (const QString &brand : {u"HUAWEI"_s, u"Huawei"_s, u"华为"_s})
        EXPECT_EQ(SBC::normalizeCategoryName(brand), u"huawei"_s);
    EXPECT_EQ(SBC::normalizeCategoryName(u"iPhone"_s), u"apple"_s);
    EXPECT_EQ(SBC::normalizeCategoryName(u"Mate 60"_s), u"mate60"_s);

    // Collects the keys of all rows found, so the comparisons below also fail when a second brand
    // is reported beside the expected one.
    const auto keys = [](const QString &text) {
        QStringList out;
        for (const BrandAliasGroup &row : SBC::findBrandAliasGroups(text))
            out.append(row.key);
        return out;
    };
    EXPECT_EQ(keys(u"iQOO Neo9"_s), QStringList{u"iqoo"_s});
    EXPECT_EQ(keys(u"Redmi Note 13"_s), QStringList{u"redmi"_s});

    // Each row is model, brand, expected. Only the leading brand word goes: "Apple iPhone 15 Pro"
    // keeps "iPhone". A text that is nothing but the brand stays whole instead of becoming empty,
    // and with no brand given the word is recognised from the model itself.
    const std::tuple<QString, QString, QString> strips[] = {
        {u"Apple iPhone 15 Pro"_s, u"Apple"_s, u"iPhone 15 Pro"_s},
        {u"华为 Mate 60 Pro"_s, u"HUAWEI"_s, u"Mate 60 Pro"_s},
        {u"MEIZU 21"_s, u"魅族"_s, u"MEIZU 21"_s},
        {u"MEIZU21"_s, u"魅族"_s, u"MEIZU21"_s},
        {u"Xiaomi"_s, u"Xiaomi"_s, u"Xiaomi"_s},
        {u"HUAWEI Mate 60"_s, u""_s, u"Mate 60"_s},
    };
    for (const auto &[model, brand, expected] : strips)
        EXPECT_EQ(SBC::stripBrandFromModelText(model, brand), expected) << model.toStdString();

    EXPECT_EQ(SBC::cleanModelText(u" - Mate  60 /"_s), u"Mate 60"_s);
    // Takes off brand words one after another, "华为" and then "HUAWEI". In the same way "Apple
    // iPhone 15" comes down to "15", further than stripBrandFromModelText goes.
    EXPECT_EQ(SBC::stripCategoryBrandPrefix(u"华为HUAWEI Mate60"_s), u"mate60"_s);
    EXPECT_EQ(SBC::stripCategoryBrandPrefix(u"Apple iPhone 15"_s), u"15"_s);
    // The brand is shown under its display name and removed from the model. Without a brand none
    // is worked out from the model, and without a model the separator is left out too.
    EXPECT_EQ(SBC::buildCategoryText(u"HUAWEI"_s, u"HUAWEI Mate 60"_s), u"华为 > Mate 60"_s);
    EXPECT_EQ(SBC::buildCategoryText(u""_s, u"iPhone 15"_s), u"iPhone 15"_s);
    EXPECT_EQ(SBC::buildCategoryText(u"vivo"_s, u""_s), u"vivo"_s);

    // The memory part is dropped only for an Apple phone, known by its brand or by its model. The
    // first figure has to be plausible as memory: 8 and 6 go, but "64GB+256GB" stays as it is.
    EXPECT_EQ(SBC::normalizeAppleStorage(u"8GB+256GB"_s, u""_s, u"iPhone 15"_s), u"256GB"_s);
    EXPECT_EQ(SBC::normalizeAppleStorage(u"6G + 1TB"_s, u"苹果"_s, u""_s), u"1TB"_s);
    EXPECT_EQ(SBC::normalizeAppleStorage(u"8GB+256GB"_s, u"小米"_s, u"Xiaomi 14"_s), u"8GB+256GB"_s);
    EXPECT_EQ(SBC::normalizeAppleStorage(u"64GB+256GB"_s, u""_s, u"iPhone 15"_s), u"64GB+256GB"_s);

    // The expected prefill is written by position: brand, model, a field left empty here, storage,
    // IMEI, serial number. A new field in between would shift these values. The missing brand
    // comes from the model, which keeps "iPhone" but, in the next check, loses "Galaxy".
    EXPECT_EQ(SBC::normalizeRecognizedPrefill({.model = u"iPhone 15 Pro"_s}),
              (SmartRecognizedPrefill{u"Apple"_s, u"iPhone 15 Pro"_s, {}, {}, {}, {}}));
    EXPECT_EQ(SBC::normalizeRecognizedPrefill({.imei = u" 356938035643809 "_s, .model = u"Galaxy S24"_s, .serialNumber = u"R5CX"_s}),
              (SmartRecognizedPrefill{u"三星"_s, u"S24"_s, {}, {}, u"356938035643809"_s, u"R5CX"_s}));
}

TEST(SmartBrandCategory, ScoresCategoryNames)
{
    // A conflict means the same base model in another variant. Different models such as "mate60"
    // and "p60" give false, so false does not say that two names agree.
    EXPECT_TRUE(SBC::hasModelVariantConflict(u"iPhone 15"_s, u"iPhone 15 Pro"_s));
    EXPECT_TRUE(SBC::hasModelVariantConflict(u"15pro"_s, u"15promax"_s));
    EXPECT_TRUE(SBC::hasModelVariantConflict(u"mate60"_s, u"mate60pro"_s));
    EXPECT_FALSE(SBC::hasModelVariantConflict(u"mate60"_s, u"p60"_s));
    EXPECT_TRUE(SBC::isBrandOnlyModel(u"huawei"_s));
    EXPECT_FALSE(SBC::isBrandOnlyModel(u"mate60"_s));
    EXPECT_TRUE(SBC::isShortModelCandidate(u"Mate60"_s));
    EXPECT_FALSE(SBC::isShortModelCandidate(u"iphone15"_s));
}

TEST(SmartBrandCategory, MatchesRecognisedPhonesToTheCategoryTree)
{
    const json::array tree = categoryTree();

    const SmartCategoryState apple = SBC::resolveCategoryState(
        tree, {.brand = u"Apple"_s, .model = u"iPhone 15 Pro"_s, .storage = u"8GB+256GB"_s});
    EXPECT_EQ(apple.mode, u"existing"_s);
    EXPECT_EQ(apple.hint, u"已有分类"_s);
    EXPECT_TRUE(apple.isExisting);
    EXPECT_EQ(apple.label, u"苹果 > iPhone 15 Pro"_s);
    // The prefill takes the brand as the tree spells it, 苹果 for the recognised "Apple", and the
    // storage without its memory part.
    EXPECT_EQ(apple.prefill, (SmartRecognizedPrefill{u"苹果"_s, u"iPhone 15 Pro"_s, {}, u"256GB"_s, {}, {}}));
    EXPECT_EQ(name(apple.subCategory), u"iPhone 15 Pro"_s);
    const auto appleMatch = SBC::findMatchingCategory(tree, u"Apple"_s, u"iPhone 15 Pro"_s);
    ASSERT_TRUE(appleMatch.has_value());
    EXPECT_EQ(appleMatch->score, 120);
    EXPECT_EQ(appleMatch->rank, 3);

    // "iPhone 15 Pro" stands earlier in the tree and begins the wanted text, so taking the first
    // name that fits would pick the wrong model.
    const auto proMax = SBC::findMatchingCategory(tree, u""_s, u"iPhone 15 Pro Max"_s);
    ASSERT_TRUE(proMax.has_value());
    EXPECT_EQ(valueText(proMax->subCategory.at("name")), u"iPhone 15 Pro Max"_s);

    const auto mate = SBC::findMatchingCategory(tree, u"华为"_s, u"Mate60"_s);
    ASSERT_TRUE(mate.has_value());
    EXPECT_EQ(valueText(mate->subCategory.at("name")), u"Mate 60"_s);
    // "Mate60" differs from the tree's "Mate 60" by a blank and scores 90, against the 120 above
    // for a name written exactly alike.
    EXPECT_EQ(mate->score, 90);

    // No category has this exact name. "Mate 60 Pro+" must win over "Mate 60", which is a
    // different variant.
    const auto matePro = SBC::findMatchingCategory(tree, u"华为"_s, u"Mate 60 Pro"_s);
    ASSERT_TRUE(matePro.has_value());
    EXPECT_EQ(valueText(matePro->subCategory.at("name")), u"Mate 60 Pro+"_s);

    // The rows go from a known brand with a new model, which keeps its main category, to no facts
    // at all. "Mate 60" without a brand stays unmatched although the tree has that model under 华为,
    // while "iPhone 15 Pro Max" above was found without one.
    struct {
        SmartRecognizedFacts facts;
        QString label, hint, mode, main;
    } const states[] = {
        {{.brand = u"华为"_s, .model = u"Mate 70"_s}, u"华为 > Mate 70"_s, u"将新建型号"_s, u"new"_s, u"华为"_s},
        {{.model = u"Galaxy S24"_s}, u"三星 > S24"_s, u"将新建分类"_s, u"new"_s, u""_s},
        {{.model = u"Mate 60"_s}, u"Mate 60"_s, u"将新建分类"_s, u"new"_s, u""_s},
        {{}, u"识别后自动匹配，点此选择"_s, u"待选择"_s, u"pending"_s, u""_s},
    };
    for (const auto &s : states) {
        const SmartCategoryState state = SBC::resolveCategoryState(tree, s.facts);
        EXPECT_EQ(state.label, s.label) << s.facts.model.toStdString();
        EXPECT_EQ(state.hint, s.hint) << s.facts.model.toStdString();
        EXPECT_EQ(state.mode, s.mode) << s.facts.model.toStdString();
        EXPECT_FALSE(state.isExisting);
        EXPECT_FALSE(state.subCategory.has_value());
        EXPECT_EQ(name(state.mainCategory), s.main);
    }
    EXPECT_EQ(SBC::resolveCategoryState(json::array(), {}).mode, u"pending"_s);

    EXPECT_FALSE(SBC::findMatchingMainCategory(tree, u"小米"_s, u""_s).has_value());
    EXPECT_EQ(name(SBC::findMatchingMainCategory(tree, u"HUAWEI"_s, u""_s)), u"华为"_s);
    EXPECT_EQ(SBC::getSubCategories(tree.at(1)).size(), 3); // the string and the empty map are dropped
    EXPECT_TRUE(SBC::getSubCategories(tree.at(3)).isEmpty());
}

// The prepared catalogue gives what the first way of matching gave, where every name and alias was normalised
// again at each comparison: on the sample shop's tree, on a tree of 200 brands with 2,000 models and on trees of
// near-duplicate and of 2 KB names.
TEST(SmartBrandCategory, PreparedCatalogueMatchesAsTheFirstWayOfMatching)
{
    namespace oracle = smart_category_oracle;
    QFile file(QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/shop/categories.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every main entry of this file has to be an object, since the loops below call as_object() on
    // it without checking.
    const json::array sample = parseJson(file.readAll()).value().as_array();
    std::vector<generated_category_tree::Phone> samplePhones = {
        {u"Apple"_s, u"iPhone 15 Pro Max"_s}, {u"华为"_s, u"Mate60"_s},       {u"HUAWEI"_s, u"Mate 60 Pro"_s},
        {u""_s, u"Galaxy S24 Ultra"_s},       {u"小米"_s, u"Redmi K70 Pro"_s}, {u""_s, u"iQOO 12"_s},
    };
    // Adds each model of the shop under its own names, so the hand-picked phones are joined by
    // ones the tree is known to contain.
    for (const json::value &main : sample) {
        for (const json::object &sub : SBC::getSubCategories(main))
            samplePhones.push_back({valueText(main.as_object().at("name")), valueText(sub.at("name"))});
    }
    const struct {
        const char *name;
        json::array tree;
        std::vector<generated_category_tree::Phone> phones;
    } trees[] = {
        {"sample shop", sample, samplePhones},
        {"200 brands, 2,000 models", generated_category_tree::tree(), generated_category_tree::phones()},
        {"near-duplicate names", oddTree(24, 6, false), samplePhones},
        {"2 KB names", oddTree(8, 3, true), samplePhones},
    };
    // The keys of the sample's names and of the table's own words, which the candidate lists are built from too.
    QStringList names;
    for (const json::value &main : sample) {
        names.append(valueText(main.as_object().at("name")));
        for (const json::object &sub : SBC::getSubCategories(main))
            names.append(valueText(sub.at("name")));
    }
    for (const BrandAliasGroup &row : SBC::brandAliasGroups())
        names += QStringList{row.display, row.key} + row.aliases;
    // as_const keeps the range loop from detaching the Qt list, which would copy it if it were
    // shared.
    for (const QString &name : std::as_const(names)) {
        const QString key = SBC::normalizeCategoryName(name);
        EXPECT_EQ(key, oracle::normalizeCategoryName(name)) << name.toStdString();
        EXPECT_EQ(SBC::stripCategoryBrandPrefix(name), oracle::stripCategoryBrandPrefix(name)) << name.toStdString();
        // Takes the normalised key, not the name as written, as the earlier checks with "huawei"
        // and "mate60" do.
        EXPECT_EQ(SBC::isBrandOnlyModel(key), oracle::isBrandOnlyModel(key)) << name.toStdString();
        EXPECT_EQ(SBC::findBrandAliasGroups(name).size(), oracle::findBrandAliasGroups(name).size()) << name.toStdString();
    }
    for (const auto &t : trees) {
        const SmartCategoryCatalogue catalogue(t.tree);
        for (const auto &[brand, model] : t.phones) {
            // The inner parentheses make a std::string first; t.name is a plain character pointer
            // and could not be added to the literal.
            const std::string phone = t.name + (": " + (brand + u' ' + model).toStdString());
            const std::optional<SmartCategoryMatch> match = catalogue.findMatchingCategory(brand, model);
            const std::optional<SmartCategoryMatch> expected = oracle::findMatchingCategory(t.tree, brand, model);
            // Has to stop the test on a mismatch: the block below reads expected whenever match
            // has a value.
            ASSERT_EQ(match.has_value(), expected.has_value()) << phone;
            if (match) {
                // Whole objects are compared, ids included. Model names recur under several main
                // categories of the odd trees, so equal names alone would not show that the same
                // entry was chosen.
                EXPECT_EQ(match->mainCategory, expected->mainCategory) << phone;
                EXPECT_EQ(match->subCategory, expected->subCategory) << phone;
                EXPECT_EQ(match->score, expected->score) << phone;
                EXPECT_EQ(match->rank, expected->rank) << phone;
            }
            // Stands outside the block above because a main category can be found for a phone
            // whose model matches nothing.
            EXPECT_EQ(catalogue.findMatchingMainCategory(brand, model), oracle::findMatchingMainCategory(t.tree, brand, model))
                << phone;
        }
    }
}

// The leading brand word goes, whichever words were stripped before (each word's pattern is kept once made): words
// that begin alike, one inside another, in other letter cases, and a shop's own brand name with pattern characters.
TEST(SmartBrandCategory, StripsTheLeadingBrandWordAfterOtherWords)
{
    // "Motorola" begins with "Moto", so a pattern kept for one must not serve the other. "A+B" has
    // to be taken literally: read as a pattern it would also match "AAB" and strip a word that is
    // not the brand.
    const struct {
        QString model, brand, expected;
    } cases[] = {
        {u"Motorola Edge 40"_s, u"Motorola"_s, u"Edge 40"_s},
        {u"Moto G54"_s, u"Moto"_s, u"G54"_s},
        {u"MOTO G54"_s, u"Moto"_s, u"G54"_s},
        {u"Mate 60 Pro"_s, u"Mate"_s, u"60 Pro"_s},
        {u"A+B Phone 1"_s, u"A+B"_s, u"Phone 1"_s},
        {u"AAB Phone 1"_s, u"A+B"_s, u"AAB Phone 1"_s},
        {u"华为 Mate 60"_s, u"华为"_s, u"Mate 60"_s},
        {u"HUAWEI Mate 60"_s, u"华为"_s, u"Mate 60"_s},
    };
    // In the second round each word comes up again after all the others have been used, so
    // patterns kept from the first round have to give the same results.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases)
            EXPECT_EQ(SBC::stripBrandFromModelText(c.model, c.brand), c.expected) << qPrintable(c.model + u" / "_s + c.brand);
    }
}
