// The peer share token: one request per user while it runs, what the backend is sent, which token of a reply
// wins, and the empty text for everything that yields none.
#include "features/shop/data/shop_share_token_service.h"

#include "core/network/api_client.h"
#include "core/utils/json_value.h"
#include "support/async_test.h"
#include "support/held_reply.h"
#include "support/test_backend.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Checks how ShopShareTokenService gets a peer token, first over a real ApiClient talking to a
// test backend, then by handing literal replies to tokenFromReply. The fixture gives the client a
// session held in memory, whose login token the tests change between calls. Since a failed
// resolution yields empty text whatever the cause, the request counts show whether a call was
// stopped before sending.
const std::string kPath = "/api/shop-share-token.php";

class ShopShareTokenServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        backend.start();
        client.setBaseUrlForTesting(backend.baseUrl());
        client.setSessionSnapshotSource(session);
        session->tokenValue = QStringLiteral("tok-1");
        session->userIdValue = QStringLiteral("12");
    }

    QString resolve(const QString &userId) { return runTask(service.resolve(userId)); }

    TestBackend backend;
    std::shared_ptr<MemorySessionSnapshot> session = std::make_shared<MemorySessionSnapshot>();
    ApiClient client{ApiClientLimits{.request = 20s, .transfer = 20s, .retryStep = 20ms}};
    // The service is given a pointer to the client, so the client is declared first: members are
    // destroyed in reverse order, and the service goes before what it points to.
    ShopShareTokenService service{&client, 20s};
};

QString repeated(QChar c, int n)
{
    return QString(n, c);
}

} // namespace

TEST_F(ShopShareTokenServiceTest, ConcurrentCallersShareOneRequest)
{
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"share_token":" tk-7 "}})");
    // The delay keeps the first request running while the second caller arrives; with an instant
    // reply there might be nothing left to join.
    slow.delayMs = 120;
    backend.on("POST", kPath, slow);

    QString first;
    QString second;
    auto both = [&]() -> QCoro::Task<void> {
        // A QCoro task starts running when it is created, so both resolutions are under way before
        // the first co_await. The ids " 7 " and "7" count as the same user, because the id is
        // trimmed.
        QCoro::Task<QString> a = service.resolve(QStringLiteral(" 7 "));
        ShopShareTokenService other(&client, 20s); // another instance joins the same request
        QCoro::Task<QString> b = other.resolve(QStringLiteral("7"));
        first = co_await std::move(a);
        second = co_await std::move(b);
    };
    runTask(both());
    EXPECT_EQ(first, QStringLiteral("tk-7"));
    EXPECT_EQ(second, QStringLiteral("tk-7"));
    ASSERT_EQ(backend.countTo(kPath), 1);
    const auto sent = backend.requestsTo(kPath).front();
    EXPECT_EQ(toJsonText(*parseJson(sent.body)), QStringLiteral(R"({"user_id":"7","share_type":"peer"})"));
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-1");

    // Nothing is kept: a later call asks again.
    EXPECT_EQ(resolve(QStringLiteral("7")), QStringLiteral("tk-7"));
    EXPECT_EQ(backend.countTo(kPath), 2);
}

TEST_F(ShopShareTokenServiceTest, EmptyWithoutUserLoginOrUsableReply)
{
    // The backend would hand out a good token here, so the empty results for a blank user and a
    // blank login come from checks made before sending, as the count of zero confirms.
    backend.on("POST", kPath, TestBackend::json(R"({"success":true,"share_token":"tk"})"));
    EXPECT_EQ(resolve(QStringLiteral("   ")), QString());
    session->tokenValue = QStringLiteral("  ");
    EXPECT_EQ(resolve(QStringLiteral("7")), QString());
    EXPECT_EQ(backend.countTo(kPath), 0);

    // The login is restored so that the next empty result is due to the 403 reply and not to the
    // missing login.
    session->tokenValue = QStringLiteral("tok-1");
    backend.on("POST", kPath, TestBackend::json(R"({"success":false,"message":"无权限"})", 403));
    EXPECT_EQ(resolve(QStringLiteral("7")), QString());
    // A reply held until the call has given up: past the time limit, however long the machine took.
    const auto held = std::make_shared<HeldReply>();
    const auto releaseHeld = HeldReply::releasedAtExit(held);
    backend.on("POST", kPath, HeldReply::route(held, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"success":true,"share_token":"tk"})");
               }));
    // The service's own limit of 300 ms is far below the client's 20 s, so it is the service that
    // gives up first.
    const ShopShareTokenService hasty(&client, 300ms);
    EXPECT_EQ(runTask(hasty.resolve(QStringLiteral("7"))), QString());
    // The reply is let go and the backend given time to settle, so the test does not end with a
    // request still open.
    held->release();
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
}

TEST(ShopShareTokenRules, TokenOfAReply)
{
    // 512 characters is the longest token accepted; 513 is one too many.
    const QString t512 = repeated(QLatin1Char('a'), 512);
    const QString t513 = repeated(QLatin1Char('b'), 513);
    const QString t20 = repeated(QLatin1Char('c'), 20);
    // The peer entry of a token map beats a single token, and a map at the top beats one inside
    // data. A map that is an array, lacks a peer entry or holds an overlong one is passed over:
    // with 513 characters in the map and 20 in the single field, the 20 win. The text "null"
    // counts as no token.
    const struct {
        QString reply;
        QString token;
    } cases[] = {
        {R"({"data":{"share_tokens":{"peer":"map"},"share_token":"single"}})", "map"},
        {R"({"shareTokens":{"peer":" top "},"data":{"share_tokens":{"peer":"inner"}}})", "top"},
        {R"({"share_tokens":{"customer":"c"},"data":{"shareToken":"single"}})", "single"},
        {R"({"data":{"share_token":"null"}})", ""},
        {R"({"share_tokens":["peer"],"shareToken":" s "})", "s"},
        {QStringLiteral(R"({"share_tokens":{"peer":"%1"},"share_token":"%2"})").arg(t513, t20), t20},
        {QStringLiteral(R"({"share_tokens":{"peer":"%1"}})").arg(t512), t512},
        {QStringLiteral(R"({"share_token":"%1"})").arg(t513), ""},
        {R"({"success":true})", ""},
    };
    for (const auto &c : cases) {
        const auto reply = parseJson(c.reply.toUtf8());
        // Parsing is checked on its own so that a mistyped literal is not taken for a reply
        // without a token.
        ASSERT_TRUE(reply && reply->is_object()) << c.reply.toStdString();
        EXPECT_EQ(ShopShareTokenService::tokenFromReply(reply->as_object()), c.token) << c.reply.toStdString();
    }
}
