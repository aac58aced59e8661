/*
 * Counts timer ticks, not clock time: each timeout takes one off m_remaining, and the tick that
 * brings it to 0 also stops the timer.
 */
#include "core/auth/sms_countdown.h"

#include <QTimer>

SmsCountdown::SmsCountdown(QObject *parent, int tickMs)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("smsCountdownTimer"));
    m_timer->setInterval(tickMs);
    connect(m_timer, &QTimer::timeout, this, &SmsCountdown::tick);
}

void SmsCountdown::start(int seconds)
{
    // Needed for 0 or a negative length too: the timer is then not started again, and changed(0)
    // frees the button.
    m_timer->stop();
    m_remaining = qMax(0, seconds);
    Q_EMIT changed(m_remaining);
    if (m_remaining > 0)
        m_timer->start();
}

void SmsCountdown::stop()
{
    m_timer->stop();
    if (m_remaining == 0)
        return;
    m_remaining = 0;
    Q_EMIT changed(0);
}

void SmsCountdown::setTickMs(int tickMs)
{
    m_timer->setInterval(tickMs);
}

void SmsCountdown::tick()
{
    if (m_remaining > 1) {
        --m_remaining;
    } else {
        // Stopped before changed(0) goes out, so a slot may call start() again.
        m_timer->stop();
        m_remaining = 0;
    }
    Q_EMIT changed(m_remaining);
}
