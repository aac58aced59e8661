// The areas' own registration functions, called in file-name order. The build generates their definitions from
// the areas' registration files (see "area registrations" in CMakeLists.txt), so an area never edits this list.
#pragma once

class AppRouteRegistry;
class DesktopModuleRegistry;

void registerAreaRoutes(AppRouteRegistry &routes);
void registerAreaModules(DesktopModuleRegistry &modules);
void registerAreaViews();
