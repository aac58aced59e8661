// The session snapshot members of AppStorage: the identity readers with their ordered fallbacks, and the
// writers that keep the nine session keys consistent.
#include "core/storage/app_storage.h"

#include "core/auth/session_generation.h"
#include "core/storage/identity_rules.h"
#include "core/storage/stored_user_events.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

// Derives who is signed in from several stored keys that may be partial or disagree, and rewrites
// those keys as a set. Readers go from the stored user record to the login snapshot, then to
// single keys, then to ids dug out of raw text or the token. Writers normalise a record, store it
// and its separate keys, and write the login snapshot last, because building it reads the other
// keys back. For staff the user id is the boss's id, while the person's own id is the staff id.
// The steps run after clearing a session and the migration flags are the only state held here in
// memory.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)

using namespace identity;

namespace {
namespace app_storage_session {

// Compared with the elapsed milliseconds by a strict "greater than": 2000 still passes, 2001 stops
// the migration.
constexpr qint64 kMigrationLimitMs = 2000;

// In-memory state beside the stored keys. It is replaced as a whole by resetSessionState, so a
// field added here is reset without further code.
struct SessionState {
    std::vector<AppStorage::ClearAuthStep> clearAuthSteps;
    bool migrationStarted = false;
    bool migrationFinished = false;
};

SessionState &session()
{
    // A function-local static is built on first use, so a step can be registered during static
    // initialisation of another unit, whatever the order.
    static SessionState instance;
    return instance;
}

QString stored(QLatin1StringView key)
{
    // A missing key and an empty text look the same to callers, which suits the fallback chains. A
    // caller that must tell a missing value apart uses getString, as userType does.
    return AppStorage::getString(QString(key)).value_or(QString());
}

json::object snapshotOrEmpty()
{
    // With an empty object in place of a missing snapshot, lookups find nothing and the caller's
    // chain moves on without a separate check.
    return AppStorage::loginInfo().value_or(json::object());
}

void setText(json::object &record, std::string_view key, const QString &value)
{
    record[key] = toJsonString(value);
}

// "when non-empty, write the key; otherwise remove it"
QCoro::Task<void> setOrRemove(QLatin1StringView key, const QString &value)
{
    // The value parameter is a reference held across the suspension below. Callers await the call
    // in the same statement and pass a local, which keeps it alive; a task stored for later would
    // need its own copy.
    const QString name(key);
    if (value.isEmpty())
        co_await AppStorage::remove(name);
    else
        co_await AppStorage::setString(name, value);
}

} // namespace app_storage_session
} // namespace

// ---- normalising ------------------------------------------------------------------------------------------

json::object AppStorage::normalizeUserInfo(const json::object &record)
{
    // Works on a copy; the caller's record stays as it was.
    json::object result = record;
    decodePermissions(result);
    // The record's own type wins over the stored one. The lower-cased text serves the staff test
    // only and is not written back into the result.
    const QString type = firstNonEmptyText({firstNonEmptyText(result, {"user_type", "type"}, EmptyTexts::blankOrNull),
                                            app_storage_session::stored(StorageKeys::userType)},
                                           EmptyTexts::blankOrNull)
                             .toLower();
    // A record counts as staff when it carries both a staff id and a boss id, even if its type
    // says nothing; otherwise the type decides.
    const bool staffShaped =
        (!firstNonEmptyText(result, {"staff_id", "staffId"}, EmptyTexts::blankOrNull).isEmpty()
           && !firstNonEmptyText(result, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull).isEmpty())
        || isStaffType(type);
    // For staff the boss id comes first, since the data belongs to the boss's account. Example: id
    // "7", staff_id "7", boss_user_id "3" gives "3", so id and user_id both become "3" while
    // staff_id stays "7". The stored user id is the last resort. The candidates sit in a braced
    // list, so they are all evaluated, stored read included, even when the first one wins.
    const QString userId = firstNonEmptyText(
        {
            staffShaped
                ? firstNonEmptyText(result, {"boss_user_id", "bossUserId", "user_id", "id"}, EmptyTexts::blankOrNull)
                : QString(),
            firstNonEmptyText(result, {"id", "user_id", "userId", "boss_user_id", "bossUserId"},
                              EmptyTexts::blankOrNull),
            app_storage_session::stored(StorageKeys::userId),
        },
        EmptyTexts::blankOrNull);
    // With no id found anywhere, the id fields stay as they came instead of being blanked.
    if (!userId.isEmpty()) {
        app_storage_session::setText(result, "id", userId);
        app_storage_session::setText(result, "user_id", userId);
    }
    // The store id derived from the user id outranks the one in the record, so a record with a
    // differing store_id is corrected here.
    const QString storeId = firstNonEmptyText(
        {
            canonicalStoreId(userId),
            firstNonEmptyText(result, {"store_id", "storeId", "shop_id"}, EmptyTexts::blankOrNull),
            app_storage_session::stored(StorageKeys::storeId),
        },
        EmptyTexts::blankOrNull);
    if (!storeId.isEmpty())
        app_storage_session::setText(result, "store_id", storeId);
    return result;
}

json::object AppStorage::normalizeStaffInfo(const json::object &record)
{
    // In a staff record "id" means the staff member, whereas in a normalised user record it means
    // the account owner. Passing a staff record through normalizeUserInfo would therefore change
    // the meaning of its id.
    json::object result = record;
    decodePermissions(result);
    // Already normalised by userInfo(), so for staff its user_id and id hold the boss id and can
    // serve as fallbacks for bossId below. Calling staffInfo() from userInfo() or
    // normalizeUserInfo would close a loop through this line.
    const json::object user = userInfo().value_or(json::object());
    const QString staffId = normalizeUserIdValue(firstNonEmptyText(
        {
            firstNonEmptyText(result, {"staff_id", "staffId", "id"}, EmptyTexts::blankOrNull),
            app_storage_session::stored(StorageKeys::staffId),
            firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull),
        },
        EmptyTexts::blankOrNull));
    const QString bossId = normalizeUserIdValue(firstNonEmptyText(
        {
            firstNonEmptyText(result, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull),
            firstNonEmptyText(user, {"boss_user_id", "bossUserId", "user_id", "id"}, EmptyTexts::blankOrNull),
            app_storage_session::stored(StorageKeys::userId),
        },
        EmptyTexts::blankOrNull));
    // Written under both spellings, so code that looks up either one sees the same id.
    if (!staffId.isEmpty()) {
        app_storage_session::setText(result, "id", staffId);
        app_storage_session::setText(result, "staff_id", staffId);
        app_storage_session::setText(result, "staffId", staffId);
    }
    if (!bossId.isEmpty()) {
        app_storage_session::setText(result, "boss_user_id", bossId);
        app_storage_session::setText(result, "bossUserId", bossId);
    }
    // Set even when no id was found, so the result is never empty. Callers must test a record for
    // emptiness before normalising it, as staffInfo() does; afterwards the test says nothing.
    result["user_type"] = "staff";
    return result;
}

// ---- readers ----------------------------------------------------------------------------------------------

std::optional<QString> AppStorage::token()
{
    return getString(QString(StorageKeys::token));
}

QString AppStorage::userType()
{
    // The default covers a missing key only. Code that must know whether a type was stored at all
    // reads the key through stored(), as userId() does.
    return getString(QString(StorageKeys::userType)).value_or(QStringLiteral("boss"));
}

bool AppStorage::isStaff()
{
    return isStaffType(userType());
}

std::optional<json::object> AppStorage::loginInfo()
{
    return readStoredMap(QString(StorageKeys::loginInfo));
}

std::optional<json::object> AppStorage::userInfo()
{
    // 1. The stored record (also one kept as JSON inside a JSON string).
    if (std::optional<json::object> record = readStoredMap(QString(StorageKeys::userInfo)))
        return normalizeUserInfo(*record);

    // 2. The login snapshot, its nested record laid over its own fields.
    const json::object snapshot = app_storage_session::snapshotOrEmpty();
    if (!snapshot.empty()) {
        // Fields of the nested record win on a clash: user_id "1" outside and "5" inside gives
        // "5". The merge is one level deep, so a nested object replaces its counterpart whole.
        json::object merged = snapshot;
        if (const json::value *nested = snapshot.if_contains("userInfo"); nested && nested->is_object()) {
            for (const auto &field : nested->get_object())
                merged[field.key()] = field.value();
        }
        return normalizeUserInfo(merged);
    }

    // 3./4. Only an id is known: a minimal record.
    const QString id = userId();
    // userId() has by now tried every source it knows, the token and the store id included, so
    // there is nobody to describe.
    if (id.isEmpty())
        return std::nullopt;
    // This text could not be read as an object, but single fields such as the nickname may still
    // be picked out of it.
    const QString raw = rawText(QString(StorageKeys::userInfo)).value_or(QString());
    json::object minimal;
    app_storage_session::setText(minimal, "id", id);
    app_storage_session::setText(minimal, "user_id", id);
    app_storage_session::setText(minimal, "store_id",
            firstNonEmptyText(
                {
                    canonicalStoreId(id),
                    firstNonEmptyText({app_storage_session::stored(StorageKeys::storeId),
                                       firstNonEmptyText(snapshot, {"store_id", "storeId"}, EmptyTexts::blankOrNull)},
                                      EmptyTexts::blankOrNull),
                },
                EmptyTexts::blankOrNull));
    // userType() and not the bare stored text, so a record built from an id alone gets "boss" when
    // no type was stored.
    app_storage_session::setText(minimal, "user_type", userType());
    app_storage_session::setText(minimal, "nickname",
            firstNonEmptyText(
                {
                    text(snapshot, "nickname"),
                    extractTextField(
                        raw, {QLatin1StringView("nickname"), QLatin1StringView("name"), QLatin1StringView("username")}),
                },
                EmptyTexts::blankOrNull));
    app_storage_session::setText(minimal, "phone",
            firstNonEmptyText({text(snapshot, "phone"), extractTextField(raw, {QLatin1StringView("phone")})},
                              EmptyTexts::blankOrNull));
    return minimal;
}

QString AppStorage::userId()
{
    // Reads the raw text and not userInfo(), because userInfo() falls back to this method and the
    // two would call each other without end.
    const QString raw = rawText(QString(StorageKeys::userInfo)).value_or(QString());
    const json::object snapshot = app_storage_session::snapshotOrEmpty();

    // For staff the boss id must be looked for first; the general chain below could meet another
    // id earlier. If neither source has one, the search goes on below as for everybody else.
    if (isStaffType(app_storage_session::stored(StorageKeys::userType))) {
        if (QString id = normalizeUserIdValue(extractBossIdFromRaw(raw)); !id.isEmpty())
            return id;
        if (QString id = normalizeUserIdValue(
                firstNonEmptyText(snapshot, {"boss_user_id", "user_id", "userId", "id"}, EmptyTexts::blankOrNull));
            !id.isEmpty())
            return id;
    }
    // From here on the order runs from the plain stored key to ever more indirect sources: the raw
    // user record, the snapshot, the token and finally the store id.
    if (QString id = normalizeUserIdValue(app_storage_session::stored(StorageKeys::userId)); !id.isEmpty())
        return id;
    if (QString id = extractUserIdFromRaw(raw); !id.isEmpty())
        return id;
    // Here boss_user_id comes last, the reverse of the staff branch, so that a record's own id is
    // preferred.
    if (QString id = normalizeUserIdValue(
            firstNonEmptyText(snapshot, {"user_id", "userId", "id", "boss_user_id"}, EmptyTexts::blankOrNull));
        !id.isEmpty())
        return id;
    if (QString id = extractUserIdFromToken(token().value_or(QString())); !id.isEmpty())
        return id;
    const QString storeId = firstNonEmptyText(
        {app_storage_session::stored(StorageKeys::storeId), firstNonEmptyText(snapshot, {"store_id", "storeId"}, EmptyTexts::blankOrNull)},
        EmptyTexts::blankOrNull);
    // A store id made of the prefix and a user id gives the user id back once the prefix is cut
    // off. The size test keeps a bare prefix from passing as an id.
    if (storeId.startsWith(storeIdPrefix) && storeId.size() > storeIdPrefix.size())
        return normalizeUserIdValue(storeId.mid(storeIdPrefix.size()));
    return {};
}

QString AppStorage::storeId()
{
    // The derived store id comes first, in line with normalizeUserInfo, so the value read matches
    // what the writers store.
    if (QString canonical = canonicalStoreId(userId()); !canonical.isEmpty())
        return canonical;
    if (QString id = firstNonEmptyText(userInfo().value_or(json::object()), {"store_id", "storeId", "shop_id"},
                                       EmptyTexts::blankOrNull);
        !id.isEmpty())
        return id;
    if (QString id = firstNonEmptyText(app_storage_session::snapshotOrEmpty(), {"store_id", "storeId", "shop_id"}, EmptyTexts::blankOrNull);
        !id.isEmpty())
        return id;
    if (QString id = firstNonEmptyText({app_storage_session::stored(StorageKeys::storeId)}, EmptyTexts::blankOrNull); !id.isEmpty())
        return id;
    // Last resort: a text search in a user record that may not parse. The result can be empty, so
    // callers have to expect a blank store id.
    return extractStoreIdFromRaw(rawText(QString(StorageKeys::userInfo)).value_or(QString()));
}

QString AppStorage::resolveStoreIdByUserId(const QString &requestedUserId)
{
    const QString trimmed = requestedUserId.trimmed();
    // A blank request, spaces included, means the current user.
    const QString id = trimmed.isEmpty() ? userId() : trimmed;
    if (QString canonical = canonicalStoreId(id); !canonical.isEmpty())
        return canonical;
    // This fallback and the next take the store of the stored session; the requested id no longer
    // plays a part in them.
    if (QString storeId = firstNonEmptyText(userInfo().value_or(json::object()), {"store_id", "storeId", "shop_id"},
                                            EmptyTexts::blankOrNull);
        !storeId.isEmpty())
        return storeId;
    return firstNonEmptyText({app_storage_session::stored(StorageKeys::storeId)}, EmptyTexts::blankOrNull);
}

std::optional<json::object> AppStorage::staffInfo()
{
    // An empty stored object counts as missing. The stored type is not consulted here, so the
    // writers have to remove this key when a session is not a staff one.
    if (std::optional<json::object> record = readStoredMap(QString(StorageKeys::staffInfo)); record && !record->empty())
        return normalizeStaffInfo(*record);
    const json::object snapshot = app_storage_session::snapshotOrEmpty();
    // persistLoginSnapshot writes the staff record under both names, and either one is accepted.
    if (json::object record = firstMap({snapshot.if_contains("staff_info"), snapshot.if_contains("staffInfo")});
        !record.empty())
        return normalizeStaffInfo(record);
    // Only a staff session may have its staff record built from the user record; for an owner
    // without a stored one the answer is "none".
    if (isStaff()) {
        if (json::object record = buildStaffInfoFromUser(userInfo().value_or(json::object())); !record.empty())
            return normalizeStaffInfo(record);
    }
    return std::nullopt;
}

bool AppStorage::isLoggedIn()
{
    // Worked out from the token and the user id on each call; the stored isLoggedIn flag is not
    // read. A token made only of spaces counts as no token.
    return !token().value_or(QString()).trimmed().isEmpty() && !userId().isEmpty();
}

// ---- writers ----------------------------------------------------------------------------------------------

QCoro::Task<void> AppStorage::persistLoginSnapshot(const QString &tokenArg, const json::object &userArg,
                                                   const QString &typeArg, const std::optional<json::object> &staffArg)
{
    // Normalising fills gaps from the stored userType, user_id and store_id. Callers therefore
    // update those keys first, or values of the previous session could slip into the new snapshot.
    const json::object user = normalizeUserInfo(userArg);
    // A blank argument falls back to the stored token, so a caller without a token at hand does
    // not blank the one in the snapshot.
    const QString token =
        firstNonEmptyText({tokenArg, AppStorage::token().value_or(QString())}, EmptyTexts::blankOrNull);
    // Ends in "boss", so the snapshot's type is never blank, even when the argument, the record
    // and the stored key all are.
    const QString type =
        firstNonEmptyText({typeArg, firstNonEmptyText(user, {"user_type", "type"}, EmptyTexts::blankOrNull),
                             app_storage_session::stored(StorageKeys::userType), QStringLiteral("boss")},
                            EmptyTexts::blankOrNull);
    const QString userId = normalizeUserIdValue(
        firstNonEmptyText(user, {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull));
    const QString storeId = firstNonEmptyText(
        {canonicalStoreId(userId), firstNonEmptyText(user, {"store_id", "storeId", "shop_id"}, EmptyTexts::blankOrNull),
         app_storage_session::stored(StorageKeys::storeId)},
        EmptyTexts::blankOrNull);
    const QString staffId = firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull);

    // Precedence: the record passed in, then the stored one, then one built from the user for
    // staff types. Each is tested for emptiness before normalising, and if all fail the snapshot
    // carries no staff fields.
    std::optional<json::object> staff;
    if (staffArg && !staffArg->empty()) {
        staff = normalizeStaffInfo(*staffArg);
    } else if (std::optional<json::object> storedStaff = readStoredMap(QString(StorageKeys::staffInfo));
               storedStaff && !storedStaff->empty()) {
        staff = normalizeStaffInfo(*storedStaff);
    } else if (isStaffType(type)) {
        if (json::object built = buildStaffInfoFromUser(user); !built.empty())
            staff = normalizeStaffInfo(built);
    }

    // Built from nothing on each call and stored over the old one, so a field left out below
    // disappears instead of surviving from an earlier session.
    json::object snapshot;
    snapshot["userInfo"] = user;
    app_storage_session::setText(snapshot, "token", token);
    app_storage_session::setText(snapshot, "userType", type);
    snapshot["isLoggedIn"] = !token.isEmpty() && !userId.isEmpty();
    // The id goes in under three spellings because the lookups in userId() and elsewhere try
    // different ones. A new spelling in a reader works only if it is also written here.
    if (!userId.isEmpty()) {
        app_storage_session::setText(snapshot, "id", userId);
        app_storage_session::setText(snapshot, "user_id", userId);
        app_storage_session::setText(snapshot, "userId", userId);
    }
    // The test also guards at(), which throws when the key is absent. The JSON value is copied as
    // it is, not turned into text.
    if (!firstNonEmptyText(user, {"boss_user_id"}, EmptyTexts::blankOrNull).isEmpty())
        snapshot["boss_user_id"] = user.at("boss_user_id");
    if (!storeId.isEmpty()) {
        app_storage_session::setText(snapshot, "store_id", storeId);
        app_storage_session::setText(snapshot, "storeId", storeId);
    }
    if (!staffId.isEmpty()) {
        app_storage_session::setText(snapshot, "staff_id", staffId);
        app_storage_session::setText(snapshot, "staffId", staffId);
    }
    if (staff) {
        snapshot["staff_info"] = *staff;
        snapshot["staffInfo"] = *staff;
    }
    const auto loginInfoKey = QString(StorageKeys::loginInfo);
    co_await setJson(loginInfoKey, snapshot);
}

QCoro::Task<void> AppStorage::saveAuth(const QString &token, const json::object &user, const QString &userTypeArg)
{
    instance();
    // The requests of the session being stored may go out again.
    SessionGeneration::beginSession();
    json::object record = user;
    // Type and ids are taken only from the arguments, never from stored values, since those may
    // still belong to the session being replaced. The record's own type outranks the argument.
    const QString type =
        firstNonEmptyText({firstNonEmptyText(record, {"user_type", "type"}, EmptyTexts::blankOrNull), userTypeArg},
                            EmptyTexts::blankOrNull);
    const bool staffShaped =
        (!firstNonEmptyText(record, {"staff_id", "staffId"}, EmptyTexts::blankOrNull).isEmpty()
           && !firstNonEmptyText(record, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull).isEmpty())
        || isStaffType(type);
    // The boss id first for a staff-shaped record, as in normalizeUserInfo but without its stored
    // fallback.
    const QString userId = firstNonEmptyText(
        {
            staffShaped ? firstNonEmptyText(record, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull)
                        : QString(),
            firstNonEmptyText(record, {"id", "user_id", "userId", "boss_user_id", "bossUserId"},
                              EmptyTexts::blankOrNull),
        },
        EmptyTexts::blankOrNull);
    const QString storeId =
        firstNonEmptyText({canonicalStoreId(userId),
                             firstNonEmptyText(record, {"store_id", "storeId", "shop_id"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    app_storage_session::setText(record, "user_type", type);
    if (!userId.isEmpty()) {
        app_storage_session::setText(record, "id", userId);
        app_storage_session::setText(record, "user_id", userId);
    }
    if (!storeId.isEmpty())
        app_storage_session::setText(record, "store_id", storeId);

    const auto tokenKey = QString(StorageKeys::token);
    co_await setString(tokenKey, token);
    const auto userTypeKey = QString(StorageKeys::userType);
    co_await setString(userTypeKey, type);
    const auto userInfoKey = QString(StorageKeys::userInfo);
    co_await setJson(userInfoKey, record);
    // Removing matters as much as writing: if the new session has no id, the old one must go, or
    // userId() and the snapshot would pick it up.
    co_await app_storage_session::setOrRemove(StorageKeys::userId, userId);
    co_await app_storage_session::setOrRemove(StorageKeys::storeId, storeId);
    const QString staffId = firstNonEmptyText(record, {"staff_id", "staffId"}, EmptyTexts::blankOrNull);
    co_await app_storage_session::setOrRemove(StorageKeys::staffId, staffId);
    const auto staffInfoKey = QString(StorageKeys::staffInfo);
    // Must come before persistLoginSnapshot, which copies a stored staff record into the snapshot
    // without looking at the type. In the reverse order an owner's snapshot would keep the staff
    // member who signed in before.
    if (!isStaffType(type))
        co_await remove(staffInfoKey);
    const auto isLoggedInKey = QString(StorageKeys::isLoggedIn);
    // The same rule as isLoggedIn(), applied to the values just written.
    const auto loggedIn = !token.trimmed().isEmpty() && !userId.isEmpty();
    co_await setBool(isLoggedInKey, loggedIn);
    co_await persistLoginSnapshot(token, record, type);
    // Emitted last, so listeners that read the store see the keys and the snapshot in agreement. A
    // write that throws leaves the coroutine earlier and nothing is announced.
    Q_EMIT StoredUserEvents::instance().userInfoChanged();
}

QCoro::Task<void> AppStorage::upsertUserInfo(const json::object &patch)
{
    // Starts from userInfo() with its fallbacks, so a patch also works when only the snapshot or
    // an id is known. Patch fields replace whole values, and a null overwrites as well.
    json::object merged = userInfo().value_or(json::object());
    for (const auto &field : patch)
        merged[field.key()] = field.value();
    // Normalised after the merge, so a patch cannot break the id rule. With staff_id "7" and
    // boss_user_id "3" stored, a patch of id "7" ends up as id "3" again.
    const json::object record = normalizeUserInfo(merged);

    const QString userId = normalizeUserIdValue(
        firstNonEmptyText(record, {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull));
    const QString storeId =
        firstNonEmptyText({canonicalStoreId(userId),
                             firstNonEmptyText(record, {"store_id", "storeId", "shop_id"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    const QString type = firstNonEmptyText(record, {"user_type", "type"}, EmptyTexts::blankOrNull);

    const auto userInfoKey = QString(StorageKeys::userInfo);
    co_await setJson(userInfoKey, record);
    co_await app_storage_session::setOrRemove(StorageKeys::userId, userId);
    co_await app_storage_session::setOrRemove(StorageKeys::storeId, storeId);
    const auto userTypeKey = QString(StorageKeys::userType);
    // A record without a type leaves the stored type alone instead of blanking it.
    if (!type.isEmpty())
        co_await setString(userTypeKey, type);
    const auto staffInfoKey = QString(StorageKeys::staffInfo);
    if (!isStaffType(type))
        co_await remove(staffInfoKey);
    // The stored token is used as it is; a "token" field in the patch does not change the token
    // key.
    const QString token = AppStorage::token().value_or(QString());
    const auto isLoggedInKey = QString(StorageKeys::isLoggedIn);
    const auto loggedIn = !token.trimmed().isEmpty() && !userId.isEmpty();
    co_await setBool(isLoggedInKey, loggedIn);
    co_await persistLoginSnapshot(token, record, type);
    Q_EMIT StoredUserEvents::instance().userInfoChanged();
}

QCoro::Task<void> AppStorage::upsertStaffInfo(const json::object &patch)
{
    // staffInfo() may itself come from the snapshot or the user record, so the first patch can
    // turn a derived staff record into a stored one.
    json::object merged = staffInfo().value_or(json::object());
    for (const auto &field : patch)
        merged[field.key()] = field.value();
    const json::object record = normalizeStaffInfo(merged);

    const auto staffInfoKey = QString(StorageKeys::staffInfo);
    co_await setJson(staffInfoKey, record);
    const QString staffId = firstNonEmptyText(record, {"staff_id", "staffId", "id"}, EmptyTexts::blankOrNull);
    co_await app_storage_session::setOrRemove(StorageKeys::staffId, staffId);
    // Read after the staff keys are written, so the snapshot is put together from the current
    // state of the store.
    const auto currentToken = token().value_or(QString());
    const auto currentUser = userInfo().value_or(json::object());
    const auto currentUserType = userType();
    // The record is passed along explicitly, which gives it precedence over any other source of
    // staff data in the snapshot.
    co_await persistLoginSnapshot(currentToken, currentUser, currentUserType, record);
}

QCoro::Task<void> AppStorage::clearAuth()
{
    // A refused write leaves the removal in memory; the next key and the next step still run, so no half of the
    // session stays readable.
    std::exception_ptr failure;
    // The token goes first: once it is removed isLoggedIn() is false, whatever happens to the
    // other keys. A new session key has to be added to this list, or it outlives the session.
    for (QLatin1StringView key : {StorageKeys::token, StorageKeys::userInfo, StorageKeys::staffInfo, StorageKeys::isLoggedIn,
                                  StorageKeys::userType, StorageKeys::storeId, StorageKeys::userId, StorageKeys::staffId,
                                  StorageKeys::loginInfo}) {
        try {
            const auto storedKey = QString(key);
            co_await remove(storedKey);
        } catch (...) {
            // Only the first failure is kept for the caller; later ones are dropped.
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Copied: a step may register further steps.
    const std::vector<ClearAuthStep> steps = app_storage_session::session().clearAuthSteps;
    // Steps run in order of registration and after the keys, so a step that asks for the session
    // no longer finds it. One registered during this loop waits for the next clearAuth.
    for (const ClearAuthStep &step : steps) {
        try {
            co_await step();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Thrown only at the end: a caller that gets an exception knows that each key and each step
    // was still attempted.
    if (failure)
        std::rethrow_exception(failure);
}

void AppStorage::addClearAuthStep(ClearAuthStep step)
{
    // Steps stay registered after they run and duplicates are not filtered out, so a step added
    // twice runs twice per clearAuth.
    app_storage_session::session().clearAuthSteps.push_back(std::move(step));
}

// ---- legacy migration -------------------------------------------------------------------------------------

void AppStorage::scheduleLegacyMigration()
{
    if (app_storage_session::session().migrationStarted)
        return;
    // Set before the task is started, so a second call returns early even while the first
    // migration is still waiting on a write.
    app_storage_session::session().migrationStarted = true;
    // The lambda must stay without captures. Its closure is gone when this statement ends, while
    // the coroutine may still be running, and captures would live in the closure.
    startDetached(
        []() -> QCoro::Task<void> {
            try {
                co_await migrateLegacyAuthSnapshot();
            } catch (const std::exception &error) {
                // An older snapshot that cannot be rewritten still reads through the fallbacks.
                qCInfo(lcStorage) << "legacy session migration dropped:" << error.what();
            }
            // Means "no longer running", not "succeeded": it is also reached after an early return
            // and after an exception caught above.
            app_storage_session::session().migrationFinished = true;
        }(),
        QStringLiteral("legacy session migration"));
}

QCoro::Task<void> AppStorage::migrateLegacyAuthSnapshot()
{
    QElapsedTimer clock;
    clock.start();
    // The writes are made one after another; past the limit the rest are left for the next start.
    const auto inTime = [&clock] {
        // Checked between writes, so a slow write is not cut short. If one ends at 1500 ms and the
        // next at 2100 ms, the first check passes, the second throws and no third write begins.
        // Finished writes stay; no progress is recorded, so the next run begins again from the
        // user record.
        if (clock.elapsed() > app_storage_session::kMigrationLimitMs)
            throw AppStorageError("legacy session migration timed out");
    };

    const std::optional<QString> raw = getString(QString(StorageKeys::userInfo));
    if (!raw || raw->trimmed().isEmpty())
        co_return;
    // A record that does not parse is left untouched, because rewriting it would destroy the text
    // that userId() and storeId() still search.
    const std::optional<json::object> stored = readStoredMap(QString(StorageKeys::userInfo));
    if (!stored || stored->empty())
        co_return;
    const json::object record = normalizeUserInfo(*stored);
    const QString userId = normalizeUserIdValue(
        firstNonEmptyText(record, {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull));
    const QString storeId =
        firstNonEmptyText({canonicalStoreId(userId),
                             firstNonEmptyText(record, {"store_id", "storeId", "shop_id"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    // Unlike upsertUserInfo, the stored type steps in when the record has none, so an old record
    // without a type keeps its staff or boss standing.
    const QString type = firstNonEmptyText(
        {firstNonEmptyText(record, {"user_type", "type"}, EmptyTexts::blankOrNull), app_storage_session::stored(StorageKeys::userType)},
        EmptyTexts::blankOrNull);
    const QString staffId = text(record, "staff_id");

    const auto userInfoKey = QString(StorageKeys::userInfo);
    co_await setJson(userInfoKey, record);
    inTime();
    co_await app_storage_session::setOrRemove(StorageKeys::userId, userId);
    inTime();
    co_await app_storage_session::setOrRemove(StorageKeys::storeId, storeId);
    inTime();
    const auto userTypeKey = QString(StorageKeys::userType);
    if (!type.isEmpty())
        co_await setString(userTypeKey, type);
    inTime();
    const auto staffIdKey = QString(StorageKeys::staffId);
    // Older data may hold the word "null" as text; it is not copied into the key. An existing
    // staff id is not removed here either, only replaced by a real one.
    if (!staffId.isEmpty() && staffId != QLatin1String("null"))
        co_await setString(staffIdKey, staffId);
    inTime();
    const QString token = AppStorage::token().value_or(QString());
    const auto isLoggedInKey = QString(StorageKeys::isLoggedIn);
    const auto loggedIn = !token.trimmed().isEmpty() && !userId.isEmpty();
    co_await setBool(isLoggedInKey, loggedIn);
    inTime();
    // Last, because it reads the keys written above. If time runs out earlier the old snapshot
    // remains, and userInfo() still prefers the rewritten user record.
    co_await persistLoginSnapshot(token, record, type);
}

bool AppStorage::legacyMigrationFinishedForTesting()
{
    return app_storage_session::session().migrationFinished;
}

void AppStorage::resetSessionState()
{
    // Drops the registered clear steps too, so they have to be added again, and lets the migration
    // be scheduled once more. Stored keys are not touched.
    app_storage_session::session() = app_storage_session::SessionState{};
}
