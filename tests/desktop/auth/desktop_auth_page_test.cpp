// The sign-in screen against the test backend: login checks and failures, what a sign-in leaves behind
// (the main window, a pending quick action over it, the first inventory page asked for), the session-expired
// notice, registration with its code countdown, and the password reset with the account-type question.
#include "auth_page_fixture.h"
#include "support/cut_labels.h"
#include "support/nothing_pending.h"

#include "core/widgets/app_toast.h"
#include "core/auth/sms_countdown.h"
#include "core/widgets/app_confirm_dialog.h"
#include "support/test_shots.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace {
namespace desktop_auth_page_test {

// The stubbed routes and the request lookups share these strings, so a test counts exactly the
// path it stubbed.
const std::string loginPath = "/api/auth/login.php";
const std::string staffLoginPath = "/api/staff-login-v2.php";
const std::string smsPath = "/api/send-sms.php";
const std::string resetPath = "/api/reset-password-wechat.php";
const std::string registerPath = "/api/auth/register.php";
const std::string inventoryPath = "/api/get-inventory.php";

// Returns the parsed body by value, so it may be called on a request inside a temporary list.
// Callers take front() of that list, which needs at least one recorded request, so they first wait
// for an effect of the reply.
json::object bodyOf(const TestBackend::Request &request)
{
    return jsonObj(request.body);
}

} // namespace desktop_auth_page_test
} // namespace

// The mapping is a static function, so neither a page nor the fixture is needed. Three things can
// happen to a raw message: credential refusals and blank text become the sentence passed in,
// script and platform errors become the advice to refresh, and a sentence already fit for the user
// passes through unchanged.
TEST(DesktopAuthPageRules, LoginFailureTexts)
{
    const QString wrong = QStringLiteral("账号或密码不对");
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("ApiException(401): 密码错误"), wrong},
        {QStringLiteral("ApiException: 用户不存在"), wrong},
        {QStringLiteral("  "), wrong},
        {QStringLiteral("登录返回数据不完整，请重试"), QStringLiteral("登录返回数据不完整，请重试")},
        {QStringLiteral("登录成功但本地保存失败，请重试"), QStringLiteral("登录成功但本地保存失败，请重试")},
        {QStringLiteral("TypeError: null is not an object"), QStringLiteral("网页端异常，请强制刷新页面后重试")},
        {QStringLiteral("Unsupported operation: Platform._version"), QStringLiteral("网页端异常，请强制刷新页面后重试")},
        {QStringLiteral("账号已被禁用"), QStringLiteral("账号已被禁用")},
    };
    // The raw text is printed on a mismatch, because several rows share one expected sentence and
    // that alone would not tell which row failed.
    for (const auto &[raw, expected] : cases)
        EXPECT_EQ(DesktopAuthPage::normalizeLoginErrorMessage(raw, wrong), expected) << raw.toStdString();
}

using DesktopAuthPageTest = AuthPageFixture;

// The rows run in the order of the checks: phone present, phone well formed, password present,
// password long enough. The last password is seven characters as typed but five once trimmed, so
// it counts as too short; three blanks count as no password at all.
TEST_F(DesktopAuthPageTest, LoginChecksStopBeforeAnyRequest)
{
    struct Case {
        QString phone, password, error;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("secret1"), QStringLiteral("请输入手机号")},
        {QStringLiteral("12800000000"), QStringLiteral("secret1"), QStringLiteral("请输入正确的手机号")},
        {QStringLiteral("13800000000"), QStringLiteral("   "), QStringLiteral("请输入密码")},
        {QStringLiteral("13800000000"), QStringLiteral(" 12345 "), QStringLiteral("密码长度不能少于6位")},
    };
    // One page serves all rows. Both fields are overwritten for each row, so nothing typed earlier
    // decides a later result.
    open(DesktopAuthMode::login);
    for (const Case &c : cases) {
        type("loginPhone", c.phone);
        type("loginPassword", c.password);
        press("loginButton");
        // Runs whatever the click has queued before the message is read, which also gives a
        // wrongly sent request the chance to reach the backend's list.
        pumpEvents(5);
        EXPECT_EQ(page->errorMessage(), c.error) << c.phone.toStdString();
        EXPECT_TRUE(child<QLabel>("authErrorAlert")->isVisible());
    }
    // Checked once after the loop, so it covers all four refused attempts together.
    EXPECT_TRUE(backend.requests().empty());
    // Typing removes the alert.
    type("loginPhone", QStringLiteral("138"));
    // The fixture types through setText, which emits textChanged but not textEdited. Clearing the
    // alert must therefore hang on textChanged for this to hold.
    EXPECT_TRUE(page->errorMessage().isEmpty());
    EXPECT_FALSE(child<QLabel>("authErrorAlert")->isVisible());
}

// The two sign-in endpoints refuse with different reasons, and LoginFailureTexts shows both
// becoming the same sentence. The result is thus the same whichever refusal reaches the page. Both
// replies carry status 200, so the failure has to be read from the success field.
TEST_F(DesktopAuthPageTest, WrongPasswordShowsOneSentence)
{
    backend.on("POST", desktop_auth_page_test::loginPath, TestBackend::json(R"({"success":false,"message":"用户不存在"})", 200));
    backend.on("POST", desktop_auth_page_test::staffLoginPath, TestBackend::json(R"({"success":false,"message":"密码错误"})", 200));
    open(DesktopAuthMode::login);
    type("loginPhone", QStringLiteral("13800000000"));
    type("loginPassword", QStringLiteral("secret1"));
    press("loginButton");
    // The page starts without an error, so the first text to appear marks the end of the attempt.
    ASSERT_TRUE(waitUntil([&] { return !page->errorMessage().isEmpty(); }));
    EXPECT_EQ(page->errorMessage(), QStringLiteral("账号或密码不对"));
    // Read straight after the wait: the button must be usable again by the time the message shows,
    // or the user could not retry.
    EXPECT_TRUE(child<QPushButton>("loginButton")->isEnabled());
    EXPECT_TRUE(stack.isEmpty());
}

// The order matters here: the recorder deletes the page while it handles the replaced stack, yet
// the quick route must still be pushed afterwards. Whatever the sign-in does after that
// replacement cannot rely on the page being alive.
TEST_F(DesktopAuthPageTest, SignInOpensTheMainWindowThenThePendingQuickActionAndWarmsTheInventory)
{
    backend.serveFixtures(QNZ_FIXTURES_DIR "/sample_shop");
    int consumed = 0;
    DesktopAuthPageOptions options;
    // Counts its calls, so the test can tell a route taken once from one asked for again after the
    // stack was replaced.
    options.consumePendingQuickRoute = [&consumed]() -> QCoro::Task<QString> {
        ++consumed;
        co_return QStringLiteral("/pages/inventory/inventory");
    };
    open(DesktopAuthMode::login, std::move(options));
    type("loginPhone", QStringLiteral(" 13800000000"));
    type("loginPassword", QStringLiteral(" secret1 "));
    // Submits with the Return key in the password field, so this test covers the keyboard path
    // while the others click the button.
    QTest::keyClick(child("loginPassword"), Qt::Key_Return);

    // Two entries mean that both the replacement and the push have happened. On a timeout the
    // recorded stack is printed, which shows how far the sign-in got.
    ASSERT_TRUE(waitUntil([&] { return stack.size() == 2; })) << stack.join(QLatin1Char('|')).toStdString();
    // The screen is gone with the replaced stack; the quick action still opens, over the main window.
    EXPECT_EQ(stack, (QStringList{QStringLiteral("replace /pages/index/index"), QStringLiteral("push /pages/inventory/inventory")}));
    // The guarded pointer is null once the recorder has deleted the page. The fixture's child(),
    // type() and press() go through that pointer, so they must not be used from here on.
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(consumed, 1);
    // The password was typed with a blank on both sides; the body must carry it trimmed.
    EXPECT_EQ(desktop_auth_page_test::bodyOf(backend.requestsTo(desktop_auth_page_test::loginPath).front())["password"], "secret1");
    EXPECT_TRUE(AppStorage::isLoggedIn());

    // This request may come after the page has gone, so it gets its own wait. The inventory
    // service is parented to the window, which lives until TearDown, and not to the page.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo(desktop_auth_page_test::inventoryPath) > 0; }));
    const auto warm = backend.requestsTo(desktop_auth_page_test::inventoryPath).front();
    EXPECT_EQ(warm.queryValue("page"), "1");
    EXPECT_EQ(warm.queryValue("store_id"), "store_user_10001");
}

// The flag arrives once as a boolean and once as the string "false". The string must count as not
// acknowledged, so a test for mere presence or non-empty text would hide a notice that is due.
TEST_F(DesktopAuthPageTest, SessionExpiredNoticeOnlyWhenNotAcknowledged)
{
    DesktopAuthPageOptions acknowledged;
    acknowledged.routeArguments = {{QStringLiteral("sessionExpiredMessage"), QStringLiteral("其他设备登录")},
                                   {QStringLiteral("sessionExpiredAcknowledged"), true}};
    open(DesktopAuthMode::login, acknowledged);
    EXPECT_TRUE(page->errorMessage().isEmpty());
    // The page is a child of the window and open() merely overwrites the pointer to it. Without
    // this delete the first page would stay in the window beside the second.
    delete page.data();

    DesktopAuthPageOptions fresh;
    fresh.routeArguments = {{QStringLiteral("sessionExpiredMessage"), QStringLiteral(" 登录已过期 ")},
                            {QStringLiteral("sessionExpiredAcknowledged"), QStringLiteral("false")}};
    open(DesktopAuthMode::login, fresh);
    // The route argument has a blank on both sides; the alert and the toast show it trimmed.
    EXPECT_EQ(page->errorMessage(), QStringLiteral("登录已过期"));
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("登录已过期"));
    // Toasts are reached through static calls and not through the page, so one left up could be
    // taken for a new one by a later check.
    AppToast::dismiss();

    // A language change runs the entry checks again without a second notice.
    type("loginPhone", QStringLiteral("1"));
    // Typing has cleared the first notice. This must hold before the language changes, or the
    // final check could not tell a repeated notice from the old one.
    ASSERT_TRUE(page->errorMessage().isEmpty());
    runTask(languages->setLanguage(QStringLiteral("en")));
    pumpEvents(5);
    EXPECT_TRUE(page->errorMessage().isEmpty());
}

// The session is stored before the page opens, because the redirect is decided on entry, without
// any input. It is recorded by the time open() returns, so no further wait is needed.
TEST_F(DesktopAuthPageTest, SignedInUserIsSentHomeExceptFromTheResetForm)
{
    storeBoss();
    open(DesktopAuthMode::register_);
    EXPECT_EQ(stack, QStringList{QStringLiteral("replace /pages/index/index")});

    // Drops the first redirect, so the empty list below speaks for the second opening alone.
    stack.clear();
    DesktopAuthPageOptions options;
    // The route name is not the sole thing that keeps a signed-in user here:
    // ChangePasswordModeUsesTheBoundNumber opens the same form without one and stays as well.
    options.routeName = QStringLiteral("/pkg-account/forgot-password/forgot-password");
    open(DesktopAuthMode::forgot, options);
    EXPECT_TRUE(stack.isEmpty());
    EXPECT_EQ(child<QLabel>("authTitle")->text(), QStringLiteral("修改密码"));
}

// Each row is valid up to the field its message names. The short password and the empty
// confirmation also differ from the other password field, so those rows prove that length and
// presence are reported before the mismatch. Rows with an empty store name get past that field, so
// the name is optional.
TEST_F(DesktopAuthPageTest, RegistrationChecksInOrder)
{
    struct Case {
        QString phone, code, owner, store, password, confirm, error;
    };
    const QString p = QStringLiteral("13800000000");
    const QString pw = QStringLiteral("secret1");
    // The limits sit next to accepted values: a code of three characters fails and four pass, an
    // owner name of one fails and two pass, a store name of 101 fails while
    // RegistrationWithoutTokenReturnsToLogin sends 100.
    const Case cases[] = {
        {QStringLiteral("12800000000"), QStringLiteral("1234"), QStringLiteral("张三"), {}, pw, pw, QStringLiteral("请输入正确的手机号")},
        {p, QStringLiteral("123"), QStringLiteral("张三"), {}, pw, pw, QStringLiteral("请输入验证码")},
        {p, QStringLiteral("1234"), QStringLiteral("张"), {}, pw, pw, QStringLiteral("店主名称至少2个字符")},
        {p, QStringLiteral("1234"), QStringLiteral("张三"), QString(101, QChar(u'店')), pw, pw, QStringLiteral("门店名称不能超过100个字符")},
        {p, QStringLiteral("1234"), QStringLiteral("张三"), {}, QStringLiteral(" 12345 "), pw, QStringLiteral("密码至少6位")},
        {p, QStringLiteral("1234"), QStringLiteral("张三"), {}, pw, QString(), QStringLiteral("请确认密码")},
        {p, QStringLiteral("1234"), QStringLiteral("张三"), {}, pw, QStringLiteral("secret2"), QStringLiteral("两次密码输入不一致")},
    };
    open(DesktopAuthMode::register_);
    for (const Case &c : cases) {
        type("regPhone", c.phone);
        type("regSmsCode", c.code);
        type("regOwnerName", c.owner);
        type("regStoreName", c.store);
        type("regPassword", c.password);
        type("regConfirm", c.confirm);
        press("registerButton");
        pumpEvents(5);
        EXPECT_EQ(page->errorMessage(), c.error) << c.error.toStdString();
    }
    EXPECT_TRUE(backend.requests().empty());
}

// The reply reports success but holds no token, so there is nothing to sign in with. The page goes
// to its login form by itself and the navigator is not asked for anything.
TEST_F(DesktopAuthPageTest, RegistrationWithoutTokenReturnsToLogin)
{
    backend.on("POST", desktop_auth_page_test::registerPath, TestBackend::json(R"({"success":true})"));
    open(DesktopAuthMode::register_);
    type("regStoreName", QString(100, QChar(u'店')));
    type("regOwnerName", QStringLiteral(" 张三 "));
    type("regPhone", QStringLiteral("13800000000"));
    type("regSmsCode", QStringLiteral("1234"));
    // The trailing blank is in one of the two fields alone. The form is accepted because the
    // values are compared after trimming, and the trimmed one is sent.
    type("regPassword", QStringLiteral("secret1 "));
    type("regConfirm", QStringLiteral("secret1"));
    press("registerButton");
    ASSERT_TRUE(waitUntil([&] { return page->mode() == DesktopAuthMode::login; }));
    EXPECT_EQ(page->successMessage(), QStringLiteral("注册成功"));
    EXPECT_TRUE(child<QLabel>("authSuccessAlert")->isVisible());
    // The registered number is not carried over into the login form.
    EXPECT_TRUE(child("loginPhone")->text().isEmpty());
    const json::object sent = desktop_auth_page_test::bodyOf(backend.requestsTo(desktop_auth_page_test::registerPath).front());
    EXPECT_EQ(sent.at("nickname"), "张三");
    EXPECT_EQ(sent.at("password"), "secret1");
    EXPECT_TRUE(stack.isEmpty());
}

// The countdown belongs to the page and not to the visible form, so leaving the form and coming
// back must not unlock the button early.
TEST_F(DesktopAuthPageTest, RegistrationCodeLocksTheButtonForSixtyTicksAcrossModes)
{
    backend.on("POST", desktop_auth_page_test::smsPath, TestBackend::json(R"({"success":1})"));
    DesktopAuthPageOptions options;
    // The fixture replaces a tick of 1000 with 5 and leaves other values alone. At 5 ms the sixty
    // ticks would be over in about 300 ms; at this value the first tick lies beyond the 20 second
    // wait, so the count stands still at 60.
    options.countdownTickMs = 100000; // ticked by hand below
    open(DesktopAuthMode::register_, options);
    type("regPhone", QStringLiteral("13800000000"));
    press("regSmsSend");
    ASSERT_TRUE(waitUntil([&] { return page->regSmsCountdown() == 60; }));
    EXPECT_EQ(page->successMessage(), QStringLiteral("验证码已发送"));
    EXPECT_EQ(desktop_auth_page_test::bodyOf(backend.requestsTo(desktop_auth_page_test::smsPath).front()).at("type"), "register");
    auto *send = child<QPushButton>("regSmsSend");
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->text(), QStringLiteral("60秒"));

    // Goes away and back without typing or sending anything, so a change in the count could come
    // from the switch alone.
    page->switchMode(DesktopAuthMode::login);
    page->switchMode(DesktopAuthMode::register_);
    EXPECT_EQ(page->regSmsCountdown(), 60);
    auto *countdown = page->findChild<SmsCountdown *>(QStringLiteral("regSmsCountdown"));
    ASSERT_TRUE(countdown && countdown->isRunning());
    // Shortens the tick of a countdown already running. The new value has to apply at once, since
    // the tick pending from before would not fall due within the wait.
    countdown->setTickMs(1);
    ASSERT_TRUE(waitUntil([&] { return page->regSmsCountdown() == 0; }));
    // Reaching zero must stop the timer and also restore the button and its caption.
    EXPECT_FALSE(countdown->isRunning());
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->text(), QStringLiteral("获取验证码"));
    EXPECT_EQ(page->forgotSmsCountdown(), 0); // the two countdowns are independent
}

// The other fields are valid, so the code alone can cause the refusal. Five digits are too few
// here, although registration accepts a code of four characters.
TEST_F(DesktopAuthPageTest, ResetCodeMustHaveSixDigits)
{
    open(DesktopAuthMode::forgot);
    type("forgotPhone", QStringLiteral("13800000000"));
    type("forgotSmsCode", QStringLiteral("12345"));
    type("forgotNewPassword", QStringLiteral("secret1"));
    type("forgotConfirm", QStringLiteral("secret1"));
    press("resetButton");
    pumpEvents(5);
    EXPECT_EQ(page->errorMessage(), QStringLiteral("请输入6位短信验证码"));
    EXPECT_TRUE(backend.requests().empty());
}

// The server may ask for the account type in a reply with the helper's default status or in a 400,
// and the flag may be a string or a boolean. Both rounds must lead to the same question, a second
// send with the answer, and a reset that still carries it.
TEST_F(DesktopAuthPageTest, AccountTypeQuestionResendsWithTheChosenType)
{
    for (const bool asFailure : {false, true}) {
        SCOPED_TRACE(asFailure);
        // Both rounds use one backend. Without this the second round would count the first one's
        // sends, and front() would return its reset request.
        backend.clearRequests();
        // The replies are used in order: the first send gets the question, the resend gets the
        // success.
        backend.onSequence("POST", desktop_auth_page_test::smsPath,
                           {asFailure ? TestBackend::json(R"({"success":false,"requires_account_type":true})", 400)
                                      : TestBackend::json(R"({"success":false,"requires_account_type":"1"})"),
                            TestBackend::json(R"({"success":true,"message":"验证码已发送"})")});
        backend.on("POST", desktop_auth_page_test::resetPath, TestBackend::json(R"({"success":true})"));
        open(DesktopAuthMode::forgot);
        type("forgotPhone", QStringLiteral("13800000000"));
        press("forgotSmsSend");

        AppDialogFrame *chooser = nullptr;
        // The dialog is looked up from the window, and the wait keeps the pointer it found, so no
        // second lookup is needed.
        ASSERT_TRUE(waitUntil([&] { return (chooser = window->findChild<AppDialogFrame *>(QStringLiteral("accountTypeChooser"))); }));
        // The question comes inside a reply marked as failed, but it must not also appear as an
        // error.
        EXPECT_TRUE(page->errorMessage().isEmpty());
        const QStringList texts = [&] {
            QStringList all;
            for (QLabel *label : chooser->findChildren<QLabel *>())
                all << label->text();
            return all;
        }();
        EXPECT_TRUE(texts.contains(QStringLiteral("选择账号类型")));
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("accountTypeStaff")), Qt::LeftButton);

        // The countdown starts on the accepted resend, not on the send that was answered with the
        // question.
        ASSERT_TRUE(waitUntil([&] { return page->forgotSmsCountdown() == 60; }));
        const auto sends = backend.requestsTo(desktop_auth_page_test::smsPath);
        ASSERT_EQ(sends.size(), 2u);
        // The first send must leave the field out altogether, since no type has been chosen yet.
        EXPECT_FALSE(desktop_auth_page_test::bodyOf(sends[0]).contains("account_type"));
        EXPECT_EQ(desktop_auth_page_test::bodyOf(sends[1]).at("account_type"), "staff");
        EXPECT_EQ(desktop_auth_page_test::bodyOf(sends[1]).at("type"), "reset_password");

        type("forgotSmsCode", QStringLiteral("123456"));
        type("forgotNewPassword", QStringLiteral("secret1 "));
        type("forgotConfirm", QStringLiteral("secret1"));
        press("resetButton");
        ASSERT_TRUE(waitUntil([&] { return page->mode() == DesktopAuthMode::login; }));
        // The type chosen while asking for the code is remembered and sent with the reset as well,
        // without a second question.
        const json::object reset = desktop_auth_page_test::bodyOf(backend.requestsTo(desktop_auth_page_test::resetPath).front());
        EXPECT_EQ(reset.at("account_type"), "staff");
        // Set as it will be typed at the sign-in: without the blank.
        EXPECT_EQ(reset.at("newPassword"), "secret1");
        EXPECT_EQ(page->successMessage(), QStringLiteral("密码已重置，请使用新密码登录"));
        // The next round opens its own page in the same window, so this one has to go first, and
        // its toast with it.
        delete page.data();
        AppToast::dismiss();
    }
}

// Here the flag is the number 1, a third form that must be understood. Dismissal leaves no trace:
// no type remembered, no countdown, and a button that can be pressed again.
TEST_F(DesktopAuthPageTest, DismissingTheAccountTypeQuestionSendsNothing)
{
    backend.on("POST", desktop_auth_page_test::smsPath, TestBackend::json(R"({"success":false,"requires_account_type":1})"));
    open(DesktopAuthMode::forgot);
    type("forgotPhone", QStringLiteral("13800000000"));
    press("forgotSmsSend");
    AppDialogFrame *chooser = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chooser = window->findChild<AppDialogFrame *>(QStringLiteral("accountTypeChooser"))); }));
    chooser->reject();
    // Lets outstanding work finish before the count is read; a resend still on its way would
    // otherwise be missed.
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo(desktop_auth_page_test::smsPath), 1);
    EXPECT_EQ(page->forgotSmsCountdown(), 0);
    EXPECT_TRUE(page->forgotAccountType().isEmpty());
    EXPECT_TRUE(child<QPushButton>("forgotSmsSend")->isEnabled());
}

// With a stored session the reset form becomes a change of password: the number is filled in and
// locked, and the captions differ. Success closes the screen and keeps the session, where a reset
// without a session returns to the login form.
TEST_F(DesktopAuthPageTest, ChangePasswordModeUsesTheBoundNumber)
{
    // The phone value is not a valid mobile number, so the form has to pass over it and take the
    // one under mobile.
    storeBoss(QStringLiteral("12"), R"({"phone":"12345","mobile":"13912345678"})");
    backend.on("POST", desktop_auth_page_test::resetPath, TestBackend::json(R"({"success":true})"));
    open(DesktopAuthMode::forgot);
    EXPECT_EQ(child("forgotPhone")->text(), QStringLiteral("13912345678"));
    EXPECT_TRUE(child("forgotPhone")->isReadOnly());
    EXPECT_EQ(child<QPushButton>("resetButton")->text(), QStringLiteral("确认修改"));
    EXPECT_EQ(child<QPushButton>("forgotBack")->text(), QStringLiteral("返回系统设置"));
    type("forgotSmsCode", QStringLiteral("123456"));
    type("forgotNewPassword", QStringLiteral("secret1"));
    type("forgotConfirm", QStringLiteral("secret1"));
    press("resetButton");
    // The recorder just notes the close and leaves the page alive, unlike a replaced stack.
    ASSERT_TRUE(waitUntil([&] { return stack.contains(QStringLiteral("close")); }));
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("密码已修改成功"));
    EXPECT_TRUE(AppStorage::isLoggedIn());
    AppToast::dismiss();
}

// The registration and reset forms are built when first shown: in the language then shown, with every field
// kept across later switches.
TEST_F(DesktopAuthPageTest, OtherFormsAreBuiltWhenFirstShownAndKeepTheirFields)
{
    open(DesktopAuthMode::login);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("authRegisterForm")), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("authForgotForm")), nullptr);
    // Changed while neither form exists. The English texts below therefore come from building the
    // forms in the current language, not from retranslating them.
    runTask(languages->setLanguage(QStringLiteral("en")));
    pumpEvents(5);

    press("loginToRegister");
    ASSERT_EQ(page->mode(), DesktopAuthMode::register_);
    EXPECT_TRUE(child<QWidget>("authRegisterForm")->isVisible());
    EXPECT_FALSE(child<QWidget>("authLoginForm")->isVisible());
    EXPECT_EQ(child("regOwnerName")->placeholderText(), QStringLiteral("Owner name"));
    EXPECT_EQ(child<QPushButton>("regSmsSend")->text(), QStringLiteral("Get code"));
    type("regPhone", QStringLiteral("13800000000"));

    press("registerToLogin");
    press("loginToForgot");
    ASSERT_EQ(page->mode(), DesktopAuthMode::forgot);
    EXPECT_TRUE(child<QWidget>("authForgotForm")->isVisible());
    EXPECT_FALSE(child<QWidget>("authRegisterForm")->isVisible());
    EXPECT_EQ(child("forgotPhone")->placeholderText(), QStringLiteral("Phone number linked to the account"));
    EXPECT_EQ(child<QPushButton>("forgotSmsSend")->text(), QStringLiteral("Get code"));

    // The number was typed before two other forms were shown. Finding it again, with a single
    // registration form in the page, shows that the form was hidden and not rebuilt.
    page->switchMode(DesktopAuthMode::register_);
    EXPECT_EQ(child("regPhone")->text(), QStringLiteral("13800000000"));
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("authRegisterForm")).size(), 1);
}

// The page is built before its window has a size, as the navigator builds it at start-up. Its form side
// needed scroll bars at a widget's default size; by the time the window is shown (and can first be painted)
// they must be gone at its real size, not left to a queued call that runs after the first frame.
TEST_F(DesktopAuthPageTest, TheFirstFrameShowsNoScrollBarsTheFormDoesNotNeed)
{
    // Built by hand instead of through open(), which pumps events after showing the page. Those
    // rounds would run a queued layout call and hide the very delay this test looks for, so
    // nothing is pumped before the scroll bars are read.
    page = new DesktopAuthPage(&auth, DesktopAuthMode::login, {}, window.get());
    page->resize(window->size());
    window->show();
    auto *side = page->findChild<QScrollArea *>(QStringLiteral("authFormSide"));
    ASSERT_NE(side, nullptr);
    EXPECT_FALSE(side->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(side->verticalScrollBar()->isVisible());

    // A window too short for the form still scrolls.
    window->resize(1100, 300);
    // No layout ties the page to its window, so a new window size has to be passed on by hand.
    page->resize(window->size());
    pumpEvents(20);
    EXPECT_TRUE(side->verticalScrollBar()->isVisible());
}

TEST_F(DesktopAuthPageTest, LayoutAndScreenshots)
{
    open(DesktopAuthMode::login);
    auto *brand = page->findChild<QWidget *>(QStringLiteral("authBrandPanel"));
    // One pixel on either side of the limit: the brand panel is hidden at 959 and shown at 960.
    page->resize(959, 700);
    pumpEvents(5);
    EXPECT_FALSE(brand->isVisible());
    page->resize(960, 700);
    pumpEvents(5);
    EXPECT_TRUE(brand->isVisible());

    page->resize(1200, 760);
    window->resize(1200, 760);
    pumpEvents(20);
    auto *chip = child<QPushButton>("authLangChip");
    // The chip names the language a click would switch to, not the current one: the Uyghur name
    // while Chinese is shown, the Chinese name once Uyghur is.
    EXPECT_TRUE(chip->text().contains(QStringLiteral("ئۇيغۇرچە")));
    test_shots::keep(page, QStringLiteral("desktop_auth_page_zh"));

    QTest::mouseClick(chip, Qt::LeftButton);
    // The switch runs asynchronously, so the language is awaited first; the pumped rounds after it
    // let the texts and the mirrored layout settle.
    ASSERT_TRUE(waitUntil([&] { return languages->language() == QLatin1String("ug"); }));
    pumpEvents(20);
    EXPECT_TRUE(chip->text().contains(QStringLiteral("中文")));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("authFormSide"))->layoutDirection(), Qt::RightToLeft);
    // Only the form side is mirrored for the right-to-left language; the brand panel keeps its
    // direction.
    EXPECT_EQ(brand->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child("loginPhone")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    test_shots::keep(page, QStringLiteral("desktop_auth_page_ug"));
}

// At the window's size (1280 x 800, also its smallest) in every language the sign-in page shows every text whole:
// the feature cards' captions wrap inside their fixed width.
TEST_F(DesktopAuthPageTest, NoLabelIsCutInAnyLanguage)
{
    open(DesktopAuthMode::login);
    page->resize(1280, 800);
    window->resize(1280, 800);
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        // Texts and wrapping must settle in the new language before the labels are measured.
        pumpEvents(20);
        test_shots::keep(page, QStringLiteral("desktop_auth_page_labels_") + language);
        // Compared with an empty list instead of testing a flag, so a failure prints the labels
        // that are cut, and the trace adds the language.
        EXPECT_EQ(cutLabels(page), QStringList());
    }
}
