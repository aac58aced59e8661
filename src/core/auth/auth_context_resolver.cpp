/*
 * Answers who the acting user is from the stored session, and reloads the user record from the
 * backend when that answer is incomplete. readLocal() merges the stored records into one view and
 * picks both ids from it; resolve() loops over it with refreshUserInfoFromServer() between the
 * reads. The two meet only in AppStorage: the refresh returns nothing, and what it has stored is
 * seen by the next readLocal(). A failed refresh ends in the log, so resolve() can't tell it from
 * one that found no user.
 */
#include "core/auth/auth_context_resolver.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/storage/identity_rules.h"
#include "core/utils/json_value.h"
#include "core/auth/staff_permission.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <qcoro/qcorotimer.h>

Q_LOGGING_CATEGORY(lcAuthContext, "qnz.auth.context")

using identity::canonicalStoreId;
using identity::normalizeUserIdValue;

namespace {
namespace auth_context_resolver {

// Empty until a test installs one, and pause() then waits on a real timer. Returned by reference
// so that setSleeperForTesting() can replace it in place.
AuthContextResolver::Sleeper &sleeper()
{
    static AuthContextResolver::Sleeper instance;
    return instance;
}

QCoro::Task<void> pause(std::chrono::milliseconds delay)
{
    if (sleeper())
        co_await sleeper()(delay);
    else
        co_await QCoro::sleepFor(delay);
}

// A stored or fetched store id: blanks and placeholders are empty, "store_user_" forms are rebuilt from their
// user id, and an older id of another form is kept as it is.
QString normalizeStoreId(const json::value *value)
{
    // if_contains() gives a null pointer for a missing key, so a missing field and a JSON null end
    // the same way.
    if (!value || value->is_null())
        return {};
    const QString text = valueText(*value).trimmed();
    if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("undefined"))
        return {};
    // When no user id can be read from the rest, the text falls through and is returned trimmed,
    // prefix included.
    if (text.startsWith(identity::storeIdPrefix)) {
        const QString userId = normalizeUserIdValue(text);
        if (!userId.isEmpty())
            return QString(identity::storeIdPrefix) + userId;
    }
    return text;
}

QString normalizeStoreId(const QString &text)
{
    const json::value value = toJsonString(text);
    return normalizeStoreId(&value);
}

// The order of `keys` is their rank; a blank or placeholder under an earlier key does not end the
// search.
QString firstStoreId(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        if (QString id = normalizeStoreId(record.if_contains(key)); !id.isEmpty())
            return id;
    }
    return {};
}

// The first member named in `keys` that is an object (also an empty one).
const json::object *firstMap(const json::object &record, std::initializer_list<std::string_view> keys)
{
    // The result points into `record` and is valid only while that object lives unchanged.
    for (std::string_view key : keys) {
        const json::value *value = record.if_contains(key);
        if (value && value->is_object())
            return &value->get_object();
    }
    return nullptr;
}

// A shallow merge in which `source` wins: a nested object is replaced whole, and a null or blank
// in `source` also overwrites.
void overlay(json::object &target, const json::object &source)
{
    for (const auto &field : source)
        target[field.key()] = field.value();
}

bool tokenStored()
{
    return !AppStorage::token().value_or(QString()).trimmed().isEmpty();
}

bool satisfies(const ResolvedAuthContext &context, bool requireStoreId)
{
    return !context.userId.isEmpty() && (!requireStoreId || context.hasStoreId());
}

} // namespace auth_context_resolver
} // namespace

void AuthContextResolver::setSleeperForTesting(Sleeper newSleeper)
{
    auth_context_resolver::sleeper() = std::move(newSleeper);
}

ResolvedAuthContext AuthContextResolver::readLocal()
{
    const json::object snapshot = AppStorage::loginInfo().value_or(json::object());
    json::object merged = snapshot;
    // `nested` points into `snapshot`, not into `merged`, so writing to `merged` can't invalidate
    // it.
    if (const json::object *nested = auth_context_resolver::firstMap(snapshot, {"userInfo", "user_info"}))
        auth_context_resolver::overlay(merged, *nested);
    // Laid on last, so the stored user record outranks both levels of the login snapshot.
    if (const std::optional<json::object> stored = AppStorage::userInfo())
        auth_context_resolver::overlay(merged, *stored);

    // The id stored on its own comes first. The raw snapshot is asked after the merged view
    // because an overlay may have blanked a good value: with user_id "7" in the snapshot and "" in
    // the user record, `merged` holds "" and only `snapshot` still has the 7.
    const QString userId = normalizeUserIdValue(firstNonEmptyText(
        {
            AppStorage::userId(),
            firstNonEmptyText(merged, {"boss_user_id", "user_id", "userId", "id"}, EmptyTexts::blankOrNull),
            firstNonEmptyText(snapshot, {"boss_user_id", "user_id", "userId", "id"}, EmptyTexts::blankOrNull),
        },
        EmptyTexts::blankOrNull));
    // The id derived from the user id leads; the stored ones count only when that yields nothing.
    const QString storeId = firstNonEmptyText(
        {
            canonicalStoreId(userId),
            auth_context_resolver::firstStoreId(merged, {"store_id", "storeId", "shop_id"}),
            auth_context_resolver::firstStoreId(snapshot, {"store_id", "storeId"}),
            auth_context_resolver::normalizeStoreId(AppStorage::storeId()),
            auth_context_resolver::normalizeStoreId(AppStorage::resolveStoreIdByUserId(userId)),
        },
        EmptyTexts::blankOrNull);
    return ResolvedAuthContext{userId, storeId, std::move(merged)};
}

QCoro::Task<ResolvedAuthContext> AuthContextResolver::resolve(AuthResolveOptions options)
{
    // Has to precede the first readLocal(), since it may rewrite the user record read there. The
    // result is ignored: a failed rights refresh does not stop the lookup.
    if (AppStorage::isStaff() && auth_context_resolver::tokenStored())
        co_await refreshStaffPermissionsIfNeeded();

    // With the defaults there are up to four reloads with pauses of 220, 440 and 660 ms between
    // them, and none after the last.
    for (int attempt = 1; attempt <= options.maxAttempts; ++attempt) {
        ResolvedAuthContext local = readLocal();
        // The token is looked at again on each pass, so a logout during a pause ends the loop.
        // Without a token the caller gets whatever is there, possibly with empty ids.
        if (auth_context_resolver::satisfies(local, options.requireStoreId) || !auth_context_resolver::tokenStored())
            co_return local;
        co_await refreshUserInfoFromServer();
        local = readLocal();
        if (auth_context_resolver::satisfies(local, options.requireStoreId))
            co_return local;
        if (attempt < options.maxAttempts)
            co_await auth_context_resolver::pause(options.retryDelay * attempt);
    }
    // Reached when the attempts are used up, or at once when maxAttempts is below 1; the ids may
    // still be empty.
    co_return readLocal();
}

QCoro::Task<void> AuthContextResolver::refreshUserInfoFromServer()
{
    try {
        // Forced, so rights fetched a moment ago don't count as enough. If it fails, the plain
        // request below is still tried.
        if (AppStorage::isStaff() && co_await refreshStaffPermissionsIfNeeded(true))
            co_return; // the rights refresh has stored the fresh user and staff records

        ApiGetOptions options;
        // No owner: the stored user serves every page, whichever asked for it.
        if (const QString userId = AppStorage::userId(); !userId.isEmpty())
            options.query["user_id"] = toJsonString(userId);
        options.query["t"] = QDateTime::currentMSecsSinceEpoch();
        options.dedupe = false;
        // Kept from before the co_await, because another token may be stored by the time the reply
        // arrives.
        const QString sessionToken = AppStorage::token().value_or(QString());
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-user-info.php"),
                                                                      std::move(options));
        // A logout or another login while the request was out: its answer belongs to a session that is gone.
        if (AppStorage::token().value_or(QString()) != sessionToken)
            co_return;

        const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
        // Starts from the whole data map, so fields standing beside the nested user object are
        // kept; the nested ones win where both exist.
        json::object fetched = data;
        const json::object *part = auth_context_resolver::firstMap(data, {"user", "userInfo", "user_info"});
        if (!part)
            part = auth_context_resolver::firstMap(reply, {"user", "userInfo", "user_info"});
        if (part)
            auth_context_resolver::overlay(fetched, *part);

        // boss_user_id is asked before id, so a record that carries both yields the boss's.
        const QString id = normalizeUserIdValue(firstNonEmptyText(
            {
                firstNonEmptyText(fetched, {"boss_user_id", "id", "user_id", "userId"}, EmptyTexts::blankOrNull),
                firstNonEmptyText(data, {"boss_user_id", "id", "user_id", "userId"}, EmptyTexts::blankOrNull),
                firstNonEmptyText(reply, {"id", "user_id"}, EmptyTexts::blankOrNull),
            },
            EmptyTexts::blankOrNull));
        // Without an id nothing is written and the stored record stays as it was.
        if (id.isEmpty())
            co_return;

        // Read after the request, so changes stored meanwhile are included. Stored fields that the
        // reply lacks survive the overlay.
        const json::object stored = AppStorage::userInfo().value_or(json::object());
        json::object record = stored;
        auth_context_resolver::overlay(record, fetched);
        // Must follow the overlay, which may have brought in other values under these names.
        record["id"] = toJsonString(id);
        record["user_id"] = toJsonString(id);
        record["store_id"] = toJsonString(firstNonEmptyText(
            {
                canonicalStoreId(id),
                auth_context_resolver::firstStoreId(fetched, {"store_id", "storeId", "shop_id"}),
                auth_context_resolver::firstStoreId(stored, {"store_id", "storeId", "shop_id"}),
                auth_context_resolver::normalizeStoreId(AppStorage::storeId()),
            },
            EmptyTexts::blankOrNull));
        record["user_type"] = toJsonString(firstNonEmptyText(
            {
                firstNonEmptyText(fetched, {"user_type", "type"}, EmptyTexts::blankOrNull),
                firstNonEmptyText(stored, {"user_type"}, EmptyTexts::blankOrNull),
                AppStorage::userType(),
            },
            EmptyTexts::blankOrNull));
        co_await AppStorage::upsertUserInfo(record);
    } catch (const std::exception &error) {
        qCInfo(lcAuthContext) << "user record refresh dropped:" << error.what();
    } catch (...) {
        qCInfo(lcAuthContext) << "user record refresh dropped";
    }
}
