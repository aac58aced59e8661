// Helpers for tests of asynchronous code: run a task to completion on a local event loop (tests only; the
// application itself never spins a nested loop), and wait for a condition with a bounded time.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

// Runs `task` to completion on a local event loop and returns its result; rethrows what the task threw.
// (QCoro::waitFor would hang on a task that throws.)
template<typename T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

// Processes events until `condition` holds or `timeoutMs` passes; returns whether it held. The bound only counts
// when the condition never comes, so it is generous: a loaded two-core machine must not fail a test that waits.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Lets the work already queued run, turn by turn of the event loop, whatever the clock says: posted events and
// the zero-time timers they start. For reading a screen after an action that finishes on the next turn, and for
// checking that nothing more happens once a state said the work was done.
inline void settleEvents(int turns = 10)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Lets the work already queued run until none is left: turns of the event loop, each sending the posted events
// and then the deferred deletions (in that order: a closed route's queued resumption comes before its deletion),
// until two turns in a row deliver no event at all, however many turns that takes. For checking that nothing more
// happens once a state said the work was done: what waits on a timer of its own or on a reply is not queued
// work, so the check waits for that state first (`ApiClient::runningRequests()`, the backend's counts). False
// when the loop never went quiet (a widget that queues work on every turn) within `turnLimit` turns.
inline bool settleUntilIdle(int turnLimit = 100'000)
{
    class Deliveries : public QObject
    {
    public:
        bool eventFilter(QObject *, QEvent *) override
        {
            ++count;
            return false;
        }
        int count = 0;
    } deliveries;
    QCoreApplication::instance()->installEventFilter(&deliveries);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    int quietTurns = 0;
    for (int turn = 0; turn < turnLimit && quietTurns < 2; ++turn) {
        const int before = deliveries.count;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool dispatched = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        quietTurns = dispatched || deliveries.count != before ? 0 : quietTurns + 1;
    }
    QCoreApplication::instance()->removeEventFilter(&deliveries);
    return quietTurns >= 2;
}

// Lets queued events and timers up to `ms` run.
inline void pumpEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}
