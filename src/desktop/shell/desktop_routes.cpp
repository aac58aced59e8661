/*
 * Gives the route registry a factory that builds the main window, then maps six home paths to one
 * instant route that opens it at index 0.
 */
#include "desktop/shell/desktop_routes.h"

#include "core/routing/app_route_registry.h"
#include "desktop/shell/root_tab_scaffold.h"

void registerDesktopRoutes(AppRouteRegistry &routes)
{
    routes.setRootShell([](int initialIndex, QWidget *parent) -> QWidget * {
        return new RootTabScaffold(initialIndex, parent);
    });
    routes.add({"/", "/root-tabs", "/pages/index/index", "/pages", "/pages/", "/pages/index"}, [](const AppRouteRequest &r) {
        return r.routes->rootShellRoute(AppRouteKind::instant, r.settings, 0);
    });
}
