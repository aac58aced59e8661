// The tool overlays of peer trading: "shop" (the own shop view) and "community" (the peer product wall, which the
// main window shows only as a tool: refresh token 0, active).
#include "desktop/peer/desktop_community_workbench.h"
#include "desktop/peer/desktop_shop_workbench.h"
#include "desktop/shell/desktop_module_registry.h"

void registerPeerModules(DesktopModuleRegistry &modules)
{
    modules.addToolOverlay(QStringLiteral("shop"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        DesktopShopArgs args;
        args.onClose = std::move(onClose);
        return new DesktopShopWorkbench(std::move(args), parent);
    });
    modules.addToolOverlay(QStringLiteral("community"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopCommunityWorkbench(0, true, std::move(onClose), parent);
    });
}
