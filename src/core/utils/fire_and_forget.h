// "Start without waiting": a task that nobody awaits would swallow its exception silently. Every such start
// goes through startDetached(), which awaits the task, catches everything and logs it under `what`.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

// Called with (what, error text) for every failure of a detached task; the start-up code points it at its
// guarded-scope log. Default: qWarning.
using DetachedFailureSink = std::function<void(const QString &what, const QString &error)>;
void setDetachedFailureSink(DetachedFailureSink sink);

void startDetached(QCoro::Task<void> task, const QString &what = {});

// For tasks with a result that the starter does not need.
template<typename T>
void startDetached(QCoro::Task<T> task, const QString &what = {})
{
    startDetached([](QCoro::Task<T> inner) -> QCoro::Task<void> { co_await std::move(inner); }(std::move(task)),
                  what);
}
