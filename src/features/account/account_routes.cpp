#include "features/account/account_routes.h"

#include "core/routing/app_route_registry.h"
#include "core/routing/app_routes.h"
#include "features/account/presentation/deletion_log_detail_page.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "features/account/presentation/profile_edit_page.h"
#include "features/account/presentation/xianyu_page.h"
#include "features/auth/presentation/register_page.h"

namespace {
namespace account_routes {

// The log id of the detail route: `id` (else `log_id`) of a map argument, any other argument's text, else the
// same keys of the route's query; trimmed.
QString detailLogId(const AppRouteRequest &r)
{
    const QVariant &raw = r.settings.arguments;
    QString id;
    if (raw.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = raw.toMap();
        const QVariant value = map.contains(QStringLiteral("id")) ? map.value(QStringLiteral("id"))
                                                                  : map.value(QStringLiteral("log_id"));
        id = value.isNull() ? QString() : value.toString().trimmed();
    } else if (raw.isValid() && !raw.isNull()) {
        id = raw.toString().trimmed();
    }
    if (id.isEmpty() && r.requestedName.contains(QLatin1Char('?')))
        id = AppRoutes::firstPresent(r.query, {"id", "log_id"}).trimmed();
    return id;
}

AppRouteSpec page(const AppRouteRequest &r, const QString &name, std::function<QWidget *()> build,
                  QVariantMap arguments = {})
{
    AppRouteSpec spec;
    spec.settings = r.settings;
    spec.pageName = name;
    spec.pageArguments = std::move(arguments);
    spec.build = [build = std::move(build)](AppRoute *) -> QWidget * { return build(); };
    return spec;
}

} // namespace account_routes
} // namespace

void registerAccountRoutes(AppRouteRegistry &routes)
{
    using namespace account_routes;
    routes.add({"/pages/register"}, [](const AppRouteRequest &r) {
        AuthService *auth = r.authService;
        return page(r, QStringLiteral("RegisterPage"), [auth] { return new RegisterPage(auth); });
    });
    routes.add({"/pkg-account/profile-edit/profile-edit"}, [](const AppRouteRequest &r) {
        if (!hasStoredSession())
            return r.routes->signInRoute(AppRouteSettings{QStringLiteral("/pages/login/login"), {}}, QStringLiteral("login"),
                                         r.authService);
        return page(r, QStringLiteral("ProfileEditPage"), [] { return new ProfileEditPage; });
    });
    routes.add({"/pkg-account/xianyu/xianyu", "/pkg-account/xianyu-list/xianyu-list"}, [](const AppRouteRequest &r) {
        return page(r, QStringLiteral("XianyuPage"), [] { return new XianyuPage; });
    });
    routes.add({"/pkg-account/deletion-logs/deletion-logs"}, [](const AppRouteRequest &r) {
        return page(r, QStringLiteral("DeletionLogsPage"), [] { return new DeletionLogsPage; });
    });
    routes.add({"/pkg-account/deletion-log-detail/deletion-log-detail"}, [](const AppRouteRequest &r) {
        const QString id = detailLogId(r);
        return page(r, QStringLiteral("DeletionLogDetailPage"), [id] { return new DeletionLogDetailPage(id); },
                    {{QStringLiteral("id"), id}});
    });
}
