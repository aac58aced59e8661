// The sharing tools: product share ("/pkg-tools/product-share/product-share", given the route's query) and the
// poster templates ("/pkg-tools/poster-template/poster-template").
#include "core/routing/app_route_registry.h"
#include "features/sharing/presentation/tool_poster_template_page.h"
#include "features/sharing/presentation/tool_product_share_page.h"

void registerSharingRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-tools/product-share/product-share"}, [](const AppRouteRequest &r) {
        const QVariantMap query = r.queryMap();
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("ToolProductSharePage");
        spec.pageArguments = query;
        // The query is captured by value because build can run after this handler has returned and
        // `r` is gone. The page reads its `productData` and `autoShare` arguments from this copy.
        spec.build = [query](AppRoute *) -> QWidget * { return new ToolProductSharePage(query); };
        return spec;
    });
    routes.add({"/pkg-tools/poster-template/poster-template"}, [](const AppRouteRequest &r) {
        AppRouteSpec spec;
        spec.settings = r.settings;
        spec.pageName = QStringLiteral("ToolPosterTemplatePage");
        // Nothing from the request is captured here: the poster page is built without arguments,
        // so a query on this route does not reach it.
        spec.build = [](AppRoute *) -> QWidget * { return new ToolPosterTemplatePage; };
        return spec;
    });
}
