// The bookkeeping module in its two modes ("finance", "debts": each its own workbench and state) and the
// customer and supplier modules.
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/finance/desktop_partner_workbench.h"
#include "desktop/shell/desktop_module_registry.h"

void registerFinanceModules(DesktopModuleRegistry &modules)
{
    // Both ids register the same factory, and the id handed to it at creation picks the mode.
    for (const QString &id : {QStringLiteral("finance"), QStringLiteral("debts")}) {
        modules.addWorkbench(id, [](const QString &moduleId, QWidget *parent) -> QWidget * {
            DesktopFinanceHooks hooks;
            hooks.startWithFirstArgs = true;
            // "debts" opens in debt mode; any other id would fall through to finance, so a third
            // id in the loop needs its own case here.
            const DesktopFinanceMode mode =
                moduleId == QLatin1String("debts") ? DesktopFinanceMode::debt : DesktopFinanceMode::finance;
            return new DesktopFinanceWorkbench(mode, 0, false, false, hooks, parent);
        });
    }
    // Customers and suppliers share one workbench class and the same remaining arguments; the
    // PartnerKind alone tells them apart, and the id is ignored.
    modules.addWorkbench(QStringLiteral("customers"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopPartnerWorkbench(PartnerKind::customer, 0, false, parent, true);
    });
    modules.addWorkbench(QStringLiteral("suppliers"), [](const QString &, QWidget *parent) -> QWidget * {
        return new DesktopPartnerWorkbench(PartnerKind::supplier, 0, false, parent, true);
    });
}
