// The wait for a network reply, bounded by a time limit. The awaiter belongs to the coroutine that waits: it owns
// its timer and its connections, drops both as it resumes, and a frame destroyed while it waits takes them along,
// so neither the reply's finished() nor the timer can resume a frame that is gone, and it resumes once.
//
//   const bool finished = co_await ReplyFinished(reply, limit);
//   if (!finished)
//       abortUnlessFailed(reply);
#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <coroutine>

class QNetworkReply;

class ReplyFinished
{
public:
    ReplyFinished(QNetworkReply *reply, std::chrono::milliseconds limit);
    ~ReplyFinished();
    ReplyFinished(const ReplyFinished &) = delete;
    ReplyFinished &operator=(const ReplyFinished &) = delete;

    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    // Whether the reply finished (else the limit ran out, or the reply was destroyed unfinished).
    bool await_resume() const noexcept { return m_finished; }

private:
    void resume(bool finished);

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_limit;
    QTimer m_timer;
    QMetaObject::Connection m_onFinished;
    QMetaObject::Connection m_onDestroyed;
    std::coroutine_handle<> m_waiter;
    bool m_finished = false;
};

// Aborts `reply` if it is still under way and has raised no error of its own: a reply that failed (a closed
// connection) has ended its exchange already, and aborting it makes the network layer report its error twice.
void abortUnlessFailed(QNetworkReply *reply);
