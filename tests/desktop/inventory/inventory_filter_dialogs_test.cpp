#include "desktop/inventory/inventory_anchored_menu.h"
#include "desktop/inventory/inventory_categories.h"
#include "desktop/inventory/inventory_date_range_dialog.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QPushButton>

namespace {
namespace inventory_filter_dialogs_test {

class InventoryFilterDialogs : public WidgetFixture
{
protected:
    template<typename T>
    QList<T *> visible(const QString &name)
    {
        QList<T *> found;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (T *candidate : top->findChildren<T *>(name))
                    if (candidate->isVisible())
                        found << candidate;
        return found;
    }
};

} // namespace inventory_filter_dialogs_test
} // namespace

using inventory_filter_dialogs_test::InventoryFilterDialogs;

TEST(InventoryCategories, ChildrenAndParentsAreMergedAndGroupedInTheirOrder)
{
    const json::array parents = InventoryCategories::normalizeParents(jsonObj(R"({"l": [{"id": "p1", "name": "苹果"}, {"id": "p2", "name": "华为"},
                                                                                   {"id": "p3", "name": "苹果"}]})").at("l").as_array());
    ASSERT_EQ(parents.size(), 2u);
    const json::array children = InventoryCategories::normalizeChildren(
        jsonObj(R"({"l": [{"id": "a", "name": "Mate 60", "parent_id": "p2"}, {"id": "b", "name": "S24", "parent_name": "三星"},
                          {"id": "c", "name": "iPhone 15", "parent_id": "p1"}, {"id": "a", "name": "dup"}, {"id": "all", "name": "全部"},
                          {"id": "d", "name": "无名", "parent_id": "p9"}]})").at("l").as_array(),
        parents);
    ASSERT_EQ(children.size(), 4u);
    QStringList order;
    for (const auto &[name, list] : InventoryCategories::groupByParent(children, parents))
        order << name;
    EXPECT_EQ(order, (QStringList{QStringLiteral("苹果"), QStringLiteral("华为"), QStringLiteral("三星"), QStringLiteral("其他")}));
    EXPECT_EQ(InventoryCategories::parentsFromChildren(children).size(), 4u);
}

TEST_F(InventoryFilterDialogs, TheWholeParentStripChoosesEveryChildOfThatParent)
{
    const json::array children = jsonObj(R"({"l": [{"id": "a", "name": "iPhone 15", "parent_id": "p1", "parent_name": "苹果"},
                                                    {"id": "b", "name": "iPhone 14", "parent_id": "p1", "parent_name": "苹果"},
                                                    {"id": "c", "name": "Mate 60", "parent_id": "p2", "parent_name": "华为"}]})")
                                     .at("l")
                                     .as_array();
    const json::array sorted = InventoryCategories::normalizeChildren(children, json::array());
    QCoro::Task<std::optional<InventoryCategoryChoice>> picking =
        showInventoryCategoryPicker(window.get(), sorted, json::array(), QStringLiteral("all"), QString());
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("categoryTile")).isEmpty(); }));
    for (QPushButton *tile : visible<QPushButton>(QStringLiteral("categoryTile")))
        if (tile->property("parentKey").toString() == QStringLiteral("苹果"))
            QTest::mouseClick(tile, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("categoryWholeParent")).isEmpty(); }));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("categoryWholeParent")).front(), Qt::LeftButton);
    const std::optional<InventoryCategoryChoice> choice = runTask(std::move(picking));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->id, QStringLiteral("multiple"));
    EXPECT_EQ(choice->ids, QStringLiteral("b,a")); // the children in their sorted order
    EXPECT_EQ(choice->name, QStringLiteral("全部苹果"));
}

TEST_F(InventoryFilterDialogs, TheRangeDialogKeepsItsEndAfterItsStart)
{
    InventoryDateRangeHooks hooks;
    hooks.pickDay = [](QWidget *, QString title, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return title == QStringLiteral("开始日期") ? QDate(2026, 3, 15) : QDate(2026, 3, 1);
    };
    // Opened with the end before the start: both fields show the start.
    QCoro::Task<std::optional<InventoryDateRange>> picking = showInventoryDateRangeDialog(
        window.get(), {QDate(2026, 3, 10), QDate(2026, 3, 5)}, QDate(2026, 3, 20), hooks);
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("rangeStart")).isEmpty(); }));
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("rangeEnd")).front()->text().endsWith(QStringLiteral("2026-03-10")));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("rangeStart")).front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visible<QPushButton>(QStringLiteral("rangeEnd")).front()->text().endsWith(QStringLiteral("2026-03-15")); }));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("rangeEnd")).front(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visible<QPushButton>(QStringLiteral("rangeStart")).front()->text().endsWith(QStringLiteral("2026-03-01")); }));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("range7")).front(), Qt::LeftButton);
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("rangeConfirm")).front(), Qt::LeftButton);
    const std::optional<InventoryDateRange> range = runTask(std::move(picking));
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, QDate(2026, 3, 14));
    EXPECT_EQ(range->second, QDate(2026, 3, 20));
}

TEST(InventoryAnchoredMenu, AMenuNearTheRightEdgeStaysInsideTheWindow)
{
    const QRect place = InventoryAnchoredMenu::placement(QSize(1000, 700), QRect(950, 40, 60, 32), 120, 4);
    EXPECT_EQ(place.left(), 1000 - 120 - 8);
    EXPECT_EQ(place.top(), 40 + 32 + 4);
    EXPECT_EQ(place.width(), 120);
    // Width between 96 and 220 whatever the anchor.
    EXPECT_EQ(InventoryAnchoredMenu::placement(QSize(1000, 700), QRect(10, 10, 400, 30), 110, 2).width(), 220);
    EXPECT_EQ(InventoryAnchoredMenu::placement(QSize(1000, 700), QRect(0, 10, 20, 30), 50, 2).left(), 8);
}
