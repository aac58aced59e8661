#include "core/network/reply_wait.h"

#include "support/async_test.h"
#include "support/qt_warnings.h"
#include "support/queued_reply_error.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace reply_wait_test {

class ReplyWaitTest : public ::testing::Test
{
protected:
    QtWarningRecorder qtWarnings;
};

// Awaits `reply` and says how the wait resumed (and how many times).
struct Waiter {
    int resumed = 0;
    bool finished = false;

    QCoro::Task<void> wait(QNetworkReply *reply)
    {
        ReplyFinished replyWait(reply);
        finished = co_await replyWait;
        ++resumed;
    }
};

} // namespace reply_wait_test
using reply_wait_test::ReplyWaitTest;
} // namespace

// The race of a starved machine, held still: the line under a request closes and the network thread queues the
// failure; the time-out ends the reply before that failure is delivered. Aborting it then made Qt report a
// second error ("this method must only be called once"); ending it drops what was queued.
TEST_F(ReplyWaitTest, AReplyEndedWhileItsFailureIsQueuedResumesItsWaitOnceAndRaisesNothingMore)
{
    using namespace reply_wait_test;
    QueuedReplyError line;
    QPointer<QNetworkReply> reply = line.holdRequest();
    ASSERT_TRUE(reply);
    int failures = 0;
    int finishes = 0;
    QObject::connect(reply, &QNetworkReply::errorOccurred, [&failures] { ++failures; });
    QObject::connect(reply, &QNetworkReply::finished, [&finishes] { ++finishes; });
    Waiter waiter;
    QCoro::Task<void> waiting = waiter.wait(reply);
    ASSERT_TRUE(line.closeLineAndWaitUntilTheFailureIsQueued());
    ASSERT_EQ(reply->error(), QNetworkReply::NoError) << "the failure was to be queued, not delivered";

    endUnfinished(reply);
    EXPECT_FALSE(reply);
    EXPECT_EQ(waiter.resumed, 1);
    EXPECT_FALSE(waiter.finished);
    settleUntilIdle();
    EXPECT_EQ(waiter.resumed, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(finishes, 0);
    EXPECT_TRUE(qtWarnings.warnings().isEmpty()) << qtWarnings.text();
    EXPECT_TRUE(waiting.isReady());
}

// A call that owns its manager: ending its reply resumes the call inside the deletion, and the call ends and
// drops the manager there. The manager must not delete the reply a second time as one of its children.
TEST_F(ReplyWaitTest, AReplyEndedUnderACallThatOwnsItsManagerIsDeletedOnce)
{
    QPointer<QNetworkReply> reply;
    bool endedUnfinished = false;
    QCoro::Task<void> call = [](QPointer<QNetworkReply> &out, bool &ended) -> QCoro::Task<void> {
        const auto manager = std::make_unique<QNetworkAccessManager>();
        QNetworkReply *own = manager->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:1/"))));
        out = own;
        ReplyFinished replyWait(own);
        const bool finished = co_await replyWait;
        ended = !finished;
    }(reply, endedUnfinished);
    ASSERT_TRUE(reply) << "the request is still out: no event has been handled since it left";

    endUnfinished(reply);
    EXPECT_FALSE(reply);
    EXPECT_TRUE(endedUnfinished);
    EXPECT_TRUE(call.isReady());
    settleUntilIdle();
    EXPECT_TRUE(qtWarnings.warnings().isEmpty()) << qtWarnings.text();
}
