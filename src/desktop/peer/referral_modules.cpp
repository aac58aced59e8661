// The referral tool overlay of the main window, and what a logout removes of it: its cached figures are one
// record per device, so the next account on the machine would otherwise see the previous one's earnings, invite
// code and referred users.
#include "core/storage/app_storage.h"
#include "desktop/peer/desktop_referral_workbench.h"
#include "desktop/shell/desktop_module_registry.h"

void registerReferralModules(DesktopModuleRegistry &modules)
{
    modules.addToolOverlay(QStringLiteral("referral"), [](const QString &, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new DesktopReferralWorkbench(std::move(onClose), parent);
    });
    AppStorage::addClearAuthStep([]() -> QCoro::Task<void> {
        const auto record2 = QString::fromLatin1(referral::cacheKey);
        co_await AppStorage::remove(record2);
    });
}
