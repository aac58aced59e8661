#include "shell_fixture.h"

#include "core/auth/auth_session_cleanup.h"
#include "core/localization/fake_language_store.h"
#include "core/network/api_exception.h"

#include "core/scope/app_scope.h"
#include "core/localization/language_controller.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/app_confirm_dialog.h"
#include "desktop/shell/desktop_avatar.h"
#include "desktop/shell/desktop_rail.h"
#include "features/store/data/store_profile_service.h"
#include "support/test_shots.h"
#include "support/untranslated_texts.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList railLabels(DesktopRootShell *shell)
{
    QStringList labels;
    for (DesktopRailEntry *entry : shell->rail()->entries())
        labels << entry->shownLabel();
    return labels;
}

} // namespace

TEST_F(DesktopShellFixture, InitialIndexChoosesTheFirstModule)
{
    storeBoss();
    const std::vector<std::pair<int, QString>> cases = {
        {0, "dashboard"}, {4, "dashboard"}, {-1, "dashboard"}, {1, "inventory"}, {2, "statistics"}, {3, "profile"}};
    for (const auto &[index, expected] : cases) {
        makeShell(index);
        EXPECT_EQ(shell->moduleId(), expected) << index;
        auto *current = qobject_cast<PlaceholderWorkbench *>(shell->currentPage());
        ASSERT_NE(current, nullptr) << index;
        EXPECT_EQ(current->moduleId(), expected) << index;
        EXPECT_TRUE(current->isActive()) << index;
    }
}

TEST_F(DesktopShellFixture, BossRailHasEveryModuleInTableOrder)
{
    storeBoss();
    makeShell();
    EXPECT_EQ(railLabels(shell.get()),
              QStringList({"仪表盘", "库存管理", "维修管理", "记账本", "回收登记", "客户管理", "供应商管理", "店员管理",
                           "销售统计", "最近删除", "我的"}));
}

TEST_F(DesktopShellFixture, StaffRailHidesBossModulesAndRefusesThem)
{
    storeStaff(R"({"permissions":{"can_manage_deletion":false}})");
    makeShell(1);
    const QStringList labels = railLabels(shell.get());
    EXPECT_FALSE(labels.contains("记账本"));
    EXPECT_FALSE(labels.contains("供应商管理"));
    EXPECT_FALSE(labels.contains("店员管理"));
    EXPECT_FALSE(labels.contains("最近删除"));
    EXPECT_TRUE(labels.contains("维修管理"));

    const int tokenBefore = shell->tokenOf("inventory");
    DesktopModuleRequest::open("finance");
    pumpShellEvents(20);
    EXPECT_EQ(shell->moduleId(), "inventory");
    EXPECT_EQ(shell->tokenOf("finance"), 0);
    EXPECT_EQ(shell->tokenOf("inventory"), tokenBefore);
    DesktopModuleRequest::open("debts");
    pumpShellEvents(20);
    EXPECT_EQ(shell->moduleId(), "inventory");
}

TEST_F(DesktopShellFixture, StaffWithTheDeletionRightSeesRecentlyDeleted)
{
    storeStaff(R"({"permissions":{"can_manage_deletion":true}})");
    makeShell();
    EXPECT_TRUE(railLabels(shell.get()).contains("最近删除"));
}

TEST_F(DesktopShellFixture, StaffLosingTheDeletionRightLeavesRecentlyDeletedForTheDashboard)
{
    storeStaff(R"({"permissions":{"can_manage_deletion":true}})");
    makeShell();
    runTask(shell->switchModule("deletion"));
    ASSERT_EQ(shell->moduleId(), "deletion");
    const int dashboardToken = shell->tokenOf("dashboard");

    // The boss takes the right away; the next forced refresh sees it.
    backend.on("GET", "/api/get-user-info.php",
               TestBackend::json(R"({"success":true,"data":{"user":{"id":"77","boss_user_id":"12","staff_id":"77",)"
                                 R"("permissions":{"can_manage_deletion":false}}}})"));
    runTask(shell->refreshStaffAccess());
    EXPECT_EQ(shell->moduleId(), "dashboard");
    EXPECT_EQ(shell->tokenOf("dashboard"), dashboardToken + 1);
    EXPECT_EQ(shell->modulePage("deletion"), nullptr);
    EXPECT_FALSE(railLabels(shell.get()).contains("最近删除"));
}

TEST_F(DesktopShellFixture, SwitchingBumpsTokensButReChoosingTheCurrentModuleDoesNot)
{
    storeBoss();
    makeShell();
    // The inventory page was built hidden after the first frame: inactive, token 0, loaded once.
    ASSERT_NE(page("inventory"), nullptr);
    EXPECT_FALSE(page("inventory")->isActive());
    EXPECT_EQ(page("inventory")->refreshToken(), 0);
    EXPECT_EQ(page("inventory")->loadCount(), 1);

    runTask(shell->switchModule("inventory"));
    EXPECT_EQ(shell->moduleId(), "inventory");
    EXPECT_EQ(page("inventory")->refreshToken(), 1);
    EXPECT_TRUE(page("inventory")->isActive());
    EXPECT_EQ(page("inventory")->loadCount(), 2);
    EXPECT_EQ(AppStorage::getString("inventory_entry_source_v1").value_or(""), "normal");

    // Re-choosing it from the rail, with the quick panel open: the panel closes, nothing reloads, and the
    // shell says that the current module was asked for again.
    QSignalSpy again(shell.get(), &DesktopRootShell::moduleRequestedAgain);
    runTask(shell->toggleQuickPanel());
    ASSERT_TRUE(shell->isQuickPanelOpen());
    QWidget *inventoryPage = shell->modulePage("inventory");
    for (DesktopRailEntry *entry : shell->rail()->entries())
        EXPECT_FALSE(entry->isSelected()) << "no entry is selected under the quick panel";
    shell->rail()->entries().at(1)->click();
    pumpShellEvents();
    EXPECT_FALSE(shell->isQuickPanelOpen());
    EXPECT_EQ(shell->tokenOf("inventory"), 1);
    EXPECT_EQ(page("inventory")->loadCount(), 2);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.at(0).at(0).toString(), QStringLiteral("inventory"));
    DesktopModuleRequest::open(QStringLiteral("inventory"));
    pumpShellEvents();
    EXPECT_EQ(again.size(), 2);

    // Away and back: the same page (kept alive) gets a new token and reloads once.
    runTask(shell->switchModule("dashboard"));
    EXPECT_FALSE(page("inventory")->isActive());
    runTask(shell->switchModule("inventory"));
    EXPECT_EQ(again.size(), 2) << "a switch from another module is no second request";
    EXPECT_EQ(shell->modulePage("inventory"), inventoryPage);
    EXPECT_EQ(page("inventory")->refreshToken(), 2);
    EXPECT_EQ(page("inventory")->loadCount(), 3);
}

TEST_F(DesktopShellFixture, LoggedOutInventoryRequestOpensSignInFirst)
{
    makeShell();
    DesktopModuleRequest::open("  inventory ");
    pumpShellEvents(10);
    EXPECT_EQ(pushedRoutes, QStringList({"/pages/login/login"}));
    EXPECT_EQ(shell->moduleId(), "dashboard");
    EXPECT_EQ(shell->modulePage("inventory"), nullptr);
    EXPECT_EQ(shell->topBar()->state().userName, "未登录");
    EXPECT_EQ(shell->topBar()->state().secondLine, "点击登录");
    // The avatar's initial comes from the name shown, "未登录".
    EXPECT_EQ(shell->topBar()->userMenuButton()->avatar()->initial(), "未");

    // Settings need no login.
    runTask(shell->switchModule("settings"));
    EXPECT_EQ(shell->moduleId(), "settings");
    EXPECT_EQ(pushedRoutes.size(), 1);
    EXPECT_TRUE(shell->rail()->settingsSelected());
}

TEST_F(DesktopShellFixture, LoginThroughTheGateRebuildsPagesAndCarriesOnTheSwitch)
{
    makeShell();
    PlaceholderWorkbench *oldDashboard = page("dashboard");
    ASSERT_NE(oldDashboard, nullptr);
    onPush = [this](const QString &) { storeBoss(); };
    runTask(shell->switchModule("repairs"));
    EXPECT_EQ(shell->moduleId(), "repairs");
    pumpShellEvents();
    // The dashboard was current at login: its token was bumped, and inventory was preloaded.
    EXPECT_EQ(shell->tokenOf("dashboard"), 1);
    EXPECT_TRUE(shell->loadedModules().contains("inventory"));
    EXPECT_EQ(page("repairs")->refreshToken(), 1);
}

TEST_F(DesktopShellFixture, RequestBeforeTheWindowExistsIsHonouredAfterTheFirstFrame)
{
    storeBoss();
    DesktopModuleRequest::open("statistics");
    shell = std::make_unique<DesktopRootShell>(0, nullptr, hooks());
    EXPECT_EQ(shell->moduleId(), "dashboard");
    EXPECT_FALSE(shell->startupDone());
    shell->resize(1280, 800);
    shell->show();
    pumpShellEvents(10);
    EXPECT_TRUE(shell->startupDone());
    EXPECT_EQ(shell->moduleId(), "statistics");
    EXPECT_TRUE(DesktopModuleRequest::pendingModule().isNull());
}

TEST_F(DesktopShellFixture, UnknownRequestsAreIgnored)
{
    storeBoss();
    makeShell();
    DesktopModuleRequest::open("nowhere");
    pumpShellEvents();
    EXPECT_EQ(shell->moduleId(), "dashboard");
    EXPECT_FALSE(shell->toolModuleId().has_value());
}

TEST_F(DesktopShellFixture, ToolOverlayLiesOverTheKeptPageAndClosesThroughOnClose)
{
    storeBoss();
    makeShell(1);
    QWidget *inventoryPage = shell->modulePage("inventory");
    DesktopModuleRequest::open("shop");
    pumpShellEvents();
    ASSERT_EQ(shell->toolModuleId().value_or(""), "shop");
    auto *overlay = qobject_cast<PlaceholderToolOverlay *>(shell->toolOverlay());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(shell->topBar()->state().title, "我的小店");
    // The current module's entry stays selected; the page underneath stays alive.
    EXPECT_TRUE(shell->rail()->entries().at(1)->isSelected());
    EXPECT_EQ(shell->modulePage("inventory"), inventoryPage);

    overlay->findChild<QPushButton *>("desktopToolClose")->click();
    pumpShellEvents();
    EXPECT_FALSE(shell->toolModuleId().has_value());
    EXPECT_EQ(shell->topBar()->state().title, "库存管理");

    // A module request closes an open overlay, even for the current module, without a reload.
    DesktopModuleRequest::open("community");
    pumpShellEvents();
    ASSERT_TRUE(shell->toolModuleId().has_value());
    const int loads = page("inventory")->loadCount();
    DesktopModuleRequest::open("inventory");
    pumpShellEvents();
    EXPECT_FALSE(shell->toolModuleId().has_value());
    EXPECT_EQ(page("inventory")->loadCount(), loads);
}

// Escape leaves every tool overlay and the quick-action panel, typed wherever the keyboard is: on the rail
// entry that opened it, inside the overlay, or nowhere (the overlay takes the focus then).
TEST_F(DesktopShellFixture, EscapeClosesTheToolOverlayAndTheQuickPanel)
{
    storeBoss();
    makeShell(1);
    QApplication::setActiveWindow(shell.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell.get()));
    const auto typeEscape = [this] {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : shell.get(), Qt::Key_Escape);
        pumpShellEvents();
    };
    for (const char *tool : {"shop", "community", "warranty", "recycle_price", "stocktake", "referral"}) {
        SCOPED_TRACE(tool);
        shell->rail()->entries().at(0)->setFocus();
        DesktopModuleRequest::open(tool);
        pumpShellEvents();
        ASSERT_EQ(shell->toolModuleId().value_or(""), tool);
        ASSERT_TRUE(shell->toolOverlay()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == shell->toolOverlay());
        typeEscape();
        EXPECT_FALSE(shell->toolModuleId().has_value());
        EXPECT_EQ(shell->moduleId(), "inventory");
    }
    DesktopModuleRequest::open("quick");
    pumpShellEvents();
    ASSERT_TRUE(shell->isQuickPanelOpen());
    typeEscape();
    EXPECT_FALSE(shell->isQuickPanelOpen());
}

TEST_F(DesktopShellFixture, FinanceAddOpensTheAddDialogAlsoWhenBookkeepingIsCurrent)
{
    storeBoss();
    makeShell();
    DesktopModuleRequest::open("finance_add");
    pumpShellEvents();
    ASSERT_EQ(shell->moduleId(), "finance");
    ASSERT_NE(page("finance"), nullptr);
    EXPECT_EQ(page("finance")->addDialogCount(), 1);

    // Already current: the quick action still opens the dialog, once.
    runTask(shell->handleQuickActionTap("finance"));
    EXPECT_EQ(page("finance")->addDialogCount(), 2);
    // A plain re-choice of bookkeeping opens nothing.
    runTask(shell->switchModule("finance"));
    EXPECT_EQ(page("finance")->addDialogCount(), 2);
    EXPECT_EQ(page("finance")->loadCount(), 2);
}

TEST_F(DesktopShellFixture, RefusedFinanceAddLeavesNoDialogBehind)
{
    makeShell(); // logged out: the gate is closed without a login
    DesktopModuleRequest::open("finance_add");
    pumpShellEvents();
    EXPECT_EQ(shell->moduleId(), "dashboard");
    storeBoss();
    runTask(shell->switchModule("finance"));
    ASSERT_NE(page("finance"), nullptr);
    EXPECT_EQ(page("finance")->addDialogCount(), 0);
}

TEST_F(DesktopShellFixture, DebtsShowTheBookkeepingWorkbenchInDebtMode)
{
    storeBoss();
    makeShell();
    DesktopModuleRequest::open("debts");
    pumpShellEvents();
    EXPECT_EQ(shell->moduleId(), "debts");
    auto *current = qobject_cast<PlaceholderWorkbench *>(shell->currentPage());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->moduleId(), "debts");
    EXPECT_TRUE(current->isActive());
    EXPECT_EQ(shell->topBar()->state().title, "记账本");
    EXPECT_TRUE(shell->rail()->entries().at(3)->isSelected());
}

TEST_F(DesktopShellFixture, RailWidthFollowsTheWindowWidth)
{
    storeBoss();
    makeShell();
    const std::vector<std::tuple<int, int, bool>> cases = {
        {759, 72, true}, {760, 176, true}, {1099, 176, true}, {1100, 208, false}};
    for (const auto &[windowWidth, railWidth, narrow] : cases) {
        shell->resize(windowWidth, 800);
        pumpShellEvents(2);
        EXPECT_EQ(shell->rail()->width(), railWidth) << windowWidth;
        EXPECT_EQ(shell->topBar()->state().narrow, narrow) << windowWidth;
    }
    // The compact rail shows short labels, or the label where a row has none.
    shell->resize(700, 800);
    pumpShellEvents(2);
    EXPECT_EQ(railLabels(shell.get()).mid(0, 4), QStringList({"首页", "库存", "维修", "记账本"}));
}

TEST_F(DesktopShellFixture, TopBarShowsUserStoreAndDate)
{
    storeBoss();
    makeShell();
    const DesktopTopBarState &state = shell->topBar()->state();
    EXPECT_EQ(state.title, "仪表盘");
    EXPECT_EQ(state.userName, "王老板");
    EXPECT_EQ(state.secondLine, "13800000000");
    EXPECT_EQ(state.storeName, "城南店");
    EXPECT_EQ(state.date, "2026-03-07");
    EXPECT_EQ(shell->topBar()->userMenuButton()->avatar()->initial(), "王");
}

// The dashboard opens the store page as a page of its own; the rename saved there shows in the top bar as soon as
// it is stored, with no module switch in between.
TEST_F(DesktopShellFixture, AStoreRenameShowsInTheTopBarAsSoonAsItIsSaved)
{
    storeBoss();
    makeShell();
    ASSERT_EQ(shell->topBar()->state().storeName, "城南店");
    backend.on("POST", "/api/save-store-simple.php", TestBackend::json(R"({"success":true})"));
    StoreProfileForm form;
    form.name = QStringLiteral("城北数码");
    form.address = QStringLiteral("杭州市西湖区文三路 1 号");
    form.city = QStringLiteral("杭州市");
    runTask(StoreProfileService::save(form, QStringLiteral("12")));
    EXPECT_EQ(shell->topBar()->state().storeName, "城北数码");
}

TEST_F(DesktopShellFixture, FrameFollowsALanguageChangeOfTheScopeItIsPlacedUnder)
{
    storeBoss();
    // As in the application: the window is built first and placed under the app scope afterwards.
    QWidget window;
    window.resize(1280, 800);
    auto *languages = new LanguageController(std::make_shared<FakeLanguageStore>(),
                                             [] { return QLocale(QLocale::Chinese); }, &window);
    (new AppScope(languages))->attachTo(&window);
    auto *root = new DesktopRootShell(0, nullptr, hooks());
    root->setParent(&window);
    root->setGeometry(0, 0, 1280, 800);
    window.show();
    pumpShellEvents();
    auto *subtitle = root->rail()->findChild<QLabel *>("desktopBrandSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), "电脑经营工作台");

    runTask(languages->setLanguage("en"));
    pumpShellEvents();
    subtitle = root->rail()->findChild<QLabel *>("desktopBrandSubtitle");
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), "Desktop Workbench");
    // The account menu's tooltip in English, then the user's name and second line whole.
    const QStringList tip = root->topBar()->userMenuButton()->toolTip().split(u'\n');
    EXPECT_EQ(tip.value(0), AppScope::literal(root, "账户菜单"));
    EXPECT_TRUE(tip.value(1).contains(QStringLiteral("王老板"))) << tip.join(u'|').toStdString();

    // Nothing of the frame is left in Chinese but the user's and the shop's own names.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList chinese;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && han.match(label->text()).hasMatch())
            chinese << label->text();
    chinese.removeIf([](const QString &text) {
        return text.contains(QStringLiteral("王老板")) || text.contains(QStringLiteral("城南店")) || text == QStringLiteral("王");
    });
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();
}

// A signed-in store without a name: the top bar's stand-in "我的店铺" is the client's own word and reads in the
// user's language, and so does every text of the frame, by the untranslated-text walk's own reading of the shop's
// marks (the walk's shop is named "我的店铺" itself, so only a store without a name shows a stand-in that was
// marked as the shop's text: no reply carried its words).
TEST_F(DesktopShellFixture, AStoreWithoutANameShowsTheClientsStandInInEveryLanguage)
{
    storeBoss(R"({"nickname":"王老板","phone":"13800000000","store_name":""})");
    QWidget window;
    window.resize(1280, 800);
    auto *languages = new LanguageController(std::make_shared<FakeLanguageStore>(),
                                             [] { return QLocale(QLocale::Chinese); }, &window);
    (new AppScope(languages))->attachTo(&window);
    auto *root = new DesktopRootShell(0, nullptr, hooks());
    root->setParent(&window);
    root->setGeometry(0, 0, 1280, 800);
    window.show();
    pumpShellEvents();
    ASSERT_EQ(root->topBar()->state().storeName, QString());
    // What the shop sent: the account's texts.
    const QStringList shopTexts{QStringLiteral("王老板"), QStringLiteral("13800000000")};
    for (const char *language : {"en", "ug"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        pumpShellEvents();
        test_shots::keep(&window, QStringLiteral("unnamed_store_frame_") + QString::fromLatin1(language));
        QStringList faults = untranslatedTexts(&window, shopTexts, ShopMarks::fromData);
        // The avatar draws the account's initial, which the walk excuses as the account's own too.
        faults.removeIf([](const QString &fault) {
            return fault.startsWith(QStringLiteral("\"王\"")) && fault.endsWith(QStringLiteral("DesktopAvatar)"));
        });
        EXPECT_TRUE(faults.isEmpty()) << language << ":\n" << faults.join(u'\n').toStdString();
    }
}

TEST_F(DesktopShellFixture, CancellingTheLogoutKeepsTheSession)
{
    storeBoss();
    makeShell();
    auto running = shell->confirmLogout();
    pumpShellEvents();
    auto *dialog = shell->findChild<AppDialogFrame *>();
    ASSERT_NE(dialog, nullptr);
    auto *cancel = dialog->findChild<QPushButton *>("appDialogCancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.isReady(); }, 20000));
    EXPECT_TRUE(AppStorage::isLoggedIn());
    EXPECT_TRUE(replacedWith.isEmpty());
}

TEST_F(DesktopShellFixture, ConfirmedLogoutClearsTheSessionAndOpensSignIn)
{
    storeBoss();
    makeShell();
    auto running = shell->confirmLogout();
    pumpShellEvents();
    auto *dialog = shell->findChild<AppDialogFrame *>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton *>("appDialogConfirm")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !replacedWith.isEmpty(); }, 20000));
    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_EQ(replacedWith, QStringList({"/pages/login/login"}));
}

// The preferences file cannot be written (replaced by a folder: a read-only file stops everyone but root; this
// stops root too). The logout still ends the session: the sign-in page opens with one sentence, nothing reads as
// signed in and nothing of the session leaves the client afterwards.
TEST_F(DesktopShellFixture, ALogoutTheStoreCannotRecordStillEndsOnTheSignInPage)
{
    storeBoss();
    makeShell();
    ASSERT_TRUE(QFile::remove(AppStorage::filePath()));
    ASSERT_TRUE(QDir().mkpath(AppStorage::filePath()));

    auto running = shell->confirmLogout();
    auto *dialog = shell->findChild<AppDialogFrame *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shell->findChild<AppDialogFrame *>()) != nullptr; }, 20000));
    dialog->findChild<QPushButton *>("appDialogConfirm")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isReady(); }, 20000));
    EXPECT_EQ(replacedWith, QStringList({"/pages/login/login"}));
    EXPECT_FALSE(AppStorage::isLoggedIn());
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, AuthSessionCleanup::storeNotClearedMessage());
    AppToast::dismiss();

    backend.clearRequests();
    runTask(shell->switchModule(QStringLiteral("statistics")));
    EXPECT_THROW(runTask(ApiClient::instance().get(QStringLiteral("/api/get-dashboard-stats.php"), {.dedupe = false})),
                 ApiException);
    pumpShellEvents();
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().path;
    ASSERT_TRUE(QDir(AppStorage::filePath()).removeRecursively());
}

TEST_F(DesktopShellFixture, UserMenuListsTheEntriesForTheSessionState)
{
    storeBoss();
    makeShell();
    shell->topBar()->openUserMenu();
    QMenu *menu = shell->topBar()->userMenu();
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction *action : menu->actions())
        if (!action->data().toString().isEmpty())
            labels << action->data().toString();
    EXPECT_EQ(labels, QStringList({"编辑资料", "门店设置", "我的", "系统设置", "退出登录"}));
    // "系统设置" switches to the settings module.
    menu->actions().at(5)->trigger();
    pumpShellEvents();
    EXPECT_EQ(shell->moduleId(), "settings");
    EXPECT_EQ(shell->topBar()->state().title, "系统设置");
    menu->close();
}
