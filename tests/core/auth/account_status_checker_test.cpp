// The account status checker against the test backend (when it checks, what it sends, what a reply means for
// the session) and the local logout.
#include "core/auth/account_status_checker.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/auth/session_fixture.h"
#include "core/network/api_exception.h"
#include "core/storage/app_storage_keys.h"
#include "core/widget_support/dashboard_home_widget_sync.h"
#include "support/nothing_pending.h"

#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {

const std::string statusPath = "/api/check-user-status.php";

class AccountStatusCheckerTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        client.setBaseUrlForTesting(backend.baseUrl());
        backend.on("GET", statusPath, TestBackend::json(R"({"success":true,"data":{"status":"ok"}})"));
    }

    int checks() const { return backend.countTo(statusPath); }
    // Lets a check started without waiting reach the backend and finish (a check not started ends at once).
    void settle(const AccountStatusChecker &checker)
    {
        ASSERT_TRUE(waitUntil([&] { return !checker.isChecking() && backend.idle(); }));
        settleEvents();
    }

    ApiClient client{ApiClientLimits{.request = 20s, .transfer = 20s, .retryStep = 10ms}};
    qint64 nowMs = 5'000'000;
};

} // namespace

TEST_F(AccountStatusCheckerTest, ChecksOnlyWhenRunningInTheForegroundAndLoggedIn)
{
    AccountStatusChecker checker(60s, [this] { return nowMs; }, &client);
    storeBoss();
    runTask(checker.checkNow(true)); // not started
    EXPECT_EQ(checks(), 0);

    checker.start();
    checker.pause();
    runTask(checker.checkNow(true));
    EXPECT_EQ(checks(), 0);
    EXPECT_FALSE(checker.isTimerActive());

    checker.resume(); // one forced check at once
    ASSERT_TRUE(waitUntil([&] { return checks() == 1 && !checker.isChecking(); }));
    EXPECT_TRUE(checker.isTimerActive());

    runTask(AppStorage::clearAuth());
    runTask(checker.checkNow(true));
    EXPECT_EQ(checks(), 1);

    // A check that starts while one is in flight is skipped, not queued.
    storeBoss();
    TestBackend::Response slow = TestBackend::json(R"({"success":true})");
    slow.delayMs = 150;
    backend.on("GET", statusPath, slow);
    auto first = checker.checkNow(true);
    EXPECT_TRUE(checker.isChecking());
    runTask(checker.checkNow(true));
    runTask(std::move(first));
    EXPECT_EQ(checks(), 2);

    const auto sent = backend.requestsTo(statusPath).back();
    EXPECT_TRUE(sent.query.empty()) << "the status check carries no user or store context";
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok-boss");
}

TEST_F(AccountStatusCheckerTest, NavigationChecksAtMostOncePerInterval)
{
    AccountStatusChecker checker(60s, [this] { return nowMs; }, &client);
    storeBoss();
    checker.start();

    checker.onNavigation();
    settle(checker);
    nowMs += 10'000;
    checker.onNavigation();
    settle(checker);
    EXPECT_EQ(checks(), 1);

    runTask(checker.checkNow(true)); // forced: 10 s after the last one, still sent
    EXPECT_EQ(checks(), 2);

    runTask(checker.checkNow(false, 5s)); // a shorter hold-back of the caller's own
    EXPECT_EQ(checks(), 2);
    nowMs += 5'000;
    runTask(checker.checkNow(false, 5s));
    EXPECT_EQ(checks(), 3);

    checker.resetLastCheck(); // a fresh login is not held back
    checker.onNavigation();
    settle(checker);
    EXPECT_EQ(checks(), 4);
}

TEST_F(AccountStatusCheckerTest, RunsEveryIntervalWhileActiveAndNotWhileInactive)
{
    // The steady clock here: the timer itself is under test.
    AccountStatusChecker checker(80ms, {}, &client);
    storeBoss();
    checker.start();
    ASSERT_TRUE(waitUntil([&] { return checks() >= 2; }, 20000));

    checker.onApplicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(checker.isForeground());
    EXPECT_FALSE(checker.isTimerActive());
    settle(checker); // a check already on its way may still land
    const int beforePause = checks();
    ASSERT_TRUE(waitUntilNothingPending()); // with the timer stopped, nothing is left to send a check
    EXPECT_EQ(checks(), beforePause);

    checker.onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(checker.isChecking()) << "a forced check at once on resume";
    ASSERT_TRUE(waitUntil([&] { return checks() >= beforePause + 1; }, 20000));
    EXPECT_TRUE(checker.isTimerActive());
    ASSERT_TRUE(waitUntil([&] { return checks() >= beforePause + 3; }, 20000)) << "and every interval again";

    checker.stop();
    EXPECT_FALSE(checker.isTimerActive());
}

TEST_F(AccountStatusCheckerTest, ARejectedSessionRaisesLoggedInElsewhereButAServerErrorDoesNot)
{
    QSignalSpy expired(&SessionExpiryCoordinator::instance(), &SessionExpiryCoordinator::sessionExpired);
    AccountStatusChecker checker(60s, [this] { return nowMs; }, &client);
    storeBoss();
    checker.start();

    backend.on("GET", statusPath, TestBackend::json(R"({"success":false,"message":"服务暂不可用"})", 503));
    runTask(checker.checkNow(true));
    settleEvents();
    EXPECT_EQ(expired.count(), 0);

    backend.on("GET", statusPath, TestBackend::json(R"({"success":false,"message":"请重新登录"})", 401));
    runTask(checker.checkNow(true));
    ASSERT_TRUE(waitUntil([&] { return expired.count() == 1; }, 20000));
    EXPECT_EQ(expired.at(0).at(0).value<SessionExpiryEvent>().reason, QStringLiteral("logged_in_elsewhere"));

    SessionExpiryCoordinator::instance().reset();
    backend.on("GET", statusPath, TestBackend::json(R"({"success":false,"message":"账号状态异常"})"));
    runTask(checker.checkNow(true));
    ASSERT_TRUE(waitUntil([&] { return expired.count() == 2; }, 20000));
    const SessionExpiryEvent event = expired.at(1).at(0).value<SessionExpiryEvent>();
    EXPECT_EQ(event.reason, QStringLiteral("logged_in_elsewhere"));
    EXPECT_FALSE(event.message.isEmpty());
    SessionExpiryCoordinator::instance().reset();
}

class LocalLogoutTest : public SessionFixture
{
};

TEST_F(LocalLogoutTest, ClearsSessionCachesAndRegisteredStepsAndMarksTheLists)
{
    int imageCacheCleared = 0;
    int summaryCleared = 0;
    QObject guard;
    QObject::connect(&DashboardHomeWidgetSync::instance(), &DashboardHomeWidgetSync::summaryCleared, &guard,
                     [&] { ++summaryCleared; });
    AuthSessionCleanup::registerClearAuthSteps([&]() -> QCoro::Task<void> {
        ++imageCacheCleared;
        co_return;
    });

    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        for (auto key : {StorageKeys::justLoggedOut, StorageKeys::needRefreshInventory, StorageKeys::needRefreshHome})
            runTask(AppStorage::remove(QString(key)));
        storeBoss();
        backend.on("GET", "/api/get-dashboard-stats.php", TestBackend::json(R"({"success":true,"data":{"name":"店"}})"));
        runTask(ApiClient::instance().get(QStringLiteral("/api/get-dashboard-stats.php"), {.cacheTtl = 60s}));
        SessionExpiryCoordinator::instance().notify(QStringLiteral("x"), QStringLiteral("session_invalid"));
        ASSERT_TRUE(SessionExpiryCoordinator::instance().isPending());

        runTask(AuthSessionCleanup::performLocalLogout(mark));

        EXPECT_FALSE(SessionExpiryCoordinator::instance().isPending());
        EXPECT_FALSE(AppStorage::isLoggedIn());
        EXPECT_FALSE(AppStorage::token().has_value());
        for (auto key : {StorageKeys::justLoggedOut, StorageKeys::needRefreshInventory, StorageKeys::needRefreshHome})
            EXPECT_EQ(AppStorage::getBool(QString(key)), mark ? std::optional<bool>(true) : std::nullopt) << key.data();
        // Nothing of the ended session goes out; under the next one the read cache is empty: the same read goes
        // to the backend again.
        EXPECT_THROW(runTask(ApiClient::instance().get(QStringLiteral("/api/get-dashboard-stats.php"), {.cacheTtl = 60s})),
                     ApiException);
        EXPECT_EQ(backend.countTo("/api/get-dashboard-stats.php"), 1);
        storeBoss();
        runTask(ApiClient::instance().get(QStringLiteral("/api/get-dashboard-stats.php"), {.cacheTtl = 60s}));
        EXPECT_EQ(backend.countTo("/api/get-dashboard-stats.php"), 2);
        backend.clearRequests();
        ApiClient::instance().clearCache(); // the next round starts without this round's copy
    }
    settleEvents(); // the pending event of the first round is dropped as stale by its listener
    SessionExpiryCoordinator::instance().reset();
    EXPECT_EQ(imageCacheCleared, 2);
    EXPECT_EQ(summaryCleared, 2);
}
