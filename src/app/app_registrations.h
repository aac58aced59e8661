// The composition root's lists: every area's routes, main-window entries and views (found by the build from the
// areas' registration files, see area_registrations.h) and the native channel answers.
#pragma once

class AppRouteRegistry;
class DesktopModuleRegistry;

// Every area's route rows, on top of the registry's defaults.
void registerAppRoutes(AppRouteRegistry &routes);
// Every desktop area's workbenches, tool overlays and shell dialogs.
void registerAppModules(DesktopModuleRegistry &modules);
// Views that screens of a lower layer show through a callback (the consent page's legal texts).
void registerAppViews();
// The method-channel answers this desktop can really give; the other channels answer "missing handler".
void registerNativeChannels();
