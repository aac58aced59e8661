// The home load cycle against the test backend, with delays in milliseconds: the banner sentences, the cache,
// the retry ladder with its silent retries, and the watchdog that drops a late reply.
#include "core/auth/session_fixture.h"
#include "core/storage/app_storage.h"
#include "desktop/dashboard/dashboard_load_cycle.h"
#include "features/dashboard/data/dashboard_service.h"
#include "core/utils/fire_and_forget.h"
#include "support/held_reply.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace {
namespace dashboard_load_cycle_test {

class DashboardLoadCycleTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        storeBoss(QStringLiteral("12"));
        serve("/api/get-store-simple.php", R"({"success":true,"data":{"name":"Fresh"}})");
        serve("/api/get-repair-stats.php", R"({"success":true,"data":{"pendingCount":1}})");
        serve("/api/get-statistics.php", R"({"success":true,"data":{"totalCount":3}})");
        serve("/api/get-finance-stats.php", R"({"success":true,"data":{"income":1}})");
        backend.on("GET", "/api/get-dashboard-stats.php",
                   TestBackend::json(R"({"success":true,"batch":1,"data":{"today":{"sales":1},"month":{"sales":2}}})"));
        serviceOptions.retryPause = 5ms;
    }
    void serve(const std::string &path, const char *body) { backend.on("GET", path, TestBackend::json(body)); }

    DashboardLoadCycle *cycle(DashboardLoadOptions options)
    {
        service = std::make_unique<DashboardService>(nullptr, serviceOptions);
        owned = std::make_unique<DashboardLoadCycle>(service.get(), options);
        return owned.get();
    }
    static DashboardLoadOptions fast()
    {
        DashboardLoadOptions options;
        options.watchdog = 3000ms;
        options.silentRetry = 5000ms;
        options.loadingBarDelay = 20ms;
        options.ladderStep = 100ms;
        options.errorRetry = 10ms;
        options.identityRetry = 10ms;
        return options;
    }
    static QString shownStore(const DashboardLoadCycle *c) { return valueText(c->parts().store.if_contains("name")); }

    DashboardServiceOptions serviceOptions;
    std::unique_ptr<DashboardService> service;
    std::unique_ptr<DashboardLoadCycle> owned;
};

} // namespace dashboard_load_cycle_test
using dashboard_load_cycle_test::DashboardLoadCycleTest;
} // namespace

TEST_F(DashboardLoadCycleTest, APartThatFailsIsNamedAndTheRestIsShownAndCached)
{
    backend.on("GET", "/api/get-repair-stats.php", TestBackend::json(R"({"success":false,"message":"维修服务维护中"})"));
    DashboardLoadCycle *c = cycle(fast());
    QSignalSpy succeeded(c, &DashboardLoadCycle::loadSucceeded);
    runTask(c->load());
    EXPECT_EQ(c->loadError().value_or(QString()),
              QStringLiteral("部分首页数据更新失败，当前显示已获取或上次数据。维修数据：维修服务维护中"));
    EXPECT_EQ(shownStore(c), QStringLiteral("Fresh"));
    EXPECT_FALSE(c->isLoading());
    EXPECT_EQ(succeeded.count(), 1);
    const auto cached = AppStorage::getJson(QStringLiteral("cache_dashboard_v1_12"));
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(valueText(cached->at("store").as_object().if_contains("name")), QStringLiteral("Fresh"));
    EXPECT_TRUE(cached->at("repair").as_object().empty()) << "a failure marker is never cached";
}

TEST_F(DashboardLoadCycleTest, NothingUsableClimbsTheLadderThenRetriesQuietly)
{
    using Clock = std::chrono::steady_clock;
    // Shared with the backend's threads, which may still answer a quiet retry as the test ends.
    struct Reads {
        std::mutex lock;
        std::vector<Clock::time_point> times;
    };
    const auto reads = std::make_shared<Reads>();
    std::mutex &lock = reads->lock;
    std::vector<Clock::time_point> &storeReads = reads->times;
    backend.on("GET", "/api/get-store-simple.php", [reads](const TestBackend::Request &) {
        std::lock_guard guard(reads->lock);
        reads->times.push_back(Clock::now());
        return TestBackend::json(R"({"success":false,"message":"店铺服务异常"})");
    });
    backend.on("GET", "/api/get-dashboard-stats.php", [](const TestBackend::Request &request) {
        if (request.queryValue("period") == "month")
            return TestBackend::json(R"({"success":false,"message":"统计服务异常"})");
        if (request.queryValue("period") == "all")
            return TestBackend::json(R"({"success":true,"data":{"amount":1}})");
        return TestBackend::json(R"({"success":false,"message":"店铺服务异常"})");
    });
    backend.on("GET", "/api/get-repair-stats.php", TestBackend::json(R"({"success":false,"message":"统计服务异常"})"));
    // Steps long enough that "at once" and "after a step" stay apart on a busy machine.
    DashboardLoadOptions options = fast();
    options.ladderStep = 1000ms;
    options.silentRetry = 150ms;
    DashboardLoadCycle *c = cycle(options);
    runTask(c->load());
    EXPECT_EQ(c->loadError().value_or(QString()),
              QStringLiteral("首页数据加载失败。店铺信息、今日数据：店铺服务异常；本月数据、维修数据：统计服务异常"));
    std::vector<Clock::time_point> firstTries;
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(storeReads.size(), 8u) << "four bundles, each read asked twice";
        for (std::size_t i = 0; i < storeReads.size(); i += 2)
            firstTries.push_back(storeReads.at(i));
    }
    auto gap = [&](int a, int b) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(firstTries.at(b) - firstTries.at(a)).count();
    };
    // A step, then two; a coarse timer may fire up to 5 % early.
    EXPECT_LT(gap(0, 1), 950) << "the forced refetch follows at once";
    EXPECT_GE(gap(1, 2), 950);
    EXPECT_GE(gap(2, 3), 1900);
    // Then a quiet retry after each failed load.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard guard(lock);
            return storeReads.size() > 8;
        },
        20000));
    owned.reset();
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
    settleEvents();
}

TEST_F(DashboardLoadCycleTest, TheWatchdogKeepsTheShownDataAndDropsTheLateReply)
{
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1_12"),
                                jsonObj(R"({"store":{"name":"Cached"},"today":{"sales":1},"month":{},"repair":{}})")));
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"name":"Late"}})");
    slow.delayMs = 400;
    backend.on("GET", "/api/get-store-simple.php", slow);
    DashboardLoadOptions options = fast();
    options.watchdog = 150ms;
    DashboardLoadCycle *c = cycle(options);
    ASSERT_TRUE(c->hydrateCache(QStringLiteral("12")));
    DashboardLoadRequest request;
    request.forceRefresh = true;
    request.silentRefresh = true;
    runTask(c->load(request));
    EXPECT_EQ(c->loadError().value_or(QString()), QStringLiteral("数据更新超时，当前显示上次首页数据"));
    EXPECT_EQ(shownStore(c), QStringLiteral("Cached"));
}

// The page goes (and its cycle with it) while the bundle's reads are out, and the session store closes (the
// next test, or the end of the process): the load then fails, and nothing of the cycle is touched after it has
// gone.
TEST_F(DashboardLoadCycleTest, AReadThatFailsAfterTheCycleWentTouchesNothing)
{
    auto held = std::make_shared<HeldReply>();
    const auto release = HeldReply::releasedAtExit(held);
    backend.on("GET", "/api/get-dashboard-stats.php", HeldReply::route(held, [](const TestBackend::Request &) {
                   return TestBackend::json(R"({"success":false,"message":"服务暂不可用"})", 500);
               }));
    DashboardLoadOptions options = fast();
    options.watchdog = 20000ms;
    startDetached(cycle(options)->load());
    ASSERT_TRUE(waitUntil([&] { return held->hasArrived(); }));
    owned.reset();
    AppStorage::resetForTesting();
    held->release();
    ASSERT_TRUE(waitUntil([&] { return backend.idle() && ApiClient::instance().runningRequests() == 0; }));
    settleEvents();
}

TEST_F(DashboardLoadCycleTest, LoggedOutEmptiesEverything)
{
    runTask(AppStorage::clearAuth());
    DashboardLoadCycle *c = cycle(fast());
    QSignalSpy loggedOut(c, &DashboardLoadCycle::loggedOut);
    runTask(c->load());
    EXPECT_EQ(loggedOut.count(), 1);
    EXPECT_FALSE(c->loadError().has_value());
    EXPECT_FALSE(c->parts().anyNonEmpty());
    EXPECT_EQ(backend.requests().size(), 0u);
}

// A backend that answers every home read with an empty success: nothing usable ever comes. A load climbs the
// ladder (four bundles); each quiet retry after it fetches one bundle and waits twice as long as the one before,
// up to a minute. Hidden or signed out, nothing is fetched and nothing is scheduled; a trigger or the
// banner's retry starts again at 1.2 s. The delays are the client's own; the steps run the loads themselves.
TEST_F(DashboardLoadCycleTest, QuietRetriesBackOffToOneBundleAMinuteAndStopWhileHiddenOrSignedOut)
{
    for (const char *path : {"/api/get-store-simple.php", "/api/get-repair-stats.php", "/api/get-statistics.php",
                             "/api/get-finance-stats.php", "/api/get-dashboard-stats.php"})
        serve(path, R"({"success":true,"data":{}})");
    DashboardLoadOptions options; // 1.2 s, doubling, at most a minute
    options.ladderStep = 5ms;
    DashboardLoadCycle *c = cycle(options);
    bool shown = true;
    c->setShownCheck([&shown] { return shown; });
    auto quietRetry = [&] {
        DashboardLoadRequest request;
        request.quietRetry = true;
        runTask(c->load(request));
    };
    struct Step {
        const char *what;
        std::function<void()> run;
        int bundles;                               // store reads the step made
        std::optional<std::chrono::milliseconds> next; // the quiet retry then pending
    };
    const std::vector<Step> steps{
        {"first load", [&] { runTask(c->load()); }, 4, 1200ms},
        {"retry 1", quietRetry, 1, 2400ms},
        {"retry 2", quietRetry, 1, 4800ms},
        {"retry 3", quietRetry, 1, 9600ms},
        {"retry 4", quietRetry, 1, 19200ms},
        {"retry 5", quietRetry, 1, 38400ms},
        {"retry 6", quietRetry, 1, 60000ms},
        {"retry 7", quietRetry, 1, 60000ms},
        {"hidden", [&] { shown = false; quietRetry(); }, 1, std::nullopt},
        {"shown again, a trigger (a load of its own, ladder included)",
         [&] { shown = true; runTask(c->refreshOnShow()); }, 4, 1200ms},
        {"retry after the trigger", quietRetry, 1, 2400ms},
        {"the banner's retry", [&] { runTask(c->retryNow()); }, 4, 1200ms},
        {"signed out", [&] { runTask(AppStorage::clearAuth()); quietRetry(); }, 0, std::nullopt},
    };
    for (const Step &step : steps) {
        const int before = backend.countTo("/api/get-store-simple.php");
        step.run();
        EXPECT_EQ(backend.countTo("/api/get-store-simple.php") - before, step.bundles) << step.what;
        EXPECT_EQ(c->pendingRetryDelay(), step.next) << step.what;
    }
    EXPECT_FALSE(c->parts().anyNonEmpty());
}

// The pending quiet retry itself: while the page is hidden it fires and fetches nothing, and nothing follows.
TEST_F(DashboardLoadCycleTest, APendingQuietRetryFetchesNothingOnceThePageIsHiddenOrTheSessionEnded)
{
    serve("/api/get-store-simple.php", R"({"success":false,"message":"店铺服务异常"})");
    serve("/api/get-repair-stats.php", R"({"success":false,"message":"店铺服务异常"})");
    serve("/api/get-dashboard-stats.php", R"({"success":false,"message":"店铺服务异常"})");
    DashboardLoadOptions options = fast();
    options.silentRetry = 20ms;
    for (const bool signOut : {false, true}) {
        storeBoss(QStringLiteral("12"));
        DashboardLoadCycle *c = cycle(options);
        bool shown = true;
        c->setShownCheck([&shown] { return shown; });
        DashboardLoadRequest request;
        request.quietRetry = true;
        runTask(c->load(request));
        ASSERT_TRUE(c->pendingRetryDelay().has_value());
        if (signOut)
            runTask(AppStorage::clearAuth());
        else
            shown = false;
        const int before = int(backend.requests().size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c->pendingRetryDelay(); }, 20000));
        pumpEvents(5);
        EXPECT_EQ(int(backend.requests().size()), before) << (signOut ? "signed out" : "hidden");
        EXPECT_FALSE(c->pendingRetryDelay().has_value());
        EXPECT_FALSE(c->isLoading());
    }
}

// A logout while the bundle is out: its answers are dropped, the home empties and nothing more is sent (the
// service's repeat of a failed read included).
TEST_F(DashboardLoadCycleTest, ALoadOfASessionThatEndedAppliesNothingAndSendsNothingMore)
{
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1_12"),
                                jsonObj(R"({"store":{"name":"Cached"},"today":{"sales":1},"month":{},"repair":{}})")));
    TestBackend::Response slow = TestBackend::json(R"({"success":false,"message":"店铺服务异常"})");
    slow.delayMs = 400;
    for (const char *path : {"/api/get-store-simple.php", "/api/get-repair-stats.php", "/api/get-statistics.php",
                             "/api/get-finance-stats.php", "/api/get-dashboard-stats.php"})
        backend.on("GET", path, slow);
    serviceOptions.retryPause = 300ms;
    DashboardLoadCycle *c = cycle(fast());
    ASSERT_TRUE(c->hydrateCache(QStringLiteral("12")));
    QSignalSpy loggedOut(c, &DashboardLoadCycle::loggedOut);
    DashboardLoadRequest request;
    request.forceRefresh = true;
    QCoro::Task<void> running = c->load(request);
    // The bundle asks its seven reads at once, but Qt sends at most six to one host at a time: the seventh
    // leaves when the first answer is back (400 ms). The logout comes once all seven are out and before the
    // service's repeat (300 ms after a failed answer), so whatever reaches the backend afterwards followed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.requests().size() >= 7; }, 20000));
    runTask(AppStorage::clearAuth());
    const int sent = int(backend.requests().size());
    runTask(std::move(running));
    pumpEvents(5);
    EXPECT_EQ(int(backend.requests().size()), sent) << "no repeat, no refetch, no ladder after the logout";
    EXPECT_EQ(loggedOut.count(), 1);
    EXPECT_FALSE(c->parts().anyNonEmpty());
    EXPECT_FALSE(c->loadError().has_value());
    EXPECT_FALSE(c->isLoading());
    EXPECT_FALSE(c->pendingRetryDelay().has_value());
}

// A load whose time runs out after its reads have failed names what failed, not the time: the first bundle fails
// at once, the second is still out when the watchdog ends the load.
TEST_F(DashboardLoadCycleTest, ALoadWhoseTimeRunsOutAfterItsReadsFailedNamesTheirFailure)
{
    const TestBackend::Response refused = TestBackend::json(R"({"success":false,"message":"服务维护中"})");
    for (const char *path : {"/api/get-repair-stats.php", "/api/get-statistics.php", "/api/get-finance-stats.php",
                             "/api/get-dashboard-stats.php"})
        backend.on("GET", path, refused);
    auto held = std::make_shared<HeldReply>();
    const auto releaseAtExit = HeldReply::releasedAtExit(held);
    const TestBackend::Handler heldStore = HeldReply::route(held, [refused](const TestBackend::Request &) { return refused; });
    // The second bundle is the forced one: its reads carry a time stamp.
    backend.on("GET", "/api/get-store-simple.php", [heldStore, refused](const TestBackend::Request &request) {
        return request.hasQuery("t") ? heldStore(request) : refused;
    });
    DashboardLoadOptions options = fast();
    options.watchdog = 60000ms;
    options.silentRetry = 60000ms;
    DashboardLoadCycle *c = cycle(options);
    QCoro::Task<void> running = c->load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held->hasArrived(); }, 20000));
    c->fireWatchdogForTesting();
    EXPECT_EQ(c->loadError().value_or(QString()),
              QStringLiteral("首页数据加载失败。店铺信息、今日数据、本月数据、维修数据：服务维护中"));
    held->release();
    runTask(std::move(running));
}

// The backend refuses every connection while a cached home is shown: the banner names the failed parts within
// the watchdog's time (the reads are retried by the client and once more by the service).
TEST_F(DashboardLoadCycleTest, ARefusingBackendGivesTheStaleDataBannerWithinTheWatchdogTime)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"can_view_cost":0})");
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1_12"),
                                jsonObj(R"({"store":{"name":"Cached"},"today":{"sales":1},"month":{},"repair":{}})")));
    backend.stop();
    DashboardLoadOptions options = fast();
    options.watchdog = 12000ms;
    options.silentRetry = 60000ms;
    DashboardLoadCycle *c = cycle(options);
    runTask(c->bootstrapInitialLoad());
    const QString banner = c->loadError().value_or(QString());
    EXPECT_TRUE(banner.startsWith(QStringLiteral("首页数据更新失败，当前显示上次数据。店铺信息、今日数据、本月数据、维修数据：")))
        << banner.toStdString();
    EXPECT_EQ(shownStore(c), QStringLiteral("Cached"));
    EXPECT_FALSE(c->isLoading());
}
