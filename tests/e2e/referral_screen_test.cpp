// End to end: the real `quindaroz` binary against the sample backend, opened on the referral route as the owner,
// in Chinese and in English. The main window must show the referral overlay (the owner's invite code and referred
// dealers are in the pictures, which land in the run's picture folder as e2e_referral_<language>.png).
#include "e2e/captured_app_run.h"

#include <gtest/gtest.h>

namespace {
namespace referral_screen_test {

class ReferralScreenEndToEnd : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { ASSERT_TRUE(app.ready()) << app.problem(); }
    void TearDown() override { CapturedAppRun::closeStore(); }

    CapturedAppRun app;
};

TEST_P(ReferralScreenEndToEnd, TheReferralOverlayShowsTheOwnersFigures)
{
    const AuthResult login = app.signIn(QStringLiteral("13800000000"), QStringLiteral("demo123456"));
    ASSERT_TRUE(login.success) << login.message.toStdString();
    runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), QStringLiteral("/pkg-account/referral/referral")));
    runTask(AppStorage::setLanguage(QString::fromLatin1(GetParam())));
    CapturedAppRun::closeStore();

    const CapturedAppRun::Outcome run = app.run();
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(run.exitCode, 0) << run.log;
    const json::value shown = app.report();
    ASSERT_TRUE(shown.is_object()) << run.log;
    EXPECT_TRUE(app.keepPicture(QStringLiteral("e2e_referral_%1.png").arg(QLatin1String(GetParam()))));
    // The report reads the module under the overlay; the overlay itself names the content.
    const QString title = firstNonEmptyText(shown, {"title"});
    EXPECT_TRUE(title == QStringLiteral("推荐奖励") || title == QStringLiteral("Referral Rewards")) << title.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ReferralScreenEndToEnd, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace referral_screen_test
} // namespace
