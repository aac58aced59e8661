/*
 * Checks how session-failure reports become sessionExpired signals. A report given to notify is
 * queued, so the tests pump the event loop before they count what the spy received. Two things
 * hold a report back: an earlier event not yet marked handled, and the quiet interval after an
 * accepted one. Time comes from a clock the tests move by hand, so no test waits in real time.
 */
#include "core/auth/session_expiry_coordinator.h"
#include "support/async_test.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SessionExpiryCoordinatorTest : public ::testing::Test
{
protected:
    // Declared before the coordinator, whose clock lambda reads it, and the spy comes last because
    // it connects to a built coordinator. Members are initialised in this order.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point(100s);
    SessionExpiryCoordinator coordinator{[this] { return now; }};
    QSignalSpy events{&coordinator, &SessionExpiryCoordinator::sessionExpired};

    // The spy is never emptied, so each call returns all events since the test began: the second
    // call in the quiet-interval test gives 2, not 1.
    QList<SessionExpiryEvent> delivered()
    {
        pumpEvents(20);
        QList<SessionExpiryEvent> list;
        for (const auto &args : events)
            list << args.at(0).value<SessionExpiryEvent>();
        return list;
    }
};

} // namespace

TEST_F(SessionExpiryCoordinatorTest, EventArrivesAfterNotifyReturnsTrimmed)
{
    coordinator.notify(QStringLiteral("  会话已失效，请重新登录 "), QStringLiteral(" session_expired "));
    EXPECT_EQ(events.count(), 0); // not inside the reporter's call
    const auto list = delivered();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].message, QStringLiteral("会话已失效，请重新登录"));
    EXPECT_EQ(list[0].reason, QStringLiteral("session_expired"));
}

TEST_F(SessionExpiryCoordinatorTest, RepeatsWithinTheQuietIntervalAreDropped)
{
    coordinator.notify(QStringLiteral("a"), QStringLiteral("session_invalid"));
    // Ends the pending state. Without it the next report would be dropped as pending, and the
    // interval would go untested.
    coordinator.markHandled();
    now += 1500ms;
    coordinator.notify(QStringLiteral("b"), QStringLiteral("session_invalid"));
    EXPECT_EQ(delivered().size(), 1);

    now += 500ms; // exactly 2 s after the first event
    coordinator.notify(QStringLiteral("c"), QStringLiteral("session_invalid"));
    const auto list = delivered();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].message, QStringLiteral("c"));
}

TEST_F(SessionExpiryCoordinatorTest, PendingEventSwallowsReportsWhateverTheTime)
{
    coordinator.notify(QStringLiteral("a"), QStringLiteral("session_invalid"));
    now += 60s;
    coordinator.notify(QStringLiteral("b"), QStringLiteral("session_invalid"));
    coordinator.notify(QStringLiteral("   "), QStringLiteral("session_invalid"));
    EXPECT_EQ(delivered().size(), 1);
    // Delivering the signal does not end the pending state.
    EXPECT_TRUE(coordinator.isPending());
}

TEST_F(SessionExpiryCoordinatorTest, BlankMessageIsNoEvent)
{
    coordinator.notify(QStringLiteral(" \n "), QStringLiteral("session_invalid"));
    EXPECT_EQ(delivered().size(), 0);
    EXPECT_FALSE(coordinator.isPending());
}

TEST_F(SessionExpiryCoordinatorTest, ResetStartsANewGenerationAndLetsTheNextReportThrough)
{
    coordinator.notify(QStringLiteral("a"), QStringLiteral("session_invalid"));
    const int before = coordinator.generation();
    // The event already queued still arrives, which is why the final count is 2.
    coordinator.reset();
    EXPECT_EQ(coordinator.generation(), before + 1);
    // Well inside the 2 s interval, so "b" gets through only because of the reset.
    now += 100ms;
    coordinator.notify(QStringLiteral("b"), QStringLiteral("logged_in_elsewhere"));
    EXPECT_EQ(delivered().size(), 2);
}
