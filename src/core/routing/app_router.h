// The one named-route generator. Every navigation by name comes here: the name is logged and read into a path
// and a query, universal links go home, routes that need a login send a logged-out user to the sign-in page,
// product editing needs the delete right, then the route table (an AppRouteRegistry the app fills) answers,
// then the mini-program manifest, and last the route-not-found page. Every decision is taken afresh from the
// request and the stored session.
#pragma once

#include "core/routing/app_navigator.h"
#include "core/routing/app_route_registry.h"
#include "core/routing/app_routes.h"

#include <QString>

#include <optional>

class AuthService;

class AppRouter
{
public:
    // `routes` must outlive the router and every route it builds.
    AppRouter(AuthService *authService, const AppRouteRegistry &routes);

    AppRouteSpec onGenerateRoute(const AppRouteSettings &settings) const;

    AuthService *authService() const { return m_authService; }

    // "/app/wechat-universal-link" and anything below it go to the home route.
    static std::optional<QString> normalizeWechatUniversalLinkRoute(const QString &path);
    static bool isPublicRoute(const QString &path, const RouteQuery &query);
    static bool requiresInventoryEditPermission(const QString &path, const RouteQuery &query);

private:
    AppRouteSpec manifestFallback(const AppRouteRequest &request) const;
    AppRouteSpec loginRedirect() const;
    AppRouteSpec permissionDeniedRoute(const AppRouteSettings &settings) const;
    AppRouteSpec notFoundRoute(const AppRouteSettings &settings, const QString &requestedName) const;

    AuthService *m_authService;
    const AppRouteRegistry &m_routes;
};
