// End to end: the real `quindaroz` binary against the sample backend, opened on the inventory module (the stored
// initial route), signed in as the owner or the staff member, in Chinese or in English. The captured window
// must show the inventory workbench with the shop's first page; the pictures land in the run's picture folder
// (e2e_inventory_<account>_<language>.png).
#include "e2e/captured_app_run.h"

#include <gtest/gtest.h>

namespace {
namespace inventory_workbench_screen_test {

struct Account {
    const char *name;
    QString phone;
    QString password;
    QString userName;
    bool staff;
    const char *language;
};

void PrintTo(const Account &account, std::ostream *out) { *out << account.name << '_' << account.language; }

class InventoryScreenEndToEnd : public ::testing::TestWithParam<Account>
{
protected:
    void SetUp() override { ASSERT_TRUE(app.ready()) << app.problem(); }
    void TearDown() override { CapturedAppRun::closeStore(); }

    CapturedAppRun app;
};

TEST_P(InventoryScreenEndToEnd, TheInventoryModuleListsTheFirstPage)
{
    const Account &account = GetParam();
    const AuthResult login = app.signIn(account.phone, account.password);
    ASSERT_TRUE(login.success) << login.message.toStdString();
    runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), QStringLiteral("/pages/inventory/inventory")));
    runTask(AppStorage::setLanguage(QString::fromLatin1(account.language)));
    CapturedAppRun::closeStore();

    // The table's pictures may still be downloading when the window quits after its capture: they must end
    // with it, leaving no task behind for LeakSanitizer to find.
    const CapturedAppRun::Outcome run = app.run();
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.exitCode, 0) << run.log;

    const json::value shown = app.report();
    ASSERT_TRUE(shown.is_object()) << run.log;
    EXPECT_EQ(firstNonEmptyText(shown, {"module"}), QStringLiteral("inventory")) << run.log;
    const QString pageTexts = CapturedAppRun::texts(shown, "pageTexts").join(u'|');
    // Rows arrived: neither the empty table nor the failure banner shows.
    EXPECT_FALSE(pageTexts.contains(QStringLiteral("暂无库存数据"))) << pageTexts.toStdString();
    EXPECT_FALSE(pageTexts.contains(QStringLiteral("库存加载失败"))) << pageTexts.toStdString();
    EXPECT_TRUE(app.keepPicture(QStringLiteral("e2e_inventory_%1_%2.png")
                                    .arg(QLatin1String(account.name), QLatin1String(account.language))));
}

INSTANTIATE_TEST_SUITE_P(
    SampleAccounts, InventoryScreenEndToEnd,
    ::testing::Values(Account{"boss", QStringLiteral("13800000000"), QStringLiteral("demo123456"), QStringLiteral("演示店主"), false, "zh"},
                      Account{"boss", QStringLiteral("13800000000"), QStringLiteral("demo123456"), QStringLiteral("演示店主"), false, "en"},
                      Account{"staff", QStringLiteral("13900000000"), QStringLiteral("staff123456"), QStringLiteral("演示店员"), true, "zh"},
                      Account{"staff", QStringLiteral("13900000000"), QStringLiteral("staff123456"), QStringLiteral("演示店员"), true, "en"}),
    [](const ::testing::TestParamInfo<Account> &info) { return std::string(info.param.name) + "_" + info.param.language; });

} // namespace inventory_workbench_screen_test
} // namespace
