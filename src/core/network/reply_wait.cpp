#include "core/network/reply_wait.h"

#include <QNetworkReply>

#include <utility>

ReplyFinished::ReplyFinished(QNetworkReply *reply, std::chrono::milliseconds limit)
    : m_reply(reply)
    , m_limit(limit)
{
    m_timer.setSingleShot(true);
}

ReplyFinished::~ReplyFinished()
{
    QObject::disconnect(m_onFinished);
    QObject::disconnect(m_onDestroyed);
}

bool ReplyFinished::await_ready() noexcept
{
    m_finished = m_reply && m_reply->isFinished();
    return !m_reply || m_finished;
}

void ReplyFinished::await_suspend(std::coroutine_handle<> waiter)
{
    m_waiter = waiter;
    m_onFinished = QObject::connect(m_reply, &QNetworkReply::finished, [this] { resume(true); });
    m_onDestroyed = QObject::connect(m_reply, &QObject::destroyed, [this] { resume(false); });
    QObject::connect(&m_timer, &QTimer::timeout, [this] { resume(false); });
    m_timer.start(m_limit);
}

void ReplyFinished::resume(bool finished)
{
    if (!m_waiter)
        return;
    QObject::disconnect(m_onFinished);
    QObject::disconnect(m_onDestroyed);
    m_timer.stop();
    m_timer.disconnect();
    m_finished = finished;
    std::exchange(m_waiter, {}).resume();
}

void abortUnlessFailed(QNetworkReply *reply)
{
    if (reply && !reply->isFinished() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}
