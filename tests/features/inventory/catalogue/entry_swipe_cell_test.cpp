// The swipe cell: where a drag settles (table) and one real drag each way of the threshold.
#include "features/inventory/catalogue/entry_swipe_cell.h"
#include "support/widget_fixture.h"

#include <QPushButton>
#include <QSignalSpy>

// Checks the rule that decides whether a released swipe cell stays open, first as plain arithmetic
// on offset and speed, then with mouse events on a real cell. The fixture's drag builds a new
// cell, moves its tile in steps, releases it and returns the state the cell reports. The widget
// tests then wait for the tile to reach its resting place, because the report comes before the
// movement ends.
TEST(EntrySwipeCell, SettleAndClampRules)
{
    struct Case {
        double offset, velocity;
        bool rightToLeft, open;
    };
    // With a width of 144, -60 closes and -61 opens. A fast release overrides the distance: -300
    // opens from just -3, and 300 closes from -144. A speed of 240 is too slow for that, so -100
    // stays open and -10 stays closed. Right to left mirrors the signs.
    const Case cases[] = {
        {-60, 0, false, false}, {-61, 0, false, true},   {-3, -300, false, true}, {-144, 300, false, false},
        {60, 0, true, false},   {61, 0, true, true},     {2, 300, true, true},    {144, -300, true, false},
        {-100, 240, false, true}, {-10, -240, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EntrySwipeCell::settlesOpen(c.offset, c.velocity, 144, c.rightToLeft), c.open)
            << c.offset << " " << c.velocity << " rtl " << c.rightToLeft;
    // The tile moves one way only: from -144 to 0 left to right, and from 0 to 144 right to left.
    EXPECT_EQ(EntrySwipeCell::clampOffset(-200, 144, false), -144);
    EXPECT_EQ(EntrySwipeCell::clampOffset(20, 144, false), 0);
    EXPECT_EQ(EntrySwipeCell::clampOffset(-20, 144, true), 0);
    EXPECT_EQ(EntrySwipeCell::clampOffset(300, 144, true), 144);
}

namespace {
namespace entry_swipe_cell_test {

class Fixture : public WidgetFixture
{
protected:
    // A slow drag of `dx` on a fresh cell; the settled state it reports.
    bool drag(int dx, EntrySwipeCell **out = nullptr)
    {
        auto *tile = new QPushButton(QStringLiteral("iPhone 15"));
        auto *cell = new EntrySwipeCell(tile, false, {{"编辑", Qt::yellow, Qt::black, {}}, {"删除", Qt::red, Qt::white, {}}},
                                        window.get());
        cell->setGeometry(0, 0, 400, 48);
        cell->show();
        // The spy is attached before the press, so no report can be missed.
        QSignalSpy settled(cell, &EntrySwipeCell::openChanged);
        const QPoint start(300, 24);
        QTest::mousePress(tile, Qt::LeftButton, {}, start);
        // Whole-number division keeps the last step exact: -61 gives -15, -30, -45 and then -61,
        // the one pixel that matters here.
        for (int step = 1; step <= 4; ++step) {
            // Positions are the tile's own, and the tile follows the drag.
            const QPointF at = QPointF(start.x() + dx * step / 4, 24) - QPointF(cell->tileOffset(), 0);
            QMouseEvent move(QEvent::MouseMove, at, tile->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(tile, &move);
        }
        QTest::qWait(150); // a pause before letting go: no fling
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(start.x() + dx, 24));
        if (out)
            *out = cell;
        // The cell must report exactly once per drag, even when it springs back to where it was.
        EXPECT_EQ(settled.size(), 1);
        return !settled.isEmpty() && settled.at(0).at(0).toBool();
    }
};

} // namespace entry_swipe_cell_test
} // namespace

using EntrySwipeCellTest = entry_swipe_cell_test::Fixture;

TEST_F(EntrySwipeCellTest, SixtyPixelsSpringBackSixtyOneOpenAtTheButtonsWidth)
{
    EntrySwipeCell *cell = nullptr;
    EXPECT_FALSE(drag(-60, &cell));
    EXPECT_TRUE(waitUntil([&] { return cell->tileOffset() == 0; })) << "springs back";
    EXPECT_TRUE(drag(-61, &cell));
    // The two actions together are 144 wide, so the open tile rests at -144 and not at the -61
    // where it was let go.
    EXPECT_TRUE(waitUntil([&] { return cell->tileOffset() == -144; })) << cell->tileOffset();
}
