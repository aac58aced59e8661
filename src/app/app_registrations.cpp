/*
 * Hands the route, module and view registration on to the areas' generated functions, and
 * registers the two native channel answers itself, text recognition first.
 */
#include "app/app_registrations.h"

#include "app/area_registrations.h"
#include "platform/desktop_image_preparation.h"
#include "platform/desktop_text_recognition.h"

void registerAppRoutes(AppRouteRegistry &routes)
{
    registerAreaRoutes(routes);
}

void registerAppModules(DesktopModuleRegistry &modules)
{
    registerAreaModules(modules);
}

void registerAppViews()
{
    registerAreaViews();
}

void registerNativeChannels()
{
    registerDesktopTextRecognition();
    registerDesktopImagePreparation();
}
