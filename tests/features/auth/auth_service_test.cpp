// The login, registration and password services against the test backend: which endpoints are asked in what
// order, what is sent, and what session a reply leaves behind.
#include "core/auth/session_fixture.h"
#include "core/network/api_exception.h"
#include "core/storage/app_storage_keys.h"
#include "core/auth/staff_permission.h"
#include "features/auth/data/auth_service.h"

using namespace std::chrono_literals;

namespace {
namespace auth_service_test {

// Calls the account service against prepared replies and checks the recorded requests, the
// returned result and the session left in the storage. A password login asks the boss endpoint
// first and turns to the staff endpoint only when the boss reply is not taken as a login. Replies
// stay registered until they are replaced, and the session and the recorded requests last through
// a test, so loops that count requests or check a new session clear them first. The permission
// checks read the stored session and show which rights a login has granted.
const std::string bossPath = "/api/auth/login.php";
const std::string staffPath = "/api/staff-login-v2.php";

class AuthServiceTest : public SessionFixture
{
protected:
    // The default phone has spaces around it, so every login that uses it also sends the phone
    // through the trimming.
    AuthResult login(const QString &phone = QStringLiteral(" 13800000000 "), const QString &password = QStringLiteral("pw"))
    {
        return runTask(service.loginByPassword(phone, password));
    }
    // A second answer for the same path takes the place of the first, which lets a test change one
    // endpoint and keep the other.
    void answer(const std::string &path, const std::string &body, int status = 200)
    {
        backend.on("POST", path, TestBackend::json(body, status));
    }

    // gtest builds a new fixture for each test, so no test sees the service of another.
    AuthService service;
};

} // namespace auth_service_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using auth_service_test::AuthServiceTest;
} // namespace

TEST_F(AuthServiceTest, BossLoginStoresTheSessionWithoutAskingTheStaffEndpoint)
{
    answer(auth_service_test::bossPath, R"({"success":true,"data":{"token":"T-boss","user":{"id":12,"nickname":"老板"}}})");
    const AuthResult result = login();
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("登录成功"));
    EXPECT_EQ(result.token, QStringLiteral("T-boss"));
    EXPECT_EQ(backend.countTo(auth_service_test::staffPath), 0);

    const auto sent = backend.requestsTo(auth_service_test::bossPath).front();
    // The body is compared as text, which fixes the order of the keys as well as the trimmed
    // phone.
    EXPECT_EQ(sent.body, R"({"phone":"13800000000","password":"pw","platform":"desktop"})");
    EXPECT_EQ(sent.header("Authorization"), "");
    EXPECT_EQ(AppStorage::token(), QStringLiteral("T-boss"));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("12"));
    // The reply names no store, so the id is made from the user id: 12 gives store_user_12.
    EXPECT_EQ(AppStorage::storeId(), QStringLiteral("store_user_12"));
    EXPECT_FALSE(AppStorage::isStaff());
    EXPECT_TRUE(AppStorage::isLoggedIn());
}

TEST_F(AuthServiceTest, BossLoginFailingThenStaffLoginSucceedingStoresTheStaffSession)
{
    // A refusal inside a 200 and an HTTP 401 must both lead on to the staff endpoint.
    for (const int bossStatus : {200, 401}) {
        SCOPED_TRACE(bossStatus);
        // Without this the second round could pass on the session of the first, and the request
        // count of 2 below would grow to 4.
        runTask(AppStorage::clearAuth());
        backend.clearRequests();
        answer(auth_service_test::bossPath, R"({"success":false,"message":"账号或密码错误"})", bossStatus);
        answer(auth_service_test::staffPath, R"({"success":true,"data":{"token":"T-staff","staff":{"id":77,"boss_user_id":12,)"
                          R"("name":"小王","permissions":{"delete":1}}}})");
        const AuthResult result = login();
        ASSERT_TRUE(result.success) << result.message.toStdString();
        EXPECT_EQ(result.token, QStringLiteral("T-staff"));
        ASSERT_EQ(backend.requests().size(), 2u);
        EXPECT_EQ(backend.requests()[0].path, auth_service_test::bossPath);
        EXPECT_EQ(backend.requests()[1].path, auth_service_test::staffPath);
        EXPECT_EQ(backend.requests()[1].body, backend.requests()[0].body);

        EXPECT_TRUE(AppStorage::isStaff());
        // A staff session works on the boss's data: boss_user_id becomes the user id, and the
        // staff member's own 77 is kept under a separate key.
        EXPECT_EQ(AppStorage::userId(), QStringLiteral("12"));
        EXPECT_EQ(AppStorage::storeId(), QStringLiteral("store_user_12"));
        EXPECT_EQ(AppStorage::getString(QString(StorageKeys::staffId)), QStringLiteral("77"));
        const json::object staff = AppStorage::staffInfo().value_or(json::object());
        EXPECT_EQ(valueText(staff.at("boss_user_id")), QStringLiteral("12"));
        EXPECT_EQ(valueText(staff.at("name")), QStringLiteral("小王"));
        // The reply grants only delete, as the number 1. Rights it does not mention follow their
        // defaults: selling is allowed, viewing the cost is not.
        EXPECT_TRUE(checkDeletePermission());
        EXPECT_TRUE(checkSellPermission());
        EXPECT_FALSE(checkViewCostPermission());
    }
}

TEST_F(AuthServiceTest, FailedLoginsShowTheMostSpecificMessage)
{
    // When both endpoints refuse, the staff message comes first, then the boss message, then the
    // general text. The third row shows that msg is read as well as message, and that it is
    // trimmed.
    const struct {
        const char *boss;
        const char *staff;
        const char *expected;
    } cases[] = {
        {R"({"success":false,"message":"老板账号不存在"})", R"({"success":false,"message":"员工账号已停用"})", "员工账号已停用"},
        {R"({"success":false,"message":"老板账号不存在"})", R"({"success":false})", "老板账号不存在"},
        {R"({"success":false,"msg":"  密码错误 "})", R"({"success":"no"})", "密码错误"},
        {R"({"success":false})", R"({"success":false})", "登录失败"},
        // "登录成功" without a flag or a token counts only with a non-empty data map.
        {R"({"message":"登录成功","data":{}})", R"({"success":false,"message":"员工账号不存在"})", "员工账号不存在"},
    };
    for (const auto &c : cases) {
        answer(auth_service_test::bossPath, c.boss);
        answer(auth_service_test::staffPath, c.staff);
        const AuthResult result = login();
        EXPECT_FALSE(result.success) << c.boss;
        EXPECT_EQ(result.message, QString::fromUtf8(c.expected)) << c.boss;
        EXPECT_FALSE(AppStorage::isLoggedIn());
    }
}

TEST_F(AuthServiceTest, AFailedStaffRequestShowsTheBossFailureFirst)
{
    // Here the requests themselves fail with 400 and 404. The boss failure is remembered and
    // shown, although the staff endpoint sent a message of its own.
    answer(auth_service_test::bossPath, R"({"success":false,"message":"密码错误"})", 400);
    answer(auth_service_test::staffPath, R"({"success":false,"message":"员工服务维护中"})", 404);
    const AuthResult withBossFailure = login();
    EXPECT_FALSE(withBossFailure.success);
    EXPECT_EQ(withBossFailure.message, QStringLiteral("密码错误"));

    // The boss now refuses inside a 200, which is no failed request, so the message of the staff
    // 404 is shown. That reply is still registered from above.
    answer(auth_service_test::bossPath, R"({"success":false,"message":"老板账号不存在"})");
    const AuthResult withoutBossFailure = login();
    EXPECT_EQ(withoutBossFailure.message, QStringLiteral("员工服务维护中"));
}

TEST_F(AuthServiceTest, AcceptsLooseSuccessFormsAndReportsIncompleteReplies)
{
    // The token may stand in data, beside it or inside user, and may be called access_token; the
    // user id may be id or user_id, as number or text. The text "null" counts as a missing id. A
    // reply that looks like a login but lacks a part is reported with the names of what is
    // missing, in the order token, user_id.
    const struct {
        const char *reply;
        bool success;
        const char *message;
    } cases[] = {
        {R"({"success":1,"data":{"token":"T","user":{"id":5}}})", true, "登录成功"},
        {R"({"success":" OK ","token":"T","user":{"user_id":"5"}})", true, "登录成功"},
        {R"({"data":{"access_token":"T","id":5}})", true, "登录成功"},
        {R"({"success":true,"data":{"user":{"id":5,"token":"T"}}})", true, "登录成功"},
        {R"({"success":true,"data":{"token":"T","user":{"nickname":"x"}}})", false, "登录返回数据不完整(user_id)"},
        {R"({"success":true,"data":{"token":"T","user":{"id":"null"}}})", false, "登录返回数据不完整(user_id)"},
        {R"({"message":"登录成功","data":{"id":5}})", false, "登录返回数据不完整(token)"},
        {R"({"message":"Login Success!","data":{"nickname":"x"}})", false, "登录返回数据不完整(token,user_id)"},
    };
    for (const auto &c : cases) {
        runTask(AppStorage::clearAuth());
        backend.clearRequests();
        answer(auth_service_test::bossPath, c.reply);
        // A message that would show up in the result if the staff endpoint were asked after all.
        answer(auth_service_test::staffPath, R"({"success":false,"message":"不应使用"})");
        const AuthResult result = login();
        EXPECT_EQ(result.success, c.success) << c.reply;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.reply;
        EXPECT_EQ(backend.countTo(auth_service_test::staffPath), 0) << "the boss reply was taken as a login: " << c.reply;
        // An incomplete reply must not leave half a session behind.
        EXPECT_EQ(AppStorage::isLoggedIn(), c.success) << c.reply;
    }
}

TEST_F(AuthServiceTest, ANewStaffLoginDoesNotInheritThePreviousStaffRights)
{
    // The previous staff member holds both rights, and the check below makes sure of it; otherwise
    // the later refusals would prove nothing.
    storeStaff(QStringLiteral("12"), QStringLiteral("70"), R"({"can_delete":true,"can_view_cost":true})");
    ASSERT_TRUE(checkDeletePermission());
    answer(auth_service_test::bossPath, R"({"success":false})");
    // The staff data comes under user here and says nothing about permissions, so anything still
    // granted could only come from staff member 70.
    answer(auth_service_test::staffPath, R"({"success":true,"data":{"token":"T2","user":{"id":71,"boss_user_id":12}}})");
    ASSERT_TRUE(login().success);
    EXPECT_EQ(valueText(AppStorage::staffInfo().value_or(json::object()).at("id")), QStringLiteral("71"));
    EXPECT_FALSE(checkDeletePermission());
    EXPECT_FALSE(checkViewCostPermission());
}

TEST_F(AuthServiceTest, LoginEmptiesTheReadCache)
{
    storeBoss();
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"店"}})"));
    // The first read fills the cache for 60 seconds. Without the login in between, the second read
    // would be answered from it and the backend would count 1 instead of 2.
    runTask(ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"), {.cacheTtl = 60s}));
    answer(auth_service_test::bossPath, R"({"success":true,"data":{"token":"T3","user":{"id":13}}})");
    ASSERT_TRUE(login().success);
    runTask(ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"), {.cacheTtl = 60s}));
    EXPECT_EQ(backend.countTo("/api/get-store-simple.php"), 2);
}

TEST_F(AuthServiceTest, RegistrationLogsInWithATokenAndOtherwiseReportsTheReply)
{
    const std::string path = "/api/auth/register.php";
    answer(path, R"({"success":true,"data":{"token":"T-new","user":{"id":40}}})");
    // The service sends a phone such as 139 as given; the format is checked by the form. A store
    // name of spaces is left out of the body entirely.
    AuthResult result = runTask(service.registerAccount(QStringLiteral("139"), QStringLiteral("1234"), QStringLiteral("阿里"),
                                                        QStringLiteral("pw"), QStringLiteral("pw"), QStringLiteral("  ")));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.token, QStringLiteral("T-new"));
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("40"));
    EXPECT_EQ(backend.requestsTo(path).front().body,
              R"({"phone":"139","sms_code":"1234","nickname":"阿里","password":"pw","confirmPassword":"pw"})");

    // A registration without a token can still be a success, with the reply's message or a general
    // one. The empty token is what tells it apart from a registration that also logs in.
    const struct {
        const char *reply;
        bool success;
        const char *message;
    } cases[] = {
        {R"({"success":true,"message":"注册成功，请登录"})", true, "注册成功，请登录"},
        {R"({"success":true})", true, "注册成功"},
        {R"({"success":false,"message":"验证码错误"})", false, "验证码错误"},
        {R"({"success":false})", false, "注册失败"},
    };
    for (const auto &c : cases) {
        answer(path, c.reply);
        result = runTask(service.registerAccount(QStringLiteral("139"), QStringLiteral("1234"), QStringLiteral("阿里"),
                                                 QStringLiteral("pw"), QStringLiteral("pw"), QStringLiteral(" 旗舰店 ")));
        EXPECT_EQ(result.success, c.success) << c.reply;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.reply;
        EXPECT_TRUE(result.token.isEmpty());
    }
    // The last request of the loop carries the store name without the spaces it was given with.
    EXPECT_NE(backend.requestsTo(path).back().body.find(R"("store_name":"旗舰店")"), std::string::npos);
}

TEST_F(AuthServiceTest, SmsAndResetSendTheirBodiesAndReturnTheReply)
{
    backend.on("POST", "/api/send-sms.php", TestBackend::json(R"({"success":false,"message":"发送太频繁"})"));
    // A refusal inside a 200 is returned as the plain reply and not thrown, so the caller has to
    // look at it for success and message.
    const json::object sms = runTask(service.sendSmsCode(QStringLiteral("139"), QStringLiteral("register")));
    EXPECT_EQ(AuthService::messageOf(sms), QStringLiteral("发送太频繁"));
    // The account type is sent only when it is given. The refusing reply is still registered, but
    // here only the body matters.
    runTask(service.sendSmsCode(QStringLiteral("139"), QStringLiteral("reset_password"), QStringLiteral("staff")));
    const auto smsSent = backend.requestsTo("/api/send-sms.php");
    ASSERT_EQ(smsSent.size(), 2u);
    EXPECT_EQ(smsSent[0].body, R"({"phone":"139","type":"register"})");
    EXPECT_EQ(smsSent[1].body, R"({"phone":"139","type":"reset_password","account_type":"staff"})");

    backend.on("POST", "/api/reset-password-wechat.php", TestBackend::json(R"({"success":true})"));
    // The code goes out under two names and the new password under two as well, beside its
    // confirmation.
    const json::object reset = runTask(service.resetPassword(QStringLiteral("139"), QStringLiteral("5678"),
                                                             QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("user")));
    EXPECT_TRUE(AuthService::isSuccess(reset));
    // A code of spaces drops both code fields, and an empty account type drops its field too.
    runTask(service.resetPassword(QStringLiteral("139"), QStringLiteral(" "), QStringLiteral("new"), QStringLiteral("new"), {}));
    const auto resetSent = backend.requestsTo("/api/reset-password-wechat.php");
    ASSERT_EQ(resetSent.size(), 2u);
    EXPECT_EQ(resetSent[0].body, R"({"phone":"139","account_type":"user","code":"5678","sms_code":"5678",)"
                                 R"("newPassword":"new","confirmPassword":"new","password":"new"})");
    EXPECT_EQ(resetSent[1].body, R"({"phone":"139","newPassword":"new","confirmPassword":"new","password":"new"})");

    backend.on("POST", "/api/reset-password-wechat.php", TestBackend::json(R"({"message":"oops"})", 500));
    // A failed HTTP request leaves the reset as an exception, whereas a login turns such failures
    // into a result with a message. A caller of the reset has to catch it.
    EXPECT_THROW(runTask(service.resetPassword(QStringLiteral("139"), QStringLiteral("1"), QStringLiteral("n"),
                                               QStringLiteral("n"), {})),
                 ApiException);
}
