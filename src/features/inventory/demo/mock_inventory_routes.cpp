/*
 * Registers the route of the demo stock page; its builder makes a new MockInventoryPage on each
 * call, and only the request's settings are passed on.
 */
#include "core/routing/app_route_registry.h"
#include "features/inventory/demo/mock_inventory_page.h"

// The local demo stock page.
void registerMockInventoryRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pages/batch-entry/mock-inventory"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("MockInventoryPage");
        spec.build = [](AppRoute *) -> QWidget * { return new MockInventoryPage; };
        return spec;
    });
}
