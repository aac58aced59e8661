/*
 * Gives the registry two page builders: one that makes a parity page from a manifest entry, set as
 * the placeholder, and one for "/route-catalog", whose spec carries the request's settings through
 * unchanged.
 */
#include "features/pages/presentation/page_routes.h"

#include "core/routing/app_route_registry.h"
#include "features/pages/presentation/parity_page.h"
#include "features/pages/presentation/route_catalog_page.h"

void registerPageRoutes(AppRouteRegistry &routes)
{
    routes.setPlaceholderPage([](const MiniappRouteSpec &entry) -> QWidget * { return new ParityPage(entry); });
    routes.add({"/route-catalog"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("RouteCatalogPage");
        spec.build = [](AppRoute *) -> QWidget * { return new RouteCatalogPage; };
        return spec;
    });
}
