#include "desktop/settings/settings_modules.h"

#include "desktop/desktop_module_registry.h"
#include "desktop/desktop_settings_workbench.h"

void registerSettingsModules(DesktopModuleRegistry &modules)
{
    modules.addWorkbench(QStringLiteral("settings"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopSettingsWorkbench(0, false, {}, parent);
    });
}
