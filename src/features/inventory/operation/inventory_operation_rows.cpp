#include "features/inventory/operation/inventory_operation_rows.h"

#include "core/routing/app_route_registry.h"
#include "features/inventory/operation/inventory_operation_page.h"

namespace {
namespace inventory_operation_rows {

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

} // namespace inventory_operation_rows
} // namespace

void setInventoryOperationPage(AppRouteRegistry &routes)
{
    routes.setNamedPage(inventory_operation_rows::operationPageName, inventory_operation_rows::buildOperationPage);
}

void addInventoryOperationRows(AppRouteRegistry &routes, std::initializer_list<const char *> paths)
{
    routes.add(paths, [](const AppRouteRequest &r) {
        return r.routes->pendingPageRoute(r.settings, inventory_operation_rows::operationPageName,
                                          {{QStringLiteral("path"), r.path}, {QStringLiteral("query"), r.queryMap()}},
                                          r.path);
    });
}
