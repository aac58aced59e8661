#include "core/utils/async_concurrency.h"

#include "support/async_test.h"

#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace {

// Each item's task waits at its own gate until the test opens it, so the test decides the order in which
// tasks finish and can look at what is running in between.
class Gates
{
public:
    explicit Gates(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto gate = std::make_unique<QTimer>();
            gate->setSingleShot(true);
            gate->start(3600 * 1000);
            m_gates.push_back(std::move(gate));
        }
    }

    std::function<QCoro::Task<int>(const int &, int)> task()
    {
        return [this](const int &item, int index) { return wait(item, index); };
    }

    void open(int index) { m_gates.at(std::size_t(index))->start(0); }
    // Opens the gate and waits until the task behind it has ended.
    void finish(int index)
    {
        open(index);
        ASSERT_TRUE(waitUntil([&] { return finished.contains(index); }));
    }

    QList<int> started;
    QSet<int> finished;
    QSet<int> failing;
    int running = 0;
    int maxRunning = 0;

private:
    QCoro::Task<int> wait(int item, int index)
    {
        started.append(index);
        maxRunning = std::max(maxRunning, ++running);
        co_await m_gates.at(std::size_t(index)).get();
        --running;
        finished.insert(index);
        if (failing.contains(index))
            throw std::runtime_error("item " + std::to_string(index) + " failed");
        co_return item * 10;
    }

    std::vector<std::unique_ptr<QTimer>> m_gates;
};

// Lets a run go on in the background while the test opens gates.
template<typename R>
struct Pending {
    bool done = false;
    std::optional<R> value;
    std::exception_ptr error;
};

template<typename R>
QCoro::Task<void> collect(QCoro::Task<R> task, Pending<R> *out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST(AsyncConcurrency, EmptyListRunsNothing)
{
    Gates gates(0);
    EXPECT_TRUE(runTask(runWithConcurrency<int, int>({}, gates.task())).isEmpty());
    EXPECT_TRUE(gates.started.isEmpty());
}

TEST(AsyncConcurrency, TwoItemsStartTogether)
{
    Gates gates(2);
    Pending<QList<int>> result;
    auto run = collect(runWithConcurrency<int, int>({1, 2}, gates.task()), &result);
    EXPECT_EQ(gates.started, (QList<int>{0, 1}));
    gates.open(1);
    gates.open(0);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_EQ(*result.value, (QList<int>{10, 20}));
}

TEST(AsyncConcurrency, AtMostThreeRunAndResultsKeepItemOrder)
{
    Gates gates(10);
    QList<int> items;
    for (int i = 0; i < 10; ++i)
        items.append(i);
    Pending<QList<int>> result;
    auto run = collect(runWithConcurrency<int, int>(items, gates.task()), &result);
    EXPECT_EQ(gates.started, (QList<int>{0, 1, 2}));

    // Item 3 starts as soon as any of the first three is done - here the middle one.
    gates.finish(1);
    EXPECT_EQ(gates.started, (QList<int>{0, 1, 2, 3}));

    // Finish the rest latest-started first, so later items complete before earlier ones.
    while (!result.done) {
        int latest = -1;
        for (int index : gates.started) {
            if (!gates.finished.contains(index))
                latest = index;
        }
        ASSERT_NE(latest, -1);
        gates.finish(latest);
        ASSERT_TRUE(waitUntil([&] { return result.done || gates.running == std::min(3, 10 - int(gates.finished.size())); }));
    }
    EXPECT_EQ(gates.maxRunning, 3);
    EXPECT_EQ(gates.started.size(), 10);
    EXPECT_EQ(*result.value, (QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST(AsyncConcurrency, AFailureEndsItsWorkerAndTheRunFailsWithTheFirstError)
{
    Gates gates(5);
    gates.failing = {1, 3};
    Pending<QList<int>> result;
    auto run = collect(runWithConcurrency<int, int>({0, 1, 2, 3, 4}, gates.task()), &result);

    gates.finish(1); // fails: its worker takes nothing more
    EXPECT_EQ(gates.started, (QList<int>{0, 1, 2}));
    gates.finish(0);
    EXPECT_EQ(gates.started, (QList<int>{0, 1, 2, 3}));
    gates.finish(3); // fails too, later: dropped
    gates.finish(2);
    EXPECT_EQ(gates.started, (QList<int>{0, 1, 2, 3, 4})); // the last worker still takes item 4
    EXPECT_FALSE(result.done);                               // a run ends only when every worker has

    gates.finish(4);
    ASSERT_TRUE(waitUntil([&] { return result.done; }));
    EXPECT_FALSE(result.value);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(errorText(result.error), QStringLiteral("item 1 failed"));
}

TEST(AsyncConcurrency, SettledRunGivesEveryItemItsOutcome)
{
    Gates gates(5);
    gates.failing = {0, 2};
    for (int i = 0; i < 5; ++i)
        gates.open(i);
    const QList<AsyncTaskOutcome<int>> outcomes =
        runTask(runWithConcurrencySettled<int, int>({0, 1, 2, 3, 4}, gates.task()));

    ASSERT_EQ(outcomes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const bool fails = i == 0 || i == 2;
        EXPECT_EQ(outcomes[i].succeeded(), !fails) << i;
        EXPECT_EQ(outcomes[i].value.has_value(), !fails) << i;
        if (fails)
            EXPECT_EQ(errorText(outcomes[i].error), QStringLiteral("item %1 failed").arg(i));
        else
            EXPECT_EQ(*outcomes[i].value, i * 10);
    }
    EXPECT_EQ(gates.maxRunning, 3);
}
