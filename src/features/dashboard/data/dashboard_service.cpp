/*
 * Fills one bundle from several concurrent coroutine reads, turning an ordinary read failure into
 * a marker object. fetchBundle takes one clock reading, builds the queries from it, starts the
 * reads and only then awaits them. Today's and the month's figures go through fetchTodayAndMonth,
 * which tries one combined request and falls back to two single ones. Each request passes through
 * safeGet, which repeats it once after a pause. The coroutines share a Pending record by
 * shared_ptr: raising its epoch tells those already running to stop repeating, while calls started
 * later work normally.
 */
#include "features/dashboard/data/dashboard_service.h"

#include "core/network/api_client.h"
#include "core/network/api_reply.h"
#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"

#include <QLoggingCategory>
#include <QTimer>
#include <qcoro/qcorotimer.h>

Q_LOGGING_CATEGORY(lcDashboardService, "qnz.dashboard.service")

using namespace std::chrono_literals;

namespace {
namespace dashboard_service {

// The batch, the single-period and the all-time figures come from this one endpoint; only the
// query tells them apart.
const QString statsEndpoint = QStringLiteral("/api/get-dashboard-stats.php");

// Maps whose keys are not all text cannot come out of a JSON reply; the copy keeps the map as it is.
json::object wrappedHalf(const json::object &half)
{
    json::object wrapped;
    wrapped["success"] = true;
    wrapped["batch_source"] = true;
    wrapped["data"] = half;
    return wrapped;
}

// Accepts true, 1, 1.0 and "1" as set. A missing value, null, the text "true" or any other number
// counts as not set, which sends the caller to the single-period reads.
bool batchFlag(const json::value *value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    if (value->is_double())
        return value->get_double() == 1.0;
    if (value->is_string())
        return value->get_string() == "1";
    return false;
}

// The pointer leads into `map`, so it is valid only while that object lives unchanged. Null stands
// both for a missing key and for a value that is not an object.
const json::object *objectAt(const json::object &map, std::string_view key)
{
    const json::value *value = map.if_contains(key);
    return value ? value->if_object() : nullptr;
}

// Serves as the identity of the session: reads compare it before and after a wait. A replaced
// token therefore counts as another session, even for the same account. No token gives an empty
// text.
QString storedToken()
{
    return AppStorage::token().value_or(QString()).trimmed();
}

// Looks only at whether a key is there, not at its value, so a day with sales of 0 still counts as
// having figures.
bool holdsPeriodFigures(const json::object &half)
{
    return half.contains("inventoryCount") || half.contains("sales");
}

} // namespace dashboard_service
} // namespace

DashboardService::DashboardService(ApiClient *client, DashboardServiceOptions options)
    : m_client(client)
    , m_options(std::move(options))
{
}

// A null client is resolved at each call, not in the constructor, so building the service does not
// touch the shared instance.
ApiClient &DashboardService::client() const
{
    return m_client ? *m_client : ApiClient::instance();
}

// Only a boolean true marks a failure; a reply with 1 or "true" under this key is treated as
// ordinary data.
bool DashboardService::isFailureMarker(const json::object &part)
{
    const json::value *failed = part.if_contains("__load_failed");
    return failed && failed->is_bool() && failed->get_bool();
}

json::object DashboardService::failureMarker(std::exception_ptr error)
{
    json::object marker;
    marker["__load_failed"] = true;
    // Without an exception the sentence says that nothing has come back yet. That covers an empty
    // second answer as well as a read given up on purpose.
    marker["__load_error"] = toJsonString(error ? userFacingErrorMessage(error, QStringLiteral("首页数据加载失败，请重试"))
                                                : QStringLiteral("首页数据暂时未返回，请重试"));
    return marker;
}

// The pair is (month, today), although the reply is read in the other order. Every check that
// fails gives none, and the caller then asks for the two periods separately.
std::optional<std::pair<json::object, json::object>> DashboardService::extractBatchTodayMonth(const json::object &reply)
{
    if (isFailureMarker(reply))
        return std::nullopt;
    // Only an explicit false rejects the reply; a missing or non-boolean `success` goes on to the
    // checks below.
    if (const json::value *success = reply.if_contains("success"); success && success->is_bool() && !success->get_bool())
        return std::nullopt;
    if (!dashboard_service::batchFlag(reply.if_contains("batch")))
        return std::nullopt;
    const json::object *data = dashboard_service::objectAt(reply, "data");
    if (!data)
        return std::nullopt;
    const json::object *today = dashboard_service::objectAt(*data, "today");
    const json::object *month = dashboard_service::objectAt(*data, "month");
    if (!today || !month)
        return std::nullopt;
    // Both halves must hold figures. If only the month is lacking, today's half is dropped too and
    // both are read again, so the two always come from the same kind of request.
    if (!dashboard_service::holdsPeriodFigures(*today) || !dashboard_service::holdsPeriodFigures(*month))
        return std::nullopt;
    std::pair<json::object, json::object> halves{dashboard_service::wrappedHalf(*month), dashboard_service::wrappedHalf(*today)};
    // Halves of the client's earlier copy are copies too.
    if (const json::value *copy = reply.if_contains(ApiReply::earlierCopyKey)) {
        halves.first[ApiReply::earlierCopyKey] = *copy;
        halves.second[ApiReply::earlierCopyKey] = *copy;
    }
    return halves;
}

void DashboardService::abandonPending()
{
    abandonHandle()();
}

std::function<void()> DashboardService::abandonHandle() const
{
    // The lambda holds the shared record and not `this`, which is what lets it outlive the
    // service.
    return [pending = m_pending] {
        // The epoch rises before the timers are woken, so a resumed read finds it changed. With
        // the epoch going from 3 to 4, reads started under 3 give up and a load started afterwards
        // records 4 and runs as usual.
        ++pending->epoch;
        // The list is emptied before the loop, so a resumed read removing its own entry cannot
        // disturb the iteration. start(0) ends a wait through the event loop instead of resuming
        // the coroutine here, and QPointer skips timers already destroyed.
        for (const QPointer<QTimer> &pause : std::exchange(pending->pauses, {}))
            if (pause)
                pause->start(0);
    };
}

// The parameters are taken by value because the coroutine frame must own them across its waits; a
// reference to a caller's temporary would dangle after the first suspension.
QCoro::Task<json::object> DashboardService::safeGet(ApiClient *client, std::chrono::milliseconds retryPause,
                                                    std::shared_ptr<Pending> pending, ApiReadOwner owner,
                                                    QString endpoint, json::object query,
                                                    std::chrono::milliseconds cacheTtl, bool forceRefresh)
{
    // A read of a session that has ended meanwhile is not asked again, nor one abandoned while it was out (the
    // page that wanted it has gone): the epoch is the one the read started under.
    const QString sessionToken = dashboard_service::storedToken();
    const quint64 epoch = pending->epoch;
    try {
        ApiGetOptions options;
        // Copied, not moved, since the second attempt needs the same query.
        options.query = query;
        options.cacheTtl = cacheTtl;
        options.dedupe = !forceRefresh;
        options.owner = owner;
        json::object reply = co_await client->get(endpoint, std::move(options));
        // An empty object counts as no answer and falls through to the repeat, just like an
        // exception.
        if (!reply.empty())
            co_return reply;
    } catch (const std::exception &error) {
        qCInfo(lcDashboardService).noquote() << "read failed, asking again:" << endpoint << error.what();
    }

    // Checked before the pause so that an abandoned read does not even start a timer. The repeat
    // sits outside the catch block because co_await is not allowed inside a handler.
    if (pending->epoch != epoch || owner.gone())
        co_return failureMarker(nullptr);
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(retryPause);
    // The timer lives in this coroutine's frame and is listed so that abandonHandle can cut the
    // wait short.
    pending->pauses.append(&pause);
    co_await pause;
    pending->pauses.removeAll(&pause);
    // All three conditions are tested after the pause, because the page, the epoch or the login
    // may have changed while it ran.
    if (pending->epoch != epoch || owner.gone() || dashboard_service::storedToken() != sessionToken)
        co_return failureMarker(nullptr);

    std::exception_ptr failure;
    try {
        ApiGetOptions options;
        options.query = std::move(query);
        options.cacheTtl = cacheTtl;
        options.dedupe = false;
        options.owner = owner;
        json::object reply = co_await client->get(endpoint, std::move(options));
        if (!reply.empty())
            co_return reply;
    } catch (...) {
        // If the second answer is merely empty, `failure` stays null and the marker gets the
        // sentence for a missing answer instead of an error text.
        failure = std::current_exception();
    }
    co_return failureMarker(failure);
}

QCoro::Task<std::pair<json::object, json::object>>
DashboardService::fetchTodayAndMonth(ApiClient *client, std::chrono::milliseconds retryPause,
                                     std::shared_ptr<Pending> pending, ApiReadOwner owner, bool forceRefresh, qint64 stamp,
                                     QString userId)
{
    const quint64 epochAtStart = pending->epoch;
    const QString sessionToken = dashboard_service::storedToken();
    const auto ttl = forceRefresh ? 0ms : 30s;
    json::object batchQuery;
    batchQuery["user_id"] = toJsonString(userId);
    batchQuery["periods"] = "today,month";
    if (forceRefresh)
        batchQuery["t"] = stamp;
    auto batchRead = safeGet(client, retryPause, pending, owner, dashboard_service::statsEndpoint, batchQuery, ttl, forceRefresh);
    const json::object batch = co_await std::move(batchRead);
    if (auto halves = extractBatchTodayMonth(batch))
        co_return std::move(*halves);
    // A batch that failed because the load was abandoned or the session ended must not be followed
    // by two more requests. Otherwise the fallback runs: at worst six requests go out, two for the
    // batch and two for each single period.
    if (pending->epoch != epochAtStart || owner.gone() || dashboard_service::storedToken() != sessionToken)
        co_return std::make_pair(failureMarker(nullptr), failureMarker(nullptr));

    json::object todayQuery;
    todayQuery["user_id"] = toJsonString(userId);
    todayQuery["period"] = "today";
    json::object monthQuery;
    monthQuery["user_id"] = toJsonString(userId);
    monthQuery["period"] = "month";
    if (forceRefresh) {
        todayQuery["t"] = stamp;
        monthQuery["t"] = stamp;
    }
    // Both reads are started before either is awaited, so the fallback takes about as long as the
    // slower one.
    auto todayRead = safeGet(client, retryPause, pending, owner, dashboard_service::statsEndpoint, todayQuery, ttl, forceRefresh);
    auto monthRead = safeGet(client, retryPause, pending, owner, dashboard_service::statsEndpoint, monthQuery, ttl, forceRefresh);
    json::object today = co_await std::move(todayRead);
    json::object month = co_await std::move(monthRead);
    co_return std::make_pair(std::move(month), std::move(today));
}

QCoro::Task<DashboardBundle> DashboardService::fetchBundle(QString userId, bool forceRefresh, QObject *owner)
{
    const QString storeId = AppStorage::resolveStoreIdByUserId(userId);
    const QDateTime now = m_options.now ? m_options.now() : QDateTime::currentDateTime();
    // Everything below derives from this single reading, so a load that runs over midnight cannot
    // mix two days or two stamps.
    const qint64 stamp = now.toMSecsSinceEpoch();
    const QDate today = now.date();
    const QDate monthStart(today.year(), today.month(), 1);
    const QString monthStartText = dayText(monthStart);
    // The first of the next month minus one day gives the last day for any month length:
    // 2024-02-01 becomes 2024-03-01, then 2024-02-29.
    const QString monthEndText = dayText(monthStart.addMonths(1).addDays(-1));

    const json::string user = toJsonString(userId);
    const json::string store = toJsonString(storeId);
    const bool hasStore = !storeId.isEmpty();
    auto ttl = [forceRefresh](std::chrono::milliseconds cached) { return forceRefresh ? 0ms : cached; };
    auto stamped = [forceRefresh, stamp](json::object query) {
        if (forceRefresh)
            query["t"] = stamp;
        return query;
    };

    json::object storeQuery;
    storeQuery["user_id"] = user;
    json::object repairQuery;
    // Without a known store the key is left out instead of being sent empty; this query then has
    // no fields at all unless a stamp is added.
    if (hasStore)
        repairQuery["store_id"] = store;
    json::object inventoryQuery;
    inventoryQuery["user_id"] = user;
    if (hasStore)
        inventoryQuery["store_id"] = store;
    inventoryQuery["type"] = "inventory";
    json::object financeMonthQuery;
    financeMonthQuery["user_id"] = user;
    if (hasStore)
        financeMonthQuery["store_id"] = store;
    financeMonthQuery["year"] = today.year();
    financeMonthQuery["month"] = today.month();
    financeMonthQuery["period"] = "month";
    financeMonthQuery["start_date"] = toJsonString(monthStartText);
    financeMonthQuery["end_date"] = toJsonString(monthEndText);
    json::object financeTotalQuery;
    financeTotalQuery["user_id"] = user;
    if (hasStore)
        financeTotalQuery["store_id"] = store;
    financeTotalQuery["period"] = "all";
    financeTotalQuery["start_date"] = "2000-01-01";
    financeTotalQuery["end_date"] = toJsonString(monthEndText);
    json::object allQuery;
    allQuery["user_id"] = user;
    allQuery["period"] = "all";

    // Members are read into locals before the first co_await; after it only locals are used, so
    // the service may be gone by then.
    ApiClient *api = &client();
    const std::chrono::milliseconds pause = m_options.retryPause;
    const std::shared_ptr<Pending> pending = m_pending;
    const ApiReadOwner readOwner = ApiReadOwner::of(owner);
    // Each read starts running when it is created; the seven are in flight together and collected in turn.
    auto storeRead = safeGet(api, pause, pending, readOwner, QStringLiteral("/api/get-store-simple.php"), stamped(storeQuery), ttl(300s), forceRefresh);
    auto periodsRead = fetchTodayAndMonth(api, pause, pending, readOwner, forceRefresh, stamp, userId);
    auto repairRead = safeGet(api, pause, pending, readOwner, QStringLiteral("/api/get-repair-stats.php"), stamped(repairQuery), ttl(20s), forceRefresh);
    auto inventoryRead =
        safeGet(api, pause, pending, readOwner, QStringLiteral("/api/get-statistics.php"), stamped(inventoryQuery), ttl(45s), forceRefresh);
    auto financeMonthRead =
        safeGet(api, pause, pending, readOwner, QStringLiteral("/api/get-finance-stats.php"), stamped(financeMonthQuery), ttl(45s), forceRefresh);
    auto financeTotalRead =
        safeGet(api, pause, pending, readOwner, QStringLiteral("/api/get-finance-stats.php"), stamped(financeTotalQuery), ttl(120s), forceRefresh);
    auto allRead = safeGet(api, pause, pending, readOwner, dashboard_service::statsEndpoint, stamped(allQuery), ttl(120s), forceRefresh);

    DashboardBundle bundle;
    bundle.store = co_await std::move(storeRead);
    auto periods = co_await std::move(periodsRead);
    // `first` is the month. Both halves have the same type, so swapping them would compile and
    // show the wrong figures.
    bundle.month = std::move(periods.first);
    bundle.today = std::move(periods.second);
    bundle.repair = co_await std::move(repairRead);
    bundle.inventory = co_await std::move(inventoryRead);
    bundle.financeMonth = co_await std::move(financeMonthRead);
    bundle.financeTotal = co_await std::move(financeTotalRead);
    bundle.dashboardAll = co_await std::move(allRead);
    co_return bundle;
}
