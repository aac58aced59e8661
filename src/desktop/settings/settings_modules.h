// The settings area's entries in the main window: the "settings" module's workbench and the store settings dialog.
#pragma once

class DesktopModuleRegistry;

void registerSettingsModules(DesktopModuleRegistry &modules);
