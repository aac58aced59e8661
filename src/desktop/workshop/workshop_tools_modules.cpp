// The warranty, trade-in price and stocktake overlays in the main window's tables.
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/workshop/desktop_recycle_price_workbench.h"
#include "desktop/workshop/desktop_stocktake_workbench.h"
#include "desktop/workshop/desktop_warranty_workbench.h"

void registerWorkshopToolsModules(DesktopModuleRegistry &modules)
{
    modules.addToolOverlay(QStringLiteral("warranty"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopWarrantyWorkbench(std::move(onClose), parent);
    });
    modules.addToolOverlay(QStringLiteral("recycle_price"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopRecyclePriceWorkbench(std::move(onClose), parent);
    });
    modules.addToolOverlay(QStringLiteral("stocktake"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopStocktakeWorkbench(std::move(onClose), parent);
    });
}
