#include "app/app_registrations.h"

#include "core/routing/app_route_registry.h"
#include "desktop/auth/desktop_auth_routes.h"
#include "desktop/desktop_module_registry.h"
#include "desktop/desktop_routes.h"
#include "desktop/settings/settings_modules.h"
#include "features/inventory/presentation/inventory_routes.h"
#include "features/legal/presentation/legal_views.h"
#include "features/pages/presentation/page_routes.h"
#include "platform/desktop_image_preparation.h"
#include "platform/desktop_text_recognition.h"

void registerAppRoutes(AppRouteRegistry &routes)
{
    registerPageRoutes(routes);
    registerInventoryRoutes(routes);
    registerDesktopAuthRoutes(routes);
    registerDesktopRoutes(routes);
}

void registerAppModules(DesktopModuleRegistry &modules)
{
    registerSettingsModules(modules);
}

void registerAppViews()
{
    registerLegalViews();
}

void registerNativeChannels()
{
    registerDesktopTextRecognition();
    registerDesktopImagePreparation();
}
