// The shop area's pages: the shop poster as a full page ("/pkg-tools/shop-poster/shop-poster", public: it opens
// without a login). Its arguments are the route's query with the route's own arguments laid over them.
#include "core/routing/app_route_registry.h"
#include "core/utils/json_value.h"
#include "features/shop/presentation/shop_poster_page.h"

#include <QJsonDocument>
#include <QJsonObject>

void registerShopRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/shop-poster/shop-poster"}, [](const AppRouteRequest &r) {
        QVariantMap merged = r.queryMap();
        for (auto it = r.arguments.cbegin(); it != r.arguments.cend(); ++it)
            merged.insert(it.key(), it.value());
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("ShopPosterPage");
        spec.pageArguments = {{QStringLiteral("arguments"), merged}, {QStringLiteral("dialog"), false}};
        spec.build = [merged](AppRoute *) -> QWidget * {
            const std::optional<json::value> parsed =
                parseJson(QJsonDocument(QJsonObject::fromVariantMap(merged)).toJson(QJsonDocument::Compact));
            return new ShopPosterPage(parsed && parsed->is_object() ? parsed->as_object() : json::object(), false);
        };
        return spec;
    });
}
