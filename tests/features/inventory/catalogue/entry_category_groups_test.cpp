// The stock-in catalogue's groups: tree normalising, groups per product type, and the custom order.
#include "features/inventory/catalogue/entry_category_groups.h"

#include <gtest/gtest.h>

namespace {
namespace entry_category_groups_test {

// Text that does not parse, or whose top value is not an array, becomes an empty array, so a
// broken literal reaches the code under test as no rows and not as an exception.
json::array arr(std::string_view text)
{
    const auto value = parseJson(text);
    return value && value->is_array() ? value->as_array() : json::array();
}

// Keeps the order of the rows, so comparing its result with a list checks the sequence as well as
// the members. Each row must be an object, since as_object throws on anything else.
QStringList groupIds(const json::array &rows)
{
    QStringList out;
    for (const json::value &row : rows)
        out << valueText(row.as_object().if_contains("id"));
    return out;
}

// The scope for used phones has both flags off. The other scopes below set the second member for
// accessories and the third for new phones.
EntryCategoryScope used()
{
    return {QStringLiteral("used"), false, false};
}

} // namespace entry_category_groups_test
} // namespace

using entry_category_groups_test::arr;
using entry_category_groups_test::groupIds;

// Of the four top rows only id 1 stays: "all" and the name 全部分类 are catch-all entries, and id 3
// has a blank name. Of its three children only 11 stays: the second repeats the id of its own
// parent, and 5 is not an object.
TEST(EntryCategoryGroups, TreeDropsAllRepeatedIdsAndInheritsItsParent)
{
    const json::array nodes = EntryCategoryGroups::normalizeCategoryTree(arr(R"([
        {"id": 1, "name": "苹果", "children": [{"category_id": 11, "title": "iPhone 15"}, {"id": 1, "name": "again"}, 5]},
        {"id": "all", "name": "全部"}, {"id": 2, "name": "全部分类"}, {"id": 3, "name": " "}])"));
    ASSERT_EQ(nodes.size(), 1u);
    const json::array &children = nodes[0].as_object().at("children").as_array();
    ASSERT_EQ(children.size(), 1u);
    const json::object &child = children[0].as_object();
    // The child gives its id as the number 11 under category_id and its name under title. The
    // result has them as text under id and name, the keys the rest of the code reads.
    EXPECT_EQ(child.at("id").as_string(), "11");
    EXPECT_EQ(child.at("name").as_string(), "iPhone 15");
    // The input child names no parent, so both parent fields come from the row it is nested in.
    EXPECT_EQ(child.at("parent_id").as_string(), "1");
    EXPECT_EQ(child.at("parent_name").as_string(), "苹果");
    EXPECT_EQ(child.at("for_new_phone").as_int64(), 0);

    // A flag far beyond int reads as the largest int: not set (only 1 is), and not a negative number either.
    const json::array huge = EntryCategoryGroups::normalizeCategoryTree(
        arr(R"([{"id":1,"name":"苹果","for_new_phone":1e20}])"));
    ASSERT_EQ(huge.size(), 1u);
    // as_int64 throws on a double, so this also checks that the 1e20 was stored as an integer and
    // not passed through.
    EXPECT_EQ(huge[0].as_object().at("for_new_phone").as_int64(), std::numeric_limits<int>::max());
}

// One mixed tree is read under three scopes. Brand 1 is flagged for new phones, brand 3 as
// accessory, brand 2 has an explicit 0, and brand 4 has neither flags nor children.
TEST(EntryCategoryGroups, GroupsFollowTheProductType)
{
    const json::array mixed = arr(R"([
        {"id": 1, "name": "苹果", "for_new_phone": 1, "children": [{"id": 11, "name": "iPhone 15", "for_new_phone": 1}]},
        {"id": 2, "name": "苹果二手", "for_new_phone": 0, "children": [{"id": 21, "name": "iPhone 13"}, {"id": 22, "name": "iPhone 13 Pro"}]},
        {"id": 3, "name": "配件", "is_accessory": 1, "children": [{"id": 31, "name": "充电器"}]},
        {"id": 4, "name": "空品牌"}])");
    const json::array usedGroups = EntryCategoryGroups::buildGroups(mixed, entry_category_groups_test::used());
    // Brand 4 shows that a missing flag counts as used and that a brand without models is still
    // listed. Brand 1 is left out for its new-phone flag and brand 3 for its accessory flag.
    EXPECT_EQ(groupIds(usedGroups), QStringList({"2", "4"}));
    const json::array &series = usedGroups[0].as_object().at("grouped_series").as_array();
    ASSERT_EQ(series.size(), 1u); // iPhone 13 and 13 Pro: one series
    // The key joins brand, family and generation. "Pro" is not part of it, which is why models 21
    // and 22 share one series, and 苹果二手 still gives apple.
    EXPECT_EQ(series[0].as_object().at("seriesKey").as_string(), "apple|iphone|13");

    const json::array newGroups = EntryCategoryGroups::buildGroups(mixed, {QStringLiteral("new"), false, true});
    // A brand must carry the flag to count as new, so the unflagged brand 4 is missing here
    // although the used scope lists it.
    EXPECT_EQ(groupIds(newGroups), QStringList({"1"}));

    const json::array accessoryGroups = EntryCategoryGroups::buildGroups(mixed, {QStringLiteral("accessory"), true, false});
    EXPECT_EQ(groupIds(accessoryGroups), QStringList({"3"}));
    // Takes the tree before any normalising and answers the id as text, although the row has the
    // number 3.
    EXPECT_EQ(EntryCategoryGroups::accessoryMainCategoryId(mixed), "3");

    // Every main category is for new phones: a used-phone stock-in has nothing to show.
    const json::array allNew = arr(R"([{"id": 1, "name": "苹果", "for_new_phone": 1,
        "children": [{"id": 11, "name": "iPhone 15", "for_new_phone": 1}]}])");
    // The result is truly empty: no virtual root is made up for models that were left out because
    // of their flag.
    EXPECT_TRUE(EntryCategoryGroups::buildGroups(allNew, entry_category_groups_test::used()).empty());
}

// A row whose parent_id is not in the list has no brand to sit under. Such rows are gathered under
// one made-up group, with a different id for phones and for accessories.
TEST(EntryCategoryGroups, OrphanedCategoriesFormTheVirtualRoots)
{
    const json::array orphans = arr(R"([{"id": 11, "name": "iPhone 15", "parent_id": 99}, {"id": 12, "name": "iPhone 15 Pro", "parent_id": 99}])");
    const json::array groups = EntryCategoryGroups::buildGroups(orphans, entry_category_groups_test::used());
    ASSERT_EQ(groups.size(), 1u);
    // The group gets a fixed id of its own and not the 99 that the rows point to, so it cannot be
    // taken for a category the backend knows.
    EXPECT_EQ(groups[0].as_object().at("id").as_string(), "category-root");
    EXPECT_EQ(groups[0].as_object().at("name").as_string(), "手机分类");
    EXPECT_EQ(groups[0].as_object().at("children").as_array().size(), 2u);

    const json::array accessories = arr(R"([{"id": 31, "name": "充电器", "parent_id": 98, "is_accessory": 1}])");
    const json::array accessoryGroups = EntryCategoryGroups::buildGroups(accessories, {QStringLiteral("accessory"), true, false});
    ASSERT_EQ(accessoryGroups.size(), 1u);
    EXPECT_EQ(accessoryGroups[0].as_object().at("id").as_string(), "accessory-root");
    // The flag tells a made-up group from a real category for code that has only the row.
    EXPECT_TRUE(accessoryGroups[0].as_object().at("virtual_group").as_bool());
}

// Two sources compete for the order: the list saved on the device and the order of the rows as
// served. The second half checks the stored object, which also orders the models inside each
// group.
TEST(EntryCategoryGroups, SavedOrderUnlessTheBackendSendsOne)
{
    const json::array groups = arr(R"([{"id": "A", "name": "a"}, {"id": "B", "name": "b"}, {"id": "C", "name": "c"}])");
    const QStringList saved{QStringLiteral("C"), QStringLiteral("X"), QStringLiteral("A")};
    // C and A come first as saved, X matches no group and is skipped, and B, which the saved list
    // does not name, follows at the end.
    EXPECT_EQ(groupIds(EntryCategoryGroups::applyServerOrSavedOrder(groups, saved)), QStringList({"C", "A", "B"}));
    const json::array served = arr(R"([{"id": "A"}, {"id": "B", "sort_order": null}, {"id": "C"}])");
    // A single row with a sort_order key is enough for the served order to win, even when its
    // value is null. The saved C, X, A is then ignored.
    EXPECT_EQ(groupIds(EntryCategoryGroups::applyServerOrSavedOrder(served, saved)), QStringList({"A", "B", "C"}));

    // The stored object orders the groups and, per group, its models; series follow the new model order.
    const json::array tree = arr(R"([{"id": "1", "name": "苹果", "children": [
        {"id": "11", "name": "iPhone 14"}, {"id": "12", "name": "iPhone 15"}, {"id": "13", "name": "iPhone 15 Pro"}]},
        {"id": "2", "name": "华为", "children": []}])");
    const json::object stored = parseJson(std::string_view(R"({"version": 1, "groups": ["2", " 1 ", "2"], "children": {"1": ["13", "11"]}})"))->as_object();
    const json::array ordered = EntryCategoryGroups::applyCustomOrder(tree, stored);
    // The stored list is "2", " 1 ", "2". The middle id is trimmed before it is matched and the
    // repeated 2 counts once, which leaves 2, 1.
    EXPECT_EQ(groupIds(ordered), QStringList({"2", "1"}));
    const json::object &apple = ordered[1].as_object();
    // The stored models are 13 and 11. Model 12 is not named there, so it goes after them and is
    // not lost.
    EXPECT_EQ(groupIds(apple.at("children").as_array()), QStringList({"13", "11", "12"}));
    const json::array &series = apple.at("grouped_series").as_array();
    ASSERT_EQ(series.size(), 2u);
    // Model 13 now leads, so its series 15 comes first and takes 12 with it; 14 follows. In the
    // order of the tree, iPhone 14 would have led.
    EXPECT_EQ(series[0].as_object().at("seriesKey").as_string(), "apple|iphone|15");
}

TEST(EntryCategoryGroups, SearchKeepsABrandWholeOrRegroupsMatchingModels)
{
    // The stored order is empty and names no ids, so brands and models keep the order written
    // here.
    const json::array groups = EntryCategoryGroups::applyCustomOrder(arr(R"([
        {"id": "1", "name": "苹果", "children": [{"id": "11", "name": "iPhone 15"}, {"id": "12", "name": "iPhone 15 Pro"}, {"id": "13", "name": "iPhone 14"}]},
        {"id": "2", "name": "华为", "children": [{"id": "21", "name": "Mate 60"}]}])"), json::object());
    const auto index = EntryCategoryGroups::buildSearchIndex(groups);
    // The key is built from the group id and the model id together, so an entry belongs to a model
    // within its brand.
    EXPECT_TRUE(index.contains(EntryCategoryGroups::searchIndexKey("1", "12")));

    const json::array brand = EntryCategoryGroups::filterGroups(groups, index, QStringLiteral("华为"));
    ASSERT_EQ(brand.size(), 1u);
    // The word is in the brand's name and not in "Mate 60", yet the model stays: a match on the
    // brand keeps all its models.
    EXPECT_EQ(brand[0].as_object().at("children").as_array().size(), 1u);

    const json::array models = EntryCategoryGroups::filterGroups(groups, index, QStringLiteral("15"));
    ASSERT_EQ(groupIds(models), QStringList({"1"}));
    EXPECT_EQ(groupIds(models[0].as_object().at("children").as_array()), QStringList({"11", "12"}));
    // With iPhone 14 filtered out, the series are worked out again from models 11 and 12. Both are
    // generation 15, so one series is left of the two.
    EXPECT_EQ(models[0].as_object().at("grouped_series").as_array().size(), 1u);
    // A keyword of spaces counts as no keyword and keeps both brands.
    EXPECT_EQ(EntryCategoryGroups::filterGroups(groups, index, QStringLiteral("  ")).size(), 2u);
}
