// The repairs, trade-ins, staff and recently-deleted modules, and the add-repair and add trade-in dialogs that
// the quick-action panel opens.
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/workshop/desktop_add_recycle_dialog.h"
#include "desktop/workshop/desktop_add_repair_dialog.h"
#include "desktop/workshop/desktop_deletion_workbench.h"
#include "desktop/workshop/desktop_recycle_workbench.h"
#include "desktop/workshop/desktop_repair_workbench.h"
#include "desktop/workshop/desktop_staff_workbench.h"

void registerWorkshopModules(DesktopModuleRegistry &modules)
{
    modules.addWorkbench(QStringLiteral("repairs"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopRepairWorkbench(0, false, parent, true);
    });
    modules.addWorkbench(QStringLiteral("recycles"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopRecycleWorkbench(0, false, parent, true);
    });
    modules.addWorkbench(QStringLiteral("staff"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopStaffWorkbench(0, false, parent, true);
    });
    modules.addWorkbench(QStringLiteral("deletion"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopDeletionWorkbench(0, false, parent, true);
    });
    modules.setAddRepairDialog([](QWidget *parent) { return showDesktopAddRepairDialog(parent); });
    modules.setAddRecycleDialog([](QWidget *parent) { return showDesktopAddRecycleDialog(parent); });
}
