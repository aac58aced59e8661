// The profile module, the warranty, trade-in price and stocktake overlays and the store settings dialog in the
// main window's tables.
#include "desktop/desktop_module_registry.h"
#include "desktop/desktop_profile_workbench.h"
#include "desktop/desktop_recycle_price_workbench.h"
#include "desktop/desktop_stocktake_workbench.h"
#include "desktop/desktop_store_settings_dialog.h"
#include "desktop/desktop_warranty_workbench.h"

void registerWorkshopToolsModules(DesktopModuleRegistry &modules)
{
    modules.addWorkbench(QStringLiteral("profile"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopProfileWorkbench(0, false, {}, parent, true);
    });
    modules.addToolOverlay(QStringLiteral("warranty"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopWarrantyWorkbench(std::move(onClose), parent);
    });
    modules.addToolOverlay(QStringLiteral("recycle_price"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopRecyclePriceWorkbench(std::move(onClose), parent);
    });
    modules.addToolOverlay(QStringLiteral("stocktake"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopStocktakeWorkbench(std::move(onClose), parent);
    });
    modules.setStoreSettingsDialog([](QWidget *parent) { return showDesktopStoreSettingsDialog(parent); });
}
