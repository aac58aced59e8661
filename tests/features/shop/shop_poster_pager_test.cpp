// The poster pager on its own: pages 84 % wide with the neighbours showing, the animated move and its
// page-change reports, the page kept on a resize, a drag and a wheel turn, and the dots.
#include "features/shop/presentation/shop_poster_pager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

namespace {
namespace shop_poster_pager_test {

struct ShopPosterPagerTest : ::testing::Test {
    void SetUp() override
    {
        pager = std::make_unique<ShopPosterPager>(30);
        for (int i = 0; i < 3; ++i)
            pager->addPage(new QWidget);
        pager->resize(500, 400);
        pager->show();
    }
    bool settle()
    {
        return QTest::qWaitFor([this] { return !pager->isMoving(); }, 20000);
    }
    // Sends a mouse event to `target` at `dx` right of the pager's middle (the pager stays put; pages move).
    void mouse(QWidget *target, QEvent::Type type, int dx)
    {
        const QPointF global = pager->mapToGlobal(QPointF(pager->width() / 2.0 + dx, pager->height() / 2.0));
        QMouseEvent event(type, target->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // Drags `dx` pixels sideways, starting on the current page.
    void drag(int dx)
    {
        QWidget *page = pager->page(pager->currentIndex());
        mouse(page, QEvent::MouseButtonPress, 0);
        for (int step = 1; step <= 4; ++step)
            mouse(page, QEvent::MouseMove, dx * step / 4);
        mouse(page, QEvent::MouseButtonRelease, dx);
    }

    std::unique_ptr<ShopPosterPager> pager;
};

} // namespace shop_poster_pager_test
using shop_poster_pager_test::ShopPosterPagerTest;
} // namespace

TEST_F(ShopPosterPagerTest, CentresThePageWithItsNeighboursShowingAndKeepsItOnAResize)
{
    EXPECT_EQ(pager->currentIndex(), 0);
    EXPECT_EQ(pager->page(0)->geometry(), QRect(40, 0, 420, 400));
    EXPECT_EQ(pager->page(1)->x(), 460) << "the next page shows 40 px at the right";

    QSignalSpy changed(pager.get(), &ShopPosterPager::currentChanged);
    pager->animateTo(2);
    EXPECT_TRUE(pager->isMoving());
    ASSERT_TRUE(settle());
    ASSERT_FALSE(changed.isEmpty()) << "a report as a page passes the middle";
    EXPECT_EQ(changed.last().at(0).toInt(), 2);
    EXPECT_EQ(pager->page(2)->geometry(), QRect(40, 0, 420, 400));

    pager->resize(800, 300);
    EXPECT_EQ(pager->currentIndex(), 2);
    EXPECT_EQ(pager->page(2)->geometry(), QRect(64, 0, 672, 300));
    pager->animateTo(7);
    ASSERT_TRUE(settle());
    EXPECT_EQ(pager->position(), 2) << "clamped to the last page";
}

TEST_F(ShopPosterPagerTest, ADragOrAWheelTurnPages)
{
    struct Case {
        int dx;
        int expected;
    };
    // From page 0: a short drag springs back, one past 15 % of the page turns it, a drag back returns.
    for (const Case &c : {Case{-30, 0}, Case{-100, 1}, Case{-700, 2}, Case{120, 1}, Case{400, 0}}) {
        drag(c.dx);
        ASSERT_TRUE(settle());
        EXPECT_EQ(pager->currentIndex(), c.expected) << c.dx;
        EXPECT_DOUBLE_EQ(pager->position(), c.expected) << c.dx;
    }

    const auto wheel = [this](QPoint angle) {
        const QPointF at(250, 200);
        QWheelEvent event(at, pager->mapToGlobal(at), {}, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pager.get(), &event);
        return settle();
    };
    ASSERT_TRUE(wheel({0, -120}));
    EXPECT_EQ(pager->currentIndex(), 1);
    ASSERT_TRUE(wheel({0, -60}));
    EXPECT_EQ(pager->currentIndex(), 1) << "half a notch waits for the other half";
    ASSERT_TRUE(wheel({-60, 0}));
    EXPECT_EQ(pager->currentIndex(), 2);
    ASSERT_TRUE(wheel({0, 120}));
    EXPECT_EQ(pager->currentIndex(), 1);
}

TEST(ShopPosterDotsTest, TheCurrentDotGrowsIntoABarAndADotClickAsksForItsPage)
{
    ShopPosterDots dots(3, 30);
    dots.resize(200, 14);
    dots.show();
    EXPECT_DOUBLE_EQ(dots.dotWidth(0), 18);
    EXPECT_DOUBLE_EQ(dots.dotWidth(2), 6);
    dots.setCurrent(2);
    EXPECT_DOUBLE_EQ(dots.dotWidth(0), 18) << "the change is animated";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dots.dotWidth(2) == 18; }, 20000));
    EXPECT_DOUBLE_EQ(dots.dotWidth(0), 6);

    QSignalSpy clicked(&dots, &ShopPosterDots::dotClicked);
    QTest::mouseClick(&dots, Qt::LeftButton, {}, dots.dotRect(1).center().toPoint());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
}
