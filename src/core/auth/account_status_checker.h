// Asks the backend whether the session is still valid: every minute while the application is active, after
// navigation, and at once when the application becomes active again. The reply itself is not read: a reply
// that means "this session is over" is turned into a session-expiry event by the API client (the check marks
// its failures as "logged in elsewhere"; a server error is no verdict and logs nobody out).
//
// One process-wide instance; the root state starts and stops it, the navigator calls onNavigation(), and the
// login service calls resetLastCheck() after saving a session.
#pragma once

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class ApiClient;
class QTimer;

class AccountStatusChecker : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic or since the epoch

    static constexpr std::chrono::milliseconds defaultInterval{60'000};

    // `interval`, `clock` and `client` are for tests; the process-wide instance checks every 60 s with the
    // steady clock through ApiClient::instance(). The checker follows the application state on its own.
    explicit AccountStatusChecker(std::chrono::milliseconds interval = defaultInterval, Clock clock = {},
                                  ApiClient *client = nullptr, QObject *parent = nullptr);
    ~AccountStatusChecker() override;

    static AccountStatusChecker &instance();

    void start();
    void stop();
    void pause();
    void resume();

    // One status check, or nothing: not running, in the background, already checking, logged out, or (unless
    // forced) within `minInterval` (the checker's interval when none is given) of the last check. Never fails.
    QCoro::Task<void> checkNow(bool force = false, std::optional<std::chrono::milliseconds> minInterval = std::nullopt);
    // The next check is not held back by the interval.
    void resetLastCheck();

    bool isRunning() const { return m_running; }
    bool isForeground() const { return m_foreground; }
    bool isChecking() const { return m_checking; }
    bool isTimerActive() const;

public Q_SLOTS:
    // After each push, pop and replacement of a route: one check at most once per interval.
    void onNavigation();
    // Active: resume (a forced check at once, then every interval); any other state: pause.
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    void restartTimer();
    void cancelTimer();
    void onTick();
    qint64 now() const { return m_clock(); }

    std::chrono::milliseconds m_interval;
    Clock m_clock;
    QPointer<ApiClient> m_client; // null: ApiClient::instance()
    QTimer *m_timer = nullptr;
    bool m_running = false;
    bool m_foreground = true;
    bool m_checking = false;
    std::optional<qint64> m_lastCheckAt;
};
