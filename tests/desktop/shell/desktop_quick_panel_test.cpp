/*
 * Opens the shell's quick-action panel and checks which tiles an account gets and what choosing
 * one does. Where a test signs in, the session is stored before makeShell(), so the shell starts
 * with that account. Requests sent through DesktopModuleRequest return nothing to wait for and are
 * followed by pumpShellEvents(), while the shell's own tasks are run to their end with runTask().
 * Results are read from the shell, the visible toast, and the fixture's lists of pushed routes and
 * smart-entry types.
 */
#include "shell_fixture.h"

#include "core/widgets/app_toast.h"
#include "support/test_shots.h"

#include <QDir>

namespace {

// Gives an empty list when there is no panel, so a closed panel and one without tiles look alike;
// the tests check isQuickPanelOpen() as well.
QStringList tileLabels(DesktopRootShell *shell)
{
    QStringList labels;
    if (!shell->quickPanel())
        return labels;
    for (DesktopQuickActionTile *tile : shell->quickPanel()->tiles())
        labels << tile->action().label;
    return labels;
}

} // namespace

TEST_F(DesktopShellFixture, BossSeesAllTenQuickActionsInOrder)
{
    storeBoss();
    makeShell();
    DesktopModuleRequest::open("quick");
    pumpShellEvents();
    ASSERT_TRUE(shell->isQuickPanelOpen());
    EXPECT_EQ(tileLabels(shell.get()),
              QStringList({"智能入库", "IMEI入库", "入库新机", "入库二手机", "入库配件", "扫码出库", "入库回收", "添加维修",
                           "添加记账", "添加客户"}));
    // A second "quick" request closes it again.
    DesktopModuleRequest::open("quick");
    pumpShellEvents();
    EXPECT_FALSE(shell->isQuickPanelOpen());
    EXPECT_EQ(shell->quickPanel(), nullptr);
}

TEST_F(DesktopShellFixture, StaffQuickActionsFollowTheirRights)
{
    // Adding repairs and customers needs neither right, so both remain in each case; can_sell
    // alone brings in the scan-out tile, ahead of them.
    const std::vector<std::pair<std::string_view, QStringList>> cases = {
        {R"({"permissions":{"can_add_inventory":false,"can_sell":false}})", {"添加维修", "添加客户"}},
        {R"({"permissions":{"can_add_inventory":false,"can_sell":true}})", {"扫码出库", "添加维修", "添加客户"}},
    };
    for (const auto &[rights, expected] : cases) {
        storeStaff(rights);
        // Reset along with the stored session, so that the second case is judged by its own rights
        // and not by those of the first.
        resetStaffPermissionStateForTesting();
        makeShell();
        runTask(shell->toggleQuickPanel());
        EXPECT_TRUE(shell->isQuickPanelOpen());
        EXPECT_EQ(tileLabels(shell.get()), expected) << rights;
    }
}

TEST_F(DesktopShellFixture, QuickActionsRecheckTheirRightWhenChosen)
{
    storeStaff(R"({"permissions":{"can_add_inventory":false,"can_sell":false}})");
    makeShell();
    // The action is called directly, without the panel, which would not offer it to this account:
    // the right has to be checked again when the action runs.
    runTask(shell->handleQuickActionTap("used"));
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, "暂无入库权限");
    EXPECT_TRUE(smartEntryTypes.isEmpty());
    runTask(shell->handleQuickActionTap("scan-out"));
    EXPECT_EQ(AppToast::visible()->text, "暂无出库权限");
    runTask(shell->handleQuickActionTap("finance"));
    EXPECT_EQ(AppToast::visible()->text, "暂无权限");
    EXPECT_NE(shell->moduleId(), "finance");
    EXPECT_TRUE(pushedRoutes.isEmpty());
    AppToast::dismiss();
}

TEST_F(DesktopShellFixture, QuickActionsRunTheirTask)
{
    storeBoss();
    makeShell();
    runTask(shell->toggleQuickPanel());
    ASSERT_TRUE(shell->isQuickPanelOpen());
    // "入库二手机" opens the smart-entry dialog with the used type, not its row's route; the panel closes.
    runTask(shell->handleQuickActionTap("used"));
    EXPECT_FALSE(shell->isQuickPanelOpen());
    EXPECT_EQ(smartEntryTypes, QStringList({"used"}));
    runTask(shell->handleQuickActionTap("scan-out"));
    runTask(shell->handleQuickActionTap("imei"));
    EXPECT_EQ(pushedRoutes, QStringList({"/pkg-tools/batch-sale/batch-sale", "/pkg-tools/imei-entry/imei-entry?autoScan=1"}));
    // "添加客户" switches to the customers module and opens no form.
    runTask(shell->handleQuickActionTap("customer"));
    EXPECT_EQ(shell->moduleId(), "customers");
    // Still the two routes from above, so choosing the customer action pushed none.
    EXPECT_EQ(pushedRoutes.size(), 2);
}

TEST_F(DesktopShellFixture, LoggedOutQuickRequestGoesToSignIn)
{
    makeShell();
    DesktopModuleRequest::open("quick");
    pumpShellEvents();
    EXPECT_EQ(pushedRoutes, QStringList({"/pages/login/login"}));
    EXPECT_FALSE(shell->isQuickPanelOpen());
}

TEST_F(DesktopShellFixture, ScreenshotOfTheBossWindow)
{
    // Has no expectations of its own: it keeps one picture of the inventory module and one with
    // the quick panel requested over it.
    storeBoss();
    makeShell(0, {1280, 800});
    runTask(shell->switchModule("inventory"));
    pumpShellEvents();
    test_shots::keep(shell.get(), QStringLiteral("desktop_shell_boss"));
    DesktopModuleRequest::open("quick");
    pumpShellEvents();
    test_shots::keep(shell.get(), QStringLiteral("desktop_shell_quick"));
}
