/*
 * Filters expiry reports by two tests in notify(): a pending flag and a quiet interval counted
 * from the last report let through. The flag falls only in markHandled() or reset(), so a listener
 * that never calls either silences all later reports.
 */
#include "core/auth/session_expiry_coordinator.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSessionExpiry, "qnz.auth.session")

SessionExpiryCoordinator::SessionExpiryCoordinator(Clock clock, std::chrono::milliseconds quietInterval,
                                                   QObject *parent)
    : QObject(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
    , m_quietInterval(quietInterval)
{
}

SessionExpiryCoordinator &SessionExpiryCoordinator::instance()
{
    static SessionExpiryCoordinator coordinator;
    return coordinator;
}

void SessionExpiryCoordinator::notify(const QString &message, const QString &reason)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    const auto now = m_clock();
    if (m_pending)
        return;
    // With 2 s, after an event at 10.0 s that was handled at 10.5 s, a report at 11.9 s is dropped
    // and one at 12.0 s passes.
    if (m_lastNotifiedAt && now - *m_lastNotifiedAt < m_quietInterval)
        return;
    m_pending = true;
    m_lastNotifiedAt = now;
    const SessionExpiryEvent event{text, reason.trimmed()};
    qCInfo(lcSessionExpiry).noquote() << "session expired:" << event.reason;
    // Listeners hear of it after notify() has returned, never inside the failing request's stack.
    QTimer::singleShot(0, this, [this, event] { Q_EMIT sessionExpired(event); });
}

void SessionExpiryCoordinator::markHandled()
{
    m_pending = false;
}

void SessionExpiryCoordinator::reset()
{
    ++m_generation;
    m_pending = false;
    m_lastNotifiedAt.reset();
}
