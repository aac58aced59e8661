/*
 * Registers the two printing pages, each as a path with a handler that returns a spec; the page
 * widget itself is created only when the spec's build function runs.
 */
#include "features/printing/print_routes.h"

#include "core/routing/app_route_registry.h"
#include "features/printing/presentation/barcode_print_page.h"
#include "features/printing/presentation/repair_print_page.h"

void registerPrintRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/barcode-print/barcode-print"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("ToolBarcodePrintPage");
        // Copied out of the request because build runs later, when the reference r may no longer
        // be valid.
        const RouteQuery query = r.query;
        spec.build = [query](AppRoute *) -> QWidget * { return new ToolBarcodePrintPage(query); };
        return spec;
    });
    routes.add({"/pkg-repair/repair-print/repair-print"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("RepairPrintPage");
        const RouteQuery query = r.query;
        spec.build = [query](AppRoute *) -> QWidget * { return new RepairPrintPage(query); };
        return spec;
    });
}
