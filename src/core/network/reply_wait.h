// The wait for a network reply, bounded by a time limit. What the wait connects (the reply's finished() and
// destroyed(), its timer) belongs to the awaiter that suspends: it is dropped as the wait resumes, and with the
// awaiter when a frame is destroyed while it waits, so neither the reply nor the timer can resume a frame that
// is gone, and a wait resumes once.
//
//   ReplyFinished replyWait(reply, limit);
//   const bool finished = co_await replyWait;
//   if (!finished)
//       abortUnlessFailed(reply);
#pragma once

#include <QPointer>

#include <chrono>
#include <coroutine>
#include <memory>

class QNetworkReply;

class ReplyFinished
{
public:
    ReplyFinished(QNetworkReply *reply, std::chrono::milliseconds limit);
    // A copy waits on its own: the coroutine machinery may copy the awaiter before it suspends on it.
    ReplyFinished(const ReplyFinished &other);
    ReplyFinished &operator=(const ReplyFinished &) = delete;
    ~ReplyFinished();

    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    // Whether the reply finished (else the limit ran out, or the reply was destroyed unfinished).
    bool await_resume() const noexcept;

private:
    struct State;

    QPointer<QNetworkReply> m_reply;
    std::chrono::milliseconds m_limit;
    bool m_finishedAtOnce = false;
    std::shared_ptr<State> m_state; // made as the wait suspends
};

// Aborts `reply` if it is still under way and has raised no error of its own: a reply that failed (a closed
// connection) has ended its exchange already, and aborting it makes the network layer report its error twice.
void abortUnlessFailed(QNetworkReply *reply);
