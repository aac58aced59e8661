/*
 * Looks up factories and dialog openers by id or kind, and answers with a placeholder where none
 * is set. The shell reaches this table through fillShellHooks, whose lambdas lead back to the
 * build and show methods, so each lookup happens at the moment of the request. Registration can
 * therefore come before or after the hooks are filled, but an opener must be set before its first
 * use to be seen.
 */
#include "desktop/shell/desktop_module_registry.h"

#include "desktop/shell/desktop_root_shell.h"
#include "desktop/shell/placeholder_workbench.h"

#include "desktop/shell/desktop_shell_rules.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShellModules, "qnz.desktop.shell")

namespace {

// Climbs the parent chain to the shell for a readable title; with no shell above, or a null
// parent, the id itself is the title. "debts" borrows the title of "finance" but keeps its own id
// in the placeholder.
QWidget *placeholderWorkbench(const QString &id, QWidget *parent)
{
    DesktopRootShell *shell = nullptr;
    for (QObject *up = parent; up && !shell; up = up->parent())
        shell = qobject_cast<DesktopRootShell *>(up);
    const QString title = shell ? shell->moduleTitle(id == QLatin1String("debts") ? QStringLiteral("finance") : id) : id;
    return new PlaceholderWorkbench(id, title, id != QLatin1String("dashboard"), parent);
}

// The coroutine takes its text by value, so its frame owns a copy and does not depend on the
// caller's string.
QCoro::Task<void> missingSmartEntryDialog(QString type)
{
    qCWarning(lcShellModules) << "smart stock-in dialog not available yet; type" << type;
    co_return;
}

QCoro::Task<bool> missingAddRepairDialog()
{
    qCWarning(lcShellModules) << "add repair dialog not available yet";
    co_return false;
}

// Answers as a dismissed dialog would. `what` is a bare pointer, so pass a string literal, as both
// callers do.
QCoro::Task<std::optional<bool>> missingOptionalAnswerDialog(const char *what)
{
    qCWarning(lcShellModules) << what << "dialog not available yet";
    co_return std::nullopt;
}

} // namespace

DesktopModuleRegistry &DesktopModuleRegistry::instance()
{
    // Built on the first call and shared from then on, so what one caller registers the others
    // find.
    static DesktopModuleRegistry registry;
    return registry;
}

void DesktopModuleRegistry::addWorkbench(const QString &moduleId, WorkbenchFactory factory)
{
    m_workbenches.insert(moduleId, std::move(factory));
}

void DesktopModuleRegistry::addToolOverlay(const QString &toolId, ToolOverlayFactory factory)
{
    m_toolOverlays.insert(toolId, std::move(factory));
}

QWidget *DesktopModuleRegistry::buildWorkbench(const QString &moduleId, QWidget *parent) const
{
    const auto factory = m_workbenches.constFind(moduleId);
    // An id can be registered with an empty function, and calling that would throw, so both the
    // entry and its content are tested.
    if (factory != m_workbenches.cend() && *factory)
        return (*factory)(moduleId, parent);
    return placeholderWorkbench(moduleId, parent);
}

QWidget *DesktopModuleRegistry::buildToolOverlay(const QString &toolId, std::function<void()> onClose, QWidget *parent) const
{
    const auto factory = m_toolOverlays.constFind(toolId);
    // `onClose` is moved in one branch only: the return keeps the placeholder below from receiving
    // a moved-from callback.
    if (factory != m_toolOverlays.cend() && *factory)
        return (*factory)(toolId, std::move(onClose), parent);
    return new PlaceholderToolOverlay(toolId, desktopToolTitle(toolId), std::move(onClose), parent);
}

QCoro::Task<void> DesktopModuleRegistry::showSmartEntryDialog(QWidget *parent, QString productType) const
{
    // Just one side of the conditional is evaluated, so the two moves of `productType` do not
    // collide.
    return m_smartEntry ? m_smartEntry(parent, std::move(productType)) : missingSmartEntryDialog(std::move(productType));
}

QCoro::Task<bool> DesktopModuleRegistry::showAddRepairDialog(QWidget *parent) const
{
    return m_addRepair ? m_addRepair(parent) : missingAddRepairDialog();
}

QCoro::Task<std::optional<bool>> DesktopModuleRegistry::showAddRecycleDialog(QWidget *parent) const
{
    return m_addRecycle ? m_addRecycle(parent) : missingOptionalAnswerDialog("add trade-in");
}

QCoro::Task<std::optional<bool>> DesktopModuleRegistry::showStoreSettingsDialog(QWidget *parent) const
{
    return m_storeSettings ? m_storeSettings(parent) : missingOptionalAnswerDialog("store settings");
}

// Hooks the caller has set beforehand are kept. The lambdas hold a plain pointer to this registry,
// which must outlive them; the one from instance() lives until the program ends.
void DesktopModuleRegistry::fillShellHooks(DesktopRootShellHooks &hooks) const
{
    const DesktopModuleRegistry *self = this;
    if (!hooks.buildModulePage)
        hooks.buildModulePage = [self](const QString &id, QWidget *parent) { return self->buildWorkbench(id, parent); };
    if (!hooks.buildToolOverlay) {
        hooks.buildToolOverlay = [self](const QString &id, std::function<void()> onClose, QWidget *parent) {
            return self->buildToolOverlay(id, std::move(onClose), parent);
        };
    }
    if (!hooks.showSmartEntryDialog)
        hooks.showSmartEntryDialog = [self](QWidget *parent, QString type) { return self->showSmartEntryDialog(parent, type); };
    if (!hooks.showAddRepairDialog)
        hooks.showAddRepairDialog = [self](QWidget *parent) { return self->showAddRepairDialog(parent); };
    if (!hooks.showAddRecycleDialog)
        hooks.showAddRecycleDialog = [self](QWidget *parent) { return self->showAddRecycleDialog(parent); };
    if (!hooks.showStoreSettingsDialog)
        hooks.showStoreSettingsDialog = [self](QWidget *parent) { return self->showStoreSettingsDialog(parent); };
}

// Hooks filled earlier stay connected and reach the emptied table, so they yield placeholders
// until something is registered again.
void DesktopModuleRegistry::resetForTesting()
{
    m_workbenches.clear();
    m_toolOverlays.clear();
    m_smartEntry = {};
    m_addRepair = {};
    m_addRecycle = {};
    m_storeSettings = {};
}
