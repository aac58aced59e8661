#include "core/lists/debouncer.h"

#include <QTimer>

Debouncer::Debouncer(std::chrono::milliseconds delay, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(delay);
    connect(m_timer, &QTimer::timeout, this, &Debouncer::fire);
}

void Debouncer::call(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer->start();
}

void Debouncer::cancel()
{
    m_timer->stop();
    m_action = nullptr;
}

void Debouncer::flush()
{
    if (m_timer->isActive())
        fire();
}

bool Debouncer::isPending() const
{
    return m_timer->isActive();
}

void Debouncer::setDelay(std::chrono::milliseconds delay)
{
    m_timer->setInterval(delay);
}

std::chrono::milliseconds Debouncer::delay() const
{
    return m_timer->intervalAsDuration();
}

void Debouncer::fire()
{
    m_timer->stop();
    // The action may call() again (a retry); take it out first so that the new one is kept.
    std::function<void()> action = std::move(m_action);
    m_action = nullptr;
    if (action)
        action();
}
