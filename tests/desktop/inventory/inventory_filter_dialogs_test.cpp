/*
 * Checks the filter popups of the inventory list, partly through plain functions and partly by
 * clicking real dialogs. The dialog tests start a picker task and hold it, wait until named
 * buttons are visible, click or reject, and then run the task to read the optional choice. The
 * task has to be run last, since it finishes when the dialog closes. Category data passes through
 * the normalizing functions first, so that the picker gets merged parents and children that know
 * their parent.
 */
#include "desktop/inventory/inventory_anchored_menu.h"
#include "desktop/inventory/inventory_categories.h"
#include "desktop/inventory/inventory_date_range_dialog.h"
#include "support/cut_labels.h"
#include "support/sample_shop/sample_shop.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {
namespace inventory_filter_dialogs_test {

// Adds a widget search across all open windows, because a popup may be a window of its own rather
// than part of the fixture's window.
class InventoryFilterDialogs : public WidgetFixture
{
protected:
    // Looks up shown widgets by object name, afresh on each call, so that no pointer is kept
    // across a rebuild. The search covers descendants, so a top-level widget does not return
    // itself. A dialog that is a child object of another visible window is reached through both,
    // so its widgets can be listed twice; don't take the size as an exact count.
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
    // Parents merge by name: p1 and p3 are both 苹果, so three entries leave two.
    const json::array parents = InventoryCategories::normalizeParents(jsonObj(R"({"l": [{"id": "p1", "name": "苹果"}, {"id": "p2", "name": "华为"},
                                                                                   {"id": "p3", "name": "苹果"}]})").at("l").as_array());
    ASSERT_EQ(parents.size(), 2u);
    // Six entries leave four: the second "a" is dropped as a duplicate id and "all" is no real
    // category. Parents are resolved from parent_id (p2 gives 华为) or taken from parent_name (三星).
    const json::array children = InventoryCategories::normalizeChildren(
        jsonObj(R"({"l": [{"id": "a", "name": "Mate 60", "parent_id": "p2"}, {"id": "b", "name": "S24", "parent_name": "三星"},
                          {"id": "c", "name": "iPhone 15", "parent_id": "p1"}, {"id": "a", "name": "dup"}, {"id": "all", "name": "全部"},
                          {"id": "d", "name": "无名", "parent_id": "p9"}]})").at("l").as_array(),
        parents);
    ASSERT_EQ(children.size(), 4u);
    QStringList order;
    for (const auto &[name, list] : InventoryCategories::groupByParent(children, parents))
        order << name;
    // Known parents come first in their own order, although the first child belongs to 华为. Then
    // follows 三星, which the parent list lacks, and last 其他, which takes the child whose parent p9
    // is unknown.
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
    // No parent list is given, so the grouping rests on the parent_name of the children
    // themselves.
    const json::array sorted = InventoryCategories::normalizeChildren(children, json::array());
    // The task starts at once and waits for the user. Running it here would block before the
    // clicks below could happen.
    QCoro::Task<std::optional<InventoryCategoryChoice>> picking =
        showInventoryCategoryPicker(window.get(), sorted, json::array(), QStringLiteral("all"), QString());
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("categoryTile")).isEmpty(); }));
    // The parentKey property holds the parent's name here, not its id p1.
    for (QPushButton *tile : visible<QPushButton>(QStringLiteral("categoryTile")))
        if (tile->property("parentKey").toString() == QStringLiteral("苹果"))
            QTest::mouseClick(tile, Qt::LeftButton);
    // The strip is waited for after the tile click, because it belongs to the parent just chosen.
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("categoryWholeParent")).isEmpty(); }));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("categoryWholeParent")).front(), Qt::LeftButton);
    const std::optional<InventoryCategoryChoice> choice = runTask(std::move(picking));
    ASSERT_TRUE(choice.has_value());
    // A choice of several children has the fixed id "multiple"; the real ids are in the
    // comma-separated list. iPhone 14 (b) sorts before iPhone 15 (a), though the input has them
    // the other way round.
    EXPECT_EQ(choice->id, QStringLiteral("multiple"));
    EXPECT_EQ(choice->ids, QStringLiteral("b,a")); // the children in their sorted order
    EXPECT_EQ(choice->name, QStringLiteral("全部苹果"));
}

TEST_F(InventoryFilterDialogs, TheRangeDialogKeepsItsEndAfterItsStart)
{
    InventoryDateRangeHooks hooks;
    // Stands in for the day picker and tells the two fields apart by title. The title is taken by
    // value, so the coroutine frame holds its own copy.
    hooks.pickDay = [](QWidget *, QString title, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
        co_return title == QStringLiteral("开始日期") ? QDate(2026, 3, 15) : QDate(2026, 3, 1);
    };
    // Opened with the end before the start: both fields show the start.
    QCoro::Task<std::optional<InventoryDateRange>> picking = showInventoryDateRangeDialog(
        window.get(), {QDate(2026, 3, 10), QDate(2026, 3, 5)}, QDate(2026, 3, 20), hooks);
    ASSERT_TRUE(waitUntil([&] { return !visible<QPushButton>(QStringLiteral("rangeStart")).isEmpty(); }));
    // The label before the date is ignored by comparing the end of the text.
    EXPECT_TRUE(visible<QPushButton>(QStringLiteral("rangeEnd")).front()->text().endsWith(QStringLiteral("2026-03-10")));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("rangeStart")).front(), Qt::LeftButton);
    // A start of 15 March lies past the end of 10 March, so the end is moved up to the 15th.
    ASSERT_TRUE(waitUntil([&] { return visible<QPushButton>(QStringLiteral("rangeEnd")).front()->text().endsWith(QStringLiteral("2026-03-15")); }));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("rangeEnd")).front(), Qt::LeftButton);
    // The other way round, an end of 1 March pulls the start back from the 15th. The field changed
    // last wins.
    ASSERT_TRUE(waitUntil([&] { return visible<QPushButton>(QStringLiteral("rangeStart")).front()->text().endsWith(QStringLiteral("2026-03-01")); }));
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("range7")).front(), Qt::LeftButton);
    QTest::mouseClick(visible<QPushButton>(QStringLiteral("rangeConfirm")).front(), Qt::LeftButton);
    const std::optional<InventoryDateRange> range = runTask(std::move(picking));
    ASSERT_TRUE(range.has_value());
    // The quick range replaces both picked days and counts today: seven days ending on 20 March
    // begin on the 14th.
    EXPECT_EQ(range->first, QDate(2026, 3, 14));
    EXPECT_EQ(range->second, QDate(2026, 3, 20));
}

TEST(InventoryAnchoredMenu, AMenuNearTheRightEdgeStaysInsideTheWindow)
{
    // The anchor spans 950 to 1010 in a window 1000 wide. Starting at 950, a menu of 120 would end
    // at 1070, so it is moved left to 872, which leaves a margin of 8. The last argument is the
    // gap below the anchor: 40 + 32 + 4 = 76.
    const QRect place = InventoryAnchoredMenu::placement(QSize(1000, 700), QRect(950, 40, 60, 32), 120, 4);
    EXPECT_EQ(place.left(), 1000 - 120 - 8);
    EXPECT_EQ(place.top(), 40 + 32 + 4);
    EXPECT_EQ(place.width(), 120);
    // Width between 96 and 220 whatever the anchor.
    EXPECT_EQ(InventoryAnchoredMenu::placement(QSize(1000, 700), QRect(10, 10, 400, 30), 110, 2).width(), 220);
    // The same margin of 8 holds on the left, where the anchor starts at 0.
    EXPECT_EQ(InventoryAnchoredMenu::placement(QSize(1000, 700), QRect(0, 10, 20, 30), 50, 2).left(), 8);
}

// The sample shop has more main categories than the picker has room for at the window's size (1280 x 800, also
// its smallest): the list of them scrolls, and every tile keeps its height, none drawn over the next, in every
// language.
TEST_F(InventoryFilterDialogs, TheMainCategoriesScrollAndNoTileCoversAnother)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    json::array children;
    json::array parents;
    // Flattens the nested categories into the two lists the picker works with, copying the
    // parent's id and name onto each child. A main category without children still gets its parent
    // entry.
    for (const json::value &main : shop.categories()) {
        const json::object &parent = main.as_object();
        parents.push_back(json::object{{"id", parent.at("id")}, {"name", parent.at("name")}});
        if (const json::value *list = parent.if_contains("children"); list && list->is_array())
            for (const json::value &child : list->as_array())
                children.push_back(json::object{{"id", child.as_object().at("id")},
                                                {"name", child.as_object().at("name")},
                                                {"parent_id", parent.at("id")},
                                                {"parent_name", parent.at("name")}});
    }
    const json::array sorted = InventoryCategories::normalizeChildren(children, parents);
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        // The language must be set before the picker is opened, so that its labels are built in
        // that language.
        runTask(languages->setLanguage(language));
        QCoro::Task<std::optional<InventoryCategoryChoice>> picking =
            showInventoryCategoryPicker(window.get(), sorted, InventoryCategories::normalizeParents(parents),
                                        QStringLiteral("all"), QString());
        ASSERT_TRUE(waitUntil([&] { return visible<QPushButton>(QStringLiteral("categoryTile")).size() > 10; }));
        // Lets pending layout work finish before positions and heights are read.
        pumpEvents(50);
        // value(0) gives null for an empty list, which the next check reports; front() would need
        // an element.
        auto *list = visible<QScrollArea>(QStringLiteral("categoryParents")).value(0);
        ASSERT_NE(list, nullptr);
        EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "more tiles than room: the list scrolls";
        // Taken from the scrolled content itself, so tiles elsewhere can't enter the comparison.
        // The loop relies on this order running from top to bottom.
        QList<QPushButton *> tiles = list->widget()->findChildren<QPushButton *>(QStringLiteral("categoryTile"));
        ASSERT_GT(tiles.size(), 10);
        for (qsizetype i = 0; i < tiles.size(); ++i) {
            // Catches a layout that squeezes the tiles to fit instead of scrolling.
            EXPECT_EQ(tiles[i]->height(), 42);
            if (i > 0) {
                // QRect::bottom() is the last row inside the tile: at y 0 with height 42 it is 41,
                // so the next tile may start at 42 or lower.
                EXPECT_GE(tiles[i]->y(), tiles[i - 1]->geometry().bottom() + 1) << tiles[i]->text().toStdString();
            }
        }
        QWidget *dialog = list->window();
        test_shots::keep(dialog, QStringLiteral("inventory_category_picker_") + language);
        EXPECT_EQ(cutLabels(dialog), QStringList());
        // Rejecting ends the task with no choice. The picker has to be closed before the next
        // language, or the search by name could find its old tiles.
        static_cast<QDialog *>(dialog)->reject();
        EXPECT_FALSE(runTask(std::move(picking)).has_value());
    }
}
