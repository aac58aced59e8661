// What the main window shows for each module and tool, and the dialogs it opens for other areas: module id ->
// workbench factory, tool id -> overlay factory, and the openers of the smart stock-in, add repair, add
// trade-in and store settings dialogs. Each desktop area fills its own entries from a registration function
// beside its workbench (`registerSettingsModules(DesktopModuleRegistry &)`); the app calls them once at
// start-up. What nobody registered gets today's placeholders: a module or tool shows its title, a dialog logs
// that it is missing and answers nothing.
//
// The table is process-wide, like the module requests the window listens to: a main window built anywhere (a
// route, a test) finds the same entries.
#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;
struct DesktopRootShellHooks;

class DesktopModuleRegistry
{
public:
    // Builds the workbench of `moduleId` ("debts": bookkeeping in debt mode); it should implement DesktopModulePage.
    using WorkbenchFactory = std::function<QWidget *(const QString &moduleId, QWidget *parent)>;
    // Builds the overlay of `toolId`; its close control calls `onClose`.
    using ToolOverlayFactory = std::function<QWidget *(const QString &toolId, std::function<void()> onClose, QWidget *parent)>;
    // Product type: "", "new", "used" or "accessory".
    using SmartEntryDialog = std::function<QCoro::Task<void>(QWidget *parent, QString productType)>;
    using AddRepairDialog = std::function<QCoro::Task<bool>(QWidget *parent)>;
    // The add trade-in and store settings dialogs: saved or not, null when dismissed.
    using OptionalAnswerDialog = std::function<QCoro::Task<std::optional<bool>>(QWidget *parent)>;

    static DesktopModuleRegistry &instance();

    // A later entry for the same id replaces the earlier one.
    void addWorkbench(const QString &moduleId, WorkbenchFactory factory);
    void addToolOverlay(const QString &toolId, ToolOverlayFactory factory);
    void setSmartEntryDialog(SmartEntryDialog dialog) { m_smartEntry = std::move(dialog); }
    void setAddRepairDialog(AddRepairDialog dialog) { m_addRepair = std::move(dialog); }
    void setAddRecycleDialog(OptionalAnswerDialog dialog) { m_addRecycle = std::move(dialog); }
    void setStoreSettingsDialog(OptionalAnswerDialog dialog) { m_storeSettings = std::move(dialog); }

    bool hasWorkbench(const QString &moduleId) const { return m_workbenches.contains(moduleId); }
    bool hasToolOverlay(const QString &toolId) const { return m_toolOverlays.contains(toolId); }

    QWidget *buildWorkbench(const QString &moduleId, QWidget *parent) const;
    QWidget *buildToolOverlay(const QString &toolId, std::function<void()> onClose, QWidget *parent) const;
    QCoro::Task<void> showSmartEntryDialog(QWidget *parent, QString productType) const;
    QCoro::Task<bool> showAddRepairDialog(QWidget *parent) const;
    QCoro::Task<std::optional<bool>> showAddRecycleDialog(QWidget *parent) const;
    QCoro::Task<std::optional<bool>> showStoreSettingsDialog(QWidget *parent) const;

    // Sets every empty module, tool and dialog member of `hooks` to ask this table when called, so entries
    // registered later still count.
    void fillShellHooks(DesktopRootShellHooks &hooks) const;

    void resetForTesting();

private:
    DesktopModuleRegistry() = default;

    QHash<QString, WorkbenchFactory> m_workbenches;
    QHash<QString, ToolOverlayFactory> m_toolOverlays;
    SmartEntryDialog m_smartEntry;
    AddRepairDialog m_addRepair;
    OptionalAnswerDialog m_addRecycle;
    OptionalAnswerDialog m_storeSettings;
};
