// The profile service against the test backend: the four figures loaded side by side, each retried or
// replaced by a failure marker on its own.
#include "core/auth/session_fixture.h"
#include "core/network/api_exception.h"
#include "features/profile/data/profile_service.h"

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {
namespace profile_service_test {

// Runs fetchMiniStats and fetchUserInfo against routes registered on the test backend, then checks
// both the JSON they return and the requests that arrived. SetUp stores a boss with id 12 and
// gives four of the paths a successful reply; a test overrides just the routes it is about before
// it starts a load. stats() runs the load to its end and errorOf() reads a failure marker out of
// the result. The backend's request log is what proves retries, fallbacks and cache hits, since
// the returned figures alone would not show them.
const std::string dashboardPath = "/api/get-dashboard-stats.php";
const std::string customersPath = "/api/get-customers.php";
const std::string staffV3Path = "/api/get-staff-list-v3-with-boss.php";
// SetUp registers no route for this path. The tests that expect the v3 list to be given up for
// this one add it themselves.
const std::string staffPath = "/api/get-staff-list.php";
const std::string inventoryPath = "/api/get-inventory-status.php";

class ProfileServiceTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // This id matches the one stats() passes. fetchUserInfo takes no id, so the user_id 12 its
        // test expects comes from this stored boss.
        storeBoss(QStringLiteral("12"));
        backend.on("GET", dashboardPath, TestBackend::json(R"({"success":true,"data":{"sales":9}})"));
        backend.on("GET", customersPath, TestBackend::json(R"({"success":true,"data":[{"id":1}]})"));
        backend.on("GET", staffV3Path, TestBackend::json(R"({"success":true,"data":[{"id":7}]})"));
        backend.on("GET", inventoryPath, TestBackend::json(R"({"success":true,"data":{"in_stock":3}})"));
    }

    json::object stats() { return runTask(service.fetchMiniStats(QStringLiteral("12"))); }
    static QString errorOf(const json::object &stats, std::string_view part)
    {
        const json::object &marker = stats.at(part).as_object();
        // EXPECT_TRUE reports a part that is no marker but does not stop; the lookup of the
        // message below then throws if the key is absent.
        EXPECT_TRUE(ProfileService::isLoadFailure(marker)) << part;
        return valueText(marker.at("__load_error"));
    }

    ProfileService service{nullptr, 10ms};
};

} // namespace profile_service_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using profile_service_test::ProfileServiceTest;
} // namespace

TEST_F(ProfileServiceTest, LoadsTheFourFiguresSideBySide)
{
    // Each answer waits until all four loads have arrived: one after another, the first would wait in vain.
    struct Meeting {
        // The handlers block while they wait, so they have to run on several threads at once; this
        // lock guards both counters.
        std::mutex lock;
        std::condition_variable arrived;
        int count = 0;
        // Counts the handlers whose wait ended with all four present. Loads run one after another
        // would also bring count to 4, but the first three would time out and just the last would
        // succeed, leaving 1 here.
        int sawAll = 0;
    };
    // Shared with the handlers, because the backend keeps them registered after this loop has
    // ended.
    const auto meeting = std::make_shared<Meeting>();
    for (const auto &path : {profile_service_test::dashboardPath, profile_service_test::customersPath, profile_service_test::staffV3Path, profile_service_test::inventoryPath}) {
        backend.on("GET", path, [meeting](const TestBackend::Request &) {
            std::unique_lock held(meeting->lock);
            ++meeting->count;
            meeting->arrived.notify_all();
            // The wait gives up the lock, which lets the other handlers in to count themselves.
            // The 5 s limit turns a sequential load into a failed expectation instead of a hang.
            if (meeting->arrived.wait_for(held, std::chrono::seconds(5), [&] { return meeting->count >= 4; }))
                ++meeting->sawAll;
            return TestBackend::json(R"({"success":true,"data":{"n":1}})");
        });
    }
    const json::object result = stats();
    {
        std::lock_guard held(meeting->lock);
        EXPECT_EQ(meeting->sawAll, 4) << "the four loads run side by side";
    }

    std::vector<std::string> keys;
    for (const auto &field : result)
        keys.emplace_back(field.key());
    // The object iterates in insertion order, so this checks the order of the figures as well as
    // their names, whichever reply came first.
    EXPECT_EQ(keys, (std::vector<std::string>{"dashboard", "customers", "staff", "inventory_status"}));
    for (const auto &field : result)
        EXPECT_FALSE(ProfileService::isLoadFailure(field.value().as_object())) << field.key();

    const auto dashboard = backend.requestsTo(profile_service_test::dashboardPath).front();
    EXPECT_EQ(dashboard.queryValue("user_id"), "12");
    EXPECT_EQ(dashboard.queryValue("period"), "month");
    // Customers and inventory are asked by store: user id 12 becomes store_user_12. The dashboard
    // and the staff list get the plain user_id.
    EXPECT_EQ(backend.requestsTo(profile_service_test::customersPath).front().queryValue("store_id"), "store_user_12");
    EXPECT_EQ(backend.requestsTo(profile_service_test::inventoryPath).front().queryValue("store_id"), "store_user_12");
    EXPECT_EQ(backend.requestsTo(profile_service_test::staffV3Path).front().queryValue("user_id"), "12");
    EXPECT_EQ(backend.countTo(profile_service_test::staffPath), 0);

    // Within 20 s the figures come from the read cache.
    stats();
    EXPECT_EQ(backend.countTo(profile_service_test::dashboardPath), 1);
}

TEST_F(ProfileServiceTest, EachFigureFailsOnItsOwn)
{
    // The two refusals carry different messages, so the marker's text shows which one was kept:
    // the second, from the retry.
    backend.onSequence("GET", profile_service_test::dashboardPath,
                       {TestBackend::json(R"({"success":false,"message":"统计维护中"})", 400),
                        TestBackend::json(R"({"success":false,"message":"统计暂停服务"})", 400)});
    // The 404 sends the staff load on to the older list. Its row has id 8 where SetUp's v3 row has
    // 7, so the id tells which list answered.
    backend.on("GET", profile_service_test::staffV3Path, TestBackend::json(R"({"success":false,"message":"没有此接口"})", 404));
    backend.on("GET", profile_service_test::staffPath, TestBackend::json(R"({"success":true,"data":[{"id":8}]})"));
    // An empty object carries no message of its own, so the marker has to hold the service's own
    // text.
    backend.on("GET", profile_service_test::inventoryPath, TestBackend::json("{}"));

    const json::object result = stats();
    EXPECT_EQ(errorOf(result, "dashboard"), QStringLiteral("统计暂停服务"));
    EXPECT_EQ(backend.countTo(profile_service_test::dashboardPath), 2);
    EXPECT_TRUE(backend.requestsTo(profile_service_test::dashboardPath).back().hasQuery("t")) << "the retry bypasses the cached copy";
    EXPECT_FALSE(ProfileService::isLoadFailure(result.at("customers").as_object()));
    EXPECT_EQ(valueText(result.at("staff").at("data").as_array().at(0).at("id")), QStringLiteral("8"));
    EXPECT_EQ(errorOf(result, "inventory_status"), QStringLiteral("个人中心数据暂时未返回，请重试"));
}

TEST_F(ProfileServiceTest, RetriesAnEmptyFigureAndTakesTheSecondAnswer)
{
    backend.onSequence("GET", profile_service_test::dashboardPath, {TestBackend::json("{}"), TestBackend::json(R"({"success":true,"data":{"sales":5}})")});
    backend.on("GET", profile_service_test::staffV3Path, TestBackend::json("{}"));
    backend.on("GET", profile_service_test::staffPath, TestBackend::json("{}"));

    const json::object result = stats();
    EXPECT_EQ(valueText(result.at("dashboard").at("data").at("sales")), QStringLiteral("5"));
    EXPECT_EQ(errorOf(result, "staff"), QStringLiteral("个人中心数据暂时未返回，请重试"));
    // For staff the older list takes the place of a retry: both lists answer empty, and each is
    // asked once before the marker is set.
    EXPECT_EQ(backend.countTo(profile_service_test::staffV3Path), 1);
    EXPECT_EQ(backend.countTo(profile_service_test::staffPath), 1);
}

TEST_F(ProfileServiceTest, FetchUserInfoReturnsTheReplyAndPassesFailuresOn)
{
    backend.on("GET", "/api/get-user-info.php", TestBackend::json(R"({"success":true,"data":{"id":12,"nickname":"老板"}})"));
    const json::object reply = runTask(service.fetchUserInfo());
    EXPECT_EQ(valueText(reply.at("data").at("nickname")), QStringLiteral("老板"));
    const auto sent = backend.requestsTo("/api/get-user-info.php").front();
    EXPECT_EQ(sent.queryValue("user_id"), "12");
    EXPECT_TRUE(sent.hasQuery("t"));

    // Registering the path again replaces the earlier route. Unlike fetchMiniStats, which turns a
    // refusal into a marker, this call lets the exception reach its caller.
    backend.on("GET", "/api/get-user-info.php", TestBackend::json(R"({"success":false,"message":"无权限"})", 403));
    EXPECT_THROW(runTask(service.fetchUserInfo()), ApiException);
}
