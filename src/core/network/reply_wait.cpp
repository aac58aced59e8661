#include "core/network/reply_wait.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QTimer>

#include <utility>

struct ReplyFinished::State {
    std::coroutine_handle<> waiter;
    QTimer *timer = nullptr;
    QMetaObject::Connection onFinished;
    QMetaObject::Connection onDestroyed;
    bool settled = false;
    bool finished = false;

    // Ends the wait's hold on the reply and its timer; the timer goes later, as this may run in its own signal.
    void release()
    {
        QObject::disconnect(onFinished);
        QObject::disconnect(onDestroyed);
        if (timer) {
            timer->stop();
            timer->disconnect();
            timer->deleteLater();
            timer = nullptr;
        }
    }
};

ReplyFinished::ReplyFinished(QNetworkReply *reply, std::chrono::milliseconds limit)
    : m_reply(reply)
    , m_limit(limit)
{
}

ReplyFinished::ReplyFinished(QNetworkReply *reply)
    : m_reply(reply)
{
}

ReplyFinished::ReplyFinished(const ReplyFinished &other)
    : m_reply(other.m_reply)
    , m_limit(other.m_limit)
{
}

ReplyFinished::~ReplyFinished()
{
    if (m_state) {
        m_state->settled = true;
        m_state->release();
    }
}

bool ReplyFinished::await_ready() noexcept
{
    m_finishedAtOnce = m_reply && m_reply->isFinished();
    return !m_reply || m_finishedAtOnce;
}

void ReplyFinished::await_suspend(std::coroutine_handle<> waiter)
{
    m_state = std::make_shared<State>();
    m_state->waiter = waiter;
    const auto settle = [state = std::weak_ptr<State>(m_state)](bool finished) {
        const std::shared_ptr<State> held = state.lock();
        if (!held || held->settled)
            return;
        held->settled = true;
        held->finished = finished;
        held->release();
        held->waiter.resume();
    };
    m_state->onFinished = QObject::connect(m_reply, &QNetworkReply::finished, [settle] { settle(true); });
    m_state->onDestroyed = QObject::connect(m_reply, &QObject::destroyed, [settle] { settle(false); });
    if (!m_limit)
        return;
    m_state->timer = new QTimer();
    m_state->timer->setSingleShot(true);
    QObject::connect(m_state->timer, &QTimer::timeout, [settle] { settle(false); });
    m_state->timer->start(*m_limit);
}

bool ReplyFinished::await_resume() const noexcept
{
    return m_state ? m_state->finished : m_finishedAtOnce;
}

void endUnfinished(QNetworkReply *reply)
{
    if (!reply)
        return;
    // Its wait resumes inside this delete, and what runs then may drop the last hold on the manager (a manager
    // of the call's own): taken from the manager first, the reply is not among the children it deletes.
    reply->setParent(nullptr);
    delete reply;
}
