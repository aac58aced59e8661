/*
 * Runs detached tasks inside a guard coroutine that awaits them and turns an exception into a
 * report, sent to the installed sink or, when there is none, to qWarning.
 */
#include "core/utils/fire_and_forget.h"

#include <QDebug>
#include <exception>

namespace {

DetachedFailureSink &sink()
{
    // Created on first use; it starts as an empty function, which report() takes as "no sink".
    static DetachedFailureSink instance;
    return instance;
}

void report(const QString &what, const QString &error)
{
    if (sink())
        sink()(what, error);
    else
        qWarning().noquote() << "detached task failed:" << what << error;
}

// Both parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> guard(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        report(what, QString::fromUtf8(error.what()));
    } catch (...) {
        report(what, QStringLiteral("unknown error"));
    }
}

} // namespace

void setDetachedFailureSink(DetachedFailureSink newSink)
{
    sink() = std::move(newSink);
}

void startDetached(QCoro::Task<void> task, const QString &what)
{
    // The guard coroutine starts eagerly and owns `task`; its own frame lives until it finishes.
    [[maybe_unused]] auto running = guard(std::move(task), what);
}
