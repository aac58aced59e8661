// The one process-wide place where "the backend says this session is over" becomes one event. The API client
// reports every failed reply that shows an invalid session; the coordinator drops repeats (while an event is
// being handled, or within 2 s of the last one) and broadcasts at most one event at a time. The root state
// listens, shows one dialog, logs out locally and opens the login page.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

struct SessionExpiryEvent {
    QString message; // trimmed, never empty: the sentence for the dialog
    QString reason;  // "logged_in_elsewhere", "device_replaced", "session_expired" or "session_invalid"
};
Q_DECLARE_METATYPE(SessionExpiryEvent)

class SessionExpiryCoordinator : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `clock` and `quietInterval` are for tests; the process-wide instance uses the steady clock and 2 s.
    explicit SessionExpiryCoordinator(Clock clock = {},
                                      std::chrono::milliseconds quietInterval = std::chrono::seconds(2),
                                      QObject *parent = nullptr);

    static SessionExpiryCoordinator &instance();

    // Broadcasts one event (asynchronously, after this returns) or drops the report.
    void notify(const QString &message, const QString &reason);
    // The listener has finished with the current event.
    void markHandled();
    // A new session starts: any event still being shown becomes stale.
    void reset();
    int generation() const { return m_generation; }
    bool isPending() const { return m_pending; }

Q_SIGNALS:
    void sessionExpired(const SessionExpiryEvent &event);

private:
    Clock m_clock;
    std::chrono::milliseconds m_quietInterval;
    bool m_pending = false;
    std::optional<std::chrono::steady_clock::time_point> m_lastNotifiedAt;
    int m_generation = 0;
};
