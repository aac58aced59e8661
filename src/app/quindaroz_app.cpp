/*
 * Builds the application around one main window: services, routes and router in the constructor,
 * then in attach() the window with its scope and navigator, the background work and the first
 * page. Navigation by name goes from the navigator to the router, which was given the route table
 * and the sign-in service. A session expiry arrives as a signal, shows a dialog and leads to a
 * local logout and the login page. Longer work runs as detached coroutines that may outlast this
 * object, so those that use members after a wait check a QPointer first.
 */
#include "app/quindaroz_app.h"

#include "app/app_registrations.h"

#include "core/auth/account_status_checker.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/diagnostics/boot_log.h"
#include "core/images/network_image_file_cache.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/quick_actions/app_quick_actions.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_observer.h"
#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "core/routing/entry_success_navigation.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_theme.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_keyboard.h"
#include "core/widgets/app_toast.h"
#include "desktop/shell/desktop_module_registry.h"
#include "features/auth/data/auth_service.h"
#include "features/dashboard/data/dashboard_service.h"
#include "features/inventory/inventory_service.h"
#include "features/profile/data/profile_service.h"

#include <QApplication>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <qcoro/qcorotimer.h>

namespace {
namespace quindaroz_app {

const QString loginRoute = QStringLiteral("/pages/login/login");
const QString homeRoute = QStringLiteral("/pages/index/index");
const QString initialRouteKey = QStringLiteral("web_bridge_initial_route");
// Counts the retries after the first try: attempts 0 to 8 each look for a navigator with a route,
// one frame interval apart.
constexpr int sessionDialogRetries = 8;

// The flag belongs to the process and not to an instance, so a second QuindarozApp does not trace
// app_build again.
bool &appBuildTraced()
{
    static bool traced = false; // once per process
    return traced;
}

} // namespace quindaroz_app
} // namespace

QuindarozApp::QuindarozApp(Options options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    m_languageController = new LanguageController(std::make_shared<AppStorageLanguageStore>(), {}, this);
    // Created together, in this order, and never replaced.
    ApiClient *client = &ApiClient::instance();
    // The client is shared by the whole process; its limits are set before any service below
    // receives it.
    client->setLimits(m_options.network);
    m_authService = std::make_unique<AuthService>(client);
    m_dashboardService = std::make_unique<DashboardService>(client);
    m_inventoryService = std::make_unique<InventoryService>(*client);
    m_profileService = std::make_unique<ProfileService>(client);
    m_routes = std::make_unique<AppRouteRegistry>();
    // The table is filled before the router gets it, and before attach() asks for the first page.
    registerAppRoutes(*m_routes);
    registerAppModules(DesktopModuleRegistry::instance());
    registerAppViews();
    m_router = std::make_unique<AppRouter>(m_authService.get(), *m_routes);
    m_prefetch = new StartupPrefetch(*client, m_dashboardService.get(), m_inventoryService.get(), m_options.prefetch, this);
}

QuindarozApp::~QuindarozApp()
{
    // Incoming signals are cut first, so that neither an expiry nor a change of application state
    // reaches an object that is half taken apart.
    disconnect(m_sessionExpiryConnection);
    // qApp is null when the application object has already gone.
    if (qApp)
        disconnect(qApp, nullptr, this, nullptr);
    AccountStatusChecker::instance().stop();
    // The observer is process-wide and would otherwise be left with a navigator that goes away
    // with the window.
    appRouteObserver().observe(nullptr);
    // The window (and with it the navigator's pages) goes before the services the pages were given.
    m_window.reset();
    // Deleted by hand to fix its place after the window, whose scope was given this pointer. A
    // deleted QObject leaves its parent's child list, so the base destructor does not delete it
    // again.
    delete m_languageController;
}

QWidget *QuindarozApp::window() const
{
    return m_window.get();
}

AppNavigator *QuindarozApp::navigator() const
{
    return m_navigator;
}

AppScope *QuindarozApp::scope() const
{
    return m_scope;
}

LanguageController *QuindarozApp::languageController() const
{
    return m_languageController;
}

// The log line is written at once, while the stored marker is saved by a detached task and may lag
// behind it.
void QuindarozApp::bootTrace(const QString &stage)
{
    boot::log(stage);
    startDetached(boot::persistMarker(stage), QStringLiteral("boot marker"));
}

// Takes effect once; later calls return at the flag. The order matters: the scope and the
// navigator exist before the background work starts, and the window is shown last, after the first
// route has been pushed.
void QuindarozApp::attach()
{
    if (m_attached)
        return;
    m_attached = true;

    // The main window and the scope around every screen exist before anything can ask for them.
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("quindarozMainWindow"));
    m_window->setWindowTitle(QStringLiteral("Quindaroz"));
    // 1280 x 800 at start and at least that: the home's metric cards and the workbenches are laid out for it. A
    // smaller screen lowers the floor to what it can show.
    QSize floor(1280, 800);
    // On a 1366 x 768 screen with a task bar 40 high, 1366 x 728 is available and the floor
    // becomes 1280 x 728. Without a primary screen it stays 1280 x 800.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        floor = floor.boundedTo(screen->availableSize());
    m_window->setMinimumSize(floor);
    m_window->resize(1280, 800);
    m_window->setAutoFillBackground(true);
    // The scope gets plain pointers and this object keeps the ownership, so the window has to go
    // before the services do; the destructor sees to that.
    auto *scope = new AppScope(m_languageController,
                               AppScopeServices{m_dashboardService.get(), m_inventoryService.get(), m_profileService.get()});
    scope->attachTo(m_window.get());
    m_scope = scope;
    // The lambda reads m_router at each named navigation, which is why the router is made in the
    // constructor, before anything can be pushed.
    auto *navigator = new AppNavigator([this](const AppRouteSettings &settings) { return m_router->onGenerateRoute(settings); },
                                       m_window.get());
    m_navigator = navigator;
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator->host());
    // Attached before the first push, so that the observer is in place for the initial route too.
    appRouteObserver().observe(navigator);
    // A finished stock-in asks for the inventory module and closes its page (or its host dialog).
    setEntrySuccessNavigator(appEntrySuccessNavigator());

    // Initialisation.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &QuindarozApp::applicationStateChanged);
    bootTrace(QStringLiteral("app_state_init"));
    // Set in memory without waiting for the stored copy, because applicationStateChanged() ignores
    // every change until it is true.
    m_privacyAccepted = true; // the desktop records the consent as given and never shows the consent screen
    startDetached(persistDesktopPrivacyAccepted(), QStringLiteral("privacy acceptance"));
    startBusinessBootstrap();

    // The first build.
    if (!quindaroz_app::appBuildTraced()) {
        quindaroz_app::appBuildTraced() = true;
        bootTrace(QStringLiteral("app_build"));
    }
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        followAppLanguage(*app, scope); // theme, font and right-to-left layout for Uyghur
    AppKeyboard::installPointerDismissal();

    QString initial = resolveInitialRoute().trimmed();
    // An empty stored route has already been replaced in resolveInitialRoute(), so what this test
    // really catches is a stored "/".
    if (initial.isEmpty() || initial == QLatin1String("/"))
        initial = resolveFallbackRoute();
    // Through the route generator, so the login and rights guards apply to a stored route too.
    navigator->pushNamed(initial);
    m_window->show();
}

QCoro::Task<void> QuindarozApp::persistDesktopPrivacyAccepted()
{
    try {
        // The version is written only after the flag has been stored, so a failure at the flag
        // leaves both for the next start.
        co_await AppStorage::setBool(QStringLiteral("privacy_consent_accepted"), true);
        const QString consentedVersion = QLatin1String(privacyVersion);
        co_await AppStorage::setString(QStringLiteral("privacy_consent_version"), consentedVersion);
    } catch (...) {
        // Recorded again at the next start.
    }
}

void QuindarozApp::startBusinessBootstrap()
{
    if (m_businessBootstrapStarted)
        return;
    m_businessBootstrapStarted = true;
    AppStorage::scheduleLegacyMigration();
    // Connected before the status checker starts, so an expiry found by its first check already
    // has a listener. The connection is kept for the destructor to cut.
    m_sessionExpiryConnection = connect(&SessionExpiryCoordinator::instance(), &SessionExpiryCoordinator::sessionExpired,
                                        this, [this](const SessionExpiryEvent &event) {
                                            // The coroutine takes the event by value: the signal's
                                            // reference need not outlive the emission, while the
                                            // handling goes on across several waits.
                                            startDetached(handleSessionExpiry(event), QStringLiteral("session expiry"));
                                        });
    AccountStatusChecker::instance().start();
    startDetached(m_languageController->init(), QStringLiteral("language"));
    startDetached(m_prefetch->hydrateAuthContext(), QStringLiteral("user record refresh"));
}

// The work here is put on timers or started detached, so the call returns without waiting for any
// results.
void QuindarozApp::handleFirstFrame()
{
    bootTrace(QStringLiteral("app_post_frame"));
    QTimer::singleShot(m_options.imageCleanupDelay, this, [] { NetworkImageFileCache::scheduleCleanup(true); });
    m_prefetch->scheduleDeferredPrefetch();
    startDetached(drainPendingQuickAction(), QStringLiteral("quick action"));
    startDetached(AccountStatusChecker::instance().checkNow(true), QStringLiteral("account check"));
}

QCoro::Task<void> QuindarozApp::drainPendingQuickAction()
{
    QPointer<QuindarozApp> self(this);
    if (!AppQuickActions::instance().pendingType())
        co_return;
    if (!m_navigator) {
        // Tried again every frame until the navigator exists.
        QTimer::singleShot(m_options.frameInterval, this,
                           [this] { startDetached(drainPendingQuickAction(), QStringLiteral("quick action")); });
        co_return;
    }
    // Without a login the pending action is not consumed, so it is still there for a later call.
    // The login page is pushed only if it is not on top already.
    if (!AppStorage::isLoggedIn()) {
        const AppRoute *top = m_navigator->currentRoute();
        if (!top || top->name() != quindaroz_app::loginRoute)
            m_navigator->pushNamed(quindaroz_app::loginRoute);
        co_return;
    }
    const std::optional<QString> route = co_await AppQuickActions::instance().consumePendingRoute();
    // Both this object and the navigator may have gone during the wait; `self` is tested first
    // because m_navigator is a member.
    if (!self || !route || !m_navigator)
        co_return;
    m_navigator->pushNamedAndRemoveUntil(quindaroz_app::homeRoute, nullptr);
    if (*route == quindaroz_app::homeRoute)
        co_return;
    // Copied because the coroutine's own `route` is gone when the timer fires. The target is
    // pushed one frame interval after the home page, so it lies on top of it and going back leads
    // home.
    const QString target = *route;
    QTimer::singleShot(m_options.frameInterval, this, [this, target] {
        if (m_navigator)
            m_navigator->pushNamed(target);
    });
}

QString QuindarozApp::resolveInitialRoute()
{
    const QString stored = AppStorage::getString(quindaroz_app::initialRouteKey).value_or(QString()).trimmed();
    if (stored.isEmpty())
        return resolveFallbackRoute();
    // One shot: the next start opens the usual route.
    startDetached(AppStorage::remove(quindaroz_app::initialRouteKey), QStringLiteral("initial route"));
    return stored;
}

QString QuindarozApp::resolveFallbackRoute()
{
    return AppStorage::isLoggedIn() ? quindaroz_app::homeRoute : quindaroz_app::loginRoute;
}

// Handles one expiry at a time: events that arrive while one is being handled are dropped. The
// serial identifies this run, and the generation, read before the first wait, identifies the
// session it is about, so that later steps can tell whether the user has signed in or out since.
QCoro::Task<void> QuindarozApp::handleSessionExpiry(SessionExpiryEvent event)
{
    if (m_handlingSessionExpiry)
        co_return;
    m_handlingSessionExpiry = true;
    const quint64 serial = ++m_sessionExpirySerial;
    m_pendingSessionExpiry = serial;
    QPointer<QuindarozApp> self(this);
    // Held back until the clean-up below has run. If the exception left straight away,
    // m_handlingSessionExpiry would stay true and every later expiry would be ignored.
    std::exception_ptr failure;
    try {
        const auto expiryGeneration = SessionExpiryCoordinator::instance().generation();
        co_await showSessionExpiryDialogWhenReady(event, serial, 0, expiryGeneration);
    } catch (...) {
        failure = std::current_exception();
    }
    // The coordinator is process-wide, so it is told even when this object has been destroyed
    // during the wait; the member flag may be touched only if it has not.
    SessionExpiryCoordinator::instance().markHandled();
    if (self)
        m_handlingSessionExpiry = false;
    if (failure)
        std::rethrow_exception(failure);
}

// Besides answering, this withdraws a stale request: when the answer is no and the pending serial
// is this run's, it is cleared. The serial of another run is left alone. A token of blanks counts
// as no token.
bool QuindarozApp::isSessionExpiryStillCurrent(quint64 serial, int generation)
{
    const auto token = AppStorage::token();
    const bool current = SessionExpiryCoordinator::instance().generation() == generation && token
                         && !token->trimmed().isEmpty() && AppStorage::isLoggedIn();
    if (!current && m_pendingSessionExpiry == serial)
        m_pendingSessionExpiry.reset();
    return current;
}

QCoro::Task<void> QuindarozApp::showSessionExpiryDialogWhenReady(SessionExpiryEvent event, quint64 serial, int attempt,
                                                                 int generation)
{
    QPointer<QuindarozApp> self(this);
    if (!isSessionExpiryStillCurrent(serial, generation))
        co_return;
    // A dialog needs a window to stand on and a route beneath it; until both are there, the code
    // after this block waits and tries again.
    if (m_navigator && m_window && !m_navigator->routes().isEmpty()) {
        // Without a scope there is no translation to ask, so the Chinese texts written below are
        // used.
        AppScope *scope = AppScope::maybeOf(m_navigator->host());
        const QString title = event.reason == QLatin1String("logged_in_elsewhere")
                                  ? QStringLiteral("其他设备登录")
                                  : (scope ? scope->i18n().t(QStringLiteral("common.needLoginTitle")) : QStringLiteral("需要登录"));
        const QString button = scope ? scope->i18n().t(QStringLiteral("common.gotIt")) : QStringLiteral("知道了");
        if (!isSessionExpiryStillCurrent(serial, generation))
            co_return;
        co_await showAppAlertDialog(m_window.get(), button, event.message, title);
        // The dialog may stay open for any length of time, so the object and the session are both
        // checked again before anything is cleared.
        if (!self)
            co_return;
        if (!isSessionExpiryStillCurrent(serial, generation)) {
            // A logout, or a new login, happened while the dialog was open: leave the new session alone.
            dismissResidualDialogs();
            co_return;
        }
        if (m_pendingSessionExpiry != serial)
            co_return;
        // Cleared before the logout starts, so a further pass with the same serial would stop at
        // the test above and not log out twice.
        m_pendingSessionExpiry.reset();
        const bool cleared = co_await AuthSessionCleanup::performLocalLogout(false);
        if (!self || !m_navigator)
            co_return;
        // The login page receives the message and the reason, marked as acknowledged because the
        // user has just closed the dialog that showed them.
        const QVariantMap arguments{{QStringLiteral("sessionExpiredMessage"), event.message},
                                    {QStringLiteral("sessionExpiredReason"), event.reason},
                                    {QStringLiteral("sessionExpiredAcknowledged"), true}};
        m_navigator->pushNamedAndRemoveUntil(quindaroz_app::loginRoute, nullptr, arguments);
        // The session has ended all the same; the sign-in page says what could not be deleted.
        if (!cleared && m_window)
            AppToast::show(m_window.get(), AppScope::literal(m_navigator->host(), AuthSessionCleanup::storeNotClearedMessage()));
        co_return;
    }
    if (attempt >= quindaroz_app::sessionDialogRetries)
        co_return;
    // The timer lives in the coroutine's frame and so lasts through the wait; awaiting it resumes
    // on its timeout.
    QTimer frame;
    frame.setSingleShot(true);
    frame.start(m_options.frameInterval);
    co_await frame;
    if (!self)
        co_return;
    // Serial and generation are handed on unchanged, so each retry is tested against the session
    // that expired and not against a newer one.
    co_await showSessionExpiryDialogWhenReady(event, serial, attempt + 1, generation);
}

void QuindarozApp::dismissResidualDialogs()
{
    if (!m_navigator)
        return;
    // Stops at the first route that is not a dialog host, so the pages beneath stay, and canPop()
    // ends the loop before the last route would be removed.
    while (m_navigator->canPop() && m_navigator->currentRoute()->kind() == AppRouteKind::dialogHost)
        m_navigator->pop();
}

void QuindarozApp::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_privacyAccepted)
        return;
    // Every state other than active pauses the checker, so it is enough that the user switches to
    // another application; the window need not be hidden.
    if (state == Qt::ApplicationActive)
        AccountStatusChecker::instance().resume();
    else
        AccountStatusChecker::instance().pause();
}
