#include "features/inventory/operation/inventory_routes.h"

#include "core/routing/app_route_registry.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/demo/mock_inventory_page.h"

namespace {
namespace inventory_routes {

const QString operationPageName = QStringLiteral("InventoryOperationPage");

// The operation page of a route's page arguments {path, query}; it hears when a page above it closes.
QWidget *buildOperationPage(AppRoute *route, const QVariantMap &arguments)
{
    RouteQuery query;
    const QVariantMap map = arguments.value(QStringLiteral("query")).toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        query.insert(it.key(), it.value().toString());
    auto *page = new InventoryOperationPage(arguments.value(QStringLiteral("path")).toString(), query);
    if (route) {
        page->setNavigator(route->navigator());
        QObject::connect(route, &AppRoute::didPopNext, page, &InventoryOperationPage::didPopNext);
    }
    return page;
}

} // namespace inventory_routes
} // namespace

void registerInventoryRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pages/batch-entry/mock-inventory"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("MockInventoryPage");
        spec.build = [](AppRoute *) -> QWidget * { return new MockInventoryPage; };
        return spec;
    });
    // Every route asking for the operation page by name builds it: the ten rows below and the manifest's
    // fallback for the other "/pages/..." paths.
    routes.setNamedPage(inventory_routes::operationPageName, inventory_routes::buildOperationPage);
    routes.add({"/pages/entry-select/entry-select", "/pages/inventory-entry/inventory-entry", "/pages/batch-entry/batch-entry",
                "/pages/accessory-entry/accessory-entry", "/pages/product-edit/product-edit",
                "/pages/product-detail/product-detail", "/pkg-tools/sale-detail/sale-detail", "/pages/add-sale/add-sale",
                "/pages/sale-success/sale-success", "/pages/new-phone-detail/new-phone-detail"},
               [](const AppRouteRequest &r) {
                   return r.routes->pendingPageRoute(r.settings, inventory_routes::operationPageName,
                                                     {{QStringLiteral("path"), r.path}, {QStringLiteral("query"), r.queryMap()}},
                                                     r.path);
               });
}
