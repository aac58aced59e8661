/*
 * Ties the path /pages/batch-entry/mock-inventory to a builder that makes a new MockInventoryPage
 * on each call, and carries the request's settings over into the route's spec.
 */
#include "features/inventory/presentation/inventory_routes.h"

#include "core/routing/app_route_registry.h"
#include "features/inventory/presentation/mock_inventory_page.h"

void registerInventoryRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pages/batch-entry/mock-inventory"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("MockInventoryPage");
        spec.build = [](AppRoute *) -> QWidget * { return new MockInventoryPage; };
        return spec;
    });
}
