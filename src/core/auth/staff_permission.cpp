/*
 * Decides what the signed-in account may do, and keeps the records behind that decision up to
 * date. The checks are synchronous and read AppStorage only; refreshStaffPermissionsIfNeeded()
 * fetches the rights and writes them into both the user and the staff record, where the next check
 * finds them. RefreshState, one per process, lets callers share a running refresh and skip one
 * that succeeded moments ago. A successful refresh also passes the cached dashboard figures to the
 * home widget, together with the current right to see costs.
 */
#include "core/auth/staff_permission.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widget_support/dashboard_home_widget_sync.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QObject>
#include <qcoro/qcorosignal.h>

#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcStaffPermission, "qnz.auth.permission")

namespace {
namespace staff_permission {

using Names = std::vector<std::string>;

constexpr qint64 kFreshForMs = 30'000;

// One refresh in flight, awaited by every non-forced caller that arrives while it runs.
class PendingRefresh : public QObject
{
    Q_OBJECT
public:
    // Kept beside the signal because a caller may start waiting after finished() was emitted;
    // without it that caller would wait forever.
    bool done = false;
    bool result = false;

Q_SIGNALS:
    void finished();
};

struct RefreshState {
    std::shared_ptr<PendingRefresh> inFlight;
    // In milliseconds of nowMs(); empty until the first success. A failure leaves it alone, so it
    // never makes old rights look fresh.
    std::optional<qint64> lastSuccessAt;
    std::function<qint64()> nowMs;
};

RefreshState &refreshState()
{
    static RefreshState state;
    return state;
}

qint64 nowMs()
{
    const auto &clock = refreshState().nowMs;
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

// ---- reading values ----------------------------------------------------------------------------------------

// The first value that is not null and, when it is text, not blank; taken unchanged.
const json::value *firstPresent(std::initializer_list<const json::value *> candidates)
{
    // Only null and blank text are passed over: a false or a 0 counts as present and wins over a
    // later true. The pointer leads into the caller's values.
    for (const json::value *value : candidates) {
        if (!value || value->is_null())
            continue;
        if (value->is_string() && toQString(value->get_string()).trimmed().isEmpty())
            continue;
        return value;
    }
    return nullptr;
}

// With no usable candidate the target keeps what it already has under `key`.
void putIfPresent(json::object &target, std::string_view key, std::initializer_list<const json::value *> candidates)
{
    if (const json::value *value = firstPresent(candidates))
        target[key] = *value;
}

void setText(json::object &record, std::string_view key, const QString &value)
{
    record[key] = toJsonString(value);
}

// "can_view_cost" becomes "canViewCost"; the empty parts left by doubled or trailing underscores
// are skipped.
QString camelCase(std::string_view key)
{
    const QStringList parts = QString::fromUtf8(key.data(), qsizetype(key.size())).split(QLatin1Char('_'));
    QString result = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (!part.isEmpty())
            result += part.at(0).toUpper() + part.mid(1);
    }
    return result;
}

// A key without underscores has the same camel-case form, which would otherwise be looked up
// twice.
void appendUnique(Names &names, const QString &name)
{
    const std::string utf8 = name.toStdString();
    if (std::find(names.begin(), names.end(), utf8) == names.end())
        names.push_back(utf8);
}

// Names read as direct fields of a record.
Names fieldAliases(std::string_view key)
{
    if (key == StaffPermissionKeys::canAddInventory)
        return {"can_add_inventory", "add_inventory", "canAddInventory", "addInventory"};
    if (key == StaffPermissionKeys::canSell)
        return {"can_sell", "sell", "canSell"};
    if (key == StaffPermissionKeys::canDelete)
        return {"can_delete", "delete", "canDelete"};
    if (key == StaffPermissionKeys::canManageDeletion)
        return {"can_manage_deletion", "manage_deletion", "canManageDeletion", "manageDeletion", "deletion_manage"};
    // A key without a list of its own is tried as written and in camel case: "can_export", then
    // "canExport".
    Names names;
    appendUnique(names, QString::fromUtf8(key.data(), qsizetype(key.size())));
    appendUnique(names, camelCase(key));
    return names;
}

// Names read inside a record's rights map.
Names permissionAliases(std::string_view key)
{
    if (key == StaffPermissionKeys::canAddInventory)
        return {"add_inventory", "can_add_inventory", "addInventory", "canAddInventory", "addinventory",
                "canaddinventory"};
    if (key == StaffPermissionKeys::canSell)
        return {"sell", "can_sell", "canSell", "cansell"};
    if (key == StaffPermissionKeys::canDelete)
        return {"delete", "can_delete", "canDelete", "candelete"};
    if (key == StaffPermissionKeys::canManageDeletion)
        return {"manage_deletion", "can_manage_deletion", "manageDeletion", "canManageDeletion", "deletion_manage",
                "deletion"};
    // Here the form without underscores is tried as well: "can_export", "canexport", "canExport".
    const QString plain = QString::fromUtf8(key.data(), qsizetype(key.size()));
    Names names;
    appendUnique(names, plain);
    appendUnique(names, QString(plain).remove(QLatin1Char('_')));
    appendUnique(names, camelCase(key));
    return names;
}

// A value that can't be read as yes or no does not end the search, but a clear no does.
std::optional<bool> firstAnswer(const json::object &record, const Names &names)
{
    for (const std::string &name : names) {
        if (std::optional<bool> answer = permissionValue(record.if_contains(name)))
            return answer;
    }
    return std::nullopt;
}

// The staff record is exhausted, rights map included, before the user record is asked: view_cost
// false in the staff map beats can_view_cost true in the user record.
std::optional<bool> resolveCostViewPermission(const json::object &staff, const json::object &user)
{
    for (const json::object *record : {&staff, &user}) {
        if (auto answer = permissionValue(record->if_contains("can_view_cost")))
            return answer;
        if (auto answer = permissionValue(record->if_contains("can_view_cost_price")))
            return answer;
        // The map is a temporary that lives to the end of this full expression; a pointer from
        // if_contains() must not be kept beyond it.
        if (auto answer = permissionValue(parsePermissionMap(*record).if_contains("view_cost")))
            return answer;
    }
    return std::nullopt;
}

// Same order for the other rights: staff before user and, within a record, direct fields before
// the map. A staff record with can_sell 0 and a map with sell true gives false.
std::optional<bool> resolvePermissionValue(const json::object &staff, const json::object &user, std::string_view key)
{
    const Names fields = fieldAliases(key);
    const Names rights = permissionAliases(key);
    for (const json::object *record : {&staff, &user}) {
        if (auto answer = firstAnswer(*record, fields))
            return answer;
        if (auto answer = firstAnswer(parsePermissionMap(*record), rights))
            return answer;
    }
    return std::nullopt;
}

// Applies to staff accounts whose records say nothing about a right: adding and selling are
// allowed, any other key is refused.
bool defaultStaffPermission(std::string_view key)
{
    return key == StaffPermissionKeys::canAddInventory || key == StaffPermissionKeys::canSell;
}

// ---- the refresh -------------------------------------------------------------------------------------------

// The fetched rights map, with the deletion-management right written under both of its names.
json::object fetchedRights(const json::object &fetched)
{
    // The direct field outranks the map. If none of the three places answers, neither name is
    // added, which leaves the right undecided instead of refused.
    json::object rights = parsePermissionMap(fetched);
    std::optional<bool> manage = permissionValue(fetched.if_contains("can_manage_deletion"));
    if (!manage)
        manage = permissionValue(rights.if_contains("manage_deletion"));
    if (!manage)
        manage = permissionValue(rights.if_contains("can_manage_deletion"));
    if (manage) {
        rights["manage_deletion"] = *manage;
        rights["can_manage_deletion"] = *manage;
    }
    return rights;
}

// In the user record of a staff account, id and user_id are the boss's, while the staff member's
// own id goes under staff_id and staffId.
json::object buildUpdatedUserInfo(const json::object &staff, const json::object &user, const json::object &fetched,
                                  const json::object &rights)
{
    // The plain id of the fetched record is left out here, as it may be the staff member's; it
    // serves only as the last candidate for staffId below.
    const QString bossId =
        firstNonEmptyText({firstNonEmptyText(user, {"id", "user_id", "userId", "boss_user_id", "bossUserId"}),
                             firstNonEmptyText(fetched, {"boss_user_id", "bossUserId"}), AppStorage::userId()});
    const QString staffId = firstNonEmptyText({firstNonEmptyText(user, {"staff_id", "staffId"}),
                                               firstNonEmptyText(staff, {"id", "staff_id", "staffId"}),
                                               firstNonEmptyText(fetched, {"staff_id", "staffId", "id"})});
    // The ids are set after this overlay because it may replace them. With a stored id of 7 and a
    // fetched id of 12 whose boss_user_id is 7, the loop leaves id at 12; the lines below put 7
    // back and, if no staff id is stored, record 12 as staff_id.
    json::object result = user;
    for (const auto &field : fetched)
        result[field.key()] = field.value();
    if (!bossId.isEmpty()) {
        setText(result, "id", bossId);
        setText(result, "user_id", bossId);
        setText(result, "boss_user_id",
                firstNonEmptyText({firstNonEmptyText(fetched, {"boss_user_id", "bossUserId"}),
                                   firstNonEmptyText(user, {"boss_user_id", "bossUserId"}), bossId}));
    }
    if (!staffId.isEmpty()) {
        setText(result, "staff_id", staffId);
        setText(result, "staffId", staffId);
    }
    // Stored as an object even when the backend sent the rights as JSON text.
    result["permissions"] = rights;
    result["user_type"] = "staff";
    result["type"] = "staff";
    // The stored store id is preferred to the fetched one; with neither, boss 7 gets
    // "store_user_7".
    if (!bossId.isEmpty())
        setText(result, "store_id",
                firstNonEmptyText({firstNonEmptyText(user, {"store_id", "storeId"}),
                                   firstNonEmptyText(fetched, {"store_id", "storeId", "shop_id"}),
                                   QStringLiteral("store_user_") + bossId}));
    return result;
}

// Unlike the user record, this one takes only chosen fields from the reply, and its id is the
// staff member's own.
json::object buildUpdatedStaffInfo(const json::object &staff, const json::object &user, const json::object &fetched,
                                   const json::object &rights)
{
    // The fetched boss id leads here. The plain id of the staff record is not a candidate, because
    // it names the staff member.
    const QString bossId = firstNonEmptyText(
        {firstNonEmptyText(fetched, {"boss_user_id", "bossUserId"}),
         firstNonEmptyText(staff, {"boss_user_id", "bossUserId"}),
         firstNonEmptyText(user, {"boss_user_id", "bossUserId", "user_id", "userId", "id"}), AppStorage::userId()});
    const QString staffId = firstNonEmptyText({firstNonEmptyText(staff, {"id", "staff_id", "staffId"}),
                                               firstNonEmptyText(user, {"staff_id", "staffId"}),
                                               firstNonEmptyText(fetched, {"staff_id", "staffId", "id"})});
    json::object result = staff;
    result["permissions"] = rights;
    result["user_type"] = "staff";
    result["type"] = "staff";
    if (!staffId.isEmpty()) {
        setText(result, "id", staffId);
        setText(result, "staff_id", staffId);
        setText(result, "staffId", staffId);
    }
    if (!bossId.isEmpty()) {
        setText(result, "boss_user_id", bossId);
        setText(result, "bossUserId", bossId);
    }
    // A fetched null or blank falls back to the stored value, so a sparse reply does not wipe the
    // name.
    putIfPresent(result, "name", {fetched.if_contains("name"), fetched.if_contains("nickname"), staff.if_contains("name"),
                                  user.if_contains("name"), user.if_contains("nickname")});
    putIfPresent(result, "phone", {fetched.if_contains("phone"), staff.if_contains("phone"), user.if_contains("phone")});
    putIfPresent(result, "avatar", {fetched.if_contains("avatar"), staff.if_contains("avatar"), user.if_contains("avatar")});
    // resolvePermissionValue() reads such direct fields ahead of the rights map, so they have to
    // be brought up to date together with it.
    for (std::string_view key : {"can_view_cost", "can_view_cost_price", "can_add_inventory", "can_sell", "can_delete",
                                 "can_manage_deletion"})
        putIfPresent(result, key, {fetched.if_contains(key), staff.if_contains(key), user.if_contains(key)});
    return result;
}

// A user object is preferred to a staff object when both are there. The result points into
// `source`.
const json::object *firstMapOf(const json::object &source)
{
    for (std::string_view key : {"user", "userInfo", "user_info", "staff", "staffInfo", "staff_info"}) {
        const json::value *value = source.if_contains(key);
        if (value && value->is_object())
            return &value->get_object();
    }
    return nullptr;
}

QCoro::Task<bool> refreshStaffPermissions()
{
    try {
        const json::object user = AppStorage::userInfo().value_or(json::object());
        const json::object staff = AppStorage::staffInfo().value_or(json::object());
        const QString userId = firstNonEmptyText(
            {firstNonEmptyText(user, {"boss_user_id", "bossUserId", "user_id", "userId", "id"}), AppStorage::userId()});

        ApiGetOptions options;
        // No owner: the stored rights serve every page, whichever asked for them.
        if (!userId.isEmpty())
            setText(options.query, "user_id", userId);
        options.query["t"] = nowMs();
        options.dedupe = false;
        // Remembered before the request so that the reply can be matched to the session that
        // asked.
        const QString sessionToken = AppStorage::token().value_or(QString());
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-user-info.php"),
                                                                      std::move(options));
        // A logout or another login while the request was out: its answer belongs to a session that is gone.
        if (AppStorage::token().value_or(QString()) != sessionToken)
            co_return false;

        const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
        const json::object data = ResponseParser::asMap(unwrapped);
        const json::object *part = firstMapOf(data);
        // Some replies may carry the record beside the data instead of in it. `part` then points
        // into `reply`, which lives as long as this coroutine's scope.
        if (!part)
            part = firstMapOf(reply);
        json::object fetched = data;
        if (part) {
            for (const auto &field : *part)
                fetched[field.key()] = field.value();
        }
        // An empty reply must stop here: the builders would turn it into an empty rights map and
        // overwrite the stored rights.
        if (fetched.empty())
            co_return false;

        // One map for both records, so they can't disagree on it.
        const json::object rights = fetchedRights(fetched);
        const auto patch = buildUpdatedUserInfo(staff, user, fetched, rights);
        co_await AppStorage::upsertUserInfo(patch);
        const auto staffPatch = buildUpdatedStaffInfo(staff, user, fetched, rights);
        co_await AppStorage::upsertStaffInfo(staffPatch);
        // Set only after both writes, so a write that throws leaves the rights due for another
        // refresh.
        refreshState().lastSuccessAt = nowMs();
        // Has to follow the writes, because the summary reads the right to see costs from storage.
        // False leaves the widget as it is when there are no cached figures.
        co_await syncHomeWidgetSummaryFromCacheIfPossible(false);
        co_return true;
    } catch (const std::exception &error) {
        qCInfo(lcStaffPermission) << "staff rights refresh failed:" << error.what();
    } catch (...) {
        qCInfo(lcStaffPermission) << "staff rights refresh failed";
    }
    co_return false;
}

QCoro::Task<void> runRefresh(std::shared_ptr<PendingRefresh> pending)
{
    // refreshStaffPermissions() turns its exceptions into false, so the lines below run after a
    // failure too and the waiters are released.
    const bool result = co_await refreshStaffPermissions();
    RefreshState &state = refreshState();
    // Only the refresh that filled the slot empties it: a forced refresh may have replaced it meanwhile.
    if (state.inFlight == pending)
        state.inFlight.reset();
    // Both fields are set before the signal, since a waiter resumed by it reads `result` at once.
    pending->result = result;
    pending->done = true;
    Q_EMIT pending->finished();
}

// The pointer is taken by value: the coroutine then keeps the signal's sender alive even after the
// slot in RefreshState has been emptied or refilled.
QCoro::Task<bool> awaitRefresh(std::shared_ptr<PendingRefresh> pending)
{
    if (!pending->done)
        co_await qCoro(pending.get(), &PendingRefresh::finished);
    co_return pending->result;
}

} // namespace staff_permission
} // namespace

// ---- public ------------------------------------------------------------------------------------------------

std::optional<bool> permissionValue(const json::value *value)
{
    if (!value)
        return std::nullopt;
    // Gives three outcomes: yes, no, or no answer, which sends the callers on to their next
    // source.
    switch (value->kind()) {
    case json::kind::bool_:
        return value->get_bool();
    case json::kind::int64:
        // Any positive number is a yes: 1 and 2 are true, 0 and -1 are false.
        return value->get_int64() > 0;
    case json::kind::uint64:
        return value->get_uint64() > 0;
    case json::kind::double_:
        return value->get_double() > 0;
    case json::kind::string:
        return yesNoWord(toQString(value->get_string()));
    default:
        // Null, arrays and objects decide nothing.
        return std::nullopt;
    }
}

// Accepts the rights as an object or as JSON text holding one. Anything else gives an empty map,
// which reads as no answer and not as a refusal.
json::object parsePermissionMap(const json::object &record)
{
    const json::value *permissions = record.if_contains("permissions");
    if (!permissions)
        return {};
    if (permissions->is_object())
        return permissions->get_object();
    if (permissions->is_string()) {
        const QString text = toQString(permissions->get_string()).trimmed();
        if (text.isEmpty())
            return {};
        if (std::optional<json::value> decoded = parseJson(text); decoded && decoded->is_object())
            return decoded->get_object();
    }
    return {};
}

// `userInfo` is laid over the stored user record, not used in its place, so a partial record is
// enough. The staff record still outranks both.
bool resolveStaffPermission(const std::optional<json::object> &userInfo, std::string_view key)
{
    const json::object staff = AppStorage::staffInfo().value_or(json::object());
    json::object user = AppStorage::userInfo().value_or(json::object());
    if (userInfo) {
        for (const auto &field : *userInfo)
            user[field.key()] = field.value();
    }

    const bool costView = key == StaffPermissionKeys::canViewCost;
    const std::optional<bool> value = costView ? staff_permission::resolveCostViewPermission(staff, user)
                                               : staff_permission::resolvePermissionValue(staff, user, key);
    // Staff get the recorded answer or, failing that, the default for the key.
    if (AppStorage::isStaff())
        return value.value_or(staff_permission::defaultStaffPermission(key));
    // Other accounts hold every right whatever the records say, except seeing costs, where a
    // recorded no is respected.
    return costView ? value.value_or(true) : true;
}

bool checkAddInventoryPermission()
{
    return resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canAddInventory);
}

bool checkSellPermission()
{
    return resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canSell);
}

bool checkDeletePermission()
{
    return resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canDelete);
}

bool checkManageDeletionPermission()
{
    return resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canManageDeletion);
}

bool checkViewCostPermission()
{
    return resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canViewCost);
}

// False means that no fresh rights were obtained, which includes accounts that are not staff and a
// missing token.
QCoro::Task<bool> refreshStaffPermissionsIfNeeded(bool force)
{
    if (!AppStorage::isStaff() || AppStorage::token().value_or(QString()).trimmed().isEmpty())
        co_return false;

    staff_permission::RefreshState &state = staff_permission::refreshState();
    if (!force) {
        // Tested before the freshness, so a caller arriving during a forced refresh gets its
        // result instead of the older rights.
        if (state.inFlight)
            co_return co_await staff_permission::awaitRefresh(state.inFlight);
        // After a success at 100000 ms, calls up to 129999 ms return true without a request; at
        // 130000 ms a new one goes out.
        if (state.lastSuccessAt && staff_permission::nowMs() - *state.lastSuccessAt < staff_permission::kFreshForMs)
            co_return true;
    }

    auto pending = std::make_shared<staff_permission::PendingRefresh>();
    // Filled before the refresh starts, because runRefresh() compares the slot with its own object
    // when it ends. A forced call may displace a running refresh; those waiting for that one hold
    // its object themselves and still get its result.
    state.inFlight = pending;
    // Detached because several callers may depend on it, so it must not be tied to the one that
    // started it.
    startDetached(staff_permission::runRefresh(pending), QStringLiteral("staff rights refresh"));
    co_return co_await staff_permission::awaitRefresh(pending);
}

QCoro::Task<void> syncHomeWidgetSummaryFromCacheIfPossible(bool clearWhenMissing)
{
    try {
        const QString userId = AppStorage::userId();
        bool missing = userId.isEmpty();
        std::optional<json::object> cache;
        json::object store, today, month;
        if (!missing) {
            // The user's own cache is preferred; the entry without a user id serves only when that
            // one is absent, not when it is empty.
            cache = AppStorage::getJson(StorageKeys::cacheDashboardFor(userId));
            if (!cache)
                cache = AppStorage::getJson(QString(StorageKeys::cacheDashboard));
            missing = !cache || cache->empty();
        }
        if (!missing) {
            // A part that is missing or not an object becomes an empty one. A single part with
            // content is enough to go on.
            store = objectOrEmpty(cache->contains("store") ? cache->at("store") : json::value());
            today = objectOrEmpty(cache->contains("today") ? cache->at("today") : json::value());
            month = objectOrEmpty(cache->contains("month") ? cache->at("month") : json::value());
            missing = store.empty() && today.empty() && month.empty();
        }
        if (missing) {
            // Only on request: otherwise the widget keeps what it last showed.
            if (clearWhenMissing)
                co_await DashboardHomeWidgetSync::clear();
            co_return;
        }

        const json::object user = AppStorage::userInfo().value_or(json::object());
        // Must be worked out before `store` is moved into the summary below.
        const QString storeName =
            firstNonEmptyText({firstNonEmptyText(store, {"name", "store_name", "shop_name"}),
                                 firstNonEmptyText(user, {"store_name", "shop_name"}),
                                 AppStorage::getString(QString(StorageKeys::storeName)).value_or(QString()),
                                 firstNonEmptyText(user, {"name"}), QStringLiteral("Quindaroz")});
        HomeWidgetSummary summary;
        summary.canViewCost = resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canViewCost);
        summary.language = AppStorage::language();
        summary.month = std::move(month);
        summary.store = std::move(store);
        summary.storeName = storeName;
        summary.today = std::move(today);
        co_await DashboardHomeWidgetSync::sync(std::move(summary));
    } catch (const std::exception &error) {
        // Nothing is passed on to the caller, so a widget failure can't turn a successful rights
        // refresh into a failed one.
        qCInfo(lcStaffPermission) << "home summary pass dropped:" << error.what();
    } catch (...) {
        qCInfo(lcStaffPermission) << "home summary pass dropped";
    }
}

// An empty `clock` brings back the system time. Emptying the slot does not cancel a refresh that
// is still running.
void resetStaffPermissionStateForTesting(std::function<qint64()> clock)
{
    staff_permission::RefreshState &state = staff_permission::refreshState();
    state.inFlight.reset();
    state.lastSuccessAt.reset();
    state.nowMs = std::move(clock);
}

#include "staff_permission.moc"
