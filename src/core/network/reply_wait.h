// The wait for a network reply, bounded by a time limit. What the wait connects (the reply's finished() and
// destroyed(), its timer) belongs to the awaiter that suspends: it is dropped as the wait resumes, and with the
// awaiter when a frame is destroyed while it waits, so neither the reply nor the timer can resume a frame that
// is gone, and a wait resumes once.
//
//   ReplyFinished replyWait(reply, limit);
//   const bool finished = co_await replyWait;
//   if (!finished)
//       endUnfinished(replyWait.reply());
#pragma once

#include <QPointer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

class QNetworkReply;

class ReplyFinished
{
public:
    ReplyFinished(QNetworkReply *reply, std::chrono::milliseconds limit);
    // Without a limit of its own: for a reply bounded otherwise (its transfer time-out, a guard of the caller).
    explicit ReplyFinished(QNetworkReply *reply);
    // A copy waits on its own: the coroutine machinery may copy the awaiter before it suspends on it.
    ReplyFinished(const ReplyFinished &other);
    ReplyFinished &operator=(const ReplyFinished &) = delete;
    ~ReplyFinished();

    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    // Whether the reply finished (else the limit ran out, or the reply was destroyed unfinished).
    bool await_resume() const noexcept;
    // The reply awaited, or null once it has been destroyed.
    QNetworkReply *reply() const { return m_reply.data(); }

private:
    struct State;

    QPointer<QNetworkReply> m_reply;
    std::optional<std::chrono::milliseconds> m_limit;
    bool m_finishedAtOnce = false;
    std::shared_ptr<State> m_state; // made as the wait suspends
};

// Ends a reply nobody waits for any more although it has not finished (its time ran out, its session or its
// screen ended): it is deleted at once (null: nothing), which stops its request on the network thread, and
// what that thread has already queued for it goes with it. Its finished() does not come; a ReplyFinished
// awaiting it resumes as not finished. Aborting it instead would race that thread: an error it queued just
// before the abort (a connection closed as the time ran out) would reach a reply already failed as cancelled,
// and Qt reports the second error as its own internal fault. The wait resumes inside the deletion, with the
// reply already taken from its manager, so the resumed work may drop the manager. Never call it from a slot of
// the reply's own signals.
void endUnfinished(QNetworkReply *reply);
