// The category step's group set against the map pipeline it stands in for: for each catalogue below the set gives
// the same groups, series, selectable categories and search results as the maps, and its reorderings match moving
// the maps.
#include "features/inventory/catalogue/entry_category_group_set.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_category_series.h"

#include <gtest/gtest.h>

namespace {
namespace entry_category_group_set_test {

json::array arr(std::string_view text)
{
    const auto value = parseJson(text);
    return value && value->is_array() ? value->as_array() : json::array();
}

json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    return value && value->is_object() ? value->as_object() : json::object();
}

struct Case {
    const char *what;
    const char *rows;
    EntryCategoryScope scope;
    const char *stored;
};

const EntryCategoryScope used{QStringLiteral("used"), false, false};
const EntryCategoryScope fresh{QStringLiteral("new"), false, true};
const EntryCategoryScope accessory{QStringLiteral("accessory"), true, false};

const Case cases[] = {
    {"brands of mixed types", R"([
        {"id": 1, "name": "苹果", "for_new_phone": 1, "children": [{"id": 11, "name": "iPhone 15", "for_new_phone": 1}]},
        {"id": 2, "name": "苹果二手", "for_new_phone": "0", "children": [{"id": 21, "name": "iPhone 13", "product_count": "3"},
            {"id": 22, "name": " iPhone 13 Pro ", "stock_count": 2}, {"id": 23, "name": "Mate 60", "brand": "华为"}]},
        {"id": 3, "name": "配件", "is_accessory": 1, "children": [{"id": 31, "name": "充电器"}]},
        {"id": 4, "name": "空品牌"}, {"id": 5, "name": "新机牌", "for_new_phone": 1}])",
     used, "{}"},
    {"the same rows for new phones", R"([
        {"id": 1, "name": "苹果", "for_new_phone": 1, "children": [{"id": 11, "name": "iPhone 15", "for_new_phone": 1},
            {"id": 12, "name": "iPhone 15 Plus", "for_new_phone": 2}]},
        {"id": 2, "name": "华为", "for_new_phone": 0, "children": [{"id": 21, "name": "Mate 60", "for_new_phone": 1}]},
        {"id": 5, "name": "新机牌", "for_new_phone": 1}])",
     fresh, "{}"},
    {"tree with aliases, repeats and claimed parents", R"([
        {"category_id": " 7 ", "title": "华为", "children": [{"value": 71, "label": "P60 Pro"}, {"id": 7, "name": "again"},
            {"id": 72, "name": "P60", "parent_id": "8"}, {"id": 73, "name": "nova 12", "parent_name": "null"}]},
        {"id": 8, "name": "荣耀", "parent_id": null},
        {"id": "ALL", "name": "全部"}, {"id": 9, "name": "全部分类"}, {"id": 10, "name": ""}])",
     used, "{}"},
    {"flat rows under missing parents", R"([{"id": 11, "name": "iPhone 15", "parent_id": 99},
        {"id": 12, "name": "iPhone 15 Pro", "parent_id": 99}, {"id": 13, "name": "Nokia 3310", "parent_id": 98}])",
     used, "{}"},
    {"accessory main categories", R"([
        {"id": 3, "name": "手机配件", "is_accessory": 1, "children": [{"id": 31, "name": "充电器"}, {"id": 32, "name": "数据线"}]},
        {"id": 4, "name": "维修工具", "children": [{"id": 41, "name": "螺丝刀", "for_new_phone": 1}]},
        {"id": 5, "name": "苹果", "children": [{"id": 51, "name": "iPhone 15"}]},
        {"id": 61, "name": "膜", "parent_id": "3", "category_type": "accessory"}])",
     accessory, "{}"},
    {"accessories without a main category", R"([{"id": 31, "name": "充电器", "parent_id": 98, "is_accessory": 1}])",
     accessory, "{}"},
    {"saved order of groups and models", R"([{"id": "1", "name": "苹果", "children": [
        {"id": "11", "name": "iPhone 14"}, {"id": "12", "name": "iPhone 15"}, {"id": "13", "name": "iPhone 15 Pro"}]},
        {"id": "2", "name": "华为", "children": []}, {"id": "3", "name": "小米", "children": [{"id": "31", "name": "14 Ultra"}]}])",
     used, R"({"version": 1, "groups": ["3", " 2 ", "3"], "children": {"1": ["13", "11"], "2": ["x"]}})"},
    {"the backend's order wins", R"([{"id": "1", "name": "苹果", "sort_order": 2, "children": [
        {"id": "11", "name": "iPhone 14"}, {"id": "12", "name": "iPhone 15", "sortOrder": null}]},
        {"id": "2", "name": "三星", "children": [{"id": "21", "name": "Galaxy S24"}, {"id": "22", "name": "Galaxy S24+"}]}])",
     used, R"({"groups": ["2", "1"], "children": {"1": ["12", "11"], "2": ["22", "21"]}})"},
    // One id in many written forms (a number, its text, padded, a whole double) is one category; a padded zero,
    // "-0" or a number past 64 bits is another text. Names and parent names are trimmed of any white space.
    {"ids and names as written", R"([
        {"id": 1, "name": "苹果", "children": [{"id": "1", "name": "again"}, {"id": " 12 ", "name": "\u3000iPhone 15\u3000"},
            {"id": 12, "name": "again"}, {"id": 12.0, "name": "again"}, {"id": "012", "name": "iPhone 15 Pro "},
            {"id": "-0", "name": "NULL", "label": "\u00a0iPhone 14\u00a0"}, {"id": "x", "name": "\u2003iPhone 14 Pro"},
            {"id": "\u3000x", "name": "again"}, {"id": 9223372036854775807, "name": "iPhone 13"},
            {"id": "9223372036854775808", "name": "iPhone 13 mini"}, {"id": 9223372036854775808, "name": "again"},
            {"id": 13, "name": "iPhone 12", "parent_name": "\u3000手机配件 "},
            {"id": 14, "name": "iPhone 12 Pro", "children": [{"id": 141, "name": "iPhone 11", "brand": "苹果"}]}]},
        {"id": "2", "name": "null", "title": " 华为 ", "children": [{"id": 21, "name": "\ufeffMate 60"}]},
        {"id": 2, "name": "again"}, {"id": "Null", "category_id": " 3", "name": "荣耀"}, {"id": 3, "name": "again"},
        {"id": "aLL", "name": "全部"}, {"id": 4, "name": "全部分类 "}, {"id": 4, "name": "小米"}])",
     used, R"({"groups": ["4", "2"], "children": {"1": ["9223372036854775808", "012", "12"]}})"},
    // Stock counts from the reply at the ends of 64 bits: a series' total stops at the end instead of wrapping.
    {"counts at the limits of 64 bits", R"([{"id": 1, "name": "苹果", "children": [
        {"id": 11, "name": "iPhone 15", "product_count": "9223372036854775807"},
        {"id": 12, "name": "iPhone 15 Pro", "stock_count": 9223372036854775807},
        {"id": 13, "name": "iPhone 14", "product_count": "-9223372036854775808"},
        {"id": 14, "name": "iPhone 14 Plus", "count": "-9223372036854775808"}]}])",
     used, "{}"},
};

const char *const keywords[] = {"华为", "15", "iphone 15", "mate", "充电", "s24", "没有这个", "苹果15"};

void expectSame(const Case &c)
{
    SCOPED_TRACE(c.what);
    const json::array rows = arr(c.rows);
    const json::object stored = obj(c.stored);
    const json::array maps = EntryCategoryGroups::applyCustomOrder(EntryCategoryGroups::buildGroups(rows, c.scope), stored);
    const EntryCategoryGroupSet set = EntryCategoryGroupSet::build(std::make_shared<const json::array>(rows), c.scope, stored);
    EXPECT_EQ(set.toJson(), maps);
    EXPECT_EQ(set.selectable(), EntryCategoryGroups::flattenSelectable(maps));
    const auto index = EntryCategoryGroups::buildSearchIndex(maps);
    for (const char *keyword : keywords) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(set.filtered(QString::fromUtf8(keyword)).toJson(),
                  EntryCategoryGroups::filterGroups(maps, index, QString::fromUtf8(keyword)));
    }
}

} // namespace entry_category_group_set_test
} // namespace

TEST(EntryCategoryGroupSet, GivesWhatTheMapPipelineGives)
{
    for (const entry_category_group_set_test::Case &c : entry_category_group_set_test::cases)
        entry_category_group_set_test::expectSame(c);
    // Ids that all fall on one place of a table sized by powers of two (multiples of 2^20), each given twice: every
    // one is kept once, under its parent.
    std::string crowded = R"([{"id": 1, "name": "苹果", "children": [)";
    for (int i = 1; i <= 100; ++i) {
        const std::string id = std::to_string(std::int64_t(i % 50 + 1) << 20);
        crowded += (i > 1 ? ", " : "") + std::string(R"({"id": )") + id + R"(, "name": "iPhone )" + std::to_string(i) + "\"}";
    }
    crowded += R"(]}, {"id": 2, "parent_id": 1048576, "name": "下级"}])";
    entry_category_group_set_test::expectSame({"crowded ids", crowded.c_str(), entry_category_group_set_test::used, "{}"});
    // Not a single group: nothing to show, whatever the keyword.
    const EntryCategoryGroupSet none = EntryCategoryGroupSet::build(
        std::make_shared<const json::array>(entry_category_group_set_test::arr(R"([{"id": 1, "name": "苹果", "for_new_phone": 1,
        "children": [{"id": 11, "name": "iPhone 15", "for_new_phone": 1}]}])")),
        entry_category_group_set_test::used, json::object());
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(none.filtered(QStringLiteral("苹果")).empty());
}

TEST(EntryCategoryGroupSet, ReorderingMovesPositionsAndRegroupsSeries)
{
    using entry_category_group_set_test::arr;
    const auto rows = std::make_shared<const json::array>(arr(R"([
        {"id": "1", "name": "苹果", "children": [{"id": "11", "name": "iPhone 14"}, {"id": "12", "name": "iPhone 15"},
            {"id": "13", "name": "iPhone 14 Pro"}]},
        {"id": "2", "name": "华为"}, {"id": "3", "name": "小米"}])"));
    const EntryCategoryGroupSet set = EntryCategoryGroupSet::build(rows, entry_category_group_set_test::used, json::object());
    EXPECT_EQ(set.withGroupMoved(0, 3).ids(), QStringList({"2", "3", "1"}));
    EXPECT_EQ(set.withGroupMoved(2, 0).ids(), QStringList({"3", "1", "2"}));
    const std::pair<int, int> unchanged[] = {{-1, 0}, {0, 4}, {1, 2}, {1, 1}};
    for (const auto &[from, to] : unchanged)
        EXPECT_EQ(set.withGroupMoved(from, to).ids(), QStringList({"1", "2", "3"})) << from << "->" << to;

    // The models of a group in a new order: the series follow it, the other groups and the original stay.
    const EntryCategoryGroupSet moved = set.withChildOrder(0, {1, 0, 2});
    json::array children = set.group(0).at("children").as_array();
    std::swap(children[0], children[1]);
    const json::object expected = moved.group(0);
    EXPECT_EQ(expected.at("children").as_array(), children);
    EXPECT_EQ(expected.at("grouped_series").as_array(), groupEntryCategoriesBySeries(children, &expected));
    EXPECT_EQ(set.childId(0, 0), "11");
    EXPECT_EQ(moved.group(1), set.group(1));

    // Maps built elsewhere keep their models and get their series again.
    const EntryCategoryGroupSet wrapped = EntryCategoryGroupSet::fromGroups(arr(R"([{"id": "A", "name": "苹果",
        "children": [{"id": "a1", "name": "iPhone 15"}, {"id": "a2", "name": "iPhone 15 Pro"}, {}]}, {"id": "B"}])"));
    EXPECT_EQ(wrapped.ids(), QStringList({"A", "B"}));
    EXPECT_EQ(wrapped.childCount(0), 2u);
    EXPECT_EQ(wrapped.group(0).at("grouped_series").as_array().size(), 1u);
    EXPECT_EQ(wrapped.findChild(QStringLiteral("a2")), std::make_optional(std::pair<std::size_t, std::size_t>(0, 1)));
    EXPECT_EQ(wrapped.filtered(QStringLiteral("pro")).toJson().size(), 1u);
}
