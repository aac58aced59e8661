// Helpers for tests of asynchronous code: run a task to completion on a local event loop (tests only; the
// application itself never spins a nested loop), and wait for a condition with a bounded time.
#pragma once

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
