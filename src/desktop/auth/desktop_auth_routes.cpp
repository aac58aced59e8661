#include "desktop/auth/desktop_auth_routes.h"

#include "core/quick_actions/app_quick_actions.h"
#include "core/routing/app_route_registry.h"
#include "desktop/auth/desktop_auth_page.h"

#include <QPointer>

namespace {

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
    return new DesktopAuthPage(authService, authMode(mode), std::move(options));
}

} // namespace

void registerDesktopAuthRoutes(AppRouteRegistry &routes)
{
    routes.setSignInPage(buildSignInPage);
}
