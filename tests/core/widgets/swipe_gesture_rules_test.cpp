// The decisions of the sideways picture pager and of pull-to-refresh, as tables.
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/swipe_pager.h"

#include <gtest/gtest.h>

TEST(SwipeGestureRules, PagerSettlesOnANeighbourWithinThePages)
{
    struct Case {
        int current, count;
        double travel, velocity;
        int page;
        const char *why;
    };
    // 42 % of 360 is 151.2, so travels of 160 and 140 fall on either side of the limit. Negative
    // travel is leftwards, towards the next page.
    const double width = 360;
    // Velocity can overrule distance both ways: 20 leftwards at -300 turns the page, while 200
    // leftwards, past the limit, stays put when released at +300. The result is kept between 0 and
    // count - 1, and is 0 when there are no pages.
    const Case cases[] = {
        {0, 3, -160, 0, 1, "past 42 % leftwards turns to the next"},
        {0, 3, -140, 0, 0, "short of 42 % springs back"},
        {0, 3, -20, -300, 1, "a quick fling turns however short"},
        {1, 3, -200, 300, 1, "a fling back against the drag keeps the page"},
        {1, 3, 160, 0, 0, "rightwards turns to the previous"},
        {2, 3, -300, -900, 2, "the last page has no next: no wrapping"},
        {0, 3, 300, 900, 0, "the first page has no previous"},
        {1, 4, -700, -2000, 2, "one page at most, however far"},
        {0, 1, -300, -900, 0, "a single picture never turns"},
        {5, 3, 0, 0, 2, "a current index past the end is kept within the pages"},
        {0, 0, -300, -900, 0, "no pages"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SwipePager::pageAfterSwipe(c.current, c.count, c.travel, c.velocity, width), c.page) << c.why;
}

TEST(SwipeGestureRules, PullRefreshesOnlyFromTheTopPastTheThreshold)
{
    struct Case {
        bool atTop;
        double travel;
        int strip;
        bool refreshes;
    };
    // The strip is half the travel, rounded down: one unit short of twice the threshold gives
    // threshold - 1 and no refresh. The last row still expects the tallest strip, since the height
    // depends on travel alone and only the release looks at atTop.
    const Case cases[] = {
        {true, 0, 0, false},
        {true, -80, 0, false},                                              // upwards
        {true, 2 * PullToRefresh::threshold - 1, PullToRefresh::threshold - 1, false},
        {true, 2 * PullToRefresh::threshold, PullToRefresh::threshold, true},
        {true, 1000, PullToRefresh::tallest, true},                         // the strip stops growing
        {false, 1000, PullToRefresh::tallest, false},                      // the list was not at its top
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PullToRefresh::stripHeight(c.travel), c.strip) << c.travel;
        EXPECT_EQ(PullToRefresh::releaseRefreshes(c.atTop, c.travel), c.refreshes) << c.travel << " top " << c.atTop;
    }
}
