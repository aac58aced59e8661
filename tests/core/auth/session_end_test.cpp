// The end of a session on this device stops its network work in the API client: an answer to a request that was
// out when the local logout began is dropped, no request of the ended session goes out later (not even a cached
// read answers), the sign-in endpoints still go, and a new stored session lets requests go again. Once signed out
// the pages open without a login read again as a visitor; a logout the store refuses still ends the session.
#include "core/auth/auth_session_cleanup.h"
#include "core/auth/session_fixture.h"
#include "core/auth/session_generation.h"
#include "core/network/api_exception.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "support/nothing_pending.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {
namespace session_end_test {

// Runs `call` and hands back how it failed; no failure is a test failure.
template<typename Call>
std::optional<ApiException> failureOf(Call call)
{
    try {
        call();
    } catch (const ApiException &error) {
        return error;
    }
    ADD_FAILURE() << "the call did not fail";
    return std::nullopt;
}

// Awaits a call and keeps how it ended: a null pointer when it answered, its failure otherwise.
QCoro::Task<void> settle(QCoro::Task<json::object> task, std::optional<std::exception_ptr> &outcome)
{
    try {
        co_await std::move(task);
        outcome = std::exception_ptr();
    } catch (...) {
        outcome = std::current_exception();
    }
}

// The call ended with the session-ended failure, not with an answer of the ended session.
void expectSessionEnded(const std::exception_ptr &outcome)
{
    ASSERT_TRUE(outcome) << "an answer reached its caller after the session ended";
    try {
        std::rethrow_exception(outcome);
    } catch (const ApiException &error) {
        EXPECT_TRUE(error.isSessionEnded()) << error.toString().toStdString();
    } catch (...) {
        ADD_FAILURE() << "not the session-ended failure";
    }
}

class SessionEndTest : public SessionFixture
{
protected:
    ApiClient &client() { return ApiClient::instance(); }
};

} // namespace session_end_test
} // namespace

using session_end_test::SessionEndTest;

TEST_F(SessionEndTest, AReadAndAWriteOutWhenTheLogoutBeginsAreDroppedWhateverTheyAnswer)
{
    storeBoss();
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"list":[{"id":1}]}})");
    slow.delayMs = 400;
    backend.on("GET", "/api/get-inventory.php", slow);
    TestBackend::Response slowWrite = TestBackend::json(R"({"success":true})");
    slowWrite.delayMs = 400;
    backend.on("POST", "/api/add-note.php", slowWrite);

    std::optional<std::exception_ptr> readOutcome;
    std::optional<std::exception_ptr> writeOutcome;
    startDetached(session_end_test::settle(client().get(QStringLiteral("/api/get-inventory.php"), {.dedupe = false}), readOutcome));
    ApiPostOptions write;
    write.body["text"] = "x";
    startDetached(session_end_test::settle(client().post(QStringLiteral("/api/add-note.php"), write), writeOutcome));
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-inventory.php") == 1 && backend.countTo("/api/add-note.php") == 1; }));

    runTask(AuthSessionCleanup::performLocalLogout(false));
    ASSERT_TRUE(waitUntil([&] { return readOutcome && writeOutcome; }, 20000));
    for (const std::exception_ptr &outcome : {*readOutcome, *writeOutcome})
        session_end_test::expectSessionEnded(outcome);
    // The read was not tried a second time.
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 1);
}

// Qt sends six requests to one host at a time; the others wait in its queue. Those are the ended session's too.
TEST_F(SessionEndTest, ReadsQueuedBehindTheHostLimitDoNotLeaveAfterTheLogout)
{
    storeBoss();
    // The answers take long enough that no connection frees up for a queued read before the logout, even on a
    // loaded machine where noticing the sixth read can itself take a few hundred milliseconds.
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"list":[]}})");
    slow.delayMs = 1500;
    backend.on("GET", "/api/get-inventory.php", slow);
    constexpr int reads = 9;
    std::vector<std::optional<std::exception_ptr>> outcomes(reads);
    for (int i = 0; i < reads; ++i) {
        ApiGetOptions options;
        options.query["page"] = i + 1;
        options.dedupe = false;
        startDetached(session_end_test::settle(client().get(QStringLiteral("/api/get-inventory.php"), std::move(options)), outcomes[i]));
    }
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-inventory.php") >= 6; }));
    const int sent = backend.countTo("/api/get-inventory.php");
    ASSERT_LT(sent, reads) << "the host limit let every read out at once";

    runTask(AuthSessionCleanup::performLocalLogout(false));
    ASSERT_TRUE(waitUntil([&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o.has_value(); }); }, 20000));
    // Once the reads that went out have been answered their connections are free: a queued read would have gone
    // out by now.
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), sent);
    for (const auto &outcome : outcomes)
        session_end_test::expectSessionEnded(*outcome);
}

TEST_F(SessionEndTest, NothingOfTheEndedSessionGoesOutUntilANewOneIsStored)
{
    storeBoss();
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"店"}})"));
    backend.on("POST", "/api/auth/login.php", TestBackend::json(R"({"success":false,"message":"密码错误"})"));
    runTask(client().get(QStringLiteral("/api/get-store-simple.php"), {.cacheTtl = 60s}));
    ASSERT_EQ(backend.countTo("/api/get-store-simple.php"), 1);

    // A logout that cannot finish (the store refuses its write) still ends the session's network work: it
    // ends before anything is written.
    SessionGeneration::endSession();
    backend.clearRequests();
    struct Case {
        const char *what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"a cached read", [&] { runTask(client().get(QStringLiteral("/api/get-store-simple.php"), {.cacheTtl = 60s})); }},
        {"a read", [&] { runTask(client().get(QStringLiteral("/api/get-dashboard-stats.php"), {.dedupe = false})); }},
        {"a read without the token", [&] {
             ApiGetOptions options;
             options.skipAuth = true;
             runTask(client().get(QStringLiteral("/api/get-specs.php"), options));
         }},
        {"a write", [&] { runTask(client().post(QStringLiteral("/api/add-note.php"))); }},
        {"a delete", [&] { runTask(client().deleteRequest(QStringLiteral("/api/delete-note.php"), {})); }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        const std::optional<ApiException> failure = session_end_test::failureOf(each.call);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->isSessionEnded());
    }
    EXPECT_TRUE(backend.requests().empty()) << backend.requests().front().path;

    // The sign-in page's own requests go.
    ApiPostOptions signIn;
    signIn.body["phone"] = "13800000000";
    signIn.skipAuth = true;
    runTask(client().post(QStringLiteral("/api/auth/login.php"), signIn));
    EXPECT_EQ(backend.countTo("/api/auth/login.php"), 1);

    // A new session: its requests go, with its token.
    storeBoss(QStringLiteral("15"));
    runTask(client().get(QStringLiteral("/api/get-store-simple.php"), {.dedupe = false}));
    ASSERT_EQ(backend.countTo("/api/get-store-simple.php"), 1);
    EXPECT_EQ(backend.requestsTo("/api/get-store-simple.php").front().header("Authorization"), "Bearer tok-boss");
}

// Signed out after a logout, the pages a visitor may open (a shared shop or product, the new-phone chooser) get
// their reads again, as a visitor: no token, no user or store of the ended session, no cached copy of it.
// Everything else stays refused until the next sign-in.
TEST_F(SessionEndTest, SignedOutTheOpenPagesReadAsAVisitorAndEverythingElseStaysRefused)
{
    storeBoss();
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"店"}})"));
    backend.on("GET", "/api/get-product-detail.php", TestBackend::json(R"({"success":true,"data":{"id":5}})"));
    backend.on("POST", "/api/generate-shop-wechat-qrcode.php", TestBackend::json(R"({"success":true,"data":{}})"));
    ApiGetOptions cached;
    cached.query["user_id"] = "10001";
    cached.cacheTtl = 60s;
    runTask(client().get(QStringLiteral("/api/get-store-simple.php"), cached));
    ASSERT_EQ(backend.requestsTo("/api/get-store-simple.php").front().header("Authorization"), "Bearer tok-boss");

    EXPECT_TRUE(runTask(AuthSessionCleanup::performLocalLogout(false)));
    ASSERT_TRUE(SessionGeneration::signedOut());
    backend.clearRequests();

    struct Case {
        const char *what;
        std::string path;
        std::function<void()> call;
        bool goesOut;
    };
    ApiGetOptions product;
    product.query["targetUserId"] = "10001";
    product.query["product_id"] = "5";
    ApiPostOptions qr;
    qr.body["user_id"] = "10001";
    const Case cases[] = {
        {"the store card, cached under the session", "/api/get-store-simple.php",
         [&] { runTask(client().get(QStringLiteral("/api/get-store-simple.php"), cached)); }, true},
        {"a shared product", "/api/get-product-detail.php",
         [&] { runTask(client().get(QStringLiteral("/api/get-product-detail.php"), product)); }, true},
        {"the shop's QR code", "/api/generate-shop-wechat-qrcode.php",
         [&] { runTask(client().post(QStringLiteral("/api/generate-shop-wechat-qrcode.php"), qr)); }, true},
        {"a read of the shop's own figures", "/api/get-dashboard-stats.php",
         [&] { runTask(client().get(QStringLiteral("/api/get-dashboard-stats.php"), {.dedupe = false})); }, false},
        {"a write", "/api/add-note.php", [&] { runTask(client().post(QStringLiteral("/api/add-note.php"))); }, false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        if (!each.goesOut) {
            const std::optional<ApiException> failure = session_end_test::failureOf(each.call);
            ASSERT_TRUE(failure.has_value());
            EXPECT_TRUE(failure->isSessionEnded());
            EXPECT_EQ(backend.countTo(each.path), 0);
            continue;
        }
        each.call();
        const std::vector<TestBackend::Request> sent = backend.requestsTo(each.path);
        ASSERT_EQ(sent.size(), 1u) << "answered from the ended session's cache";
        EXPECT_EQ(sent.front().header("Authorization"), "");
        EXPECT_FALSE(sent.front().hasQuery("store_id"));
        EXPECT_EQ(sent.front().body.find("store_id"), std::string::npos);
    }
    EXPECT_EQ(backend.requestsTo("/api/get-store-simple.php").front().queryValue("user_id"), "10001");
}

// A logout whose store refuses every write (the preferences file replaced by a folder, as a read-only file is for
// anyone but root) still ends the session in memory: nothing reads as signed in, nothing of it goes out, and
// the caller is told the disk still holds it.
TEST_F(SessionEndTest, ALogoutTheStoreRefusesStillEndsTheSessionInMemory)
{
    storeBoss();
    ASSERT_TRUE(QFile::remove(AppStorage::filePath()));
    ASSERT_TRUE(QDir().mkpath(AppStorage::filePath()));
    backend.clearRequests();

    EXPECT_FALSE(runTask(AuthSessionCleanup::performLocalLogout()));
    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_FALSE(AppStorage::token().has_value());
    EXPECT_TRUE(AppStorage::userId().isEmpty());
    EXPECT_FALSE(AppStorage::userInfo().has_value());
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::justLoggedOut)), true) << "kept in memory for this run";
    EXPECT_TRUE(SessionGeneration::signedOut());
    const std::optional<ApiException> failure = session_end_test::failureOf(
        [&] { runTask(client().get(QStringLiteral("/api/get-dashboard-stats.php"), {.dedupe = false})); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->isSessionEnded());
    EXPECT_TRUE(backend.requests().empty());
    ASSERT_TRUE(QDir(AppStorage::filePath()).removeRecursively());
}
