// The home bundle against the test backend: the seven reads and their queries, the forced time stamp, the batch
// form of today and month, and the retry with its failure markers.
#include "core/auth/session_fixture.h"
#include "features/dashboard/data/dashboard_service.h"
#include "support/held_reply.h"

using namespace std::chrono_literals;

namespace {
namespace dashboard_service_test {

const std::string statsPath = "/api/get-dashboard-stats.php";
const std::string financePath = "/api/get-finance-stats.php";

// Runs the service over canned replies for store 12. Each test replaces the route it cares about,
// calls fetch() and then judges the bundle together with the requests the backend recorded.
class DashboardServiceTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the store and the routes below build on it. A test
        // may register one of these paths again, and its later reply is the one served.
        SessionFixture::SetUp();
        storeBoss(QStringLiteral("12"));
        for (const char *path : {"/api/get-store-simple.php", "/api/get-repair-stats.php", "/api/get-statistics.php",
                                 "/api/get-finance-stats.php"})
            backend.on("GET", path, TestBackend::json(R"({"success":true,"data":{"name":"x","pendingCount":1}})"));
        // This body has neither a batch mark nor today and month halves, so a plain fetch falls
        // back to single reads of the figures.
        backend.on("GET", statsPath, TestBackend::json(R"({"success":true,"data":{"sales":3}})"));
    }

    DashboardBundle fetch(bool force = false) { return runTask(service.fetchBundle(QStringLiteral("12"), force)); }

    // The fixed clock makes every date in a query predictable, and a leap-year February shows that
    // the month's length is computed. The short pause keeps the repeat of a failed read from
    // slowing the tests.
    DashboardServiceOptions options()
    {
        DashboardServiceOptions options;
        options.retryPause = 5ms;
        options.now = [] { return QDateTime(QDate(2024, 2, 10), QTime(9, 30)); };
        return options;
    }
    // Built with the fixture object, so options() runs before SetUp(). It must not depend on the
    // session or the routes.
    DashboardService service{nullptr, options()};
};

} // namespace dashboard_service_test
using dashboard_service_test::DashboardServiceTest;
} // namespace

TEST_F(DashboardServiceTest, AsksTheMonthAndAllTimeFinanceOfTheLocalDate)
{
    const DashboardBundle bundle = fetch();
    EXPECT_FALSE(DashboardService::isFailureMarker(bundle.store));
    const auto finance = backend.requestsTo(dashboard_service_test::financePath);
    ASSERT_EQ(finance.size(), 2u);
    // The two finance reads may arrive in either order, so they are told apart by their period. If
    // the first one is "all", the month read is taken from index 1.
    const auto &month = finance.at(0).queryValue("period") == "month" ? finance.at(0) : finance.at(1);
    const auto &all = finance.at(0).queryValue("period") == "all" ? finance.at(0) : finance.at(1);
    EXPECT_EQ(month.queryValue("start_date"), "2024-02-01");
    // The range runs to the end of the month and not to the clock's day: 10 February 2024 gives
    // the 29th.
    EXPECT_EQ(month.queryValue("end_date"), "2024-02-29");
    EXPECT_EQ(month.queryValue("year"), "2024");
    EXPECT_EQ(month.queryValue("month"), "2");
    EXPECT_EQ(month.queryValue("store_id"), "store_user_12");
    EXPECT_EQ(all.queryValue("start_date"), "2000-01-01");
    EXPECT_EQ(all.queryValue("end_date"), "2024-02-29");
    EXPECT_FALSE(backend.requestsTo("/api/get-repair-stats.php").front().hasQuery("user_id"));
    // The batch reply is not in batch form: today and month are read one by one.
    EXPECT_EQ(backend.countTo(dashboard_service_test::statsPath), 4);
}

TEST_F(DashboardServiceTest, AForcedCallStampsEveryReadAlikeAndSkipsTheCache)
{
    // Fills the read cache first. Without it the forced call would have to ask the backend anyway
    // and would prove nothing about skipping the cache.
    fetch();
    backend.clearRequests();
    fetch(true);
    // A set folds equal stamps into one entry, so a size of 1 after nine reads means that they all
    // carried the same value.
    std::set<std::string> stamps;
    int reads = 0;
    for (const auto &request : backend.requests()) {
        ++reads;
        EXPECT_TRUE(request.hasQuery("t")) << request.path;
        stamps.insert(request.queryValue("t"));
    }
    EXPECT_EQ(reads, 9) << "store, batch, today, month, repair, inventory, two finance reads, all-time";
    EXPECT_EQ(stamps.size(), 1u);
    backend.clearRequests();
    fetch();
    EXPECT_EQ(backend.requests().size(), 0u) << "unforced reads come from the read cache";
}

TEST_F(DashboardServiceTest, AnEmptyReplyIsAskedOnceMoreThenMarked)
{
    backend.on("GET", "/api/get-repair-stats.php", TestBackend::json("{}"));
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":false,"message":"店铺不存在"})"));
    const DashboardBundle bundle = fetch();
    // One first read and one repeat. An empty object counts as a failure although the request
    // itself succeeded, and the marker then carries the general text because the reply offers no
    // message.
    EXPECT_EQ(backend.countTo("/api/get-repair-stats.php"), 2);
    EXPECT_EQ(bundle.repair, jsonObj(R"({"__load_failed":true,"__load_error":"首页数据暂时未返回，请重试"})"));
    // The client raises a reply that states a failure: it is asked again and marked with the backend's words.
    EXPECT_EQ(backend.countTo("/api/get-store-simple.php"), 2);
    EXPECT_EQ(bundle.store, jsonObj(R"({"__load_failed":true,"__load_error":"店铺不存在"})"));
}

// The home page went away (its load cycle abandons the service's repeats) while a read was still out: that read
// fails afterwards and is not asked again, in this test or against whatever backend the client talks to next.
TEST_F(DashboardServiceTest, AReadAbandonedWhileItIsOutIsNotAskedAgain)
{
    auto held = std::make_shared<HeldReply>();
    const auto release = HeldReply::releasedAtExit(held);
    backend.on("GET", "/api/get-store-simple.php", HeldReply::route(held, [](const TestBackend::Request &) {
        return TestBackend::json(R"({"success":false,"message":"店铺服务异常"})");
    }));
    // The task is started but not awaited, so the test can act while the store read is out. The
    // order matters: the request arrives, the repeats are abandoned, and then the failing reply is
    // let go.
    QCoro::Task<DashboardBundle> fetching = service.fetchBundle(QStringLiteral("12"));
    ASSERT_TRUE(waitUntil([&] { return held->hasArrived(); }));
    service.abandonPending();
    held->release();
    const DashboardBundle bundle = runTask(std::move(fetching));
    EXPECT_TRUE(DashboardService::isFailureMarker(bundle.store));
    // The same kind of failure is asked twice in the test above. Here the count stays at 1, yet
    // the bundle still completes with a marker for the store.
    EXPECT_EQ(backend.countTo("/api/get-store-simple.php"), 1);
}

TEST_F(DashboardServiceTest, TakesTheBatchFormOnlyWhenBothHalvesHoldFigures)
{
    backend.on("GET", dashboard_service_test::statsPath, [](const TestBackend::Request &request) {
        if (request.queryValue("periods") == "today,month")
            return TestBackend::json(R"({"success":true,"batch":1,"data":{"today":{"sales":null},"month":{"inventoryCount":0}}})");
        return TestBackend::json(R"({"success":true,"data":{"sales":1}})");
    });
    DashboardBundle bundle = fetch(true);
    // Each half is wrapped again as a reply of its own and tagged with batch_source. A null and a
    // 0 both count as figures here, so the presence of the key decides and not its value.
    EXPECT_EQ(bundle.today, jsonObj(R"({"success":true,"batch_source":true,"data":{"sales":null}})"));
    EXPECT_EQ(bundle.month, jsonObj(R"({"success":true,"batch_source":true,"data":{"inventoryCount":0}})"));

    // The text "1" is accepted as the batch mark but the text "true" is not. One half without a
    // known figure, such as "amount", refuses the whole batch, and so does a stated failure. A
    // reply without a success key can still be taken.
    const struct {
        const char *reply;
        bool taken;
    } cases[] = {
        {R"({"batch":"true","data":{"today":{"sales":1},"month":{"sales":1}}})", false},
        {R"({"batch":"1","data":{"today":{"sales":1},"month":{"sales":1}}})", true},
        {R"({"batch":true,"data":{"today":{"amount":1},"month":{"sales":1}}})", false},
        {R"({"success":false,"batch":true,"data":{"today":{"sales":1},"month":{"sales":1}}})", false},
        {R"({"__load_failed":true,"__load_error":"x"})", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DashboardService::extractBatchTodayMonth(jsonObj(c.reply)).has_value(), c.taken) << c.reply;
}
