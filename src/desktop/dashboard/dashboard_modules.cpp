// The home dashboard and the statistics workbench in the main window's module table.
#include "desktop/dashboard/desktop_dashboard_page.h"
#include "desktop/dashboard/desktop_statistics_workbench.h"
#include "desktop/shell/desktop_module_registry.h"

void registerDashboardModules(DesktopModuleRegistry &modules)
{
    modules.addWorkbench(QStringLiteral("statistics"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopStatisticsWorkbench(0, false, {}, parent);
    });
    modules.addWorkbench(QStringLiteral("dashboard"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopDashboardPage(0, {}, parent);
    });
}
