// The tool pages asked for by name: the new-phone spec chooser ("/pkg-tools/new-phone-specs/new-phone-specs",
// public, given the route's query) and the tools hub that answers every other "/pkg-tools/" route of the manifest
// without a page of its own ({path, query}).
#include "core/routing/app_route_registry.h"
#include "features/tools/presentation/tool_new_phone_specs_page.h"
#include "features/tools/presentation/tools_hub_page.h"

void registerToolsRoutes(AppRouteRegistry &routes)
{
    routes.setNamedPage(QStringLiteral("ToolNewPhoneSpecsPage"), [](AppRoute *, const QVariantMap &arguments) -> QWidget * {
        return new ToolNewPhoneSpecsPage(arguments);
    });
    routes.setNamedPage(QStringLiteral("ToolsHubPage"), [](AppRoute *, const QVariantMap &arguments) -> QWidget * {
        return new ToolsHubPage(arguments.value(QStringLiteral("path")).toString(),
                                arguments.value(QStringLiteral("query")).toMap());
    });
}
