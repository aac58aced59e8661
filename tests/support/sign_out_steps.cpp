/*
 * Presses through the account menu and the question box with real widget clicks, then checks that
 * login is gone and the sign-in route was asked for. Every ASSERT leaves only this void function,
 * so a caller that must stop as well has to check for a fatal failure itself.
 */
#include "support/sign_out_steps.h"

#include "core/storage/app_storage.h"
#include "core/widgets/app_confirm_dialog.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/shell/desktop_top_bar.h"
#include "support/async_test.h"
#include "support/popup_menus.h"

#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

void signOutThroughAccountMenu(DesktopRootShell &shell, const QStringList &routesReplaced)
{
    // Taken before the first click, so that entries already in the list don't pass for this
    // sign-out.
    const qsizetype replacedBefore = routesReplaced.size();
    QPointer<QMenu> menu = pressForMenu(shell.topBar()->userMenuButton());
    ASSERT_TRUE(menu) << "the account menu did not open";
    ASSERT_TRUE(chooseMenuEntry(menu, QStringLiteral("退出登录"))) << menuEntries(menu).join(u'|').toStdString();
    AppDialogFrame *dialog = nullptr;
    // Polled, since the question need not exist yet when the menu choice returns.
    ASSERT_TRUE(waitUntil([&] { return (dialog = shell.findChild<AppDialogFrame *>()) != nullptr; }))
        << "no question after 退出登录";
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    confirm->click();
    ASSERT_TRUE(waitUntil([&] { return routesReplaced.size() > replacedBefore; })) << "the routes were not replaced";
    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_EQ(routesReplaced.constLast(), QStringLiteral("/pages/login/login"));
}
