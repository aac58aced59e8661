// Routes: a route name with its query as it comes from a link, a shared card, a quick action or the assistant.
#include "fuzz_support.h"

#include "core/routing/app_router.h"
#include "core/routing/app_routes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString route = fuzz_support::textOf(data, size);
    AppRoutes::locate(route);
    const std::optional<RouteQuery> query = AppRoutes::queryOf(route);
    AppRoutes::fromMiniRoute(route);
    AppRoutes::normalizeAiAssistantActionRoute(route);
    AppRoutes::isAiAssistantActionSupported(route);
    AppRoutes::decodeComponent(route);
    AppRoutes::hasMalformedEscape(route);
    AppRouter::normalizeWechatUniversalLinkRoute(route);
    const RouteQuery empty;
    AppRouter::isPublicRoute(route, query.value_or(empty));
    AppRouter::requiresInventoryEditPermission(route, query.value_or(empty));
    if (query)
        AppRoutes::firstPresent(*query, {"id", "inventory_id", "product_id"});
    return 0;
}
