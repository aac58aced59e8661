// Smart stock-in as a full page: "/pkg-tools/smart-entry/smart-entry" builds SmartEntryPage with its defaults
// (not embedded, no initial product type).
#include "core/routing/app_route_registry.h"
#include "features/smart_entry/presentation/smart_entry_page.h"

void registerSmartEntryRoutes(AppRouteRegistry &routes);

void registerSmartEntryRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/smart-entry/smart-entry"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("SmartEntryPage");
        spec.build = [](AppRoute *) -> QWidget * { return new SmartEntryPage(false, {}); };
        return spec;
    });
}
