// The root of the application: owns what lives as long as the main window - the language controller, the
// shared services, the route generator and the navigator - runs the business bootstrap once, shows the first
// route, wraps every screen in the app scope (right-to-left for Uyghur, keyboard dismissal), turns a session
// expiry into one dialog and a return to the sign-in page, and follows the application's lifecycle.
//
// Start-up constructs it, logs "after_run_app", then calls attach(); the first-frame callback calls
// handleFirstFrame() right after it logs "first_frame".
#pragma once

#include "app/startup_prefetch.h"
#include "core/network/api_client.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppNavigator;
class AppRouteRegistry;
class AppRouter;
class AppScope;
class AuthService;
class DashboardService;
class InventoryService;
class LanguageController;
class ProfileService;
class QWidget;
struct SessionExpiryEvent;

struct QuindarozAppOptions {
    StartupPrefetchDelays prefetch;
    std::chrono::milliseconds imageCleanupDelay{12'000};
    std::chrono::milliseconds frameInterval{16}; // the wait between tries while the navigator is not ready
    ApiClientLimits network; // the backend client's time limits and retry pauses, given to it at construction
};

class QuindarozApp : public QObject
{
    Q_OBJECT
public:
    using Options = QuindarozAppOptions;

    explicit QuindarozApp(Options options = {}, QObject *parent = nullptr);
    ~QuindarozApp() override;

    // First set-up: the privacy acceptance, the business bootstrap, the main window and its first route.
    void attach();
    // Work for after the first frame: the deferred prefetch, the image clean-up timer, a pending quick action,
    // an account check.
    void handleFirstFrame();

    QWidget *window() const;
    AppNavigator *navigator() const;
    AppScope *scope() const;
    LanguageController *languageController() const;
    StartupPrefetch *prefetch() const { return m_prefetch; }

    // The stored one-shot route (removed once read), else the fallback route.
    QString resolveInitialRoute();
    // The home route when logged in, else the sign-in page.
    static QString resolveFallbackRoute();

    static constexpr auto privacyVersion = "2026-07-09";

private:
    void bootTrace(const QString &stage);
    void startBusinessBootstrap();
    QCoro::Task<void> persistDesktopPrivacyAccepted();
    // Takes up a shortcut stored by the platform: when logged in, its route over the home route; when not,
    // the sign-in page, leaving the shortcut stored for the first signed-in start.
    QCoro::Task<void> drainPendingQuickAction();
    QCoro::Task<void> handleSessionExpiry(SessionExpiryEvent event);
    QCoro::Task<void> showSessionExpiryDialogWhenReady(SessionExpiryEvent event, quint64 serial, int attempt,
                                                       int generation);
    bool isSessionExpiryStillCurrent(quint64 serial, int generation);
    void dismissResidualDialogs();
    void applicationStateChanged(Qt::ApplicationState state);

    Options m_options;
    QPointer<LanguageController> m_languageController;
    std::unique_ptr<AuthService> m_authService;
    std::unique_ptr<DashboardService> m_dashboardService;
    std::unique_ptr<InventoryService> m_inventoryService;
    std::unique_ptr<ProfileService> m_profileService;
    std::unique_ptr<AppRouteRegistry> m_routes; // before the router, which answers from it
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<QWidget> m_window;
    QPointer<AppNavigator> m_navigator;
    QPointer<AppScope> m_scope;
    QPointer<StartupPrefetch> m_prefetch;

    bool m_attached = false;
    bool m_privacyAccepted = false;
    bool m_businessBootstrapStarted = false;
    bool m_handlingSessionExpiry = false;
    quint64 m_sessionExpirySerial = 0;        // numbers the events handled here
    std::optional<quint64> m_pendingSessionExpiry;
    QMetaObject::Connection m_sessionExpiryConnection;
};
