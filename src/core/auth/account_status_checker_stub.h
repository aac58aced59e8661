// Stand-in for the periodic account status checker until it lands: the calls the root state and the route
// observer make, recorded but sending nothing. Replace with the real checker.
#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class AccountStatusChecker : public QObject
{
    Q_OBJECT
public:
    static AccountStatusChecker &instance();

    void start() { m_running = true; }
    void stop() { m_running = false; }
    void pause() { m_foreground = false; }
    void resume();
    QCoro::Task<void> checkNow(bool force = false,
                               std::optional<std::chrono::milliseconds> minInterval = std::nullopt);
    void resetLastCheck() {}

    bool isRunning() const { return m_running; }
    bool isForeground() const { return m_foreground; }
    int checkCountForTesting() const { return m_checks; }
    int forcedCheckCountForTesting() const { return m_forcedChecks; }

private:
    bool m_running = false;
    bool m_foreground = true;
    int m_checks = 0;
    int m_forcedChecks = 0;
};
