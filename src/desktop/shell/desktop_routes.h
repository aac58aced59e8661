// The shell's route rows: the main window as the page of the home routes (and of the module switches with nothing
// below them). Each area registers its own dialog routes from its folder.
#pragma once

class AppRouteRegistry;

void registerDesktopRoutes(AppRouteRegistry &routes);
