#include "desktop/inventory/inventory_modules.h"

#include "desktop/shell/desktop_module_registry.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/inventory/desktop_smart_entry_dialog.h"

void registerInventoryModules(DesktopModuleRegistry &modules)
{
    modules.addWorkbench(QStringLiteral("inventory"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopInventoryWorkbench(0, false, {}, parent);
    });
    // The quick panel and the shell's stock-in entries open the same dialog; they need no answer.
    modules.setSmartEntryDialog([](QWidget *parent, QString productType) -> QCoro::Task<void> {
        co_await showDesktopSmartEntryDialog(parent, productType);
    });
}
