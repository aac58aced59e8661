// Seam: what the main window uses of screens and services that are still being built elsewhere (the root
// navigator, the module workbenches, the dialogs of stock-in, repairs, trade-ins, profile and store). Each
// default says so in the log and does nothing harmful; replace each one as its owner lands.
#include "desktop/desktop_root_shell.h"

#include "core/auth/account_status_checker.h"
#include "core/utils/network_image_file_cache.h"
#include "desktop/desktop_profile_edit_dialog.h"
#include "desktop/desktop_settings_workbench.h"
#include "desktop/placeholder_workbench.h"

#include <QDate>
#include <QLoggingCategory>

// The hooks below that have nothing to open log their warning here.
Q_LOGGING_CATEGORY(lcShellDefaults, "qnz.desktop.shell")

namespace {
namespace desktop_shell_defaults_stub {

// An id outside the table gives a null title.
QString toolTitle(const QString &id)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("warranty"), QStringLiteral("保修查询")},   {QStringLiteral("recycle_price"), QStringLiteral("回收报价")},
        {QStringLiteral("stocktake"), QStringLiteral("库存盘点")},  {QStringLiteral("shop"), QStringLiteral("我的小店")},
        {QStringLiteral("referral"), QStringLiteral("推荐奖励")},   {QStringLiteral("community"), QStringLiteral("同行圈")},
    };
    return titles.value(id);
}

} // namespace desktop_shell_defaults_stub
} // namespace

// Returns a fresh set of hooks on each call. The coroutine hooks capture nothing: a capture would
// live in the lambda object, not in the coroutine frame, and could be gone when the coroutine
// resumes.
DesktopRootShellHooks desktopRootShellDefaultHooks()
{
    DesktopRootShellHooks hooks;
    hooks.pushRoute = [](QString route) -> QCoro::Task<void> {
        qCWarning(lcShellDefaults) << "no root navigator yet; route not opened:" << route;
        co_return;
    };
    hooks.replaceAllRoutes = [](QString route) {
        qCWarning(lcShellDefaults) << "no root navigator yet; routes not replaced by:" << route;
    };
    // "settings" gets its workbench; any other id, known or not, gets a placeholder page, so the
    // result is never null.
    hooks.buildModulePage = [](const QString &id, QWidget *parent) -> QWidget * {
        if (id == QLatin1String("settings"))
            return new DesktopSettingsWorkbench(0, false, {}, parent);
        // The title comes from the nearest shell among the parent and its ancestors. Without one
        // the raw id serves as title.
        DesktopRootShell *shell = nullptr;
        for (QObject *up = parent; up && !shell; up = up->parent())
            shell = qobject_cast<DesktopRootShell *>(up);
        // "debts" is shown under the title of "finance", yet the page below still receives "debts"
        // as its id.
        const QString title = shell ? shell->moduleTitle(id == QLatin1String("debts") ? QStringLiteral("finance") : id) : id;
        return new PlaceholderWorkbench(id, title, id != QLatin1String("dashboard"), parent);
    };
    // The close callback is moved into the overlay, which is then the one to call it.
    hooks.buildToolOverlay = [](const QString &id, std::function<void()> onClose, QWidget *parent) -> QWidget * {
        return new PlaceholderToolOverlay(id, desktop_shell_defaults_stub::toolTitle(id), std::move(onClose), parent);
    };
    hooks.showSmartEntryDialog = [](QWidget *, QString type) -> QCoro::Task<void> {
        qCWarning(lcShellDefaults) << "smart stock-in dialog not available yet; type" << type;
        co_return;
    };
    // Logs and returns an empty optional, which stays distinct from an explicit false.
    hooks.showAddRecycleDialog = [](QWidget *) -> QCoro::Task<std::optional<bool>> {
        qCWarning(lcShellDefaults) << "add trade-in dialog not available yet";
        co_return std::nullopt;
    };
    hooks.showAddRepairDialog = [](QWidget *) -> QCoro::Task<bool> {
        qCWarning(lcShellDefaults) << "add repair dialog not available yet";
        co_return false;
    };
    // Folds the dialog's three outcomes into two: an empty result counts as not saved, the same as
    // false.
    hooks.showProfileEditDialog = [](QWidget *parent) -> QCoro::Task<bool> {
        const std::optional<bool> saved = co_await showDesktopProfileEditDialog(parent);
        co_return saved.value_or(false);
    };
    hooks.showStoreSettingsDialog = [](QWidget *) -> QCoro::Task<std::optional<bool>> {
        qCWarning(lcShellDefaults) << "store settings dialog not available yet";
        co_return std::nullopt;
    };
    hooks.checkAccountStatus = []() -> QCoro::Task<void> {
        co_await AccountStatusChecker::instance().checkNow(false, std::chrono::milliseconds(60'000));
    };
    // The strings are taken by value, so they live in the coroutine frame for as long as the
    // download is awaited.
    hooks.cacheAvatar = [](QString key, QString url, QString version) -> QCoro::Task<QString> {
        co_return co_await NetworkImageFileCache::ensureCached(key, url, QStringLiteral("profile_avatar"), version,
                                                               NetworkImageLoadPriority::critical);
    };
    // Read on each call, so a window left open past midnight gets the new date.
    hooks.today = [] { return QDate::currentDate(); };
    return hooks;
}
