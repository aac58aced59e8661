// The desktop main window: the rail of modules, the top bar, and a content area that shows one module
// workbench at a time, with tool overlays and the quick-action panel laid over it.
//
// Module workbenches are built the first time their module is shown (the inventory one also hidden after the
// first frame) and kept alive; each receives a refresh token and whether it is the current module. A token is
// bumped when its module becomes current coming from another one, and for the current module after a login;
// choosing the module that is already current reloads nothing. Every other screen reaches this window only
// through DesktopModuleRequest.
#pragma once

#include "desktop/shell/desktop_quick_action_panel.h"
#include "desktop/shell/desktop_rail.h"
#include "desktop/shell/desktop_top_bar.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppScopeBinding;
class QStackedWidget;

// What a module workbench receives on every redraw of the window.
struct DesktopModuleArgs {
    int refreshToken = 0;
    bool isActive = false; // the dashboard ignores it
    // Bookkeeping only: open the add-record dialog. Set once per request; the workbench opens the dialog when
    // it is built with it, or when its token changes while it is active.
    bool openAdd = false;
};

// Implemented by every module workbench (a QWidget). A workbench compares the new token with the one it had:
// changed while active, it reloads bypassing caches.
class DesktopModulePage
{
public:
    virtual ~DesktopModulePage() = default;
    virtual void updateModuleArgs(const DesktopModuleArgs &args) = 0;
};

// What the window needs from the rest of the application. Empty members fall back to the application's own:
// modules, tools and the other areas' dialogs come from DesktopModuleRegistry; tests replace them.
struct DesktopRootShellHooks {
    // Pushes a route on the root navigator; completes once that route has been closed.
    std::function<QCoro::Task<void>(QString route)> pushRoute;
    // Replaces every route with `route` (logout): this window goes with them.
    std::function<void(QString route)> replaceAllRoutes;
    // Builds the workbench of a module ("debts": bookkeeping in debt mode). It should implement
    // DesktopModulePage; it receives its first arguments right after.
    std::function<QWidget *(const QString &moduleId, QWidget *parent)> buildModulePage;
    // Builds the tool overlay `toolId`; its close control calls `onClose`.
    std::function<QWidget *(const QString &toolId, std::function<void()> onClose, QWidget *parent)> buildToolOverlay;
    // Dialogs of other screens. Product type: "", "new", "used" or "accessory".
    std::function<QCoro::Task<void>(QWidget *parent, QString productType)> showSmartEntryDialog;
    std::function<QCoro::Task<std::optional<bool>>(QWidget *parent)> showAddRecycleDialog;
    std::function<QCoro::Task<bool>(QWidget *parent)> showAddRepairDialog;
    std::function<QCoro::Task<bool>(QWidget *parent)> showProfileEditDialog;
    std::function<QCoro::Task<std::optional<bool>>(QWidget *parent)> showStoreSettingsDialog;
    // Start-up work after the first frame that lives elsewhere: the account check and the avatar download.
    std::function<QCoro::Task<void>()> checkAccountStatus;
    std::function<QCoro::Task<QString>(QString cacheKey, QString url, QString version)> cacheAvatar;
    std::function<QDate()> today;
};

class DesktopRootShell : public QWidget
{
    Q_OBJECT
public:
    using Hooks = DesktopRootShellHooks;

    explicit DesktopRootShell(int initialIndex, QWidget *parent = nullptr, Hooks hooks = {});
    ~DesktopRootShell() override;

    // ---- state, for the frame and for tests -----------------------------------------------------------------
    QString moduleId() const { return m_moduleId; }
    std::optional<QString> toolModuleId() const { return m_toolModuleId; }
    bool isQuickPanelOpen() const { return m_quickPanelOpen; }
    QSet<QString> loadedModules() const { return m_loadedModules; }
    int tokenOf(const QString &id) const { return m_refreshTokens.value(id, 0); }
    // The module table for the stored user: staff rights hide modules.
    QList<DesktopNavItem> navItems() const;
    bool isModuleAllowedForCurrentUser(const QString &id) const;
    QString activeContentTitle() const;
    QString moduleTitle(const QString &id) const;

    QWidget *modulePage(const QString &id) const { return m_pages.value(id); }
    QWidget *currentPage() const;
    QWidget *toolOverlay() const { return m_toolOverlay; }
    DesktopQuickActionPanel *quickPanel() const { return m_quickPanel; }
    DesktopRail *rail() const { return m_rail; }
    DesktopTopBar *topBar() const { return m_topBar; }
    // Whether the start-up work after the first frame has run.
    bool startupDone() const { return m_startupDone; }

    // ---- operations -----------------------------------------------------------------------------------------
    QCoro::Task<void> switchModule(QString id);
    QCoro::Task<bool> ensureLoggedIn();
    QCoro::Task<void> openToolModule(QString id);
    void closeToolModule();
    void preloadInventoryModule();
    QCoro::Task<void> refreshStaffAccess();
    QCoro::Task<void> toggleQuickPanel();
    void hideQuickPanel();
    QCoro::Task<void> handleQuickActionTap(QString id);
    QList<DesktopQuickAction> quickActions() const;
    // The tools a module request can lay over the modules.
    static const QStringList &toolIds();
    QCoro::Task<void> handleUserMenuAction(DesktopUserMenuAction action);
    QCoro::Task<void> confirmLogout();
    QCoro::Task<void> warmProfileAvatarIfNeeded();

Q_SIGNALS:
    // The module that is already current was asked for again (from the rail, a request or a quick action).
    void moduleRequestedAgain(QString id);

protected:
    // Escape that nothing inside took closes the open tool overlay or the quick-action panel.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void consumePendingDesktopModule();
    void runPostFrameStartup();
    void ensureCurrentModuleAllowed();
    void bumpToken(const QString &id);
    void afterLogin();
    void rebuild();
    void syncPages();
    void syncOverlays();
    void syncChrome();
    QStringList slotIds(const QList<DesktopNavItem> &items) const;
    void toast(const QString &text);
    void languageChanged();

    Hooks m_hooks;
    QString m_moduleId;
    QSet<QString> m_loadedModules;
    QHash<QString, int> m_refreshTokens;
    bool m_quickPanelOpen = false;
    QString m_lastWarmedAvatarSource;
    bool m_pendingFinanceAdd = false;
    std::optional<QString> m_toolModuleId;

    bool m_firstFrameSeen = false;
    bool m_startupDone = false;
    DesktopRail *m_rail = nullptr;
    DesktopTopBar *m_topBar = nullptr;
    QWidget *m_content = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_emptySlot = nullptr;
    QHash<QString, QWidget *> m_pages;
    QPointer<QWidget> m_toolOverlay;
    QString m_toolOverlayId;
    QPointer<DesktopQuickActionPanel> m_quickPanel;
    AppScopeBinding *m_scopeBinding = nullptr;
};
