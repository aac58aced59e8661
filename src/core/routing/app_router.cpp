/*
 * Turns a route request into an AppRouteSpec by passing it through a fixed chain of checks, where
 * the first one that applies returns. onGenerateRoute fills one AppRouteRequest, and the table
 * rows and manifestFallback read from it instead of parsing the name again. The guards run before
 * the table is asked, so a row's code runs only for requests that passed them. The router itself
 * holds just the AuthService pointer and the table reference, so nothing carries over from one
 * request to the next. The message pages it specifies itself are created only when their build
 * function is called.
 */
#include "core/routing/app_router.h"

#include "core/diagnostics/boot_log.h"
#include "core/routing/miniapp_route_manifest.h"
#include "core/routing/route_pages.h"
#include "core/storage/app_storage.h"
#include "core/auth/staff_permission.h"

#include <QSet>

namespace {
namespace app_router {

const QString homeRoute = QStringLiteral("/pages/index/index");
const QString loginRoute = QStringLiteral("/pages/login/login");
const QString inventoryRoute = QStringLiteral("/pages/inventory/inventory");

// Both Qt map types count, because QVariant::toMap() converts a hash as well. With any other type
// the request's argument map stays empty.
bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

// Matched as whole strings, so a trailing slash matters: "/pages/" is listed beside "/pages", but
// "/pages/index/" is not and needs a login. Login is the default for a path missing here, so a new
// page for logged-out users has to be added.
const QSet<QString> &publicPaths()
{
    static const QSet<QString> paths = {
        QStringLiteral("/"), QStringLiteral("/root-tabs"), QStringLiteral("/pages"), QStringLiteral("/pages/"),
        QStringLiteral("/pages/index"), QStringLiteral("/pages/index/index"),
        QStringLiteral("/pages/inventory"), QStringLiteral("/pages/inventory/inventory"),
        QStringLiteral("/pages/statistics"), QStringLiteral("/pages/statistics/statistics"),
        QStringLiteral("/pages/profile"), QStringLiteral("/pages/profile/profile"),
        QStringLiteral("/pages/login/login"), QStringLiteral("/pages/register/register"),
        QStringLiteral("/pkg-account/forgot-password/forgot-password"),
        QStringLiteral("/route-catalog"), QStringLiteral("/pkg-account/about/about"),
        QStringLiteral("/pkg-account/settings/settings"), QStringLiteral("/pkg-account/language/language"),
        QStringLiteral("/pkg-account/web-intro/web-intro"), QStringLiteral("/pkg-account/privacy-policy/privacy-policy"),
        QStringLiteral("/pkg-account/user-agreement/user-agreement"),
        QStringLiteral("/pkg-tools/shop-display/shop-display"), QStringLiteral("/pages/shop-display/shop-display"),
        QStringLiteral("/pkg-tools/shop-poster/shop-poster"), QStringLiteral("/pkg-tools/product-share/product-share"),
        QStringLiteral("/pkg-tools/new-phone-specs/new-phone-specs"),
    };
    return paths;
}

} // namespace app_router
} // namespace

AppRouter::AppRouter(AuthService *authService, const AppRouteRegistry &routes)
    : m_authService(authService)
    , m_routes(routes)
{
}

std::optional<QString> AppRouter::normalizeWechatUniversalLinkRoute(const QString &path)
{
    const QString trimmed = path.trimmed();
    const QString base = QStringLiteral("/app/wechat-universal-link");
    // The slash in the prefix test keeps longer names out: "/app/wechat-universal-link/abc" goes
    // home, "/app/wechat-universal-linked" does not.
    if (trimmed == base || trimmed.startsWith(base + QLatin1Char('/')))
        return app_router::homeRoute;
    return std::nullopt;
}

bool AppRouter::isPublicRoute(const QString &path, const RouteQuery &query)
{
    if (app_router::publicPaths().contains(path))
        return true;
    // Past the list, this is the one path whose query can make it public.
    if (path != QLatin1String("/pages/product-detail/product-detail"))
        return false;
    // A shared product: open to customers when the link names both the owner and the product.
    const QString targetUserId = AppRoutes::firstPresent(query, {"targetUserId", "userId", "user_id"});
    // The first key present decides, even when its value is blank: "targetProductId=&id=5" yields
    // an empty product, so the link needs a login although "id" is filled.
    const QString productId = AppRoutes::firstPresent(query, {"targetProductId", "product_id", "id"});
    return !targetUserId.isEmpty() && !productId.isEmpty();
}

bool AppRouter::requiresInventoryEditPermission(const QString &path, const RouteQuery &query)
{
    if (path == QLatin1String("/pages/product-edit/product-edit"))
        return true;
    // The same path is guarded or not depending on its query: "?id=5" needs the right, while no id
    // or a blank "?id=" passes.
    if (path == QLatin1String("/pages/accessory-entry/accessory-entry"))
        return !AppRoutes::firstPresent(query, {"id", "productId", "product_id"}).isEmpty();
    return false;
}

AppRouteSpec AppRouter::onGenerateRoute(const AppRouteSettings &settings) const
{
    AppRouteRequest request;
    request.authService = m_authService;
    request.routes = &m_routes;
    // Tests for null, not for empty: a name that was never set becomes the home route, while an
    // empty non-null name goes on to locate(), which reads it as "/".
    request.requestedName = settings.name.isNull() ? app_router::homeRoute : settings.name;
    boot::log(QStringLiteral("route_request ") + request.requestedName);
    // The arguments travel on unchanged here, even when they are not a map; only request.arguments
    // is limited to maps.
    request.settings = {request.requestedName, settings.arguments};
    if (app_router::isMap(settings.arguments))
        request.arguments = settings.arguments.toMap();
    const RouteLocation location = AppRoutes::locate(request.requestedName);
    request.path = location.path;
    request.query = location.query;

    // Has to come before the login check, since these link paths are not in the public list and
    // would otherwise send a logged-out user to sign-in. The request's arguments are dropped.
    if (const auto home = normalizeWechatUniversalLinkRoute(request.path))
        return m_routes.rootShellRoute(AppRouteKind::instant, AppRouteSettings{*home, {}}, 0);
    if (!isPublicRoute(request.path, request.query) && !AppStorage::isLoggedIn())
        return loginRedirect();
    // Neither guarded path is public, so a logged-out user has already been sent to sign-in and
    // the permission is asked only for a logged-in one.
    if (requiresInventoryEditPermission(request.path, request.query) && !checkDeletePermission())
        return permissionDeniedRoute(request.settings);
    if (const AppRouteRegistry::Row *row = m_routes.find(request.path))
        return (*row)(request);
    return manifestFallback(request);
}

// Answers a path that has no row. The manifest must list it; then its first folder picks a pending
// page, a module of the main window or a tab. The folder prefixes exclude one another, so the
// order of these tests does not affect the result.
AppRouteSpec AppRouter::manifestFallback(const AppRouteRequest &r) const
{
    // Manifest keys have no leading slash, and locate() guarantees that the path has one.
    const QString key = r.path.mid(1);
    const auto entry = findMiniappRoute(key);
    if (!entry)
        return notFoundRoute(r.settings, r.requestedName);
    const QString &path = r.path;
    const QVariantMap query = r.queryMap();
    // One page name covers every path of this folder, so the path and query go along as page
    // arguments; a factory set for that name can tell from them which route was asked for.
    if (path.startsWith(QLatin1String("/pages/")))
        return m_routes.pendingPageRoute(r.settings, QStringLiteral("InventoryOperationPage"),
                                {{QStringLiteral("path"), path}, {QStringLiteral("query"), query}}, path);
    if (path.startsWith(QLatin1String("/pkg-tools/")))
        return m_routes.pendingPageRoute(r.settings, QStringLiteral("ToolsHubPage"),
                                {{QStringLiteral("path"), path}, {QStringLiteral("query"), query}}, path);
    if (path.startsWith(QLatin1String("/pkg-customer/")))
        return m_routes.moduleSwitchRoute(r.settings, QStringLiteral("customers"));
    if (path.startsWith(QLatin1String("/pkg-supplier/")))
        return m_routes.moduleSwitchRoute(r.settings, QStringLiteral("suppliers"));
    if (path.startsWith(QLatin1String("/pkg-repair/")))
        return m_routes.moduleSwitchRoute(r.settings, QStringLiteral("repairs"));
    if (path.startsWith(QLatin1String("/pkg-finance/"))) {
        // "?type=Debt" selects "debts"; a missing type reads as empty text and selects "finance".
        const bool debt = r.query.value(QStringLiteral("type")).trimmed().toLower() == QLatin1String("debt");
        return m_routes.moduleSwitchRoute(r.settings, debt ? QStringLiteral("debts") : QStringLiteral("finance"));
    }
    if (path.startsWith(QLatin1String("/pkg-staff/")))
        return m_routes.moduleSwitchRoute(r.settings, QStringLiteral("staff"));
    if (path.startsWith(QLatin1String("/pkg-recycle/")))
        return m_routes.moduleSwitchRoute(r.settings, path.contains(QLatin1String("recycle-price"))
                                                        ? QStringLiteral("recycle_price")
                                                        : QStringLiteral("recycles"));
    // The spec keeps the requested settings, unlike the universal link case, which replaces them
    // with the home route's.
    if (path.startsWith(QLatin1String("/pkg-account/")))
        return m_routes.rootShellRoute(AppRouteKind::instant, r.settings, 3);
    // Reached by manifest entries outside the folders above.
    return m_routes.placeholderRoute(r.settings, *entry);
}

AppRouteSpec AppRouter::loginRedirect() const
{
    // The spec carries the login route's own name and no arguments; the route first asked for is
    // not passed on.
    return m_routes.signInRoute(AppRouteSettings{app_router::loginRoute, {}}, QStringLiteral("login"), m_authService);
}

AppRouteSpec AppRouter::permissionDeniedRoute(const AppRouteSettings &settings) const
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("PermissionDeniedPage");
    spec.build = [](AppRoute *route) -> QWidget * {
        // The guarded pointer becomes null once the navigator is destroyed, so a later click does
        // nothing instead of using a dangling pointer. It is read when the page is built, as the
        // route is not known before.
        QPointer<AppNavigator> navigator = route->navigator();
        return new RouteMessagePage(QStringLiteral("无操作权限"), QStringLiteral("您没有修改删除权限，请联系店主开通。"),
                                    QStringLiteral("返回库存"), [navigator] {
                                        // The inventory route is public and needs no edit right,
                                        // so this button cannot lead back to the denied page.
                                        if (navigator)
                                            navigator->pushNamedAndRemoveUntil(app_router::inventoryRoute, nullptr);
                                    });
    };
    return spec;
}

AppRouteSpec AppRouter::notFoundRoute(const AppRouteSettings &settings, const QString &requestedName) const
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("RouteNotFoundPage");
    spec.pageArguments = {{QStringLiteral("message"), QStringLiteral("Route not found: ") + requestedName}};
    // The name is captured by copy because the build function outlives this call, and with it the
    // `requestedName` reference.
    spec.build = [requestedName](AppRoute *route) -> QWidget * {
        QPointer<AppNavigator> navigator = route->navigator();
        return new RouteMessagePage(QStringLiteral("Unknown Route"), QStringLiteral("Route not found: ") + requestedName,
                                    QStringLiteral("返回首页"), [navigator] {
                                        if (navigator)
                                            navigator->pushNamedAndRemoveUntil(app_router::homeRoute, nullptr);
                                    });
    };
    return spec;
}
