/*
 * Registers two callbacks and builds nothing itself: the workbench and the dialog come into being
 * when the registry calls the lambdas.
 */
#include "desktop/settings/settings_modules.h"

#include "desktop/settings/desktop_settings_workbench.h"
#include "desktop/settings/desktop_store_settings_dialog.h"
#include "desktop/shell/desktop_module_registry.h"

void registerSettingsModules(DesktopModuleRegistry &modules)
{
    // The module id goes unused, as this factory is registered for one id.
    modules.addWorkbench(QStringLiteral("settings"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopSettingsWorkbench(0, false, {}, parent);
    });
    modules.setStoreSettingsDialog([](QWidget *parent) { return showDesktopStoreSettingsDialog(parent); });
}
