/*
 * Joins the rail, the top bar and a layered content area into the main window. Its state is the
 * current module, the set of loaded modules, a refresh counter per module, an optional tool
 * overlay and the quick panel's open flag; handlers change these and then call rebuild, which
 * brings pages, overlays and frame into line. Work that may wait runs in coroutines, which keep a
 * QPointer to the shell and test it after a wait before using members again. Pages, dialogs and
 * routes are reached through hooks, which the constructor completes before the first rebuild.
 */
#include "desktop/shell/desktop_root_shell.h"

#include "core/scope/app_scope_binding.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/storage/app_storage.h"
#include "core/storage/stored_user_events.h"
#include "core/images/app_image_url.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/focus_home.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/auth/staff_permission.h"
#include "core/images/profile_avatar.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "desktop/shell/desktop_avatar.h"
#include "core/routing/desktop_module_request.h"
#include "core/auth/account_status_checker.h"
#include "core/images/network_image_file_cache.h"
#include "core/utils/date_text.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/settings/desktop_profile_edit_dialog.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include "desktop/shell/desktop_shell_rules.h"

#include <QLoggingCategory>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDesktopShell, "qnz.desktop.shell")

namespace {
namespace desktop_root_shell {

// The module ids here must equal the literals in navItems: lookups compare the strings, and a
// mismatch would make a module count as not allowed.
const QString loginRoute = QStringLiteral("/pages/login/login");
const QString dashboardId = QStringLiteral("dashboard");
const QString inventoryId = QStringLiteral("inventory");
const QString financeId = QStringLiteral("finance");
const QString debtsId = QStringLiteral("debts");
const QString settingsId = QStringLiteral("settings");

// Maps an old tab number to a module: 1 gives inventory, 3 gives profile, and 0 or an unknown
// number such as 7 gives the dashboard.
QString moduleIdFromLegacyTab(int index)
{
    switch (index) {
    case 1:
        return inventoryId;
    case 2:
        return QStringLiteral("statistics");
    case 3:
        return QStringLiteral("profile");
    default:
        return dashboardId;
    }
}

// The dashboard, the profile page and the settings open for a guest. An id unknown here counts as
// needing a login.
bool moduleRequiresLogin(const QString &id)
{
    return id != dashboardId && id != QLatin1String("profile") && id != settingsId;
}

// The ids a module request may name. Being listed grants no right: switchModule still asks for a
// login where needed and checks a staff member's rights.
const QStringList &switchIds()
{
    static const QStringList ids = {debtsId,
                                    financeId,
                                    QStringLiteral("customers"),
                                    inventoryId,
                                    QStringLiteral("repairs"),
                                    QStringLiteral("recycles"),
                                    QStringLiteral("suppliers"),
                                    QStringLiteral("staff"),
                                    QStringLiteral("statistics"),
                                    dashboardId,
                                    QStringLiteral("deletion"),
                                    QStringLiteral("profile"),
                                    settingsId};
    return ids;
}

// A missing record comes back as an empty object, so callers test for empty instead of handling an
// optional.
boost::json::object storedUser()
{
    return AppStorage::userInfo().value_or(boost::json::object());
}

// The window's own answers for the hooks a caller leaves empty; modules, tools and the other areas' dialogs
// come from the module registry.
void fillOwnHooks(DesktopRootShellHooks &hooks)
{
    // Fills just the empty hooks, so what the caller passed in wins. With this default a login
    // attempt logs a warning and returns at once, and ensureLoggedIn then answers false because
    // nobody has signed in.
    if (!hooks.pushRoute) {
        hooks.pushRoute = [](QString route) -> QCoro::Task<void> {
            qCWarning(lcDesktopShell) << "no root navigator; route not opened:" << route;
            co_return;
        };
    }
    if (!hooks.replaceAllRoutes) {
        hooks.replaceAllRoutes = [](QString route) {
            qCWarning(lcDesktopShell) << "no root navigator; routes not replaced by:" << route;
        };
    }
    if (!hooks.showProfileEditDialog) {
        hooks.showProfileEditDialog = [](QWidget *parent) -> QCoro::Task<bool> {
            const std::optional<bool> saved = co_await showDesktopProfileEditDialog(parent);
            // A dialog closed without an answer counts as not saved.
            co_return saved.value_or(false);
        };
    }
    if (!hooks.checkAccountStatus) {
        hooks.checkAccountStatus = []() -> QCoro::Task<void> {
            co_await AccountStatusChecker::instance().checkNow(false, std::chrono::milliseconds(60'000));
        };
    }
    if (!hooks.cacheAvatar) {
        hooks.cacheAvatar = [](QString key, QString url, QString version) -> QCoro::Task<QString> {
            // A failed download may throw through this hook; warmProfileAvatarIfNeeded catches it.
            co_return co_await NetworkImageFileCache::ensureCached(key, url, QStringLiteral("profile_avatar"), version,
                                                                   NetworkImageLoadPriority::critical);
        };
    }
    // The top bar's date comes from here at each syncChrome, so a caller can supply a fixed day.
    if (!hooks.today)
        hooks.today = [] { return QDate::currentDate(); };
}

} // namespace desktop_root_shell
} // namespace

DesktopRootShell::DesktopRootShell(int initialIndex, QWidget *parent, Hooks hooks)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_moduleId(desktop_root_shell::moduleIdFromLegacyTab(initialIndex))
{
    // The hooks must be complete before the rebuild at the end of this constructor, which already
    // calls buildModulePage and today.
    desktop_root_shell::fillOwnHooks(m_hooks);
    DesktopModuleRegistry::instance().fillShellHooks(m_hooks);

    setObjectName(QStringLiteral("desktopRootShell"));
    // syncPages builds pages for loaded modules alone; without this the first module would have no
    // page to show.
    m_loadedModules.insert(m_moduleId);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new DesktopRail(this);
    row->addWidget(m_rail);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    m_topBar = new DesktopTopBar(this);
    column->addWidget(m_topBar);
    // The content area is a layer stack: pages, then the overlay, then the quick panel, all in one cell.
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("desktopContent"));
    // A grid lets several widgets share one cell, and syncOverlays uses that to lay the tool and
    // the quick panel over the pages at 0, 0.
    auto *layers = new QGridLayout(m_content);
    layers->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_content);
    m_stack->setObjectName(QStringLiteral("desktopPageStack"));
    m_stack->setStyleSheet(QStringLiteral("#desktopPageStack { background: #EFF2F7; }"));
    // Shown when neither the current module nor the first slot has a page, so the stack has
    // something to switch to.
    m_emptySlot = new QWidget(m_stack);
    m_stack->addWidget(m_emptySlot);
    layers->addWidget(m_stack, 0, 0);
    column->addWidget(m_content, 1);
    row->addLayout(column, 1);

    connect(m_rail, &DesktopRail::moduleChosen, this, [this](const QString &id) { startDetached(switchModule(id), QStringLiteral("switch module")); });
    connect(m_rail, &DesktopRail::settingsChosen, this, [this] { startDetached(switchModule(desktop_root_shell::settingsId), QStringLiteral("switch module")); });
    connect(m_topBar, &DesktopTopBar::userMenuActionChosen, this,
            [this](DesktopUserMenuAction action) { startDetached(handleUserMenuAction(action), QStringLiteral("user menu")); });

    // The signal is just the wake-up: the id to act on is read through DesktopModuleRequest::take.
    // A null id carries no request and is passed over.
    connect(DesktopModuleRequest::slot(), &DesktopModuleRequestSlot::pendingModuleChanged, this, [this](const QString &id) {
        if (!id.isNull())
            consumePendingDesktopModule();
    });
    // The top bar shows the stored user record: a change saved on any page (a store renamed from the
    // dashboard's store page, say) shows at once, not at the next module switch.
    connect(&StoredUserEvents::instance(), &StoredUserEvents::userInfoChanged, this, &DesktopRootShell::syncChrome);
    m_scopeBinding = new AppScopeBinding(this, [this] { languageChanged(); });
    rebuild();
}

DesktopRootShell::~DesktopRootShell() = default;

// ---- module table ---------------------------------------------------------------------------------------------

QList<DesktopNavItem> DesktopRootShell::navItems() const
{
    // The table is built from the stored rights at each call, so a change of rights takes effect
    // at the next rebuild. It serves as the list of rail entries and also as the test of what the
    // user may open.
    const bool staff = AppStorage::isStaff();
    QList<DesktopNavItem> items;
    auto add = [&items](const char *id, const QString &label, const QString &shortLabel, const QString &icon, const QString &group) {
        items.append({QString::fromLatin1(id), label, shortLabel, icon, group});
    };
    add("dashboard", QStringLiteral("仪表盘"), QStringLiteral("首页"), QStringLiteral("dashboard"), QStringLiteral("工作台"));
    add("inventory", QStringLiteral("库存管理"), QStringLiteral("库存"), QStringLiteral("inventory"), QStringLiteral("工作台"));
    add("repairs", QStringLiteral("维修管理"), QStringLiteral("维修"), QStringLiteral("repairs"), QStringLiteral("业务"));
    if (!staff)
        add("finance", QStringLiteral("记账本"), QString(), QStringLiteral("edit"), QStringLiteral("财务"));
    add("recycles", QStringLiteral("回收登记"), QStringLiteral("回收"), QStringLiteral("recycle"), QStringLiteral("业务"));
    add("customers", QStringLiteral("客户管理"), QStringLiteral("客户"), QStringLiteral("customers"), QStringLiteral("业务"));
    if (!staff) {
        add("suppliers", QStringLiteral("供应商管理"), QStringLiteral("供应商"), QStringLiteral("suppliers"), QStringLiteral("业务"));
        add("staff", QStringLiteral("店员管理"), QString(), QStringLiteral("staff"), QStringLiteral("管理"));
    }
    add("statistics", QStringLiteral("销售统计"), QStringLiteral("统计"), QStringLiteral("statistics"), QStringLiteral("管理"));
    if (checkManageDeletionPermission())
        add("deletion", QStringLiteral("最近删除"), QStringLiteral("删除"), QStringLiteral("deletion"), QStringLiteral("账户"));
    add("profile", QStringLiteral("我的"), QString(), QStringLiteral("profile"), QStringLiteral("账户"));
    return items;
}

// A module is allowed when it has a row in the table. For a staff member "debts" is looked up as
// "finance", which has no row, so the answer is false; an unknown id fails the same way.
bool DesktopRootShell::isModuleAllowedForCurrentUser(const QString &id) const
{
    if (id == desktop_root_shell::settingsId)
        return true;
    // Debts are the bookkeeping module's other section: allowed exactly where bookkeeping is.
    const QString rowId = id == desktop_root_shell::debtsId ? desktop_root_shell::financeId : id;
    const QList<DesktopNavItem> items = navItems();
    return std::any_of(items.begin(), items.end(), [&rowId](const DesktopNavItem &item) { return item.id == rowId; });
}

// The ids that may have a page. Settings and debts have no rail row, so they are added here. The
// dashboard comes first, and syncPages relies on that when it falls back to the first slot.
QStringList DesktopRootShell::slotIds(const QList<DesktopNavItem> &items) const
{
    QStringList ids;
    bool hasFinance = false;
    for (const DesktopNavItem &item : items) {
        ids << item.id;
        hasFinance = hasFinance || item.id == desktop_root_shell::financeId;
    }
    ids << desktop_root_shell::settingsId;
    if (hasFinance)
        ids << desktop_root_shell::debtsId;
    return ids;
}

QString DesktopRootShell::moduleTitle(const QString &id) const
{
    if (id == desktop_root_shell::settingsId)
        return QStringLiteral("系统设置");
    // Debts borrow the bookkeeping title. An id without a row gets the general title below.
    const QString rowId = id == desktop_root_shell::debtsId ? desktop_root_shell::financeId : id;
    for (const DesktopNavItem &item : navItems()) {
        if (item.id == rowId)
            return item.label;
    }
    return QStringLiteral("工作台");
}

QString DesktopRootShell::activeContentTitle() const
{
    // An open tool covers the module, so its title wins; a tool without a title leaves the
    // module's title standing.
    if (m_toolModuleId) {
        const QString title = desktopToolTitle(*m_toolModuleId);
        if (!title.isEmpty())
            return title;
    }
    return moduleTitle(m_moduleId);
}

// Turns the empty slot into null for callers. An open tool or quick panel does not change the
// answer, since both lie outside the stack.
QWidget *DesktopRootShell::currentPage() const
{
    return m_stack->currentWidget() == m_emptySlot ? nullptr : m_stack->currentWidget();
}

// The rights are read when the panel is created; handleQuickActionTap reads them again at the tap.
QList<DesktopQuickAction> DesktopRootShell::quickActions() const
{
    return desktopQuickActions(checkAddInventoryPermission(), checkSellPermission(), AppStorage::isStaff());
}

// Tools open as an overlay through openToolModule and are not pages of the stack, so m_moduleId
// stays as it was beneath them.
const QStringList &DesktopRootShell::toolIds()
{
    static const QStringList ids = {QStringLiteral("warranty"), QStringLiteral("recycle_price"), QStringLiteral("stocktake"),
                                    QStringLiteral("shop"),     QStringLiteral("referral"),      QStringLiteral("community")};
    return ids;
}

// ---- requests and switching -------------------------------------------------------------------------------------

void DesktopRootShell::consumePendingDesktopModule()
{
    // Runs for a request signalled while the window lives and once after the first frame. A
    // request of nothing but spaces counts as none.
    const QString id = DesktopModuleRequest::take().trimmed();
    if (id.isEmpty())
        return;
    if (id == QLatin1String("quick")) {
        startDetached(toggleQuickPanel(), QStringLiteral("quick panel"));
    } else if (id == QLatin1String("finance_add")) {
        m_pendingFinanceAdd = true;
        closeToolModule();
        startDetached(switchModule(desktop_root_shell::financeId), QStringLiteral("switch module"));
    } else if (toolIds().contains(id)) {
        startDetached(openToolModule(id), QStringLiteral("open tool"));
    } else if (desktop_root_shell::switchIds().contains(id)) {
        closeToolModule();
        startDetached(switchModule(id), QStringLiteral("switch module"));
    } else {
        // An id in neither list is logged and dropped, and the window stays as it is.
        qCInfo(lcDesktopShell) << "ignored module request" << id;
    }
}

// The id is taken by value because the coroutine can outlive the string it was called with.
// m_moduleId changes after the login, the rights and the store step are done, so a refused switch
// leaves the user on the old module.
QCoro::Task<void> DesktopRootShell::switchModule(QString id)
{
    QPointer<DesktopRootShell> self(this);
    // An add-record request belongs to this switch only: a refused or abandoned switch must not leave it to
    // pop up the dialog at some later visit of the bookkeeping module.
    const bool financeAdd = id == desktop_root_shell::financeId && m_pendingFinanceAdd;
    // Clears the request just when this switch is the one carrying it: a refused switch to
    // customers leaves a waiting bookkeeping request alone.
    auto dropFinanceAdd = [&] {
        if (self && financeAdd)
            self->m_pendingFinanceAdd = false;
    };
    if (id == m_moduleId) {
        // Its token stays, so nothing reloads by itself; a module that wants to react listens for this.
        Q_EMIT moduleRequestedAgain(id);
        // A listener of the signal may have destroyed the shell.
        if (!self)
            co_return;
        if (financeAdd) {
            // The user asked for the add-record dialog: the already current bookkeeping page gets a new token
            // together with the request, so it opens the dialog (its list reloads with it).
            bumpToken(id);
            m_quickPanelOpen = false;
            m_toolModuleId.reset();
            rebuild();
            co_return;
        }
        // Choosing the current module again closes whatever lies over it. With nothing open there
        // is nothing to redraw.
        if (m_quickPanelOpen || m_toolModuleId) {
            m_quickPanelOpen = false;
            m_toolModuleId.reset();
            rebuild();
        }
        co_return;
    }
    if (desktop_root_shell::moduleRequiresLogin(id)) {
        const bool loggedIn = co_await ensureLoggedIn();
        if (!self)
            co_return;
        if (!loggedIn) {
            dropFinanceAdd();
            co_return;
        }
    }
    // The rights are refreshed before the table is asked, so the answer does not rest on an old
    // copy. After a refusal the module the user is on is tested too, because the same refresh may
    // have withdrawn it.
    if (AppStorage::isStaff()) {
        co_await refreshStaffPermissionsIfNeeded();
        if (!self)
            co_return;
        if (!isModuleAllowedForCurrentUser(id)) {
            dropFinanceAdd();
            ensureCurrentModuleAllowed();
            co_return;
        }
    }
    // Stored before the token goes up, so the value is in place when the page hears of the reload.
    // A failed write is logged and the switch goes on.
    if (id == desktop_root_shell::inventoryId) {
        try {
            co_await AppStorage::setString(QStringLiteral("inventory_entry_source_v1"), QStringLiteral("normal"));
        } catch (const std::exception &error) {
            qCWarning(lcDesktopShell) << "could not store the inventory entry source:" << error.what();
        }
        if (!self)
            co_return;
    }
    // The switch takes effect here. Id, loaded set and token must be set before rebuild, which
    // builds the missing page and hands it the token.
    m_moduleId = id;
    m_loadedModules.insert(id);
    bumpToken(id);
    m_quickPanelOpen = false;
    m_toolModuleId.reset();
    rebuild();
    // Started after the new page is up and not awaited, so a slow answer does not hold up the
    // switch.
    startDetached(m_hooks.checkAccountStatus(), QStringLiteral("account status check"));
    startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
}

QCoro::Task<bool> DesktopRootShell::ensureLoggedIn()
{
    QPointer<DesktopRootShell> self(this);
    if (AppStorage::isLoggedIn())
        co_return true;
    co_await m_hooks.pushRoute(desktop_root_shell::loginRoute);
    // Whether the login worked is read from the store, not from the route, so a sign-in page that
    // was simply closed gives false.
    if (!self || !AppStorage::isLoggedIn())
        co_return false;
    afterLogin();
    // Not awaited: the caller goes on at once, and the rail follows when the rights arrive.
    startDetached(refreshStaffAccess(), QStringLiteral("staff rights refresh"));
    co_return true;
}

void DesktopRootShell::afterLogin()
{
    // Pages built for the previous account are dropped and built afresh.
    m_loadedModules = {m_moduleId};
    // The current module is still in the loaded set, so its page stays and the higher token tells
    // it to load again. With dashboard and customers loaded and the dashboard shown, the customers
    // page is dropped and the dashboard's token goes from, say, 3 to 4.
    bumpToken(m_moduleId);
    rebuild();
    if (m_moduleId != desktop_root_shell::inventoryId)
        preloadInventoryModule();
    startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
}

// Falls back to the dashboard, whose row is in the table for everybody. An allowed module still
// gets a rebuild, because the new rights may have changed other rail entries or pages.
void DesktopRootShell::ensureCurrentModuleAllowed()
{
    if (isModuleAllowedForCurrentUser(m_moduleId)) {
        rebuild();
        return;
    }
    m_moduleId = desktop_root_shell::dashboardId;
    m_loadedModules.insert(desktop_root_shell::dashboardId);
    bumpToken(desktop_root_shell::dashboardId);
    m_quickPanelOpen = false;
    rebuild();
}

// Users who are not staff leave at once. For staff the table is tested after the refresh has
// finished, so a withdrawn module closes without a click.
QCoro::Task<void> DesktopRootShell::refreshStaffAccess()
{
    QPointer<DesktopRootShell> self(this);
    if (!AppStorage::isStaff())
        co_return;
    co_await refreshStaffPermissionsIfNeeded(true);
    if (self)
        self->ensureCurrentModuleAllowed();
}

void DesktopRootShell::preloadInventoryModule()
{
    if (!AppStorage::isLoggedIn() || m_loadedModules.contains(desktop_root_shell::inventoryId))
        return;
    // Marking it loaded is enough: the rebuild creates the page behind the current one, with
    // isActive false, and a later visit finds it there.
    m_loadedModules.insert(desktop_root_shell::inventoryId);
    rebuild();
}

// The number goes up by one for a real request alone. Two rebuilds without a bump hand a page the
// same token, which lets it tell a redraw from a reload.
void DesktopRootShell::bumpToken(const QString &id)
{
    m_refreshTokens[id] = tokenOf(id) + 1;
}

QCoro::Task<void> DesktopRootShell::openToolModule(QString id)
{
    QPointer<DesktopRootShell> self(this);
    const bool loggedIn = co_await ensureLoggedIn();
    if (!self || !loggedIn)
        co_return;
    // The module beneath keeps its page and token, so closing the tool returns to it unchanged.
    m_toolModuleId = id;
    m_quickPanelOpen = false;
    rebuild();
}

void DesktopRootShell::closeToolModule()
{
    // consumePendingDesktopModule calls this whether or not a tool is open; the test spares a
    // rebuild when there is none.
    if (!m_toolModuleId)
        return;
    m_toolModuleId.reset();
    rebuild();
}

void DesktopRootShell::keyPressEvent(QKeyEvent *event)
{
    // Reaches the shell only when no widget of the overlay took it: a field that clears on Escape keeps it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && (m_toolModuleId || m_quickPanelOpen)) {
        event->accept();
        // The quick panel lies on top, so it goes first: with both open, one Escape closes the
        // panel and the next one the tool.
        if (m_quickPanelOpen)
            hideQuickPanel();
        else
            closeToolModule();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- language -----------------------------------------------------------------------------------------------------

void DesktopRootShell::languageChanged()
{
    // The frame paints its own texts and shrinks its fonts for Uyghur: draw all of it again.
    m_rail->retranslate();
    // The open flag stays true, so syncOverlays builds a new panel at once, with its texts in the
    // new language.
    if (m_quickPanel) {
        m_quickPanel->hide();
        m_quickPanel->deleteLater();
        m_quickPanel = nullptr;
        syncOverlays();
    }
    syncChrome();
    m_topBar->userMenuButton()->update();
}

// ---- first frame ------------------------------------------------------------------------------------------------

void DesktopRootShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window can be shown more than once, for example after being hidden; the start-up work
    // belongs to the first time.
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    // After the first frame has been painted: nothing here may delay it.
    QTimer::singleShot(0, this, &DesktopRootShell::runPostFrameStartup);
}

void DesktopRootShell::runPostFrameStartup()
{
    m_startupDone = true;
    // These three run side by side, none waiting for another, and each may finish after the lines
    // below them.
    startDetached(m_hooks.checkAccountStatus(), QStringLiteral("account status check"));
    startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
    startDetached(refreshStaffAccess(), QStringLiteral("staff rights refresh"));
    preloadInventoryModule();
    // A request made before this window existed.
    consumePendingDesktopModule();
}

void DesktopRootShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rail and the top bar depend on the window's width. DesktopRail::setState returns early
    // while the width class and the rest stay the same, so dragging the edge does not rebuild the
    // rail.
    syncChrome();
}

// ---- quick panel --------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopRootShell::toggleQuickPanel()
{
    QPointer<DesktopRootShell> self(this);
    // Opening needs a login, closing does not.
    if (!m_quickPanelOpen) {
        const bool loggedIn = co_await ensureLoggedIn();
        if (!self || !loggedIn)
            co_return;
        // The flag is tested again because it may have changed during the login wait. For staff
        // the rights are refreshed first, since the panel's tasks are chosen from them when it is
        // built.
        if (!m_quickPanelOpen && AppStorage::isStaff()) {
            co_await refreshStaffPermissionsIfNeeded();
            if (!self)
                co_return;
            // Set to true instead of flipped: the user asked to open the panel, and the flag may
            // have changed during the wait.
            m_quickPanelOpen = true;
            rebuild();
            co_return;
        }
    }
    m_quickPanelOpen = !m_quickPanelOpen;
    rebuild();
}

void DesktopRootShell::hideQuickPanel()
{
    if (!m_quickPanelOpen)
        return;
    m_quickPanelOpen = false;
    rebuild();
}

void DesktopRootShell::toast(const QString &text)
{
    AppToast::show(this, desktopLiteral(this, text));
}

// The id is a copy, which matters because hiding the panel also schedules the tapped tile for
// deletion. The panel goes first so that it does not cover a sign-in page or dialog.
QCoro::Task<void> DesktopRootShell::handleQuickActionTap(QString id)
{
    QPointer<DesktopRootShell> self(this);
    hideQuickPanel();
    const bool loggedIn = co_await ensureLoggedIn();
    if (!self || !loggedIn)
        co_return;
    static const QStringList stockIn = {QStringLiteral("new"),     QStringLiteral("used"), QStringLiteral("accessory"),
                                        QStringLiteral("recycle"), QStringLiteral("imei"), QStringLiteral("smart")};
    // The rights may have changed since the panel was drawn. Recycling counts as taking stock in,
    // so it needs the same right as the other stock-in tasks.
    if (stockIn.contains(id) && !checkAddInventoryPermission()) {
        toast(QStringLiteral("暂无入库权限"));
        co_return;
    }
    if (id == QLatin1String("scan-out") && !checkSellPermission()) {
        toast(QStringLiteral("暂无出库权限"));
        co_return;
    }
    if (id == QLatin1String("finance")) {
        if (AppStorage::isStaff()) {
            toast(QStringLiteral("暂无权限"));
            co_return;
        }
        // Set before the call because switchModule copies the flag at its start; syncPages later
        // passes it to the bookkeeping page.
        m_pendingFinanceAdd = true;
        co_await switchModule(desktop_root_shell::financeId);
    } else if (id == QLatin1String("smart")) {
        co_await m_hooks.showSmartEntryDialog(this, QString());
    } else if (id == QLatin1String("imei")) {
        co_await m_hooks.pushRoute(QStringLiteral("/pkg-tools/imei-entry/imei-entry?autoScan=1"));
    } else if (id == QLatin1String("new") || id == QLatin1String("used") || id == QLatin1String("accessory")) {
        // The three kinds share one entry dialog, which is told the kind by the id.
        co_await m_hooks.showSmartEntryDialog(this, id);
    } else if (id == QLatin1String("recycle")) {
        // The dialog may return no answer, which counts as not saved. The shell can be gone by
        // then, hence the test before the message.
        const std::optional<bool> saved = co_await m_hooks.showAddRecycleDialog(this);
        if (self && saved.value_or(false))
            toast(QStringLiteral("保存成功"));
    } else if (id == QLatin1String("repair")) {
        const bool saved = co_await m_hooks.showAddRepairDialog(this);
        if (self && saved)
            toast(QStringLiteral("新增成功"));
    } else if (id == QLatin1String("customer")) {
        co_await switchModule(QStringLiteral("customers"));
    } else {
        // The table is asked for with full rights because it serves as a route lookup here; the
        // user's own rights were tested above. The task "scan-out" has no branch of its own, so
        // after its sell check it ends up here and opens the route of its row, if that is not
        // empty.
        const QList<DesktopQuickAction> actions = desktopQuickActions(true, true, false);
        for (const DesktopQuickAction &action : actions) {
            if (action.id == id && !action.route.isEmpty()) {
                co_await m_hooks.pushRoute(action.route);
                break;
            }
        }
    }
}

// ---- user menu ------------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopRootShell::handleUserMenuAction(DesktopUserMenuAction action)
{
    QPointer<DesktopRootShell> self(this);
    switch (action) {
    case DesktopUserMenuAction::login:
        co_await m_hooks.pushRoute(desktop_root_shell::loginRoute);
        if (!self)
            co_return;
        // The route's end does not tell whether the login worked, so the store is asked. On
        // success the pages of the earlier account go.
        if (AppStorage::isLoggedIn()) {
            afterLogin();
        } else {
            startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
        }
        co_return;
    case DesktopUserMenuAction::editProfile: {
        // A guest is sent to sign in and the dialog does not open afterwards; it has to be chosen
        // again.
        if (!AppStorage::isLoggedIn()) {
            co_await m_hooks.pushRoute(desktop_root_shell::loginRoute);
            co_return;
        }
        const bool saved = co_await m_hooks.showProfileEditDialog(this);
        if (!self)
            co_return;
        if (saved) {
            // A new picture can sit under an unchanged source, which the avatar warm-up would skip
            // as done. Clearing the remembered source makes it fetch again.
            m_lastWarmedAvatarSource.clear();
            startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
        }
        rebuild();
        co_return;
    }
    case DesktopUserMenuAction::storeSettings: {
        if (!AppStorage::isLoggedIn()) {
            co_await m_hooks.pushRoute(desktop_root_shell::loginRoute);
            co_return;
        }
        const std::optional<bool> saved = co_await m_hooks.showStoreSettingsDialog(this);
        // Unlike the profile case above, the window is redrawn here just when something was saved.
        if (self && saved.value_or(false))
            rebuild();
        co_return;
    }
    case DesktopUserMenuAction::profile: {
        co_await switchModule(QStringLiteral("profile"));
        co_return;
    }
    case DesktopUserMenuAction::systemSettings:
        co_await switchModule(desktop_root_shell::settingsId);
        co_return;
    case DesktopUserMenuAction::logout:
        co_await confirmLogout();
        co_return;
    }
}

QCoro::Task<void> DesktopRootShell::confirmLogout()
{
    QPointer<DesktopRootShell> self(this);
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("退出登录");
    options.message = QStringLiteral("确定退出当前账号吗？");
    options.confirmText = QStringLiteral("退出");
    options.cancelText = QStringLiteral("取消");
    options.confirmTextColor = QColor(0xDC, 0x26, 0x26);
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    if (!self || !confirmed)
        co_return;
    // The session ends even when the store refuses to forget it; the sign-in page then says so.
    const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
    if (!self)
        co_return;
    if (!cleared)
        toast(AuthSessionCleanup::storeNotClearedMessage());
    // The last step, because replacing the routes may destroy this shell; nothing of it is touched
    // afterwards.
    m_hooks.replaceAllRoutes(desktop_root_shell::loginRoute);
}

// ---- avatar ---------------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopRootShell::warmProfileAvatarIfNeeded()
{
    QPointer<DesktopRootShell> self(this);
    if (!AppStorage::isLoggedIn())
        co_return;
    const boost::json::object record = desktop_root_shell::storedUser();
    if (record.empty())
        co_return;
    const QString source = profileAvatarSource(record);
    // rebuilds and switches ask for this often; a source already dealt with costs nothing more.
    if (source.isEmpty() || source == m_lastWarmedAvatarSource)
        co_return;
    // Remembered before the wait, so a second call arriving during the download sees the same
    // source and returns.
    m_lastWarmedAvatarSource = source;
    // A source that is not a web address needs no download. It stays remembered, so later calls
    // stop at the test above.
    if (!source.startsWith(QLatin1String("http://")) && !source.startsWith(QLatin1String("https://")))
        co_return;
    const QString display = AppImageUrl::displayUrl(source);
    QString path;
    try {
        // The source is the cache key, while the display address is both what is fetched and the
        // version.
        path = co_await m_hooks.cacheAvatar(source, display, display);
    } catch (const std::exception &error) {
        // An exception leaves the path empty, so it takes the same way out as an empty result.
        qCInfo(lcDesktopShell) << "avatar warm-up failed:" << error.what();
    }
    if (!self)
        co_return;
    if (path.isEmpty()) {
        m_lastWarmedAvatarSource.clear(); // the next call tries again
        co_return;
    }
    syncChrome(); // the picture is on disk now
}

// ---- drawing --------------------------------------------------------------------------------------------------------

void DesktopRootShell::rebuild()
{
    // Repeated calls reuse the pages and overlays that exist. A hook that returned none is asked
    // again at the next rebuild.
    syncPages();
    syncOverlays();
    syncChrome();
}

void DesktopRootShell::syncPages()
{
    // The name slots compiles only where Qt's keyword macros are switched off; otherwise slots
    // expands to nothing.
    const QStringList slots = slotIds(navItems());
    // Drop pages whose slot is gone (rights changed) or that are no longer loaded (a login).
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (!slots.contains(it.key()) || !m_loadedModules.contains(it.key())) {
            // Deleted later because the rebuild may have been started from inside this very page.
            // erase returns the next position, so the loop must not step forward as well.
            m_stack->removeWidget(it.value());
            it.value()->deleteLater();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString &id : slots) {
        // Pages are built on the first visit, not at start-up; one that exists is kept with its
        // contents.
        if (!m_loadedModules.contains(id) || m_pages.contains(id))
            continue;
        QWidget *page = m_hooks.buildModulePage(id, m_stack);
        if (!page)
            continue;
        // A name set by the page itself is kept; otherwise the customers page, for example, is
        // named desktop-module-customers.
        page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("desktop-module-") + id : page->objectName());
        m_pages.insert(id, page);
        m_stack->addWidget(page);
    }
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        // Hidden pages get their arguments too, and isActive tells them that they are not in
        // front. A page of another class takes none and is passed over.
        auto *page = dynamic_cast<DesktopModulePage *>(it.value());
        if (!page)
            continue;
        DesktopModuleArgs args;
        args.refreshToken = tokenOf(it.key());
        args.isActive = it.key() == m_moduleId;
        // The request is handed over once: the flag is cleared here, so the next rebuild passes
        // openAdd as false and the dialog is not asked for twice. Until the bookkeeping page
        // exists, the flag waits.
        if (it.key() == desktop_root_shell::financeId && m_pendingFinanceAdd) {
            args.openAdd = true;
            m_pendingFinanceAdd = false;
        }
        page->updateModuleArgs(args);
    }
    // Without a page for the current module the first slot's page, the dashboard, is shown if it
    // is loaded, and else the empty one.
    QWidget *shown = m_pages.value(m_moduleId);
    if (!shown && !slots.isEmpty())
        shown = m_pages.value(slots.first());
    m_stack->setCurrentWidget(shown ? shown : m_emptySlot);
}

void DesktopRootShell::syncOverlays()
{
    // The cast holds because the constructor gives m_content a QGridLayout.
    auto *layers = static_cast<QGridLayout *>(m_content->layout());
    const QString wantedTool = m_toolModuleId.value_or(QString());
    // Covers closing and changing alike, as a closed tool is wanted as an empty id. The overlay is
    // deleted later because its own close callback may have led here.
    if (m_toolOverlay && m_toolOverlayId != wantedTool) {
        m_toolOverlay->hide();
        m_toolOverlay->deleteLater();
        m_toolOverlay = nullptr;
        m_toolOverlayId.clear();
    }
    if (!wantedTool.isEmpty() && !m_toolOverlay) {
        // The overlay keeps the close callback, so the callback holds a QPointer and does nothing
        // once the shell is gone.
        QPointer<DesktopRootShell> self(this);
        m_toolOverlay = m_hooks.buildToolOverlay(wantedTool, [self] {
            if (self)
                self->closeToolModule();
        }, m_content);
        m_toolOverlayId = wantedTool;
        if (m_toolOverlay) {
            layers->addWidget(m_toolOverlay, 0, 0);
            // The overlay is left with Escape too, which it hears only while the focus is inside the shell.
            new FocusHome(m_toolOverlay);
            m_toolOverlay->show();
        }
    }

    // The panel is not kept while closed. The next opening builds a new one, with the tasks the
    // rights allow at that moment.
    if (m_quickPanel && !m_quickPanelOpen) {
        m_quickPanel->hide();
        m_quickPanel->deleteLater();
        m_quickPanel = nullptr;
    }
    if (m_quickPanelOpen && !m_quickPanel) {
        m_quickPanel = new DesktopQuickActionPanel(quickActions(), m_content);
        connect(m_quickPanel, &DesktopQuickActionPanel::closeRequested, this, &DesktopRootShell::hideQuickPanel);
        connect(m_quickPanel, &DesktopQuickActionPanel::actionChosen, this,
                [this](const QString &id) { startDetached(handleQuickActionTap(id), QStringLiteral("quick action")); });
        layers->addWidget(m_quickPanel, 0, 0);
        new FocusHome(m_quickPanel);
        m_quickPanel->show();
    }
    // The order sets the layers: the panel is raised last and so lies over the tool, which matches
    // the order in which Escape closes them.
    if (m_toolOverlay)
        m_toolOverlay->raise();
    if (m_quickPanel)
        m_quickPanel->raise();
}

void DesktopRootShell::syncChrome()
{
    // Measured on the top-level window, not on the shell, so the width class follows the whole
    // window.
    const int windowWidth = window()->width();
    const DesktopWidthClass widthClass = desktopWidthClassFor(windowWidth);
    // An open quick panel leaves no entry lit. An open tool leaves the module's entry lit but
    // switches off the settings button. In the settings the id "settings" matches no row, so no
    // entry is lit either.
    const QString selected = m_quickPanelOpen ? QString() : m_moduleId;
    const bool settingsSelected = !m_quickPanelOpen && !m_toolModuleId && m_moduleId == desktop_root_shell::settingsId;
    // "debts" is bookkeeping's other section: its rail entry stays lit.
    m_rail->setState(navItems(), selected == desktop_root_shell::debtsId ? desktop_root_shell::financeId : selected, settingsSelected, widthClass);

    const bool loggedIn = AppStorage::isLoggedIn();
    const boost::json::object record = desktop_root_shell::storedUser();
    DesktopTopBarState state;
    state.title = activeContentTitle();
    state.storeName = desktopStoreName(record, AppStorage::getString(QStringLiteral("store_name")).value_or(QString()));
    state.date = dayText(m_hooks.today());
    state.narrow = desktopTopBarIsNarrow(windowWidth);
    state.loggedIn = loggedIn;
    // A record may still be stored while nobody is logged in, so the shown name depends on the
    // login.
    const QString name = loggedIn ? desktopUserDisplayName(record) : QString();
    state.userName = name.isEmpty() ? QStringLiteral("未登录") : name;
    state.secondLine = desktopUserSecondLine(record, loggedIn, AppStorage::isStaff());
    state.avatarSource = profileAvatarSource(record);
    // The avatar's name is taken from the record without the login test, so it can differ from the
    // user name above.
    const QString recordName = desktopUserDisplayName(record);
    state.avatarName = recordName.isEmpty() ? QStringLiteral("未登录") : recordName;
    m_topBar->setState(state);
}
