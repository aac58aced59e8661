// Runs one asynchronous task per item with at most three in progress at a time (batches of picked images,
// uploads): neither one by one nor all at once. Results keep the order of the items.
//
//   QList<QString> urls = co_await runWithConcurrency<PreparedUploadImage, QString>(
//       images, [](const PreparedUploadImage &image, int index) { return upload(image); });
//
// Everything runs on the one event loop: "in progress" means awaiting its result. Items start in list order
// and a worker takes the next item as soon as its current one is done.
#pragma once

#include <QList>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

inline constexpr int maxConcurrentTasks = 3;

// The result of one task in a settled run: `error` is null when the task succeeded, and `value` is set then.
template<typename R>
struct AsyncTaskOutcome {
    std::optional<R> value;
    std::exception_ptr error;

    bool succeeded() const { return !error; }
};

namespace concurrency_detail {

template<typename T, typename R>
struct Run {
    QList<T> items;
    std::function<QCoro::Task<R>(const T &, int)> task;
    std::vector<std::optional<R>> slots;
    int next = 0;
    std::exception_ptr firstError;
};

// Takes items until none are left or its own task fails. It never throws: a failure is kept on the run
// (only the first one) and ends this worker, while the others go on.
template<typename T, typename R>
QCoro::Task<void> worker(std::shared_ptr<Run<T, R>> run)
{
    while (run->next < run->items.size()) {
        // Read and advance between waits, so no two workers ever take the same index.
        const int index = run->next++;
        try {
            run->slots[index].emplace(co_await run->task(run->items.at(index), index));
        } catch (...) {
            if (!run->firstError)
                run->firstError = std::current_exception();
            co_return;
        }
    }
}

template<typename T, typename R>
QCoro::Task<AsyncTaskOutcome<R>> settleOne(std::function<QCoro::Task<R>(const T &, int)> task, const T &item,
                                           int index)
{
    AsyncTaskOutcome<R> outcome;
    try {
        outcome.value.emplace(co_await task(item, index));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace concurrency_detail

// Fails, once every worker has ended, with the first error that occurred (later ones are dropped); tasks
// already started are never cancelled.
template<typename T, typename R>
QCoro::Task<QList<R>> runWithConcurrency(QList<T> items, std::function<QCoro::Task<R>(const T &, int)> task)
{
    if (items.isEmpty())
        co_return QList<R>();

    auto run = std::make_shared<concurrency_detail::Run<T, R>>();
    run->items = std::move(items);
    run->task = std::move(task);
    run->slots.resize(std::size_t(run->items.size()));

    // Tasks start as soon as they are created, so all workers are under way before the first wait.
    std::vector<QCoro::Task<void>> workers;
    const int workerCount = int(std::min<qsizetype>(maxConcurrentTasks, run->items.size()));
    workers.reserve(std::size_t(workerCount));
    for (int i = 0; i < workerCount; ++i)
        workers.push_back(concurrency_detail::worker(run));
    for (auto &w : workers)
        co_await std::move(w);

    if (run->firstError)
        std::rethrow_exception(run->firstError);

    QList<R> results;
    results.reserve(run->items.size());
    for (auto &slot : run->slots)
        results.append(std::move(*slot));
    co_return results;
}

// Never fails because of a task: every item gets its outcome, in the order of the items.
template<typename T, typename R>
QCoro::Task<QList<AsyncTaskOutcome<R>>> runWithConcurrencySettled(QList<T> items,
                                                                  std::function<QCoro::Task<R>(const T &, int)> task)
{
    // Each wrapped call keeps its own copy of `task` in its coroutine frame.
    std::function<QCoro::Task<AsyncTaskOutcome<R>>(const T &, int)> settled =
        [task = std::move(task)](const T &item, int index) {
            return concurrency_detail::settleOne<T, R>(task, item, index);
        };
    co_return co_await runWithConcurrency<T, AsyncTaskOutcome<R>>(std::move(items), std::move(settled));
}
