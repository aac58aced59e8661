// The change-password dialog: the bound number and account type read from the session, the SMS request and the
// owner/staff question, the reset request and its failures, and the session kept after a change.
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/desktop_change_password_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_confirm_dialog.h"
#include "support/widget_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace change_password_dialog_test {

constexpr const char *smsPath = "/api/send-sms.php";
constexpr const char *resetPath = "/api/reset-password-wechat.php";

// The helpers share two members: open() sets `dialog`, and edit(), button(), type(), error() and
// fillValidForm() all work through it, so a test must open the dialog, and check that it is not
// null, before it calls them.
class ChangePasswordFixture : public WidgetFixture
{
protected:
    // Opens the dialog; `closed` turns true when it has closed.
    DesktopBarrierDialog *open()
    {
        // Reset before the coroutine starts: a test that opens the dialog in a loop would
        // otherwise find `closed` still true from the round before, and its wait for the close
        // would end at once.
        closed = false;
        // runDialog() stays suspended for as long as the dialog is open, so it is started
        // detached. That leaves open() free to wait for the dialog and hand it to the test.
        startDetached(runDialog());
        dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopChangePasswordDialog"));
        return dialog;
    }
    // A member, not a lambda: the coroutine outlives the call that starts it.
    QCoro::Task<void> runDialog()
    {
        // Resumes only when the dialog has closed, so `closed` says that the whole call has
        // returned and not just that the window is hidden.
        co_await showDesktopChangePasswordDialog(window.get());
        closed = true;
    }
    // Looks the child up by object name on each call and gives null when no child has that name
    // and type.
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void type(const char *name, const QString &text)
    {
        // Clearing first makes the text replace the old value instead of adding to it. Key clicks
        // reach the field as a user's typing would, so input limits and edit handlers take part,
        // which setText() would partly bypass.
        QLineEdit *field = edit(name);
        field->clear();
        QTest::keyClicks(field, text);
    }
    QString error() const
    {
        auto *line = dialog->findChild<Text *>(QStringLiteral("changePasswordError"));
        // Text left in a hidden line does not count as an error: a hidden line reads as an empty
        // string. The tests use that both to wait for an error and to see that it has gone.
        return line->isVisibleTo(dialog) ? line->sourceText() : QString();
    }
    // Values that pass the three checks made on submit: a six-digit code, a password of at least
    // six characters ("secret1" has seven) and a matching confirmation.
    void fillValidForm()
    {
        type("changePasswordCode", QStringLiteral("123456"));
        type("changePasswordNew", QStringLiteral("secret1"));
        type("changePasswordConfirm", QStringLiteral("secret1"));
    }

    DesktopBarrierDialog *dialog = nullptr;
    bool closed = false;
};

} // namespace change_password_dialog_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using change_password_dialog_test::ChangePasswordFixture;
} // namespace

TEST_F(ChangePasswordFixture, BoundNumberAndStoredTypeDecideWhatTheCodeRequestCarries)
{
    const struct {
        const char *record;
        const char *userType;
        // The number may come from `mobile`, `tel` or `phone`. In the first row "12345" in `phone`
        // gives way to the full number in `mobile`; in the last row "abc" is no usable number, so
        // the user has to type one.
        const char *phone; // "" = the field stays editable and empty
        // Expected request value: "owner", or no user_type with a stored "boss", gives "user".
        // "manager" gives none, although the stored type is "boss". The last row has the same
        // types as the first and still expects none, because its number is typed by hand and not
        // bound to the account.
        const char *accountType; // "" = no account_type in the request
    } cases[] = {
        {R"({"phone":"12345","mobile":"13900000001"})", "boss", "13900000001", "user"},
        {R"({"tel":"13900000002","user_type":"staff"})", "staff", "13900000002", "staff"},
        {R"({"phone":"13900000003","user_type":"owner"})", "boss", "13900000003", "user"},
        {R"({"phone":"13900000004","user_type":"manager"})", "boss", "13900000004", ""},
        {R"({"phone":"abc"})", "boss", "", ""},
    };
    backend.on("POST", change_password_dialog_test::smsPath, TestBackend::json(R"({"success":true})"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // Empties the request log but leaves the reply set above in force, so each round counts
        // its own single request from zero.
        backend.clearRequests();
        json::object user = jsonObj(c.record);
        user["id"] = "12";
        // The session must be stored before open(), because the dialog fills and locks its phone
        // field from it.
        runTask(AppStorage::saveAuth(QStringLiteral("tok"), user, QString::fromLatin1(c.userType)));
        ASSERT_NE(open(), nullptr);
        QLineEdit *phone = edit("changePasswordPhone");
        EXPECT_EQ(phone->text(), QString::fromLatin1(c.phone));
        const bool locked = *c.phone != '\0';
        EXPECT_EQ(phone->isEnabled(), !locked);
        if (!locked) {
            type("changePasswordPhone", QStringLiteral("13900000005"));
        }
        QTest::mouseClick(button("changePasswordSend"), Qt::LeftButton);
        // The request is logged before its reply has been handled. Waiting also for the disabled
        // button and a label that ends in "秒" shows that the countdown has begun, so the toast
        // checked below is already up.
        ASSERT_TRUE(waitUntil([&] { return backend.countTo(change_password_dialog_test::smsPath) == 1 && !button("changePasswordSend")->isEnabled()
                                           && button("changePasswordSend")->text().endsWith(QStringLiteral("秒")); }));
        const json::object body = bodyOf(backend.requestsTo(change_password_dialog_test::smsPath).front());
        EXPECT_EQ(body.at("type"), "reset_password");
        if (*c.accountType)
            EXPECT_EQ(body.at("account_type"), c.accountType);
        else
            EXPECT_FALSE(body.contains("account_type"));
        // The reply has no message of its own, so this is the dialog's default sentence. The
        // account question test below gets the server's "已发送" instead.
        EXPECT_EQ(AppToast::visible()->text, QStringLiteral("验证码已发送"));
        dialog->reject();
        // The old dialog must be finished before the next round opens another under the same
        // object name.
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        pumpEvents(5);
    }
}

TEST_F(ChangePasswordFixture, RefusedOrFailedSendsShowTheirReasonInTheDialog)
{
    // A bound number means that a click on send goes straight to the request, with nothing to type
    // first.
    storeBoss(QStringLiteral("12"), R"({"phone":"13900000001"})");
    const struct {
        TestBackend::Response reply;
        const char *error;
    } cases[] = {
        {TestBackend::json(R"({"success":false,"message":"发送太频繁"})"), "发送太频繁"},
        // A refusal without a usable sentence still says that the send failed.
        {TestBackend::json(R"({"success":false,"message":null})"), "验证码发送失败"},
        {TestBackend::json(R"({"success":false,"message":"  "})"), "验证码发送失败"},
    };
    // One dialog serves all the cases, so each round has to leave the error line empty and the
    // send button enabled for the next.
    ASSERT_NE(open(), nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        backend.on("POST", change_password_dialog_test::smsPath, c.reply);
        QTest::mouseClick(button("changePasswordSend"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
        EXPECT_EQ(error(), QString::fromUtf8(c.error));
        // A failed send starts no countdown, so the user can try again at once.
        EXPECT_TRUE(button("changePasswordSend")->isEnabled());
        // Any edit clears the line.
        QTest::keyClicks(edit("changePasswordCode"), QStringLiteral("1"));
        // The next round depends on this: with the old text still showing, its wait for an error
        // would end before the new reply arrived.
        EXPECT_TRUE(error().isEmpty());
    }
}

TEST_F(ChangePasswordFixture, SendQuestionAsksWhichAccountAndADismissalSendsNothingMore)
{
    // "manager" puts no account_type into the first request, which leaves the server a reason to
    // ask.
    storeBoss(QStringLiteral("12"), R"({"phone":"13900000001","user_type":"manager"})");
    // Replies are handed out in order: first the question, then the success. The flag comes as the
    // string "true" here, as the number 1 further down and as a boolean in the submit test, and
    // the dialog must take all three as yes.
    backend.onSequence("POST", change_password_dialog_test::smsPath,
                       {TestBackend::json(R"({"success":false,"requires_account_type":"true"})"),
                        TestBackend::json(R"({"success":true,"message":"已发送","account_type":"staff"})")});
    backend.on("POST", change_password_dialog_test::resetPath, TestBackend::json(R"({"success":true})"));
    ASSERT_NE(open(), nullptr);
    // The first round dismisses the question and the second answers it, both in the same dialog.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        backend.clearRequests();
        QTest::mouseClick(button("changePasswordSend"), Qt::LeftButton);
        auto *chooser = waitFor<AppDialogFrame>(QStringLiteral("accountTypeChooser"));
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(textsOf(chooser).contains(QStringLiteral("该手机号同时绑定多个账号，请选择要修改密码的账号")));
        if (!answer) {
            chooser->reject();
            // Events run for a while first, so that a second request sent in spite of the
            // dismissal would have time to show up in the count.
            pumpEvents(30);
            EXPECT_EQ(backend.countTo(change_password_dialog_test::smsPath), 1);
            EXPECT_TRUE(button("changePasswordSend")->isEnabled());
            // The dismissal left the first sequence's success reply unused. A fresh sequence makes
            // the next round start with the question again.
            backend.onSequence("POST", change_password_dialog_test::smsPath,
                               {TestBackend::json(R"({"success":false,"requires_account_type":1})"),
                                TestBackend::json(R"({"success":true,"message":"已发送","account_type":"staff"})")});
            continue;
        }
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("accountTypeUser")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return backend.countTo(change_password_dialog_test::smsPath) == 2; }));
        // Index 0 is the request that brought the question; index 1 is the repeat that carries the
        // answer.
        EXPECT_EQ(bodyOf(backend.requestsTo(change_password_dialog_test::smsPath)[1]).at("account_type"), "user");
    }
    // The successful reply named the account: the reset uses it.
    ASSERT_TRUE(waitUntil([] { return AppToast::visible() && AppToast::visible()->text == QStringLiteral("已发送"); }));
    fillValidForm();
    QTest::mouseClick(button("changePasswordSubmit"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // "user" was chosen in the question, so "staff" can only come from the server's reply, which
    // wins over the choice.
    EXPECT_EQ(bodyOf(backend.requestsTo(change_password_dialog_test::resetPath).front()).at("account_type"), "staff");
}

TEST_F(ChangePasswordFixture, SubmitChecksInOrderThenResetsAndKeepsTheSession)
{
    storeBoss(QStringLiteral("12"), R"({"phone":"13900000001"})");
    ASSERT_NE(open(), nullptr);
    // Each row breaks one rule and keeps the others: a code of five digits, a password of five
    // characters typed the same twice, and two passwords that differ in the last character.
    const struct {
        const char *code;
        const char *password;
        const char *confirm;
        const char *error;
    } checks[] = {
        {"12345", "secret1", "secret1", "请输入6位短信验证码"},
        {"123456", "12345", "12345", "密码长度不能少于6位"},
        {"123456", "secret1", "secret2", "两次密码输入不一致"},
    };
    for (const auto &c : checks) {
        SCOPED_TRACE(c.error);
        type("changePasswordCode", QString::fromLatin1(c.code));
        type("changePasswordNew", QString::fromLatin1(c.password));
        type("changePasswordConfirm", QString::fromLatin1(c.confirm));
        QTest::mouseClick(button("changePasswordSubmit"), Qt::LeftButton);
        // These checks send no request, so a few rounds of events are enough for the error to
        // appear.
        pumpEvents(5);
        EXPECT_EQ(error(), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(backend.countTo(change_password_dialog_test::resetPath), 0);

    // A refusal shows its message even when it asks for the account type: only a failed request asks.
    backend.on("POST", change_password_dialog_test::resetPath, TestBackend::json(R"({"success":false,"message":"验证码错误","requires_account_type":1})"));
    // Typing also clears the mismatch error left by the last check; otherwise the wait below would
    // end on that old text.
    fillValidForm();
    QTest::keyClick(edit("changePasswordConfirm"), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !error().isEmpty(); }));
    EXPECT_EQ(error(), QStringLiteral("验证码错误"));
    EXPECT_EQ(window->findChild<AppDialogFrame *>(QStringLiteral("accountTypeChooser")), nullptr);

    // The same flag now comes with status 400, which makes it a failed request. The dialog asks
    // for the account and then repeats the reset with the answer.
    backend.onSequence("POST", change_password_dialog_test::resetPath,
                       {TestBackend::json(R"({"success":false,"requires_account_type":true})", 400),
                        TestBackend::json(R"({"success":true})")});
    // Drops the refused attempt from the log; with it the count below would be three and not two.
    backend.clearRequests();
    QTest::mouseClick(button("changePasswordSubmit"), Qt::LeftButton);
    auto *chooser = waitFor<AppDialogFrame>(QStringLiteral("accountTypeChooser"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(button("changePasswordSubmit")->isEnabled()); // still submitting while the question is open
    QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("accountTypeStaff")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    const auto resets = backend.requestsTo(change_password_dialog_test::resetPath);
    ASSERT_EQ(resets.size(), 2u);
    const json::object body = bodyOf(resets[1]);
    EXPECT_EQ(body.at("account_type"), "staff");
    EXPECT_EQ(body.at("phone"), "13900000001");
    // The server gets the same code under two names, `code` and `sms_code`.
    EXPECT_EQ(body.at("code"), "123456");
    EXPECT_EQ(body.at("sms_code"), "123456");
    EXPECT_EQ(body.at("password"), "secret1");
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("密码已修改成功"));
    // The token is still the one stored at the start: a password change does not sign the user
    // out.
    EXPECT_EQ(AppStorage::token().value_or(QString()), QStringLiteral("tok-boss"));
}

TEST_F(ChangePasswordFixture, EachPasswordFieldHasItsOwnEye)
{
    storeBoss();
    ASSERT_NE(open(), nullptr);
    QLineEdit *fresh = edit("changePasswordNew");
    QLineEdit *confirm = edit("changePasswordConfirm");
    EXPECT_EQ(fresh->echoMode(), QLineEdit::Password);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
    // The eye is an action that belongs to its own line edit, so it is looked up under the field
    // and not under the dialog.
    auto *eye = fresh->findChild<QAction *>(QStringLiteral("changePasswordNewEye"));
    ASSERT_NE(eye, nullptr);
    eye->trigger();
    EXPECT_EQ(fresh->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(confirm->echoMode(), QLineEdit::Password);
    eye->trigger();
    EXPECT_EQ(fresh->echoMode(), QLineEdit::Password);
    ASSERT_NE(confirm->findChild<QAction *>(QStringLiteral("changePasswordConfirmEye")), nullptr);
}
