// The home dashboard's data and its load cycle: the last per-user copy shows at once, a fresh bundle is merged
// in part by part (a failing part never wipes good figures), one sentence names the parts that failed, every
// load is guarded by a watchdog, retried along a short ladder and, while nothing usable came, retried quietly.
// Only the newest load writes: each load takes a generation and stops at its next wait once a newer load or
// the watchdog has taken over, or once the session it started in has ended (then nothing more is sent). The
// page owns one cycle and redraws on changed().
//
// The quiet retries back off: the first follows 1.2 s after a load that brought nothing, each further one
// waits twice as long as the one before, up to one a minute, and each fetches one bundle (no refetch, no
// ladder). They stop while the page is not shown or no token is stored; a trigger (a new refresh token, a page
// above closed, the client back in front) or the banner's retry starts afresh at 1.2 s.
//
// All delays come from DashboardLoadOptions, so tests run them in milliseconds.
#pragma once

#include "core/auth/auth_context_resolver.h"
#include "desktop/dashboard/dashboard_home_rules.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DashboardService;


struct DashboardLoadOptions {
    std::chrono::milliseconds watchdog{12000};
    // The first quiet retry; each further one waits twice the one before, up to silentRetryMax.
    std::chrono::milliseconds silentRetry{1200};
    std::chrono::milliseconds silentRetryMax{60000};
    std::chrono::milliseconds loadingBarDelay{320};
    // The ladder waits (attempt + 1) times this before the next forced fetch.
    std::chrono::milliseconds ladderStep{700};
    // After an error raised on the first attempt.
    std::chrono::milliseconds errorRetry{450};
    // Between tries to resolve the identity while a token is stored.
    std::chrono::milliseconds identityRetry{320};
};

struct DashboardLoadRequest {
    int attempt = 0;
    std::optional<ResolvedAuthContext> authContext;
    bool forceRefresh = false;
    bool silentRefresh = false;
    // A quiet retry: one bundle, no refetch and no ladder (the back-off spaces the retries).
    bool quietRetry = false;
};

class DashboardLoadCycle : public QObject
{
    Q_OBJECT
public:
    // `service` null: the scope's service is looked up by the page and handed in later with setService().
    DashboardLoadCycle(DashboardService *service, DashboardLoadOptions options = {}, QObject *parent = nullptr);
    ~DashboardLoadCycle() override;

    void setService(DashboardService *service);
    // Whether the page is on screen; quiet retries wait for it (unset: always shown).
    void setShownCheck(std::function<bool()> isShown);
    // The user's language for the banner (loadError()); unset: Chinese.
    void setLiteral(dashboard_home::DashboardLiteral literal) { m_literal = std::move(literal); }

    const dashboard_home::HomeParts &parts() const { return m_parts; }
    bool isLoading() const { return m_loading; }
    bool showsLoadingBar() const { return m_showLoadingBar; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    quint64 generation() const { return m_generation; }
    bool isRefreshOnShowRunning() const { return m_refreshOnShowRunning; }
    // The wait of the pending quiet retry; none when no retry is pending.
    std::optional<std::chrono::milliseconds> pendingRetryDelay() const;
    // Ends the running load as its watchdog does when its time is up (a test reads what the end shows without
    // waiting the time out); nothing without a running watchdog.
    void fireWatchdogForTesting();

    // Shows the cached copy of the stored (or resolved) user, then runs the first load, silent when the cache
    // showed something.
    QCoro::Task<void> bootstrapInitialLoad();
    QCoro::Task<void> load(DashboardLoadRequest request = {});
    // A forced, silent load; a second trigger while one runs is ignored. Restarts the back-off.
    QCoro::Task<void> refreshOnShow();
    // The banner's retry: a forced load with the busy indicator; restarts the back-off.
    QCoro::Task<void> retryNow();

    bool hydrateCache(const QString &userId);
    void saveCache(const QString &userId);

    // The store name handed to the home summary bridge (falls back to "Quindaroz").
    QString resolvedWidgetStoreName() const;

Q_SIGNALS:
    // Something the page shows has changed: redraw.
    void changed();
    // The identity of the first load is known (the page restores its tools' order).
    void identityResolved();
    // A load ended with usable data (not all four main parts failed): the recent lists follow, with `forced`.
    void loadSucceeded(bool forced);
    // No token is stored any more: the page empties what it shows beside the parts.
    void loggedOut();

private:
    QString literal(const QString &chinese) const { return m_literal ? m_literal(chinese) : chinese; }
    void setLoading();
    void scheduleSilentRetry();
    void startWatchdog(quint64 generation);
    void stopWatchdog(quint64 generation);
    void watchdogFired();
    void syncHomeSummary();
    // The session the load started in has ended (logout, expiry, another account): stop everything, and with
    // no token left show nothing of the old account.
    void sessionEnded();
    bool isShown() const;
    static QString storedToken();
    static bool hasToken();

    DashboardService *m_service;
    std::function<void()> m_abandonService;
    // The pauses of running loads; ended at once when the cycle goes, so no load waits on after it.
    std::shared_ptr<QList<QPointer<QTimer>>> m_pauses = std::make_shared<QList<QPointer<QTimer>>>();
    DashboardLoadOptions m_options;
    dashboard_home::HomeParts m_parts;
    bool m_loading = false;
    bool m_showLoadingBar = false;
    std::optional<QString> m_loadError;
    // The banner of the failures a running load has met so far: when its time runs out, what failed is named
    // rather than the time (a backend that refuses at once has not timed out).
    std::optional<QString> m_failureSoFar;
    bool m_refreshOnShowRunning = false;
    std::function<bool()> m_isShown;
    dashboard_home::DashboardLiteral m_literal;
    // The wait of the next quiet retry.
    std::chrono::milliseconds m_nextRetry;
    quint64 m_generation = 0;
    quint64 m_watchdogGeneration = 0;
    QTimer m_watchdog;
    QTimer m_silentRetry;
    QTimer m_loadingBar;
};
