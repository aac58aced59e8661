// The category tree of smart stock-in, the name key and the scoring of category names.
#include "features/smart_entry/presentation/smart_entry_category_tree.h"

#include "core/utils/json_value.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace smart_entry;

namespace {
namespace smart_entry_category_tree_test {

// Bad JSON or a value that is not an array fails the test but still returns an empty array, so the
// caller can go on without touching an empty optional.
json::array parse(std::string_view text)
{
    const std::optional<json::value> value = parseJson(text);
    EXPECT_TRUE(value && value->is_array()) << text;
    return value && value->is_array() ? value->get_array() : json::array();
}

// if_contains gives a null pointer for a key the record lacks, where at() would throw, so tests
// can ask for optional keys.
QString text(const json::value &record, std::string_view key)
{
    return valueText(record.as_object().if_contains(key));
}

// Every id of the tree, depth first.
void collectIds(const json::array &nodes, QStringList &ids)
{
    for (const json::value &node : nodes) {
        ids.append(text(node, "id"));
        // at() throws when the key is missing, so this relies on normalised nodes having a
        // "children" array, leaves included.
        collectIds(node.as_object().at("children").as_array(), ids);
    }
}

} // namespace smart_entry_category_tree_test
} // namespace

using smart_entry_category_tree_test::parse;
using smart_entry_category_tree_test::text;

// The parent id comes once as the text "0", which means no parent, and once as the number 1, which
// has to find the record with id 1 all the same.
TEST(SmartEntryCategoryTree, LinksChildrenByParentIdAndFlattensTheLeaves)
{
    const json::array tree = normalizeCategoryTree(
        parse(R"([{"id":1,"name":"苹果","parent_id":"0"},{"id":2,"name":"iPhone 15","parent_id":1}])"));
    ASSERT_EQ(tree.size(), 1u);
    const json::array &children = tree.at(0).as_object().at("children").as_array();
    ASSERT_EQ(children.size(), 1u);
    // In the tree a child does not carry its parent's name; flattening fills it in, as the checks
    // on `flat` show.
    EXPECT_EQ(text(children.at(0), "parent_name"), QString());
    const json::array flat = flattenCategories(tree);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_EQ(text(flat.at(0), "parent_name"), u"苹果"_s);
    EXPECT_EQ(text(flat.at(0), "parent_id"), u"1"_s);
    // The id is compared without its surrounding spaces, so " 2 " finds record 2.
    EXPECT_EQ(findCategoryById(flat, u" 2 "_s)->at("name").as_string(), "iPhone 15");
    EXPECT_FALSE(findCategoryById(flat, u"1"_s)) << "a main category with children is no leaf";
    EXPECT_FALSE(findCategoryById(flat, {}));
}

// Five records give three main entries. Record 11 comes nested and again on its own and is kept
// under 10. Record 7 is read through category_id and category_name. Record 20 names a brand but no
// parent id, so it stays a main entry with that brand as parent_name. The one with an empty id
// goes, together with its child 99.
TEST(SmartEntryCategoryTree, ReadsAliasKeysAndKeepsEachRecordOnce)
{
    const json::array tree = normalizeCategoryTree(parse(R"([
        {"id":"10","name":"华为","children":[{"id":"11","name":"Mate 60","parent_id":"10"}]},
        {"id":"11","name":"Mate 60","parent_id":"10"},
        {"category_id":7,"category_name":"iPhone 15"},
        {"id":"20","name":"Pura 70","brand":"华为"},
        {"id":"","name":"dropped","children":[{"id":"99","name":"gone"}]}
    ])"));
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree.at(0).as_object().at("children").as_array().size(), 1u);
    EXPECT_EQ(text(tree.at(1), "id"), u"7"_s);
    EXPECT_EQ(text(tree.at(1), "name"), u"iPhone 15"_s);
    EXPECT_EQ(text(tree.at(2), "parent_name"), u"华为"_s);
    const json::array flat = flattenCategories(tree);
    // The leaves are 11, 7 and 20; record 10 has a child and drops out. Index 1 is therefore
    // record 7, a main entry without a parent.
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(text(flat.at(1), "parent_id"), QString()) << "a main category without children is a leaf";
}

// Record 1 is its own parent, 2 and 3 name each other, and 4 hangs on that loop. Linked blindly,
// none of them would be reachable from a root. The ids are sorted before the comparison because
// the place where a loop is cut is not part of the rule.
TEST(SmartEntryCategoryTree, ParentIdLoopsEndWithEveryMemberOnce)
{
    const json::array tree = normalizeCategoryTree(parse(R"([
        {"id":"1","name":"self","parent_id":"1"},
        {"id":"2","name":"a","parent_id":"3"},
        {"id":"3","name":"b","parent_id":"2"},
        {"id":"4","name":"c","parent_id":"3"}
    ])"));
    QStringList ids;
    smart_entry_category_tree_test::collectIds(tree, ids);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}

// The answer -1 stands for unknown and cannot be taken for a flag of 0 or 1. A JSON true is
// unknown as well, since it is no number.
TEST(SmartEntryCategoryTree, FlagsReadOnlyWholeNumbers)
{
    for (const char *one : {R"("1")", "1", "1.0", R"(" 1 ")"})
        EXPECT_EQ(flagInt(*parseJson(std::string_view(one))), 1) << one;
    for (const char *unknown : {"true", R"("yes")", "null"})
        EXPECT_EQ(flagInt(*parseJson(std::string_view(unknown))), -1) << unknown;
    // Values outside the range of int are clamped to its ends; a plain cast from such a double
    // would be undefined.
    EXPECT_EQ(flagInt(*parseJson(std::string_view("1e20"))), std::numeric_limits<int>::max());
    EXPECT_EQ(flagInt(*parseJson(std::string_view("-1e20"))), std::numeric_limits<int>::min());
}

TEST(SmartEntryCategoryTree, NameKeys)
{
    // Several spellings, in two scripts and with spaces or capitals, fold into one brand key.
    for (const QString &apple : {u"苹果"_s, u"iPhone"_s, u" Apple Watch "_s, u"APPLE"_s})
        EXPECT_EQ(normalizeCategoryName(apple), u"apple"_s) << apple.toStdString();
    EXPECT_EQ(normalizeCategoryName(u"IQ00"_s), u"iqoo"_s);
    EXPECT_EQ(normalizeCategoryName(u"红米"_s), u"redmi"_s);
    // Spaces and the plus sign leave the key, so a name with "+" at its end gets the same key as
    // the name without it. A name made of signs alone has an empty key.
    EXPECT_EQ(normalizeCategoryName(u"iPhone 15 Pro+"_s), u"iphone15pro"_s);
    EXPECT_EQ(normalizeCategoryName(u"---"_s), QString());
}

// Here 100 is a full match, 70 a weaker one that still counts, and 0 none. A further variant word
// makes it another model and gives 0, while network wording behind the name only lowers the score
// to 70.
TEST(SmartEntryCategoryTree, NameScores)
{
    const QStringList candidate{u"iphone15pro"_s};
    EXPECT_EQ(scoreCategoryName(u"iPhone 15 Pro"_s, candidate), 100);
    EXPECT_EQ(scoreCategoryName(u"iPhone 15 Pro Max"_s, candidate), 0);
    EXPECT_EQ(scoreCategoryName(u"iPhone 15 Pro 5G全网通"_s, candidate), 70);
    // The key equals the candidate and still scores 70, not 100. The same key is listed below as a
    // short model code.
    EXPECT_EQ(scoreCategoryName(u"Mate 60"_s, {u"mate60"_s}), 70);
    EXPECT_EQ(scoreCategoryName(u"HUAWEI Mate 60"_s, {u"mate60"_s}), 70);
    EXPECT_EQ(scoreCategoryName(u"Mate 60 Pro"_s, {u"mate60"_s}), 0);
    EXPECT_EQ(scoreCategoryName(u"苹果"_s, buildBrandCandidates(u"Apple"_s, {})), 100);
    EXPECT_EQ(buildBrandCandidates(u"Apple"_s, {}), QStringList{u"apple"_s});
    // The typed word folds into the brand's own key. As a model candidate it would point at the
    // brand instead of a model.
    EXPECT_FALSE(buildModelCandidates(u"iPhone"_s, u"Apple"_s).contains(u"apple"_s));
    EXPECT_TRUE(hasModelVariantConflict(u"iphone15pro"_s, u"iphone15promax"_s));
    EXPECT_FALSE(hasModelVariantConflict(u"iphone15pro"_s, u"iphone15pro5g全网通"_s));
    EXPECT_FALSE(hasModelVariantConflict(u"pro"_s, u"promax"_s));
    for (const QString &code : {u"mate60"_s, u"x100"_s, u"15pro"_s})
        EXPECT_TRUE(isShortModelCandidate(code)) << code.toStdString();
    for (const QString &code : {u"iphone15"_s, u"a1234"_s, u"pro"_s})
        EXPECT_FALSE(isShortModelCandidate(code)) << code.toStdString();
    // Parts are compared trimmed and without regard to case; the first spelling stays and the
    // repeat is dropped. If no part has text, the third argument is the result.
    EXPECT_EQ(joinUniqueParts({u"Apple"_s, u" apple "_s, u"iPhone 15"_s}), u"Apple iPhone 15"_s);
    EXPECT_EQ(joinUniqueParts({u"Apple"_s, u"iPhone 15"_s}, u" > "_s), u"Apple > iPhone 15"_s);
    EXPECT_EQ(joinUniqueParts({u" "_s}, u" "_s, u"none"_s), u"none"_s);
    // Brand and model both found rank 4, the model alone ranks 2, so a text that names the brand
    // too is preferred.
    EXPECT_EQ(getCategoryModelMatchRank(u"华为 Mate 60"_s, u"华为"_s, u"Mate 60"_s), 4);
    EXPECT_EQ(getCategoryModelMatchRank(u"Mate 60"_s, u"华为"_s, u"Mate 60"_s), 2);
}
