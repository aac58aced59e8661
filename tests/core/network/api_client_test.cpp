// The backend client against a real HTTP server on 127.0.0.1: what it sends, how it reads and fails, its
// retries, time limits, session-expiry reports and read cache.
#include "core/auth/session_expiry_coordinator.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/api_reply.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "support/async_test.h"
#include "support/held_reply.h"
#include "support/qstring_print.h"
#include "support/test_backend.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace {

json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

class ApiClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.start();
        configure(client);
        session->tokenValue = QStringLiteral("tok-123");
        session->userIdValue = QStringLiteral("12");
        session->storeIdValue = QStringLiteral("store_user_12");
        SessionExpiryCoordinator::instance().reset();
    }

    // Points a client at the test backend, the test's session and its clock.
    void configure(ApiClient &other)
    {
        other.setBaseUrlForTesting(backend.baseUrl());
        other.setSessionSnapshotSource(session);
        other.setClockForTesting([this] { return nowMs; });
    }

    json::object get(const QString &endpoint, ApiGetOptions options = {})
    {
        return runTask(client.get(endpoint, std::move(options)));
    }
    json::object post(const QString &endpoint, ApiPostOptions options = {})
    {
        return runTask(client.post(endpoint, std::move(options)));
    }
    template<typename Call>
    ApiException failure(Call call)
    {
        try {
            call();
        } catch (const ApiException &error) {
            return error;
        }
        ADD_FAILURE() << "no ApiException";
        return ApiException(QString());
    }
    // Session-expiry events delivered so far (they arrive after the failing request has returned).
    QList<SessionExpiryEvent> expiries()
    {
        settleEvents();
        QList<SessionExpiryEvent> list;
        for (const auto &args : expirySpy)
            list << args.at(0).value<SessionExpiryEvent>();
        return list;
    }
    void reply(const std::string &path, const std::string &body, int status = 200)
    {
        backend.on("*", path, TestBackend::json(body, status));
    }

    TestBackend backend;
    std::shared_ptr<MemorySessionSnapshot> session = std::make_shared<MemorySessionSnapshot>();
    // The suite's bound around local replies; a test of a time limit holds its reply until the call gave up.
    ApiClient client{ApiClientLimits{.request = 20s, .transfer = 20s, .retryStep = 40ms}};
    qint64 nowMs = 1'700'000'000'000;
    QSignalSpy expirySpy{&SessionExpiryCoordinator::instance(), &SessionExpiryCoordinator::sessionExpired};
};

} // namespace

TEST_F(ApiClientTest, SendsTheFixedHeadersAndTheBearerToken)
{
    reply("/api/get-user-info.php", R"({"success":true,"data":{"id":12}})");
    get(QStringLiteral("get-user-info.php"));
    get(QStringLiteral("/get-user-info.php"));
    const auto requests = backend.requestsTo("/api/get-user-info.php");
    ASSERT_EQ(requests.size(), 2u);
    const auto &sent = requests[0];
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(sent.header("Accept"), "application/json, text/plain, */*");
    EXPECT_EQ(sent.header("X-Client-Channel"), "desktop");
    EXPECT_EQ(sent.header("X-Client-Version"), "1.1.80");
    EXPECT_EQ(sent.header("X-Client-Build"), "64");
    EXPECT_EQ(sent.header("X-Auth-Rollout"), "v1");
    EXPECT_EQ(sent.header("Cache-Control"), "no-cache");
    EXPECT_EQ(sent.header("Pragma"), "no-cache");
    // The build's default platform word: never blank, capitalised in the agent.
    EXPECT_EQ(sent.header("X-Client-Platform"), "qt");
    EXPECT_EQ(sent.header("User-Agent"), "QuindarozQt/1.1.80");
}

TEST_F(ApiClientTest, AddsUserAndStoreContextByEndpoint)
{
    const struct {
        const char *method;
        const char *endpoint;
        const char *given; // query for GET, body for POST
        bool staff;
        const char *expectedQuery; // the decoded query, as "k=v&..." in the order sent
        const char *expectedBody;
    } cases[] = {
        {"GET", "/api/get-inventory.php", "{}", false, "store_id=store_user_12", ""},
        {"GET", "/api/get-inventory.php", R"({"storeId":"s9"})", false, "storeId=s9", ""},
        {"GET", "/api/get-user-info.php", R"({"user_id":"null"})", false, "user_id=null", ""},
        {"GET", "/api/get-user-info.php", "{}", false, "user_id=12", ""},
        {"GET", "/api/get-stats-bundle.php", R"({"page":2})", false, "page=2&user_id=12&store_id=store_user_12", ""},
        {"GET", "/api/get-customers.php", R"({"store_id":"store_user_ 7"})", false, "store_id=store_user_ 7", ""},
        {"GET", "/api/get-dashboard-stats.php", R"({"store_id":"store_user_7"})", false,
         "store_id=store_user_7&user_id=7", ""},
        {"GET", "/api/referral/get-earnings.php", "{}", true, "user_type=staff", ""},
        {"GET", "/api/referral/get-earnings.php", "{}", false, "user_type=user", ""},
        {"GET", "/api/auth/login.php", "{}", false, "", ""},
        {"GET", "/api/get-orders.php", "{}", false, "", ""},
        {"POST", "/api/get-stats-bundle.php", "{}", false, "", R"({"user_id":"12","store_id":"store_user_12"})"},
        {"POST", "/api/add-sale.php", R"({"price":9})", false, "", R"({"price":9})"},
        {"POST", "/api/auth/login.php", R"({"phone":"1"})", false, "", R"({"phone":"1"})"},
    };
    for (const auto &c : cases) {
        backend.clearRequests();
        reply(c.endpoint, R"({"success":true,"data":{"ok":1}})");
        session->staff = c.staff;
        const QString endpoint = QString::fromUtf8(c.endpoint);
        if (std::string_view(c.method) == "GET")
            get(endpoint, {.query = obj(c.given)});
        else
            post(endpoint, {.body = obj(c.given)});
        const auto requests = backend.requests();
        ASSERT_EQ(requests.size(), 1u) << c.endpoint;
        // httplib keeps the decoded parameters in a sorted multimap; compare as sorted sets.
        std::multimap<std::string, std::string> expected;
        for (const QString &pair : QString::fromUtf8(c.expectedQuery).split(u'&', Qt::SkipEmptyParts)) {
            const auto parts = pair.split(u'=');
            expected.emplace(parts[0].toStdString(), parts[1].toStdString());
        }
        EXPECT_EQ(requests[0].query, expected) << c.endpoint << " " << c.given;
        EXPECT_EQ(requests[0].body, std::string(c.expectedBody)) << c.endpoint;
    }
}

TEST_F(ApiClientTest, SkipContextSendsTheQueryExactly)
{
    reply("/api/get-inventory.php", R"({"success":true,"data":[1]})");
    get(QStringLiteral("/api/get-inventory.php"), {.query = obj(R"({"a":"x"})"), .skipContext = true});
    const auto sent = backend.requestsTo("/api/get-inventory.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, (std::multimap<std::string, std::string>{{"a", "x"}}));
}

TEST_F(ApiClientTest, StoredUserComesFromThePreferencesStore)
{
    QTemporaryDir dir;
    runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
    runTask(AppStorage::saveAuth(QStringLiteral("tok-app"), obj(R"({"id":12})"), QStringLiteral("boss")));
    client.setSessionSnapshotSource(nullptr); // back to the preferences store
    reply("/api/get-inventory.php", R"({"success":true,"data":{"list":[]}})");
    get(QStringLiteral("/api/get-inventory.php"));
    AppStorage::resetForTesting();

    const auto sent = backend.requestsTo("/api/get-inventory.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("store_id"), "store_user_12");
    EXPECT_FALSE(sent[0].hasQuery("user_id"));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-app");
}

TEST_F(ApiClientTest, PublicEndpointsGoWithoutTheTokenButDangerousSmsKeepsIt)
{
    reply("/api/send-sms.php", R"({"success":true})");
    reply("/api/auth/login.php", R"({"success":true})");
    post(QStringLiteral("/api/send-sms.php"), {.body = obj(R"({"phone":"1","type":" Change_Phone "})")});
    post(QStringLiteral("/api/send-sms.php"), {.body = obj(R"({"phone":"1","type":"login"})")});
    post(QStringLiteral("/api/auth/login.php"), {.body = obj(R"({"phone":"1"})")});
    get(QStringLiteral("/api/send-sms.php"), {.skipAuth = true});
    const auto sms = backend.requestsTo("/api/send-sms.php");
    ASSERT_EQ(sms.size(), 3u);
    EXPECT_EQ(sms[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(sms[1].header("Authorization"), "");
    EXPECT_EQ(sms[2].header("Authorization"), "");
    EXPECT_EQ(backend.requestsTo("/api/auth/login.php").at(0).header("Authorization"), "");
}

TEST_F(ApiClientTest, TokenGoesOnlyToTheConfiguredBackend)
{
    TestBackend other;
    other.start();
    other.on("*", "/complete-update-product.php", TestBackend::json(R"({"success":true})"));
    other.on("*", "/api/get-user-info.php", TestBackend::json(R"({"success":false,"message":"请重新登录"})", 401));
    reply("/complete-update-product.php", R"({"success":true})");

    post(backend.baseUrl() + QStringLiteral("/complete-update-product.php"), {.body = obj(R"({"id":1})")});
    post(other.baseUrl() + QStringLiteral("/complete-update-product.php"), {.body = obj(R"({"id":1})")});
    EXPECT_EQ(backend.requestsTo("/complete-update-product.php").at(0).header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(other.requestsTo("/complete-update-product.php").at(0).header("Authorization"), "");

    // A foreign host's 401 is no verdict on our session: the request never carried our token.
    failure([&] { get(other.baseUrl() + QStringLiteral("/api/get-user-info.php")); });
    EXPECT_TRUE(expiries().isEmpty());
}

TEST_F(ApiClientTest, QueryValuesArePercentEncoded)
{
    reply("/api/search.php", R"({"success":true})");
    get(QStringLiteral("/api/search.php"), {.query = obj(R"({"q":"a+b &c=苹果/%","n":18446744073709551615})")});
    const auto sent = backend.requestsTo("/api/search.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("q"), "a+b &c=苹果/%");
    EXPECT_EQ(sent[0].queryValue("n"), "18446744073709551615");
}

TEST_F(ApiClientTest, ReadsLooseReplies)
{
    backend.on("*", "/api/bom.php", TestBackend::json("\xEF\xBB\xBF{\"success\":1,\"data\":{\"id\":5}}"));
    backend.on("*", "/api/html.php",
               TestBackend::json(R"(<html><b>Notice</b>: x<br>{"success":true,"data":{"id":7}}</html>)"));
    backend.on("*", "/api/list.php", TestBackend::json(R"([{"id":1}{"id":2}])"));
    backend.on("*", "/api/auth/login.php", TestBackend::json("  "));

    EXPECT_EQ(toJsonText(get(QStringLiteral("/api/bom.php"))), QStringLiteral(R"({"success":true,"data":{"id":5}})"));
    EXPECT_EQ(toJsonText(get(QStringLiteral("/api/html.php"))), QStringLiteral(R"({"success":true,"data":{"id":7}})"));
    EXPECT_EQ(toJsonText(get(QStringLiteral("/api/list.php"))),
              QStringLiteral(R"({"success":true,"data":[{"id":1},{"id":2}]})"));
    // A public endpoint hands even the empty-reply record to its caller ...
    EXPECT_EQ(toJsonText(post(QStringLiteral("/api/auth/login.php"))),
              QStringLiteral(R"({"success":false,"message":"响应为空","raw":"  "})"));
    // ... any other endpoint fails with it.
    backend.on("*", "/api/get-orders.php", TestBackend::json(""));
    const ApiException error = failure([&] { post(QStringLiteral("/api/get-orders.php")); });
    EXPECT_EQ(error.message(), QStringLiteral("响应为空"));
    EXPECT_EQ(error.statusCode(), 200);
}

TEST_F(ApiClientTest, FailurePayloadsAndStatuses)
{
    const std::string refused = R"({"success":false,"message":"密码错误"})";
    reply("/api/auth/login.php", refused);
    reply("/api/get-inventory.php", refused);
    reply("/api/get-missing.php", R"({"msg":"接口不存在"})", 404);
    reply("/api/get-broken.php", "", 500);

    EXPECT_EQ(toJsonText(post(QStringLiteral("/api/auth/login.php"))), QString::fromStdString(refused));

    ApiException error = failure([&] { get(QStringLiteral("/api/get-inventory.php")); });
    EXPECT_EQ(error.message(), QStringLiteral("密码错误"));
    EXPECT_EQ(error.statusCode(), 200);
    EXPECT_EQ(toJsonText(error.payload()), QString::fromStdString(refused));

    error = failure([&] { get(QStringLiteral("/api/get-missing.php")); });
    EXPECT_EQ(error.message(), QStringLiteral("接口不存在"));
    EXPECT_EQ(error.statusCode(), 404);
    EXPECT_EQ(backend.countTo("/api/get-missing.php"), 1); // a 404 is not retried

    // Whatever the body says, a status of 400 or more fails.
    reply("/api/get-ok-but-500.php", R"({"success":true})", 500);
    error = failure([&] { post(QStringLiteral("/api/get-ok-but-500.php")); });
    EXPECT_EQ(error.message(), QStringLiteral("请求失败(500)"));
    EXPECT_TRUE(expiries().isEmpty());
}

TEST_F(ApiClientTest, GetIsRetriedTwiceWithGrowingDelaysWritesNever)
{
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    backend.on("*", "/api/get-inventory.php", [&](const TestBackend::Request &) {
        std::lock_guard lock(mutex);
        arrivals.push_back(std::chrono::steady_clock::now());
        return TestBackend::json(R"({"success":false,"message":"Bad Gateway"})", 502);
    });
    const ApiException error = failure([&] { get(QStringLiteral("/api/get-inventory.php")); });
    EXPECT_EQ(error.statusCode(), 502);
    ASSERT_EQ(arrivals.size(), 3u);
    // One and two retry steps apart (the timers are coarse: within 5 %).
    EXPECT_GE(arrivals[1] - arrivals[0], 38ms);
    EXPECT_GE(arrivals[2] - arrivals[1], 76ms);

    reply("/api/add-sale.php", R"({"success":false})", 502);
    failure([&] { post(QStringLiteral("/api/add-sale.php")); });
    EXPECT_EQ(backend.countTo("/api/add-sale.php"), 1);

    EXPECT_EQ(ApiClientLimits().retryStep, 500ms);
    EXPECT_EQ(ApiClientLimits().request, 10s);
}

// A read names the page it is for. The page closed while the first try fails: no retry goes out. Options kept
// past the page's end (a coroutine that asks again with them) send nothing: the owner is held as a guard, never as
// an address that may since have been freed.
TEST_F(ApiClientTest, AReadForAPageThatIsGoneIsNeitherRetriedNorSent)
{
    auto page = std::make_unique<QObject>();
    backend.on("*", "/api/get-inventory.php", [&](const TestBackend::Request &) {
        QMetaObject::invokeMethod(page.get(), [&] { page.reset(); }, Qt::QueuedConnection);
        return TestBackend::json(R"({"success":false,"message":"Bad Gateway"})", 502);
    });
    ApiGetOptions options;
    options.owner = page.get();
    EXPECT_EQ(failure([&] { get(QStringLiteral("/api/get-inventory.php"), options); }).statusCode(), 502);
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 1);

    EXPECT_TRUE(options.owner.gone());
    failure([&] { get(QStringLiteral("/api/get-inventory.php"), options); });
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 1);
    // A read with no owner is never abandoned.
    failure([&] { get(QStringLiteral("/api/get-inventory.php")); });
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 4);
}

TEST_F(ApiClientTest, SlowReplyTimesOutAndAGetTriesAgain)
{
    // The replies are held until the calls have given up, so the client's limit always runs out first. The
    // limit also bounds each try of the read, the one answered at once included: a second to spare.
    ApiClient hasty{ApiClientLimits{.request = 1s, .transfer = 20s, .retryStep = 40ms}};
    configure(hasty);
    const auto held = std::make_shared<HeldReply>();
    const auto releaseHeld = HeldReply::releasedAtExit(held);
    backend.on("*", "/api/add-finance-record.php", HeldReply::route(held, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"success":true,"data":[1]})");
               }));
    const ApiException error = failure([&] { runTask(hasty.post(QStringLiteral("/api/add-finance-record.php"))); });
    EXPECT_EQ(error.message(), QStringLiteral("请求超时，请检查网络连接"));
    EXPECT_EQ(error.statusCode(), 0);
    EXPECT_TRUE(error.payload().is_null());
    EXPECT_TRUE(expiries().isEmpty());

    // The first read is held, its retry answered at once.
    std::atomic<int> reads = 0;
    const TestBackend::Handler heldFirst = HeldReply::route(held, [](const TestBackend::Request &) {
        return TestBackend::json(R"({"success":true,"data":[1]})");
    });
    backend.on("*", "/api/get-inventory.php", [&reads, heldFirst](const TestBackend::Request &request) {
        return ++reads == 1 ? heldFirst(request) : TestBackend::json(R"({"success":true,"data":[2]})");
    });
    EXPECT_EQ(toJsonText(runTask(hasty.get(QStringLiteral("/api/get-inventory.php")))),
              QStringLiteral(R"({"success":true,"data":[2]})"));
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 2);
    held->release();
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
}

// What the user reads when the backend cannot be reached, takes no notice of the request, or answers nothing
// readable: the kind of failure travels with the exception from the reply, and the screens' sentence rules
// (which read the exception, not its message) give each its own sentence.
TEST_F(ApiClientTest, EachKindOfFailureHasItsOwnSentence)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString closedPort = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    QTcpServer silent; // accepts every connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    reply("/api/add-sale.php", "", 200);
    // A request the server will not take for its length, and a server error whose page is no reply of the API:
    // the cause is the length, and the server, never "the server sent bad data".
    backend.on("*", "/api/add-customer.php",
               TestBackend::Response{.status = 414, .body = "URI Too Long", .contentType = "text/plain"});
    backend.on("*", "/api/add-supplier.php",
               TestBackend::Response{.status = 502, .body = "<html><body>Bad Gateway</body></html>", .contentType = "text/html"});

    using Kind = HttpClientError::Kind;
    const struct {
        const char *name;
        QString baseUrl;
        std::optional<Kind> kind;
        std::optional<int> status;
        QString sentence;
        std::chrono::milliseconds timeLimit = 20s; // short only where no answer ever comes
        QString path = QStringLiteral("/api/add-sale.php");
    } cases[] = {
        {"closed port", closedPort, Kind::connectionError, std::nullopt, QStringLiteral("网络连接失败，请检查网络后重试")},
        {"never answers", QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), Kind::receiveTimeout, 0,
         QStringLiteral("请求超时，请检查网络后重试"), 300ms},
        {"200 with an empty body", backend.baseUrl(), std::nullopt, 200, QStringLiteral("服务器返回数据异常，请稍后重试")},
        {"414 URI too long", backend.baseUrl(), std::nullopt, 414, QStringLiteral("请求内容过长，请缩短后重试"), 20s,
         QStringLiteral("/api/add-customer.php")},
        {"502 with an HTML page", backend.baseUrl(), std::nullopt, 502, QStringLiteral("服务器暂时繁忙，请稍后重试"), 20s,
         QStringLiteral("/api/add-supplier.php")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        client.setBaseUrlForTesting(c.baseUrl);
        const ApiException error = failure([&] { post(c.path, {.timeLimit = c.timeLimit}); });
        EXPECT_EQ(error.networkFailure(), c.kind);
        EXPECT_EQ(error.statusCode(), c.status);
        EXPECT_EQ(userFacingErrorMessage(error), c.sentence);
        EXPECT_EQ(userFacingActionErrorMessage(std::make_exception_ptr(error), QStringLiteral("商品修改")),
                  QStringLiteral("商品修改失败：") + c.sentence);
    }
    EXPECT_EQ(backend.countTo("/api/add-sale.php"), 1);
}

TEST_F(ApiClientTest, InvalidSessionRaisesExactlyOneEvent)
{
    reply("/api/get-inventory.php", R"({"success":false,"message":"未授权"})", 401);
    failure([&] { get(QStringLiteral("/api/get-inventory.php")); });
    auto events = expiries();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].message, QStringLiteral("登录状态已失效，请重新登录"));
    EXPECT_EQ(events[0].reason, QStringLiteral("session_invalid"));

    // A second failing request while the dialog is up adds nothing.
    reply("/api/get-customers.php", R"({"success":false,"error_code":"token_expired"})", 401);
    failure([&] { get(QStringLiteral("/api/get-customers.php")); });
    EXPECT_EQ(expiries().size(), 1);
}

TEST_F(ApiClientTest, NoEventWithoutTokenOrWhenSuppressed)
{
    reply("/api/get-inventory.php", R"({"success":false,"message":"请重新登录"})", 401);
    failure([&] { get(QStringLiteral("/api/get-inventory.php"), {.skipAuth = true}); });
    failure([&] { get(QStringLiteral("/api/get-inventory.php"), {.suppressAuthFailureNotification = true}); });
    session->tokenValue = QStringLiteral("  ");
    failure([&] { get(QStringLiteral("/api/get-inventory.php")); });
    EXPECT_TRUE(expiries().isEmpty());
}

TEST_F(ApiClientTest, AccountCheckHintAppliesToRefusalsNotToServerErrors)
{
    const ApiGetOptions check{.dedupe = false,
                              .skipContext = true,
                              .sessionInvalidHint = QStringLiteral("logged_in_elsewhere")};
    const auto checkWith = [&](const std::string &body, int status) {
        SessionExpiryCoordinator::instance().reset();
        expirySpy.clear();
        reply("/api/check-user-status.php", body, status);
        failure([&] { get(QStringLiteral("/api/check-user-status.php"), check); });
        return expiries();
    };

    EXPECT_TRUE(checkWith(R"({"success":false,"message":"Service Unavailable"})", 503).isEmpty());
    EXPECT_TRUE(checkWith("", 500).isEmpty());

    const auto refused = checkWith(R"({"success":false,"message":"账号异常"})", 403);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused[0].message, QStringLiteral("您的账号已在其他设备上登录，请重新登录"));
    EXPECT_EQ(refused[0].reason, QStringLiteral("logged_in_elsewhere"));

    const auto explicitFailure = checkWith(R"({"success":false})", 200);
    ASSERT_EQ(explicitFailure.size(), 1);
    EXPECT_EQ(explicitFailure[0].reason, QStringLiteral("logged_in_elsewhere"));
}

TEST_F(ApiClientTest, IdenticalReadsInFlightShareOneRequest)
{
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":[{"id":1}]})");
    slow.delayMs = 100;
    backend.on("*", "/api/get-customers.php", slow);

    auto first = client.get(QStringLiteral("/api/get-customers.php"), {.query = obj(R"({"a":1,"b":2})")});
    auto second = client.get(QStringLiteral("/api/get-customers.php"), {.query = obj(R"({"b":2,"a":1})")});
    auto own = client.get(QStringLiteral("/api/get-customers.php"), {.query = obj(R"({"a":1,"b":2})"), .dedupe = false});
    const json::object a = runTask(std::move(first));
    const json::object b = runTask(std::move(second));
    runTask(std::move(own));
    EXPECT_EQ(a, b);
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 2);

    // The same failure reaches every sharer.
    backend.on("*", "/api/get-suppliers.php", TestBackend::json(R"({"success":false,"message":"无权限"})", 400));
    auto x = client.get(QStringLiteral("/api/get-suppliers.php"));
    auto y = client.get(QStringLiteral("/api/get-suppliers.php"));
    EXPECT_EQ(failure([&] { runTask(std::move(x)); }).message(), QStringLiteral("无权限"));
    EXPECT_EQ(failure([&] { runTask(std::move(y)); }).message(), QStringLiteral("无权限"));
    EXPECT_EQ(backend.countTo("/api/get-suppliers.php"), 1);
}

TEST_F(ApiClientTest, CacheAnswersUntilItExpiresAndKeepsEmptyRepliesOut)
{
    reply("/api/get-customers.php", R"({"success":true,"data":[{"id":1}]})");
    reply("/api/get-suppliers.php", R"({"success":true,"data":[]})");
    const ApiGetOptions cached{.cacheTtl = 60s};
    get(QStringLiteral("/api/get-customers.php"), cached);
    nowMs += 30'000;
    get(QStringLiteral("/api/get-customers.php"), cached);
    get(QStringLiteral("/api/get-customers.php"), {.cacheTtl = 10s}); // the time is not part of the key
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 1);
    get(QStringLiteral("/api/get-customers.php")); // no cache time: not read from the cache
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 2);
    get(QStringLiteral("/api/get-customers.php"), {.cacheTtl = 60s, .skipAuth = true}); // a key of its own
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 3);
    nowMs += 31'000;
    get(QStringLiteral("/api/get-customers.php"), cached);
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 4);

    get(QStringLiteral("/api/get-suppliers.php"), cached);
    get(QStringLiteral("/api/get-suppliers.php"), cached);
    EXPECT_EQ(backend.countTo("/api/get-suppliers.php"), 2);
}

TEST_F(ApiClientTest, FailedReadIsAnsweredByARecentCopyButNeverASessionFailure)
{
    const std::string data = R"({"success":true,"data":[{"id":1}]})";
    reply("/api/get-customers.php", data);
    get(QStringLiteral("/api/get-customers.php"), {.cacheTtl = 60s});

    reply("/api/get-customers.php", R"({"success":false})", 503);
    nowMs += 3'600'000;
    // The copy comes back as what it is: marked with the failure it stands in for.
    json::object copy = get(QStringLiteral("/api/get-customers.php"));
    EXPECT_EQ(ApiReply::earlierCopyReason(copy), std::optional<QString>(QStringLiteral("服务器暂时繁忙，请稍后重试")));
    copy.erase(ApiReply::earlierCopyKey);
    EXPECT_EQ(toJsonText(copy), QString::fromStdString(data));

    for (int status : {401, 403}) {
        reply("/api/get-customers.php", R"({"success":false,"message":"无权访问"})", status);
        EXPECT_EQ(failure([&] { get(QStringLiteral("/api/get-customers.php")); }).statusCode(), status);
    }
    reply("/api/get-customers.php", R"({"success":false,"error_code":"SESSION_EXPIRED"})", 200);
    EXPECT_EQ(failure([&] { get(QStringLiteral("/api/get-customers.php")); }).statusCode(), 200);

    reply("/api/get-customers.php", R"({"success":false})", 503);
    nowMs += 48LL * 3'600'000;
    EXPECT_EQ(failure([&] { get(QStringLiteral("/api/get-customers.php")); }).statusCode(), 503);
}

TEST_F(ApiClientTest, WriteDropsTheReadsOfItsDomains)
{
    reply("/api/get-customers.php", R"({"success":true,"data":[{"id":1}]})");
    reply("/api/get-suppliers.php", R"({"success":true,"data":[{"id":2}]})");
    reply("/api/add-sale.php", R"({"success":true})");
    reply("/api/add-customer-note.php", R"({"success":true})");
    const auto readBoth = [&] {
        get(QStringLiteral("/api/get-customers.php"), {.cacheTtl = 60s});
        get(QStringLiteral("/api/get-suppliers.php"), {.cacheTtl = 60s});
    };
    readBoth();
    reply("/api/add-sale.php", R"({"success":false,"message":"库存不足"})");
    failure([&] { post(QStringLiteral("/api/add-sale.php")); }); // a failed write invalidates nothing
    readBoth();
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 1);

    reply("/api/add-sale.php", R"({"success":true})");
    post(QStringLiteral("/api/add-sale.php"));
    readBoth();
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 2);
    EXPECT_EQ(backend.countTo("/api/get-suppliers.php"), 1);
    EXPECT_EQ(client.cacheGeneration(QStringLiteral("/api/get-customers.php")), 1);

    // A write the catalogue does not know drops everything.
    post(QStringLiteral("/api/add-customer-note.php"));
    readBoth();
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 3);
    EXPECT_EQ(backend.countTo("/api/get-suppliers.php"), 2);
    EXPECT_EQ(client.cacheGeneration(QStringLiteral("/api/get-customers.php")), 0);
}

TEST_F(ApiClientTest, ReadInFlightDuringAWriteIsReturnedButNotStored)
{
    // The read is held until the write is done.
    const auto held = std::make_shared<HeldReply>();
    const auto releaseHeld = HeldReply::releasedAtExit(held);
    backend.on("*", "/api/get-inventory.php", HeldReply::route(held, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"success":true,"data":[{"id":1}]})");
               }));
    reply("/api/update-product.php", R"({"success":true})");

    auto read = client.get(QStringLiteral("/api/get-inventory.php"), {.cacheTtl = 60s});
    ASSERT_TRUE(waitUntil([&] { return held->hasArrived(); }));
    post(QStringLiteral("/api/update-product.php"));
    held->release();
    EXPECT_EQ(toJsonText(runTask(std::move(read))), QStringLiteral(R"({"success":true,"data":[{"id":1}]})"));

    backend.on("*", "/api/get-inventory.php", TestBackend::json(R"({"success":true,"data":[{"id":1}]})"));
    get(QStringLiteral("/api/get-inventory.php"), {.cacheTtl = 60s});
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 2);
}

TEST_F(ApiClientTest, ClearCacheByPatternOrEntirely)
{
    reply("/api/get-specs.php", R"({"success":true,"data":[1]})");
    reply("/api/get-customers.php", R"({"success":true,"data":[1]})");
    reply("/api/update-category.php", R"({"success":true})");
    post(QStringLiteral("/api/update-category.php")); // raises the generation of get-specs
    const auto readBoth = [&] {
        get(QStringLiteral("/api/get-specs.php"), {.cacheTtl = 60s});
        get(QStringLiteral("/api/get-customers.php"), {.cacheTtl = 60s});
    };
    readBoth();
    client.clearCache(QStringLiteral("/api/get-specs.php"));
    readBoth();
    EXPECT_EQ(backend.countTo("/api/get-specs.php"), 2);
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 1);
    EXPECT_EQ(client.cacheGeneration(QStringLiteral("/api/get-specs.php")), 1);

    client.clearCache();
    readBoth();
    EXPECT_EQ(backend.countTo("/api/get-customers.php"), 2);
    EXPECT_EQ(client.cacheGeneration(QStringLiteral("/api/get-specs.php")), 0);
}

TEST_F(ApiClientTest, DeleteSendsItsBodyToThePosterTemplateManager)
{
    reply("/api/poster-template-manager.php", R"({"success":true})");
    runTask(client.deleteRequest(obj(R"({"template_id":"t1","user_id":"12"})")));
    const auto sent = backend.requestsTo("/api/poster-template-manager.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "DELETE");
    EXPECT_EQ(sent[0].body, R"({"template_id":"t1","user_id":"12"})");
}

TEST_F(ApiClientTest, FinanceReadsLeaveADebugTrace)
{
    reply("/api/get-finance-list.php", R"({"success":true,"message":"ok","data":{"list":[]}})");
    get(QStringLiteral("/api/get-finance-list.php"), {.query = obj(R"({"page":1})")});
    const QString last = session->debugTexts.value(QStringLiteral("finance_debug_http"));
    EXPECT_EQ(session->debugTexts.value(QStringLiteral("finance_debug_http_api_get_finance_list_php")), last);
    const json::object trace = obj(last.toStdString());
    EXPECT_EQ(trace.at("stage"), "http_response");
    EXPECT_EQ(trace.at("statusCode"), 200);
    EXPECT_EQ(toJsonText(trace.at("query")), QStringLiteral(R"({"page":1,"user_id":"12"})"));
    EXPECT_EQ(toJsonText(trace.at("payloadKeys")), QStringLiteral(R"(["success","message","data"])"));
    EXPECT_EQ(trace.size(), 13u);
}

TEST_F(ApiClientTest, CallerTimeLimitBoundsTheWholeCall)
{
    // Longer than the client's own limit: a write answered only after that limit now succeeds.
    ApiClient hasty{ApiClientLimits{.request = 300ms, .transfer = 20s, .retryStep = 40ms}};
    configure(hasty);
    TestBackend::Response late = TestBackend::json(R"({"success":true,"data":[1]})");
    late.delayMs = 1000;
    backend.on("*", "/api/shop-share-token.php", late);
    ApiPostOptions patient;
    patient.timeLimit = 20s;
    EXPECT_EQ(toJsonText(runTask(hasty.post(QStringLiteral("/api/shop-share-token.php"), patient))),
              QStringLiteral(R"({"success":true,"data":[1]})"));

    // Shorter: the call fails early, before the answer (held until then), and a read is not retried past its
    // limit.
    const auto held = std::make_shared<HeldReply>();
    const auto releaseHeld = HeldReply::releasedAtExit(held);
    backend.on("*", "/api/get-inventory.php", HeldReply::route(held, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"success":true,"data":[1]})");
               }));
    ApiGetOptions quick;
    quick.timeLimit = 120ms;
    const ApiException error = failure([&] { get(QStringLiteral("/api/get-inventory.php"), quick); });
    EXPECT_EQ(backend.answeredTo("/api/get-inventory.php"), 0) << "the call waited for the held answer";
    EXPECT_EQ(error.message(), QStringLiteral("请求超时，请检查网络连接"));
    EXPECT_LE(backend.countTo("/api/get-inventory.php"), 1);
    held->release();
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
    EXPECT_LE(backend.countTo("/api/get-inventory.php"), 1) << "a read is not retried past its limit";
}

TEST_F(ApiClientTest, AdminAddressesFixedHeadersAndTheTokenRule)
{
    reply("/complete-update-product.php", R"({"success":true})");
    // Under the test hook the admin host is the test backend.
    const QString admin = client.adminUrl(QStringLiteral("/complete-update-product.php"));
    EXPECT_EQ(admin, backend.baseUrl() + QStringLiteral("/complete-update-product.php"));
    EXPECT_EQ(client.adminUrl(QStringLiteral("complete-update-product.php")), admin);
    post(admin, {.body = obj(R"({"id":1})")});
    const auto sent = backend.requestsTo("/complete-update-product.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-123");
    for (const auto &[name, value] : ApiClient::fixedHeaders())
        EXPECT_EQ(sent[0].header(name.toStdString()), value.toStdString()) << name.toStdString();

    const struct {
        const char *url;
        bool carries;
    } cases[] = {
        {"http://127.0.0.1:1/api/x.php", false},  // this machine, but another port
        {"http://example.com/api/x.php", false},
        {"https://example.com/api/x.php", false},
        {"not a url", false},
    };
    EXPECT_TRUE(client.mayCarryBearer(QUrl(admin)));
    for (const auto &c : cases)
        EXPECT_EQ(client.mayCarryBearer(QUrl(QString::fromLatin1(c.url))), c.carries) << c.url;
}
