// The inventory area's entries in the main window: the "inventory" module's workbench and the smart stock-in
// dialog the shell opens from its quick panel.
#pragma once

class DesktopModuleRegistry;

void registerInventoryModules(DesktopModuleRegistry &modules);
