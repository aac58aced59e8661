// The profile module in the main window's tables.
#include "desktop/profile/desktop_profile_workbench.h"
#include "desktop/shell/desktop_module_registry.h"

void registerProfileModules(DesktopModuleRegistry &modules)
{
    modules.addWorkbench(QStringLiteral("profile"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopProfileWorkbench(0, false, {}, parent, true);
    });
}
