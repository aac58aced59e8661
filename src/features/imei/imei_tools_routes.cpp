// The IMEI tools' routes: the trace ("/pkg-tools/imei-trace/imei-trace", keyword from the query's imei, keyword or
// code) and the stock-in by IMEI lookup (every route asking for "ImeiEntryPage", its default row
// "/pkg-tools/imei-entry/imei-entry" with the query's autoScan). The batch sale page is built by name from the
// desktop layer, which binds its customer picker.
#include "core/routing/app_route_registry.h"
#include "features/imei/presentation/imei_entry_page.h"
#include "features/imei/presentation/imei_trace_page.h"

void registerImeiToolsRoutes(AppRouteRegistry &routes);

void registerImeiToolsRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/imei-trace/imei-trace"}, [](const AppRouteRequest &r) {
        const QString keyword = AppRoutes::firstPresent(r.query, {"imei", "keyword", "code"}).trimmed();
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("ImeiTracePage");
        spec.pageArguments = QVariantMap{{QStringLiteral("keyword"), keyword}};
        spec.build = [keyword](AppRoute *) -> QWidget * { return new ImeiTracePage(keyword); };
        return spec;
    });
    routes.setNamedPage(QStringLiteral("ImeiEntryPage"), [](AppRoute *, const QVariantMap &query) -> QWidget * {
        return new ImeiEntryPage(query);
    });
}
