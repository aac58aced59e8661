#include "desktop/auth/desktop_auth_routes.h"

#include "core/quick_actions/app_quick_actions.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_registry.h"
#include "core/storage/app_storage.h"
#include "desktop/auth/desktop_auth_page.h"

#include <QPointer>
#include <QStackedWidget>

namespace {

const QString homeRoute = QStringLiteral("/pages/index/index");

AppRouteRegistry::Row signIn(const QString &mode)
{
    return [mode](const AppRouteRequest &r) { return r.routes->signInRoute(r.settings, mode, r.authService); };
}

DesktopAuthMode authMode(const QString &mode)
{
    if (mode == QLatin1String("register"))
        return DesktopAuthMode::register_;
    if (mode == QLatin1String("forgot"))
        return DesktopAuthMode::forgot;
    return DesktopAuthMode::login;
}

// The page takes the router's AuthService and its navigation as stand-alone steps.
QWidget *buildSignInPage(AppRoute *route, AuthService *authService, const QString &mode)
{
    QPointer<AppNavigator> navigator = route->navigator();
    QPointer<AppRoute> self = route;
    DesktopAuthPageOptions options;
    options.routeArguments = route->arguments();
    options.routeName = route->name();
    // Each step stands alone: the page may already be gone when a later one runs.
    options.navigation.replaceStack = [navigator](const QString &name) {
        if (navigator)
            navigator->pushNamedAndRemoveUntil(name, nullptr);
    };
    options.navigation.push = [navigator](const QString &name) {
        if (navigator)
            navigator->pushNamed(name);
    };
    options.navigation.close = [navigator, self] {
        if (navigator && self)
            navigator->closeRoute(self);
    };
    options.consumePendingQuickRoute = []() -> QCoro::Task<QString> {
        const std::optional<QString> pending = co_await AppQuickActions::instance().consumePendingRoute();
        co_return pending.value_or(QString());
    };
    // Built inside the navigator's stack, where it will be shown: moving a finished page there would have every
    // widget of it take its style, font and palette a second time.
    QWidget *host = navigator ? navigator->host() : nullptr;
    return new DesktopAuthPage(authService, authMode(mode), std::move(options), host);
}

} // namespace

void registerDesktopAuthRoutes(AppRouteRegistry &routes)
{
    routes.setSignInPage(buildSignInPage);
    // Signed in already: the sign-in route opens the main window instead.
    routes.add({"/pages/login/login", "/pages/login"}, [](const AppRouteRequest &r) {
        if (AppStorage::isLoggedIn())
            return r.routes->rootShellRoute(AppRouteKind::instant, AppRouteSettings{homeRoute, {}}, 0);
        return r.routes->signInRoute(r.settings, QStringLiteral("login"), r.authService);
    });
    routes.add({"/pages/register/register"}, signIn(QStringLiteral("register")));
    routes.add({"/pkg-account/forgot-password/forgot-password"}, signIn(QStringLiteral("forgot")));
}
