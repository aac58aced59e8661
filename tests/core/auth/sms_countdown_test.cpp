/*
 * Follows SmsCountdown through its changed signal and its running state, with the event loop
 * driving the ticks. One test lets a short countdown run out, the other stops and restarts it by
 * hand.
 */
#include "core/auth/sms_countdown.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(SmsCountdown, CountsDownToZeroAndStops)
{
    SmsCountdown countdown(nullptr, 5);
    QSignalSpy changes(&countdown, &SmsCountdown::changed);
    countdown.start(3);
    EXPECT_TRUE(countdown.isRunning());
    EXPECT_EQ(countdown.remaining(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !countdown.isRunning(); }, 20000));
    QList<int> seen;
    for (const QList<QVariant> &change : changes)
        seen << change.at(0).toInt();
    // Starting reports the first value itself, so start(3) gives four signals, not three.
    EXPECT_EQ(seen, (QList<int>{3, 2, 1, 0}));
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 4) << "no tick after the end";
}

TEST(SmsCountdown, StopAndRestart)
{
    SmsCountdown countdown(nullptr, 10000);
    QSignalSpy changes(&countdown, &SmsCountdown::changed);
    countdown.stop();
    EXPECT_EQ(changes.count(), 0) << "stopping a free button says nothing";
    countdown.start();
    EXPECT_EQ(countdown.remaining(), SmsCountdown::defaultSeconds);
    countdown.stop();
    EXPECT_FALSE(countdown.isRunning());
    // Stopping a running countdown reports a last 0, so a listener needs no separate stop signal.
    EXPECT_EQ(changes.last().at(0).toInt(), 0);
    // Zero seconds leaves the countdown free instead of running until a first tick.
    countdown.start(0);
    EXPECT_FALSE(countdown.isRunning());
}
