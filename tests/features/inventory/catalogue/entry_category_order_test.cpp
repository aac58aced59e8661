// The category order: the move rule, the stored order and the order requests, one at a time.
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_category_order.h"
#include "features/inventory/catalogue/entry_category_step.h"
#include "features/inventory/catalogue/entry_long_press_reorder.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QMouseEvent>

namespace {
namespace entry_category_order_test {

// Has the same name as the overload for plain rows, so the order in the page's state and the order
// in an array are checked in the same way.
QStringList orderIds(const EntryCategoryGroupSet &groups)
{
    return groups.ids();
}

QStringList orderIds(const json::array &rows)
{
    QStringList out;
    for (const json::value &row : rows)
        out << valueText(row.as_object().if_contains("id"));
    return out;
}

json::array abc()
{
    return parseJson(std::string_view(R"([{"id": "A"}, {"id": "B"}, {"id": "C"}])"))->as_array();
}

class Fixture : public WidgetFixture
{
protected:
    // The bodies are in the order in which they reached the backend. Other requests of the page
    // are left out, so the size of the result is the number of order requests.
    std::vector<json::object> orderBodies() const
    {
        std::vector<json::object> out;
        for (const TestBackend::Request &request : backend.requests())
            if (request.path == "/api/update-category-order.php")
                out.push_back(parseJson(request.body)->as_object());
        return out;
    }
    // Besides collecting the ids it checks that sort_order counts 1, 2, 3 along the list, so a
    // body with the right ids but wrong positions fails too.
    static QStringList sentIds(const json::object &body)
    {
        QStringList out;
        int position = 1;
        for (const json::value &item : body.at("items").as_array()) {
            EXPECT_EQ(item.as_object().at("sort_order").as_int64(), position++);
            out << valueText(item.as_object().at("id"));
        }
        return out;
    }
};

} // namespace entry_category_order_test
} // namespace

using entry_category_order_test::abc;
using entry_category_order_test::orderIds;
using EntryCategoryOrderTest = entry_category_order_test::Fixture;

TEST(EntryCategoryOrder, MoveRule)
{
    // from is the index of a row, while to is a gap counted before the row is taken out: 0 is
    // before A and 3 is after C.
    struct Case {
        int from, to;
        const char *result;
    };
    // Moving A to gap 3 gives B,C,A, and to gap 2, between B and C, gives B,A,C. Gaps 0 and 1 both
    // touch A's own place, so 0 to 1 changes nothing, just like 1 to 1 for B. An index of -1 or 3,
    // or a gap of 4, is out of range and leaves the list as it was.
    const Case cases[] = {
        {0, 3, "B,C,A"}, {2, 0, "C,A,B"}, {0, 1, "A,B,C"}, {1, 1, "A,B,C"},
        {-1, 0, "A,B,C"}, {3, 0, "A,B,C"}, {0, 4, "A,B,C"}, {0, 2, "B,A,C"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(orderIds(EntryCategoryOrder::moveItem(abc(), c.from, c.to)).join(','), c.result) << c.from << "->" << c.to;
}

TEST_F(EntryCategoryOrderTest, OneRequestAtATimeAndOnlyTheNewestWaits)
{
    storeBoss();
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"), {}, window.get());
    TestBackend::Response slow = TestBackend::json(R"({"success":true})");
    // The delay keeps the first request under way while the next two changes are given. With a
    // quick reply there might be nothing left to wait.
    slow.delayMs = 300;
    backend.on("POST", "/api/update-category-order.php", slow);
    // The three members are a brand, the new order of its models and the new order of the brands.
    // Here only the last is given.
    const auto change = [](QStringList order) { return EntryCategoryOrderChange{QString(), std::nullopt, order}; };
    // A QCoro task starts running when it is called, so these three lines fix the order of the
    // changes. The order in which they are awaited below does not.
    auto first = EntryCategoryOrder::sync(page, change({"A", "B", "C"}));
    auto second = EntryCategoryOrder::sync(page, change({"B", "A", "C"}));
    auto third = EntryCategoryOrder::sync(page, change({"C", "B", "A"}));
    // The second change is replaced by the third while it waits. Its task must still finish, or
    // this line would never return.
    runTask(std::move(second));
    runTask(std::move(third));
    runTask(std::move(first));
    const auto bodies = orderBodies();
    // Three changes make two requests: A,B,C was already on its way, B,A,C was dropped, and C,B,A
    // went out afterwards.
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(sentIds(bodies[0]), QStringList({"A", "B", "C"}));
    EXPECT_EQ(sentIds(bodies[1]), QStringList({"C", "B", "A"}));
    EXPECT_EQ(bodies[1].at("store_id").as_string(), "store_user_12");
    // The device keeps the last order given.
    const json::object stored = EntryCategoryGroups::storedCustomOrder(QStringLiteral("store_user_12"), QStringLiteral("used"));
    // The page was opened without a type, and its order is found under "used", so that is the type
    // such a page saves for.
    EXPECT_EQ(EntryCategoryGroups::orderedIds(stored.if_contains("groups")), QStringList({"C", "B", "A"}));
}

TEST_F(EntryCategoryOrderTest, AFailedRequestKeepsTheNewOrderAndSaysSoForAWhile)
{
    storeBoss();
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"), {}, window.get());
    page->state().categoryGroups = EntryCategoryGroupSet::fromGroups(parseJson(std::string_view(R"([{"id": "A", "name": "a"}, {"id": "B", "name": "b"}, {"id": "C", "name": "c"}])"))->as_array());
    // The backend does answer, but with success false, which has to count as a failure just as no
    // answer would.
    backend.on("POST", "/api/update-category-order.php", TestBackend::json(R"({"success":false,"message":"忙"})"));
    EntryCategoryOrder::reorderGroups(*page, 2, 0);
    // Row 2 moved to gap 0 puts C before A. There is no wait before this check, so the new order
    // must be on the page before the request is answered.
    EXPECT_EQ(orderIds(page->state().categoryGroups), QStringList({"C", "A", "B"}));
    ASSERT_TRUE(waitUntil([&] { return !orderBodies().empty() && !page->state().inlineMessage.isEmpty(); }));
    EXPECT_EQ(page->state().inlineMessage, "分类顺序仅在本机暂存，请稍后重试同步");
    // The message goes away by itself. The long limit only bounds the wait, which ends as soon as
    // the text is empty.
    EXPECT_TRUE(waitUntil([&] { return page->state().inlineMessage.isEmpty(); }, 20000));
    // Neither the failure nor the end of the message may bring the old order A, B, C back.
    EXPECT_EQ(orderIds(page->state().categoryGroups), QStringList({"C", "A", "B"}));

    // A model reorder of one brand keeps the stored group order.
    runTask(EntryCategoryOrder::saveLocally(QStringLiteral("store_user_12"), QStringLiteral("used"),
                                            {QStringLiteral("A"), QStringList{"x", "y"}, std::nullopt}));
    const json::object stored = EntryCategoryGroups::storedCustomOrder(QStringLiteral("store_user_12"), QStringLiteral("used"));
    // The change had no brand order, which means leave it alone and not clear it. The models x and
    // y are stored next to it under the id of brand A.
    EXPECT_EQ(EntryCategoryGroups::orderedIds(stored.if_contains("groups")), QStringList({"C", "A", "B"}));
    EXPECT_EQ(EntryCategoryGroups::orderedIds(stored.at("children").as_object().if_contains("A")), QStringList({"x", "y"}));
}

TEST(EntryLongPressReorder, DropSlotCountsTheMiddlesAboveThePoint)
{
    // The slot is the number of middles strictly above the point. At 10 it is still 0, at 11 it is
    // 1, at 40 two middles are above, and at 60 all three. These are the same gaps that moveItem
    // takes as its target.
    const QList<int> middles{10, 30, 50};
    const struct {
        int y, slot;
    } cases[] = {{0, 0}, {10, 0}, {11, 1}, {40, 2}, {60, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(EntryLongPressReorder::dropSlot(middles, c.y), c.slot) << c.y;
    // With no rows, the only gap is 0.
    EXPECT_EQ(EntryLongPressReorder::dropSlot({}, 5), 0);
}

TEST_F(EntryCategoryOrderTest, AHeldPressDragsABrandAndAQuickOneDoesNot)
{
    storeBoss();
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"), {}, window.get());
    page->state().categoryGroups = EntryCategoryGroupSet::fromGroups(parseJson(std::string_view(
        R"([{"id": "A", "name": "a"}, {"id": "B", "name": "b"}, {"id": "C", "name": "c"}])"))->as_array());
    backend.on("POST", "/api/update-category-order.php", TestBackend::json(R"({"success":true})"));
    auto *step = new EntryCategoryStep(*page, window.get());
    step->setGeometry(window->rect());
    step->show();
    // Lets the pending layout work run, since the positions worked out below need the tiles at
    // their real places.
    QApplication::processEvents();
    // Reads the tiles anew on each call and skips hidden ones, so a gesture starts from what is on
    // screen at that moment.
    const auto tiles = [step] {
        QList<QWidget *> out;
        for (QWidget *tile : step->findChildren<QWidget *>(QStringLiteral("entryBrandTile")))
            if (tile->isVisible())
                out << tile;
        return out;
    };
    ASSERT_EQ(tiles().size(), 3);
    QWidget *a = tiles().at(0);
    QWidget *c = tiles().at(2);
    // The drop point is just inside the lower edge of C, so it lies below all three middles. It is
    // given in A's coordinates because the pressed tile receives every event of the gesture.
    const QPoint below = a->mapFromGlobal(c->mapToGlobal(QPoint(c->width() / 2, c->height() - 2)));
    // A move with the button held, delivered to the pressed tile as the window system would.
    const auto moveTo = [](QWidget *tile, QPoint at) {
        // A move has no button of its own, hence NoButton; the held one goes in the next argument.
        // Without it the move would look like one with no button down.
        QMouseEvent move(QEvent::MouseMove, at, tile->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(tile, &move);
    };

    // Moved before the hold ends: a swipe or a tap, never a drag.
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(a->width() / 2, a->height() / 2));
    // The 20 pixels come right after the press, long before the hold time is up, and this must
    // call off the hold for good.
    moveTo(a, QPoint(a->width() / 2, a->height() / 2 + 20));
    QTest::qWait(600); // the finger stays down past the hold time (only ever longer on a busy machine)
    // If the hold had only been put off, this move would now drag A to the end, and the check
    // below would see it.
    moveTo(a, below);
    QTest::mouseRelease(a, Qt::LeftButton, {}, below);
    EXPECT_EQ(orderIds(page->state().categoryGroups), QStringList({"A", "B", "C"}));

    // Held still for 500 ms, then dropped under C: A goes last and the order is sent.
    a = tiles().at(0);
    QTest::mousePress(a, Qt::LeftButton, {}, QPoint(a->width() / 2, a->height() / 2));
    // The indicator appears once the hold has become a drag, so waiting for it is more reliable
    // than sleeping for the hold time.
    ASSERT_TRUE(waitUntil([&] { return step->findChild<QWidget *>(QStringLiteral("entryReorderIndicator")) != nullptr; }));
    moveTo(a, below);
    QApplication::processEvents();
    test_shots::keep(step, QStringLiteral("entry-brand-drag-zh"));
    QTest::mouseRelease(a, Qt::LeftButton, {}, below);
    // A leaves row 0 for gap 3, which gives B, C, A. The page changes on release, while the
    // request arrives later and is waited for.
    EXPECT_EQ(orderIds(page->state().categoryGroups), QStringList({"B", "C", "A"}));
    ASSERT_TRUE(waitUntil([&] { return !orderBodies().empty(); }));
    EXPECT_EQ(sentIds(orderBodies().back()), QStringList({"B", "C", "A"}));
}
