/*
 * Refreshes the stored user record and reads the first screens' data ahead of time, taking who is
 * signed in from AppStorage and writing results back there. hydrateAuthContext() stands on its
 * own. scheduleDeferredPrefetch() leads, after a delay, to prefetchCoreData(), which reads the
 * dashboard bundle, passes it to the home summary, and then starts the finance read and a delayed
 * inventory read. The three fetching coroutines note the session generation before they wait and
 * compare it afterwards, together with a QPointer to this object, because either may have changed
 * by then.
 */
#include "app/startup_prefetch.h"

#include "core/auth/session_generation.h"
#include "core/auth/staff_permission.h"
#include "core/diagnostics/boot_log.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widget_support/dashboard_home_widget_sync.h"
#include "features/dashboard/data/dashboard_service.h"
#include "features/inventory/inventory_service.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

Q_LOGGING_CATEGORY(lcPrefetch, "qnz.prefetch")

namespace {
namespace startup_prefetch {

// Null means the key is absent; a key that holds JSON null still gives a pointer. The pointer
// leads into the map itself, so it holds only while that map lives unchanged.
const json::value *field(const json::object &map, std::string_view key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->value();
}

// Built outside the coroutines: braced JSON initialisers inside a coroutine trip g++ 12.
json::object userDetails(const QString &userId)
{
    json::object details;
    details["userId"] = toJsonString(userId);
    return details;
}

// Asks for the first page of 20. The caller passes the same `now` that it later stores as the
// cache's `ts`.
json::object financeListQuery(const QString &userId, qint64 now)
{
    json::object query;
    query["user_id"] = toJsonString(userId);
    query["type"] = "all";
    query["page"] = 1;
    query["limit"] = 20;
    query["t"] = now;
    return query;
}

} // namespace startup_prefetch
} // namespace

// The client and both services are borrowed, not owned. They are used without a null check, so
// they must be set and must outlive the work started here.
StartupPrefetch::StartupPrefetch(ApiClient &client, DashboardService *dashboard, InventoryService *inventory,
                                 Delays delays, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_dashboard(dashboard)
    , m_inventory(inventory)
    , m_delays(delays)
{
}

boost::json::object StartupPrefetch::extractMapLike(const boost::json::object &map)
{
    // Walks by pointer and copies only the level it ends on. {"data":{"data":{"id":"7"}}} gives
    // {"id":"7"}; a map with no "data", or with a list or null there, comes back as it stands, so
    // a caller may get the whole reply.
    const json::object *current = &map;
    for (int depth = 0; depth < 4; ++depth) {
        const json::value *data = startup_prefetch::field(*current, "data");
        if (!data || !data->is_object())
            break;
        current = &data->as_object();
    }
    return *current;
}

// The fetched store record wins over the stored "store_name", which wins over the user record; the
// fixed name is used when all three give nothing.
QString StartupPrefetch::resolveWidgetStoreName(const boost::json::object &store)
{
    const json::object user = AppStorage::userInfo().value_or(json::object());
    const QString name =
        firstNonEmptyText({firstNonEmptyText(store, {"name", "store_name", "shop_name"}, EmptyTexts::blankOrNull),
                             AppStorage::getString(QStringLiteral("store_name")).value_or(QString()),
                             firstNonEmptyText(user, {"store_name", "shop_name", "name"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    return name.isEmpty() ? QStringLiteral("Quindaroz") : name;
}

QCoro::Task<void> StartupPrefetch::hydrateAuthContext()
{
    const auto token = AppStorage::token();
    if (!token || token->isEmpty() || SessionGeneration::ended())
        co_return;
    const quint64 session = SessionGeneration::current();
    try {
        ApiGetOptions options;
        // No owner: the prefetch lives for the process; the session's end stops its reads.
        const QString storedUserId = AppStorage::userId();
        // Without a stored id the parameter is left out rather than sent empty.
        if (!storedUserId.isEmpty())
            options.query["user_id"] = toJsonString(storedUserId);
        options.query["t"] = QDateTime::currentMSecsSinceEpoch();
        options.dedupe = false;
        QPointer<StartupPrefetch> self(this);
        const json::object reply = co_await m_client.get(QStringLiteral("/api/get-user-info.php"), std::move(options));
        // A record that comes back after the session ended must not bring the user back into the store.
        if (!self || SessionGeneration::current() != session)
            co_return;
        const json::object data = extractMapLike(reply);
        // A staff account's record names its boss: the boss's id keys the business data.
        const QString userId = firstNonEmptyText(
            {firstNonEmptyText(data, {"boss_user_id", "id", "user_id", "userId"}, EmptyTexts::blankOrNull),
             firstNonEmptyText(reply, {"id", "user_id"}, EmptyTexts::blankOrNull)},
            EmptyTexts::blankOrNull);
        // Without an id the stored record stays untouched; going on would build the store id from
        // an empty text.
        if (userId.isEmpty())
            co_return;
        // The reply is laid over the stored record, so stored fields that the reply lacks survive.
        json::object merged = AppStorage::userInfo().value_or(json::object());
        for (const auto &entry : data)
            merged[entry.key()] = entry.value();
        // These come after the merge because the merge may have copied the reply's own ids. With
        // "id" "7" and "boss_user_id" "3", the record ends with id and user_id "3" and store_id
        // "store_user_3".
        merged["id"] = toJsonString(userId);
        merged["user_id"] = toJsonString(userId);
        merged["store_id"] = toJsonString(QStringLiteral("store_user_") + userId);
        co_await AppStorage::upsertUserInfo(merged);
    } catch (const std::exception &error) {
        qCInfo(lcPrefetch) << "user record refresh failed:" << error.what();
    } catch (...) {
        qCInfo(lcPrefetch) << "user record refresh failed";
    }
}

void StartupPrefetch::scheduleDeferredPrefetch()
{
    // Whether a user is logged in is asked when the timer fires, not now, so a sign-in during the
    // delay still gets its prefetch.
    QTimer::singleShot(m_delays.prefetch, this, [this] { startDetached(prefetchCoreData(), QStringLiteral("prefetch")); });
}

QCoro::Task<void> StartupPrefetch::prefetchCoreData()
{
    if (!AppStorage::isLoggedIn() || SessionGeneration::ended())
        co_return;
    const QString userId = AppStorage::userId();
    if (userId.isEmpty())
        co_return;
    const QString storeId = QStringLiteral("store_user_") + userId;
    QPointer<StartupPrefetch> self(this);
    // Every step after an await first asks whether the session it started for is still the one: a logout or an
    // expiry meanwhile ends the prefetch (no further request, no write of the ended session's data).
    const quint64 session = SessionGeneration::current();
    const auto stillCurrent = [self, session] { return self && SessionGeneration::current() == session; };
    try {
        // Staff rights are refreshed before `can_view_cost` is read below, so that the summary is
        // built on the refreshed record.
        if (AppStorage::isStaff()) {
            co_await refreshStaffPermissionsIfNeeded();
            if (!stillCurrent())
                co_return;
        }
        const bool canViewCost = resolveStaffPermission(AppStorage::userInfo(), "can_view_cost");
        const DashboardBundle bundle = co_await m_dashboard->fetchBundle(userId);
        if (!stillCurrent())
            co_return;
        HomeWidgetSummary summary;
        summary.canViewCost = canViewCost;
        summary.language = AppStorage::language();
        summary.month = extractMapLike(bundle.month);
        summary.store = extractMapLike(bundle.store);
        summary.storeName = resolveWidgetStoreName(summary.store);
        summary.today = extractMapLike(bundle.today);
        // Detached, so a slow or failing summary does not hold up the reads below. The summary is
        // moved away here and must not be used afterwards.
        startDetached(DashboardHomeWidgetSync::sync(std::move(summary)), QStringLiteral("home summary"));

        // The delay counts from this point, after the bundle has arrived. `this` as the timer's
        // context drops the callback if the object goes first, and the session is compared again
        // because it may end during the wait. The inner lambda captures nothing and takes its
        // values as parameters: those are copied into the coroutine's frame, whereas captures
        // would die with the temporary lambda at the first suspension.
        QTimer::singleShot(m_delays.inventory, this, [this, userId, storeId, session] {
            if (SessionGeneration::current() != session)
                return;
            // The answer only fills the API client's read cache; a failure is dropped.
            startDetached(
                [](InventoryService *inventory, QString storeId, QString userId) -> QCoro::Task<void> {
                    try {
                        co_await inventory->fetchInventory(1, 20, QStringLiteral("available"), storeId, userId);
                    } catch (...) {
                    }
                }(m_inventory, storeId, userId),
                QStringLiteral("inventory prefetch"));
        });
        // Not awaited, so it overlaps the inventory delay, and its failures are handled inside it
        // rather than by the handlers below.
        startDetached(prefetchFinanceCache(userId), QStringLiteral("finance prefetch"));
    } catch (const std::exception &error) {
        qCInfo(lcPrefetch) << "prefetch stopped:" << error.what();
    } catch (...) {
        qCInfo(lcPrefetch) << "prefetch stopped";
    }
}

// Takes the id by value because the caller does not wait: its own string may be gone while this is
// still suspended.
QCoro::Task<void> StartupPrefetch::prefetchFinanceCache(QString userId)
{
    QPointer<StartupPrefetch> self(this);
    const quint64 session = SessionGeneration::current();
    const auto stillCurrent = [self, session] { return self && SessionGeneration::current() == session; };
    if (SessionGeneration::ended())
        co_return;
    const auto startDetails = startup_prefetch::userDetails(userId);
    co_await setFinanceDebug(QStringLiteral("app_prefetch_start"), startDetails);
    if (!stillCurrent())
        co_return;
    QString failure;
    try {
        // Read once, before the request, so `ts` in the cache tells when the list was asked for,
        // not when it arrived.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        ApiGetOptions options;
        options.query = startup_prefetch::financeListQuery(userId, now);
        options.dedupe = false;
        const json::object reply = co_await m_client.get(QStringLiteral("/api/get-finance-list.php"),
                                                         std::move(options));
        if (!stillCurrent())
            co_return;
        const json::array list = ResponseParser::extractList(reply, {"list", "items", "records", "data"});
        // An empty list leaves an earlier cache in place; only the diagnostic record tells of it.
        if (list.empty()) {
            const auto emptyDetails = startup_prefetch::userDetails(userId);
            co_await setFinanceDebug(QStringLiteral("app_prefetch_empty"), emptyDetails);
            co_return;
        }
        // A reply that does not say whether more follows counts as the last page.
        const bool hasMore = ResponseParser::extractHasMore(reply).value_or(false);
        json::object cache;
        cache["day_groups"] = list;
        cache["tab"] = "all";
        // With more to come the page is 2, the one after the page just read; otherwise it stays 1.
        cache["page"] = hasMore ? 2 : 1;
        cache["has_more"] = hasMore;
        cache["ts"] = now;
        if (const json::value *total = startup_prefetch::field(extractMapLike(reply), "total"))
            cache["total"] = *total;
        // The user's own key is written first; for id "3" it is "cache_finance_list_v2_3". The key
        // without an id is shared by all users, so the session is checked again before it is
        // written, or an ended session's list could land there.
        const QString cacheFinanceListVKey = QStringLiteral("cache_finance_list_v2_") + userId;
        co_await AppStorage::setJson(cacheFinanceListVKey, cache);
        if (!stillCurrent())
            co_return;
        co_await AppStorage::setJson(QStringLiteral("cache_finance_list_v2"), cache);
        json::object details = startup_prefetch::userDetails(userId);
        details["groupCount"] = list.size();
        co_await setFinanceDebug(QStringLiteral("app_prefetch_success"), std::move(details));
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // C++ does not allow co_await inside a catch handler, so the handlers only note the text and
    // the record is written here. A null text means that nothing was thrown.
    if (!failure.isNull() && stillCurrent()) {
        json::object details = startup_prefetch::userDetails(userId);
        details["error"] = toJsonString(failure);
        co_await setFinanceDebug(QStringLiteral("app_prefetch_error"), std::move(details));
    }
}

// Keeps just the latest stage, since each call overwrites the same key. It swallows its own
// exceptions, which lets prefetchFinanceCache() await it outside a try block.
QCoro::Task<void> StartupPrefetch::setFinanceDebug(QString stage, boost::json::object details)
{
    try {
        json::object record;
        record["ts"] = toJsonString(boot::isoLocalTimestamp(QDateTime::currentDateTime()));
        record["stage"] = toJsonString(stage);
        record["storedUserId"] = toJsonString(AppStorage::userId());
        record["storedStoreId"] = toJsonString(AppStorage::storeId());
        // Laid over the fields above, so a detail with the same name as one of them replaces it.
        for (const auto &entry : details)
            record[entry.key()] = entry.value();
        const auto recordText = toJsonText(record);
        co_await AppStorage::setString(QStringLiteral("finance_debug_last"), recordText);
    } catch (...) {
        // A diagnostic record is not worth a failure.
    }
}
