// End to end: the real `quindaroz` binary started on a stored session against a backend (the sample shop, in
// this test's process, recording every request) whose account check says the account has signed in
// elsewhere. The "其他设备登录" dialog stands over the dashboard for a moment while its loads and the start-up
// prefetch run, then its button is pressed as the user would: from that press on nothing leaves the client
// (no request without the session's token, none long after the press), the sign-in page opens and no token
// is left in the store.
#include "e2e/captured_app_run.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_backend.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
namespace session_end_e2e_test {

// The sign-in endpoints go out without a token by design; pictures never carry one.
bool goesWithoutToken(const TestBackend::Request &request)
{
    return request.path.rfind("/images/", 0) == 0 || request.path == "/api/auth/login.php"
           || request.path == "/api/staff-login-v2.php";
}

// Whether the client's log says the answer to this request came after its session had ended and was dropped:
// the request was already on its way when the button was pressed (one asked for after it is never sent).
bool answerDropped(const std::string &log, const TestBackend::Request &request)
{
    const std::string marker = "answer dropped, the session has ended:";
    const std::string name = request.path.substr(request.path.rfind('/') + 1);
    std::size_t at = 0;
    while ((at = log.find(marker, at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.find(request.method) != std::string::npos && line.find(name) != std::string::npos)
            return true;
        at += marker.size();
    }
    return false;
}

} // namespace session_end_e2e_test
} // namespace

TEST(SessionEndEndToEnd, NothingLeavesTheClientAfterTheOtherDeviceDialogIsAnswered)
{
    CapturedAppRun app;
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    TestBackend backend;
    installSampleShop(shop, backend);
    backend.start();
    app.useBackend(backend.baseUrl());
    ASSERT_TRUE(app.ready()) << app.problem();

    const AuthResult login = app.signIn(QStringLiteral("13800000000"), QStringLiteral("demo123456"));
    ASSERT_TRUE(login.success) << login.message.toStdString();
    const std::string token = AppStorage::token().value_or(QString()).toStdString();
    ASSERT_FALSE(token.empty());
    CapturedAppRun::closeStore();
    backend.clearRequests();

    // The account check answers as for an account signed in on another device; everything else as the shop.
    backend.on("GET", "/api/check-user-status.php",
               TestBackend::json(R"({"success":false,"code":401,"message":"账号已在其他设备登录"})", 401));
    app.setVariable(QStringLiteral("QNZ_ANSWER_DIALOG"), QStringLiteral("其他设备登录"));

    const CapturedAppRun::Outcome run = app.run();
    const std::string &log = run.log;
    ASSERT_TRUE(run.finished) << log;
    EXPECT_EQ(run.exitCode, 0) << log;

    QFile answeredFile(app.capturePath(QStringLiteral("answered.json")));
    ASSERT_TRUE(answeredFile.open(QIODevice::ReadOnly)) << "the dialog never showed\n" << log;
    const json::value answered = parseJson(answeredFile.readAll()).value_or(nullptr);
    EXPECT_EQ(firstNonEmptyText(answered, {"route"}), QStringLiteral("/pages/login/login")) << log;
    const qint64 pressedAt = firstNonEmptyText(answered, {"answeredAtMs"}).toLongLong();
    ASSERT_GT(pressedAt, 0);

    const std::vector<TestBackend::Request> requests = backend.requests();
    ASSERT_GE(backend.countTo("/api/check-user-status.php"), 1) << "the account check went out";
    for (const TestBackend::Request &request : requests) {
        if (!session_end_e2e_test::goesWithoutToken(request)) {
            EXPECT_EQ(request.header("Authorization"), "Bearer " + token)
                << request.method << ' ' << request.path << " went out without the session";
        }
        // What was already on its way when the button was pressed lands within moments; the client stays up
        // for seconds after the press, long enough for any load still pending or retried to show here. On a busy
        // machine a request under way at the press may land later: then the client must have dropped its answer
        // as one of the ended session. Pictures carry nothing of the session, and one the dashboard asked for
        // before the press may arrive whenever the machine lets it.
        if (request.path.rfind("/images/", 0) == 0 || request.receivedAtMs <= pressedAt + 1000)
            continue;
        EXPECT_TRUE(session_end_e2e_test::answerDropped(log, request))
            << request.method << ' ' << request.path << " arrived " << request.receivedAtMs - pressedAt
            << " ms after the button, and its answer was not dropped as the ended session's";
    }

    // The sign-in page shows and the store holds no session.
    EXPECT_TRUE(app.keepPicture(QStringLiteral("e2e_session_end_login")));
    runTask(AppStorage::initForTesting(app.appDataFolder(), CapturedAppRun::noKeychain()));
    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_TRUE(AppStorage::token().value_or(QString()).isEmpty());
    CapturedAppRun::closeStore();
}
