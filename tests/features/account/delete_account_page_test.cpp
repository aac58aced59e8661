// Deleting the account: the endpoint and SMS purpose follow the account kind, the button waits for every
// acknowledgement, and a deletion leaves only the login page with the session gone.
#include "core/network/api_exception.h"
#include "features/account/presentation/account_page_kit.h"
#include "features/account/presentation/delete_account_page.h"
#include "features/account/account_fixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
namespace delete_account_page_test {

class DeleteAccountPageTest : public AccountFixture
{
};

} // namespace delete_account_page_test
} // namespace

using delete_account_page_test::DeleteAccountPageTest;

TEST_F(DeleteAccountPageTest, TheAccountKindChoosesPurposeEndpointAndTexts)
{
    const struct {
        bool staff;
        const char *purpose;
        const char *endpoint;
        const char *card;
    } cases[] = {
        {true, "staff_delete", "/api/delete-staff-account.php", "店员特别说明"},
        {false, "delete_account", "/api/emergency-delete-account.php", "店主特别说明"},
    };
    for (const auto &c : cases) {
        signIn(c.staff);
        AppNavigator *navigator = makeNavigator([](const QString &name) -> QWidget * {
            return name == QLatin1String("/account/delete") ? new DeleteAccountPage(false, {}, nullptr, 5) : nullptr;
        });
        navigator->pushNamed(QStringLiteral("/pages/index/index"));
        navigator->pushNamed(QStringLiteral("/account/delete"));
        auto *page = qobject_cast<DeleteAccountPage *>(navigator->currentRoute()->page());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(DeleteAccountPage::isStaffAccount(), c.staff);
        EXPECT_TRUE(textsOf(page).contains(QString::fromUtf8(c.card)));

        QTest::mouseClick(page->smsBlock()->sendButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/send-sms.php") == 1; }));
        EXPECT_EQ(firstNonEmptyText(bodyOf(backend.requestsTo("/api/send-sms.php").front()), {"type"}),
                  QString::fromUtf8(c.purpose));

        page->smsBlock()->codeField()->setText(QStringLiteral("123456"));
        auto *submit = page->findChild<QPushButton *>(QStringLiteral("deleteAccountSubmit"));
        for (int i = 1; i <= 3; ++i) {
            EXPECT_FALSE(submit->isEnabled()) << i;
            QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("deleteAck%1").arg(i)), Qt::LeftButton);
        }
        EXPECT_TRUE(submit->isEnabled());
        QTest::mouseClick(submit, Qt::LeftButton);
        QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
        QPushButton *done = waitFor<QPushButton>(QStringLiteral("appDialogButton"));
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(textsOf(done->window()).contains(QStringLiteral("注销成功")));
        ASSERT_EQ(backend.countTo(c.endpoint), 1);
        EXPECT_EQ(json::serialize(bodyOf(backend.requestsTo(c.endpoint).front())),
                  R"({"confirm_text":"注销账号","sms_code":"123456"})");
        EXPECT_FALSE(AppStorage::token().has_value());
        QTest::mouseClick(done, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return routeNames(navigator) == QStringList{"/pages/login/login"}; }));

        delete navigator->host();
        delete navigator;
        delete window->layout();
        backend.clearRequests();
    }
}

TEST_F(DeleteAccountPageTest, TheCodeLabelMasksTheBoundPhoneAndAFailureKeepsTheSession)
{
    signIn();
    runTask(AppStorage::upsertUserInfo(json::object{{"phone", "13912345678"}}));
    auto *page = new DeleteAccountPage(true, [] {}, window.get(), 5);
    page->resize(720, 720);
    page->show();
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("短信验证码（发送至 139****5678）")));
    saveShot(page, QStringLiteral("delete_account_zh"));

    backend.on("POST", "/api/emergency-delete-account.php",
               TestBackend::json(R"({"success":false,"message":"验证码错误"})", 400));
    page->smsBlock()->codeField()->setText(QStringLiteral("654321"));
    for (int i = 1; i <= 3; ++i)
        QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("deleteAck%1").arg(i)), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("deleteAccountSubmit")), Qt::LeftButton);
    QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
    QPushButton *done = waitFor<QPushButton>(QStringLiteral("appDialogButton"));
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(textsOf(done->window()).contains(QStringLiteral("注销失败")));
    EXPECT_TRUE(AppStorage::token().has_value());
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !page->isSubmitting(); }));
    EXPECT_EQ(page->smsBlock()->code(), QStringLiteral("654321"));
}
