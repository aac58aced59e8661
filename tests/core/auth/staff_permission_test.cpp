// Staff rights: the decision table over stored records, the shared 30 s refresh against the test backend, and
// the home summary handed to the widget bridge.
#include "core/auth/session_fixture.h"
#include "core/storage/app_storage_keys.h"
#include "core/auth/staff_permission.h"
#include "core/widget_support/dashboard_home_widget_sync.h"

#include <QObject>

using namespace std::string_view_literals;

namespace {

class StaffPermissionTest : public SessionFixture
{
};

// One row of the decision table: the records stored beforehand, the right asked for and the
// expected answer. userExtra goes into the user record for both kinds of account. The key may be a
// plain string as well as a StaffPermissionKeys constant, as the last rows show.
struct RightCase {
    const char *name;
    bool staff;
    const char *staffRecord; // staff accounts only
    const char *userExtra;
    std::string_view key;
    bool expected;
};

} // namespace

// Example: the row "staff record wins (deny)" stores can_delete false in the staff record and true
// in the user record, and the answer is false because the staff record is asked first. With
// nothing in the staff record the user record decides, and with nothing in either the default for
// the kind of account does.
TEST_F(StaffPermissionTest, DecidesEachRightFromTheStoredRecords)
{
    // A value that is neither a clear yes nor a clear no counts as not stored, so the default
    // stands. That is why "y" leaves delete denied for staff while an empty can_sell leaves
    // selling allowed.
    const RightCase cases[] = {
        // A boss holds every right; only a stored cost-view denial is obeyed.
        {"boss add", false, "{}", "{}", StaffPermissionKeys::canAddInventory, true},
        {"boss sell", false, "{}", "{}", StaffPermissionKeys::canSell, true},
        {"boss delete", false, "{}", "{}", StaffPermissionKeys::canDelete, true},
        {"boss manage deletion", false, "{}", "{}", StaffPermissionKeys::canManageDeletion, true},
        {"boss cost", false, "{}", "{}", StaffPermissionKeys::canViewCost, true},
        {"boss stored delete denial ignored", false, "{}", R"({"can_delete":false})", StaffPermissionKeys::canDelete, true},
        {"boss cost denied by field", false, "{}", R"({"can_view_cost":false})", StaffPermissionKeys::canViewCost, false},
        {"boss cost denied in map", false, "{}", R"({"permissions":{"view_cost":"0"}})", StaffPermissionKeys::canViewCost, false},
        // A staff member with nothing stored may add and sell only.
        {"staff add", true, "{}", "{}", StaffPermissionKeys::canAddInventory, true},
        {"staff sell", true, "{}", "{}", StaffPermissionKeys::canSell, true},
        {"staff delete", true, "{}", "{}", StaffPermissionKeys::canDelete, false},
        {"staff manage deletion", true, "{}", "{}", StaffPermissionKeys::canManageDeletion, false},
        {"staff cost", true, "{}", "{}", StaffPermissionKeys::canViewCost, false},
        {"staff cost from JSON text", true, R"({"permissions":"{\"view_cost\":\"1\"}"})", "{}", StaffPermissionKeys::canViewCost, true},
        // Loose values.
        {"number 2 allows", true, R"({"can_delete":2})", "{}", StaffPermissionKeys::canDelete, true},
        {"YES allows", true, R"({"can_delete":" YES "})", "{}", StaffPermissionKeys::canDelete, true},
        {"true allows", true, R"({"can_delete":true})", "{}", StaffPermissionKeys::canDelete, true},
        {"0 denies", true, R"({"can_sell":0})", "{}", StaffPermissionKeys::canSell, false},
        {"-1 denies", true, R"({"can_sell":-1})", "{}", StaffPermissionKeys::canSell, false},
        {"no denies", true, R"({"can_sell":"no"})", "{}", StaffPermissionKeys::canSell, false},
        {"false denies", true, R"({"can_sell":false})", "{}", StaffPermissionKeys::canSell, false},
        {"y is no answer", true, R"({"can_delete":"y","can_sell":"y"})", "{}", StaffPermissionKeys::canDelete, false},
        {"empty is no answer", true, R"({"can_sell":""})", "{}", StaffPermissionKeys::canSell, true},
        // Precedence: staff record over user record, direct field over rights map.
        {"staff record wins (allow)", true, R"({"can_delete":true})", R"({"can_delete":false})", StaffPermissionKeys::canDelete, true},
        {"staff record wins (deny)", true, R"({"can_delete":false})", R"({"can_delete":true})", StaffPermissionKeys::canDelete, false},
        {"user record used when staff says nothing", true, "{}", R"({"permissions":{"delete":1}})", StaffPermissionKeys::canDelete, true},
        {"field wins over map", true, R"({"can_sell":false,"permissions":{"sell":true}})", "{}", StaffPermissionKeys::canSell, false},
        // Aliases.
        {"map alias candelete", true, R"({"permissions":{"candelete":1}})", "{}", StaffPermissionKeys::canDelete, true},
        {"field alias manageDeletion", true, R"({"manageDeletion":"yes"})", "{}", StaffPermissionKeys::canManageDeletion, true},
        {"map alias deletion", true, R"({"permissions":{"deletion":"true"}})", "{}", StaffPermissionKeys::canManageDeletion, true},
        {"other key in camel case", true, R"({"permissions":{"canExportData":1}})", "{}", "can_export_data"sv, true},
        {"other key without underscores", true, R"({"permissions":{"canexportdata":1}})", "{}", "can_export_data"sv, true},
    };
    for (const RightCase &c : cases) {
        // Closes the store opened by SetUp or by the row before, so no record of an earlier row
        // can decide this one.
        AppStorage::resetForTesting();
        // The row's name is also the directory of its store, so two rows with the same name would
        // share one.
        runTask(AppStorage::initForTesting(dir.path() + QLatin1Char('/') + QString::fromUtf8(c.name),
                                           std::make_unique<MemorySecretStore>()));
        if (c.staff)
            storeStaff(QStringLiteral("12"), QStringLiteral("77"), c.staffRecord, c.userExtra);
        else
            storeBoss(QStringLiteral("12"), c.userExtra);
        // The stored user record is passed as the overlay too, so here the overlay adds nothing of
        // its own. The name is printed on failure, since the loop goes on to the next row.
        EXPECT_EQ(resolveStaffPermission(AppStorage::userInfo(), c.key), c.expected) << c.name;
    }
}

// These checks take no arguments and answer from the stored session. The boss is stored over the
// staff session without a reset between them, so a staff denial that still had effect would show
// in the second half.
TEST_F(StaffPermissionTest, ChecksFollowTheAcceptanceRules)
{
    storeStaff();
    EXPECT_TRUE(checkAddInventoryPermission());
    EXPECT_TRUE(checkSellPermission());
    EXPECT_FALSE(checkDeletePermission());
    EXPECT_FALSE(checkManageDeletionPermission());
    EXPECT_FALSE(checkViewCostPermission());

    storeBoss();
    EXPECT_TRUE(checkAddInventoryPermission());
    EXPECT_TRUE(checkSellPermission());
    EXPECT_TRUE(checkDeletePermission());
    EXPECT_TRUE(checkManageDeletionPermission());
    EXPECT_TRUE(checkViewCostPermission());
}

// The same store gives both answers: denied by default without an overlay, allowed with one. The
// overlay names the right by the short field "delete", outside any permissions map, and the text
// "1" counts as yes.
TEST_F(StaffPermissionTest, OverlayArgumentLaysOverTheStoredUserRecord)
{
    storeStaff();
    EXPECT_FALSE(resolveStaffPermission(std::nullopt, StaffPermissionKeys::canDelete));
    EXPECT_TRUE(resolveStaffPermission(jsonObj(R"({"delete":"1"})"), StaffPermissionKeys::canDelete));
}

// The map may be an object or JSON text with blanks around it. Whatever does not end up as an
// object gives an empty map instead of an exception, so callers need no error path.
TEST_F(StaffPermissionTest, ParsesTheRightsMapLoosely)
{
    EXPECT_EQ(parsePermissionMap(jsonObj(R"({"permissions":{"sell":1}})")), jsonObj(R"({"sell":1})"));
    EXPECT_EQ(parsePermissionMap(jsonObj(R"({"permissions":" {\"sell\":1} "})")), jsonObj(R"({"sell":1})"));
    // Valid JSON text, but an array and not an object.
    EXPECT_TRUE(parsePermissionMap(jsonObj(R"({"permissions":"[1,2]"})")).empty());
    EXPECT_TRUE(parsePermissionMap(jsonObj(R"({"permissions":"{broken"})")).empty());
    EXPECT_TRUE(parsePermissionMap(jsonObj(R"({"permissions":"  "})")).empty());
    // A real array, not text, is turned down as well.
    EXPECT_TRUE(parsePermissionMap(jsonObj(R"({"permissions":[1]})")).empty());
}

// Covers both halves of a refresh: two overlapping calls cost one request, and the answer is
// merged into the stored records without changing whose store the session works on.
TEST_F(StaffPermissionTest, ConcurrentRefreshesShareOneRequestAndStoreTheFetchedRights)
{
    // An old name is stored first, so finding the new one later proves that the record was
    // updated.
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"name":"旧名"})");
    // The record sits under data.user here, while other tests put it straight into data; the
    // refresh reads both shapes.
    TestBackend::Response reply = TestBackend::json(
        R"({"success":true,"data":{"user":{"id":"77","boss_user_id":"12","name":"小王","phone":"139",)"
        R"("permissions":{"delete":"1","manage_deletion":0}}}})");
    // Keeps the first request open long enough for the second call to find it running.
    reply.delayMs = 120;
    backend.on("GET", "/api/get-user-info.php", reply);

    auto first = refreshStaffPermissionsIfNeeded();
    // Called before the first task is awaited. Awaiting the first one here would make the calls
    // follow each other, and the second would then be answered by the 30 s rule instead of by
    // sharing.
    auto second = refreshStaffPermissionsIfNeeded();
    EXPECT_TRUE(runTask(std::move(first)));
    EXPECT_TRUE(runTask(std::move(second)));
    ASSERT_EQ(backend.countTo("/api/get-user-info.php"), 1);
    const auto sent = backend.requestsTo("/api/get-user-info.php").front();
    // The request carries the boss's id 12, which a staff session stores as its user id, and not
    // the staff id 77.
    EXPECT_EQ(sent.queryValue("user_id"), "12");
    EXPECT_FALSE(sent.queryValue("t").empty());

    EXPECT_TRUE(checkDeletePermission());
    EXPECT_FALSE(checkManageDeletionPermission());
    // The answer's own id is 77, yet the session's user id must stay 12. If 77 were taken over,
    // the store id below would change with it and point to another store.
    EXPECT_EQ(AppStorage::userId(), QStringLiteral("12"));
    EXPECT_EQ(AppStorage::storeId(), QStringLiteral("store_user_12"));
    const json::object staff = AppStorage::staffInfo().value_or(json::object());
    EXPECT_EQ(valueText(staff.at("id")), QStringLiteral("77"));
    EXPECT_EQ(valueText(staff.at("boss_user_id")), QStringLiteral("12"));
    EXPECT_EQ(valueText(staff.at("name")), QStringLiteral("小王"));
    EXPECT_EQ(valueText(staff.at("phone")), QStringLiteral("139"));
    const json::object rights = parsePermissionMap(staff);
    // The answer sent manage_deletion as the number 0. It is stored under the full name
    // can_manage_deletion and as a boolean, so the stored map is in one form whatever the server
    // used.
    EXPECT_EQ(rights.at("can_manage_deletion"), json::value(false));
    const json::object user = AppStorage::userInfo().value_or(json::object());
    // The staff id and the user type must survive in the user record, since they mark the session
    // as a staff member's.
    EXPECT_EQ(valueText(user.at("staff_id")), QStringLiteral("77"));
    EXPECT_EQ(valueText(user.at("user_type")), QStringLiteral("staff"));
}

// The clock starts at 1,000,000 ms. At 1,029,000 the last refresh is 29 s old and no request goes
// out; a forced one at the same moment does send. At 1,059,000, exactly 30 s after that, an
// unforced call sends again.
TEST_F(StaffPermissionTest, RefreshKeepsThirtySecondsUnlessForced)
{
    qint64 now = 1'000'000;
    // Replaces the clock of the refresh state, so the 30 s pass without waiting. It reads the
    // local variable by reference, so each += below counts at once.
    resetStaffPermissionStateForTesting([&now] { return now; });
    storeStaff();
    backend.on("GET", "/api/get-user-info.php", TestBackend::json(R"({"success":true,"data":{"id":"77","boss_user_id":"12"}})"));

    EXPECT_TRUE(runTask(refreshStaffPermissionsIfNeeded()));
    now += 29'000;
    // True although nothing is sent: rights that are still fresh count as a successful refresh.
    EXPECT_TRUE(runTask(refreshStaffPermissionsIfNeeded()));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 1);
    EXPECT_TRUE(runTask(refreshStaffPermissionsIfNeeded(true)));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 2);
    now += 30'000;
    EXPECT_TRUE(runTask(refreshStaffPermissionsIfNeeded()));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 3);
}

// Three calls overlap but make two requests. The forced one does not settle for the plain request
// already under way, as that may have been answered from older rights, and the third call starts
// none of its own.
TEST_F(StaffPermissionTest, ForcedRefreshSendsItsOwnRequestAndLaterCallersJoinIt)
{
    storeStaff();
    TestBackend::Response reply = TestBackend::json(R"({"success":true,"data":{"id":"77","boss_user_id":"12"}})");
    // All three calls must be made while the requests are still open, otherwise nothing could be
    // joined.
    reply.delayMs = 100;
    backend.on("GET", "/api/get-user-info.php", reply);

    auto plain = refreshStaffPermissionsIfNeeded();
    auto forced = refreshStaffPermissionsIfNeeded(true);
    auto joining = refreshStaffPermissionsIfNeeded();
    EXPECT_TRUE(runTask(std::move(plain)));
    EXPECT_TRUE(runTask(std::move(forced)));
    EXPECT_TRUE(runTask(std::move(joining)));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 2);
}

// A refresh that brings no record reports false and leaves the stored staff record exactly as it
// was, so a bad answer cannot take away or grant a right.
TEST_F(StaffPermissionTest, RefreshWithoutDataOrForABossStoresNothing)
{
    storeStaff();
    // Compared as a whole record, so a field added or dropped by a failed refresh would show too.
    const json::object before = AppStorage::staffInfo().value_or(json::object());
    // An answer with neither a success flag nor data.
    backend.on("GET", "/api/get-user-info.php", TestBackend::json("{}"));
    EXPECT_FALSE(runTask(refreshStaffPermissionsIfNeeded()));
    EXPECT_EQ(AppStorage::staffInfo().value_or(json::object()), before);

    backend.on("GET", "/api/get-user-info.php", TestBackend::json(R"({"success":false,"message":"查询失败"})"));
    EXPECT_FALSE(runTask(refreshStaffPermissionsIfNeeded()));
    EXPECT_EQ(AppStorage::staffInfo().value_or(json::object()), before);

    // Forgets the staff requests, so the count below belongs to the boss alone.
    backend.clearRequests();
    storeBoss();
    // Even a forced refresh sends nothing for a boss.
    EXPECT_FALSE(runTask(refreshStaffPermissionsIfNeeded(true)));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 0);
}

// Walks one store through the cases in order: logged out, no cache, unusable cache, shared cache,
// then the user's own cache. The two counters add up over the whole test, so each step relies on
// the counts before it.
TEST_F(StaffPermissionTest, HandsTheCachedHomeSummaryToTheBridge)
{
    std::vector<HomeWidgetSummary> synced;
    int cleared = 0;
    auto &bridge = DashboardHomeWidgetSync::instance();
    // Context object of both connections. The bridge is process-wide and outlives the test; guard
    // is destroyed before synced and cleared, which ends the connections while the captured
    // variables still exist.
    QObject guard;
    QObject::connect(&bridge, &DashboardHomeWidgetSync::summarySynced, &guard,
                     [&](const HomeWidgetSummary &summary) { synced.push_back(summary); });
    QObject::connect(&bridge, &DashboardHomeWidgetSync::summaryCleared, &guard, [&] { ++cleared; });

    // Logged out: cleared only when asked to.
    runTask(syncHomeWidgetSummaryFromCacheIfPossible(false));
    EXPECT_EQ(cleared, 0);
    runTask(syncHomeWidgetSummaryFromCacheIfPossible(true));
    EXPECT_EQ(cleared, 1);

    // No cache for the user.
    storeBoss(QStringLiteral("12"), R"({"can_view_cost":"0","name":"老板"})");
    // Without a cache and without being asked to clear, the bridge hears nothing, so the count
    // stays at 1.
    runTask(syncHomeWidgetSummaryFromCacheIfPossible(false));
    EXPECT_EQ(cleared, 1);
    // An entry is present, but store is an array and today is text. It yields no summary and is
    // treated like a missing cache: cleared on request, never handed over half-filled.
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1_12"), jsonObj(R"({"store":[],"today":"x","ts":1})")));
    runTask(syncHomeWidgetSummaryFromCacheIfPossible(true));
    EXPECT_EQ(cleared, 2);
    EXPECT_TRUE(synced.empty());

    // The shared key stands in when the per-user one is absent.
    runTask(AppStorage::remove(QStringLiteral("cache_dashboard_v1_12")));
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1"),
                                jsonObj(R"({"store":{"shop_name":"旗舰店"},"today":{"sales":3},"month":{"sales":40}})")));
    // The summary joins two sources: the shop name and figures come from the cache, the cost right
    // from the user record stored above, where can_view_cost is "0".
    runTask(syncHomeWidgetSummaryFromCacheIfPossible(false));
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].storeName, QStringLiteral("旗舰店"));
    EXPECT_FALSE(synced[0].canViewCost);
    EXPECT_EQ(synced[0].language, QStringLiteral("zh"));
    EXPECT_EQ(synced[0].today, jsonObj(R"({"sales":3})"));
    EXPECT_EQ(synced[0].month, jsonObj(R"({"sales":40})"));

    // Without a store name anywhere but the user's own name.
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1_12"), jsonObj(R"({"today":{"sales":1}})")));
    // The shared entry with its shop name is still stored, but the user's own entry now exists and
    // is used alone. The name therefore falls back to the user's and not to the shared shop name,
    // and the store part stays empty.
    runTask(syncHomeWidgetSummaryFromCacheIfPossible(false));
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[1].storeName, QStringLiteral("老板"));
    EXPECT_TRUE(synced[1].store.empty());
}

// Logging out while a request is open must win over its answer; otherwise a late success would
// write a user back into a store that was just cleared.
TEST_F(StaffPermissionTest, ARefreshAnsweredAfterLogoutStoresNothing)
{
    storeStaff();
    TestBackend::Response reply = TestBackend::json(R"({"success":true,"data":{"id":"77","boss_user_id":"12"}})");
    reply.delayMs = 120;
    backend.on("GET", "/api/get-user-info.php", reply);

    auto refresh = refreshStaffPermissionsIfNeeded();
    // Makes sure that the request has reached the backend before the logout. Clearing earlier
    // could test a refresh that never sent anything. The 120 ms delay then leaves time for the
    // logout to come before the answer.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") == 1; }, 20000));
    runTask(AppStorage::clearAuth());
    // The backend answers with success, but the refresh reports false because its session is gone.
    EXPECT_FALSE(runTask(std::move(refresh)));
    EXPECT_FALSE(AppStorage::userInfo().has_value());
    EXPECT_TRUE(AppStorage::userId().isEmpty());
}
