/*
 * Logs accounts in, registers them and resets passwords through the backend, and turns replies of
 * varying shape into one stored login. A password login asks the boss endpoint and then the staff
 * one; the first reply that looks like a success goes through persistAuthResult() to
 * persistAuth(), as does a registration reply with a token. persistAuth() gathers token and ids
 * from several places, builds a uniform user record and stores it only if both token and user id
 * are there. Login and registration report request errors as an AuthResult, while sendSmsCode()
 * and resetPassword() return the raw reply and let exceptions through.
 */
#include "features/auth/data/auth_service.h"

#include "core/auth/account_status_checker.h"
#include "core/localization/composed_sentence.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/storage/identity_rules.h"
#include "core/utils/json_value.h"
#include "core/auth/staff_permission.h"
#include "core/utils/user_facing_error.h"

#include <QLoggingCategory>
#include <QStringList>

#include <exception>

Q_LOGGING_CATEGORY(lcAuthService, "qnz.auth.service")

namespace {
namespace auth_service {

const QString loginFailed = QStringLiteral("登录失败");
const QString loginFailedRetry = QStringLiteral("登录失败，请重试");
// For a login the backend accepted but this device could not store, when no more precise message
// is at hand.
const QString savedLocallyFailed = QStringLiteral("登录成功但本地保存失败，请重试");

AuthResult failure(const QString &message)
{
    return AuthResult{false, message, {}};
}

// Gives the "data" object, or a shared empty one when it is absent or of another kind, so callers
// can look up members without a null test. The result refers into `reply` and is valid only while
// that object lives unchanged.
const json::object &dataPart(const json::object &reply)
{
    static const json::object empty;
    const json::value *data = reply.if_contains("data");
    return data && data->is_object() ? data->get_object() : empty;
}

// The member, or null when it is absent or null ("missing").
const json::value *present(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

// A JSON null in `own` counts as missing and gives way to the fallback, but false, 0 and an empty
// string are present and win. The pointer leads into one of the two objects, so writing to that
// object can invalidate it.
const json::value *ownOrFallback(const json::object &own, const json::object &fallback, std::string_view key)
{
    if (const json::value *value = present(own, key))
        return value;
    return present(fallback, key);
}

void setText(json::object &record, std::string_view key, const QString &value)
{
    record[key] = toJsonString(value);
}

// Takes the store id of the user record, then that of the data part, and last builds one from the
// fixed prefix and the user id. User id 42 without a store id gives the prefix followed by 42.
QString storeIdFor(const json::object &user, const json::object &data, const QString &userId)
{
    return firstNonEmptyText({firstNonEmptyText(user, {"store_id", "storeId"}, EmptyTexts::blankOrNull),
                              firstNonEmptyText(data, {"store_id", "storeId"}, EmptyTexts::blankOrNull),
                              QString(identity::storeIdPrefix) + userId},
                             EmptyTexts::blankOrNull);
}

// Builds the staff record that is stored beside the login. persistAuth() calls it after it has
// rewritten `user`, whose "id" may hold the boss's id by then. That is why the staff id is never
// read from the "id" of `user`, only from that of `data`.
json::object buildStaffInfoSnapshot(const json::object &data, const json::object &user)
{
    const QString staffId =
        firstNonEmptyText({firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull),
                             firstNonEmptyText(data, {"staff_id", "staffId", "id"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    const QString bossId =
        firstNonEmptyText({firstNonEmptyText(user, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull),
                             firstNonEmptyText(data, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull),
                             firstNonEmptyText(user, {"user_id", "id"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    json::object snapshot;
    snapshot["user_type"] = "staff";
    snapshot["type"] = "staff";
    // Always written, as null when the reply has no permissions; the optional fields further down
    // are left out instead.
    const json::value *permissions = ownOrFallback(user, data, "permissions");
    snapshot["permissions"] = permissions ? *permissions : json::value();
    // Ids are stored under both spellings, so a reader of either finds them. An unknown id adds no
    // key at all.
    if (!staffId.isEmpty()) {
        setText(snapshot, "id", staffId);
        setText(snapshot, "staff_id", staffId);
        setText(snapshot, "staffId", staffId);
    }
    if (!bossId.isEmpty()) {
        setText(snapshot, "boss_user_id", bossId);
        setText(snapshot, "bossUserId", bossId);
    }
    // The user record wins over the data part field by field. A right set to false is a present
    // value and is copied as such; only an absent or null one is skipped.
    for (std::string_view key : {"name", "phone", "avatar", "can_view_cost", "can_view_cost_price", "can_add_inventory",
                                 "can_sell", "can_delete"}) {
        if (const json::value *value = ownOrFallback(user, data, key))
            snapshot[key] = *value;
    }
    return snapshot;
}

QString lowerTrimmed(const json::value &value)
{
    return valueText(value).trimmed().toLower();
}

} // namespace auth_service
} // namespace

AuthService::AuthService(ApiClient *client)
    : m_client(client)
{
}

// The client passed to the constructor is not copied and must outlive its use here. Without one,
// the shared instance is looked up at each call.
ApiClient &AuthService::client() const
{
    return m_client ? *m_client : ApiClient::instance();
}

// ---- reply tests ------------------------------------------------------------------------------------------

bool AuthService::isSuccess(const json::object &reply)
{
    // A reply without this member is no success. Numbers must equal 1 exactly, so 2 fails, and
    // strings are compared trimmed and in lower case, so " OK " passes.
    const json::value *success = reply.if_contains("success");
    if (!success)
        return false;
    switch (success->kind()) {
    case json::kind::bool_:
        return success->get_bool();
    case json::kind::int64:
        return success->get_int64() == 1;
    case json::kind::uint64:
        return success->get_uint64() == 1;
    case json::kind::double_:
        return success->get_double() == 1.0;
    case json::kind::string: {
        const QString text = auth_service::lowerTrimmed(*success);
        return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("ok")
               || text == QLatin1String("success") || text == QLatin1String("yes");
    }
    // Null, arrays and objects end up here and are judged by their text form.
    default: {
        const QString text = auth_service::lowerTrimmed(*success);
        return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("ok")
               || text == QLatin1String("success");
    }
    }
}

// Returns the first of the three members whose text is not blank, so an empty "message" does not
// hide a filled "error". The result is empty when none has text.
QString AuthService::messageOf(const json::object &reply)
{
    for (std::string_view key : {"message", "msg", "error"}) {
        if (const json::value *value = auth_service::present(reply, key)) {
            const QString text = valueText(*value).trimmed();
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

// Searches the data part, then the top level, and last the user object inside each.
// looksLikeAuthSuccess() takes a found token as proof of a login, so adding a key name here also
// widens what counts as a success.
QString AuthService::extractToken(const json::object &reply)
{
    const json::object &data = auth_service::dataPart(reply);
    const QString direct = firstNonEmptyText(
        {firstNonEmptyText(data, {"token", "access_token", "accessToken", "desktop_token", "app_token"},
                           EmptyTexts::blankOrNull),
         firstNonEmptyText(reply, {"token", "access_token", "accessToken", "desktop_token", "app_token"},
                           EmptyTexts::blankOrNull)},
        EmptyTexts::blankOrNull);
    if (!direct.isEmpty())
        return direct;
    const auto userToken = [](const json::object &record) {
        const json::value *user = record.if_contains("user");
        return user && user->is_object() ? firstNonEmptyText(user->get_object(), {"token"}, EmptyTexts::blankOrNull)
                                         : QString();
    };
    return firstNonEmptyText({userToken(data), userToken(reply)}, EmptyTexts::blankOrNull);
}

// Wider than isSuccess(): a token is enough, and so is a message announcing the login, provided
// the data part is not empty. It only decides which reply is processed further; persistAuth()
// still refuses one without a token or a user id.
bool AuthService::looksLikeAuthSuccess(const json::object &reply)
{
    if (isSuccess(reply) || !extractToken(reply).isEmpty())
        return true;
    const QString message = messageOf(reply);
    const bool saysSuccess = message.contains(QStringLiteral("登录成功"))
                             || message.toLower().contains(QLatin1String("login success"));
    return saysSuccess && !auth_service::dataPart(reply).empty();
}

// ---- login ------------------------------------------------------------------------------------------------

QCoro::Task<AuthResult> AuthService::loginByPassword(QString phone, QString password)
{
    // The phone number is trimmed, but the password goes out exactly as typed, since spaces can
    // belong to it.
    json::object body;
    auth_service::setText(body, "phone", phone.trimmed());
    auth_service::setText(body, "password", password);
    body["platform"] = "desktop";

    // Options are built as named values: a braced temporary inside a co_await expression is destroyed twice
    // by GCC 12.
    ApiPostOptions options;
    // Both attempts send the same options, so they are passed as a copy and not moved into the
    // first call.
    options.body = body;
    options.skipAuth = true;

    // The exception is kept for later because co_await is not allowed inside a catch handler, and
    // the staff login has to be tried after an error as well as after a refusal.
    std::exception_ptr bossError;
    std::optional<json::object> bossReply;
    try {
        bossReply = co_await client().post(QStringLiteral("/api/auth/login.php"), options);
    } catch (...) {
        bossError = std::current_exception();
    }
    if (bossReply && looksLikeAuthSuccess(*bossReply))
        co_return co_await persistAuthResult(std::move(*bossReply), QStringLiteral("boss"));
    // Remembered for the end: if the staff reply has no text of its own, this is the reason shown.
    const QString bossMessage = bossReply ? messageOf(*bossReply) : QString();
    qCInfo(lcAuthService) << "boss login refused, trying the staff login";

    std::exception_ptr staffError;
    std::optional<json::object> staffReply;
    try {
        staffReply = co_await client().post(QStringLiteral("/api/staff-login-v2.php"), options);
    } catch (...) {
        staffError = std::current_exception();
    }
    // If both calls threw, the first error is the one reported.
    if (staffError)
        co_return auth_service::failure(userFacingErrorMessage(bossError ? bossError : staffError, auth_service::loginFailedRetry));
    // Without a staffError the assignment above has completed, so `staffReply` holds a value here.
    if (looksLikeAuthSuccess(*staffReply))
        co_return co_await persistAuthResult(std::move(*staffReply), QStringLiteral("staff"));
    // The staff reply's message comes first, then the boss reply's, then the fixed text. A blank
    // staff message therefore lets the boss endpoint's reason through.
    co_return auth_service::failure(firstNonEmptyText({messageOf(*staffReply), bossMessage, auth_service::loginFailed}, EmptyTexts::blankOrNull));
}

// The boundary around persistAuth(): an exception while storing becomes a failed AuthResult, so
// the login methods need no handler of their own. A refusal with its own message, such as the one
// naming missing fields, keeps that message.
QCoro::Task<AuthResult> AuthService::persistAuthResult(json::object reply, QString typeHint)
{
    std::exception_ptr error;
    try {
        AuthResult result = co_await persistAuth(std::move(reply), typeHint);
        if (result.success)
            co_return result;
        const QString message = result.message.trimmed();
        co_return auth_service::failure(message.isEmpty() ? auth_service::savedLocallyFailed : message);
    } catch (...) {
        error = std::current_exception();
    }
    qCWarning(lcAuthService) << "a login could not be stored";
    co_return auth_service::failure(userFacingErrorMessage(error, auth_service::savedLocallyFailed));
}

// Works in three steps: normalise the user record, check it, store it. `typeHint` names the
// endpoint's kind of account; "staff" settles the type by itself, while "boss" can be overruled by
// what the reply contains.
QCoro::Task<AuthResult> AuthService::persistAuth(json::object reply, QString typeHint)
{
    // A copy that stays as the backend sent it while `user` is rewritten below, so later fallbacks
    // still find the original ids.
    const json::object data = auth_service::dataPart(reply);
    const QString token = extractToken(reply);

    json::object userPart;
    // The first non-empty object wins, members of the data part before those of the top level.
    // Empty objects are passed over, or they would hide a filled one further down the list.
    for (const json::value *candidate : std::initializer_list<const json::value *>{
             data.if_contains("user"), data.if_contains("userInfo"), data.if_contains("user_info"), data.if_contains("staff"),
          data.if_contains("staffInfo"), data.if_contains("staff_info"), reply.if_contains("user"),
          reply.if_contains("userInfo"), reply.if_contains("user_info")}) {
        if (candidate && candidate->is_object() && !candidate->get_object().empty()) {
            userPart = candidate->get_object();
            break;
        }
    }
    // Without a user object the data part itself serves as the record.
    json::object user = userPart.empty() ? data : userPart;
    for (std::string_view key : {"id", "user_id", "userId", "boss_user_id", "bossUserId", "staff_id", "staffId",
                                 "store_id", "storeId", "permissions", "can_view_cost", "can_add_inventory", "can_sell",
                                 "can_delete", "user_type", "type", "role", "nickname", "name", "phone", "avatar"}) {
        // Fills only keys that are absent; a key present with null stays null here. Keys unknown
        // to both records are added as null, which the later lookups treat as missing.
        if (!user.contains(key)) {
            const json::value *fromData = data.if_contains(key);
            user[key] = fromData ? *fromData : json::value();
        }
    }

    const QString typeText = firstNonEmptyText(
        {firstNonEmptyText(user, {"user_type", "type", "role"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(data, {"user_type", "type", "role"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(reply, {"user_type", "type", "role"}, EmptyTexts::blankOrNull), typeHint},
        EmptyTexts::blankOrNull);
    const QString shapedStaffId = firstNonEmptyText({firstNonEmptyText(user, {"staff_id"}, EmptyTexts::blankOrNull),
                                                     firstNonEmptyText(data, {"staff_id"}, EmptyTexts::blankOrNull)},
                                                    EmptyTexts::blankOrNull);
    // A plain user_id is accepted as the boss's id here. It becomes a sign of a staff login only
    // together with a staff id.
    const QString shapedBossId =
        firstNonEmptyText({firstNonEmptyText(user, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull),
                             firstNonEmptyText(data, {"boss_user_id"}, EmptyTexts::blankOrNull),
                             firstNonEmptyText(user, {"user_id", "userId"}, EmptyTexts::blankOrNull),
                             firstNonEmptyText(data, {"user_id"}, EmptyTexts::blankOrNull)},
                            EmptyTexts::blankOrNull);
    // Both ids together mark a staff login whichever endpoint answered: staff_id 7 with user_id 42
    // is enough, even when the hint is "boss".
    const bool staffShaped = !shapedStaffId.isEmpty() && !shapedBossId.isEmpty();
    const bool staff = typeHint == QLatin1String("staff") || staffShaped || identity::isStaffType(typeText);
    const QString accountType = staff ? QStringLiteral("staff") : QStringLiteral("boss");

    if (staff) {
        // For a staff login, "id" and "user_id" of the record end up holding the boss's id, and
        // the employee's own id is kept in "staff_id". The search runs from the explicit boss keys
        // to the plain "id", which may be the employee's.
        const QString bossId =
            firstNonEmptyText({firstNonEmptyText(user, {"boss_user_id", "bossUserId"}, EmptyTexts::blankOrNull),
                                 firstNonEmptyText(data, {"boss_user_id"}, EmptyTexts::blankOrNull),
                                 firstNonEmptyText(user, {"user_id", "userId"}, EmptyTexts::blankOrNull),
                                 firstNonEmptyText(data, {"user_id"}, EmptyTexts::blankOrNull),
                                 firstNonEmptyText(user, {"id"}, EmptyTexts::blankOrNull),
                                 firstNonEmptyText(data, {"id"}, EmptyTexts::blankOrNull)},
                                EmptyTexts::blankOrNull);
        QString staffId = firstNonEmptyText({firstNonEmptyText(user, {"staff_id", "staffId"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(data, {"staff_id", "staffId"}, EmptyTexts::blankOrNull)},
                                            EmptyTexts::blankOrNull);
        // A plain id is taken as the staff id only if it differs from the boss's: boss_user_id 42
        // with id 7 gives 7. If id 42 is all there is, it has already served as the boss's id and
        // the staff id stays empty. This must run before "id" is overwritten below.
        if (staffId.isEmpty()) {
            const QString ownId = firstNonEmptyText({firstNonEmptyText(user, {"id"}, EmptyTexts::blankOrNull),
                                                     firstNonEmptyText(data, {"id"}, EmptyTexts::blankOrNull)},
                                                    EmptyTexts::blankOrNull);
            if (ownId != bossId)
                staffId = ownId;
        }
        if (!bossId.isEmpty()) {
            auth_service::setText(user, "id", bossId);
            auth_service::setText(user, "user_id", bossId);
            auth_service::setText(user, "boss_user_id", bossId);
            auth_service::setText(user, "store_id", auth_service::storeIdFor(user, data, bossId));
        }
        if (!staffId.isEmpty())
            auth_service::setText(user, "staff_id", staffId);
        if (const json::value *permissions = auth_service::ownOrFallback(user, data, "permissions")) {
            if (permissions->is_object()) {
                // Copied to a local first, because `permissions` may point at the very entry of
                // `user` that is replaced next.
                json::object rights = permissions->get_object();
                user["permissions"] = std::move(rights);
            } else if (permissions->is_string()) {
                // Permissions may also arrive as JSON text. Only text that parses to an object
                // replaces the entry; blank, unreadable or other text leaves it as it was.
                const QString text = toQString(permissions->get_string()).trimmed();
                if (std::optional<json::value> decoded = text.isEmpty() ? std::nullopt : parseJson(text);
                    decoded && decoded->is_object())
                    user["permissions"] = std::move(decoded->get_object());
            }
        }
        // Brings in a right from the data part when the user record has it as null. The value is
        // copied before the assignment, as it may be the entry being assigned.
        for (std::string_view key : {"can_view_cost", "can_add_inventory", "can_sell", "can_delete"}) {
            if (const json::value *value = auth_service::ownOrFallback(user, data, key))
                user[key] = json::value(*value);
        }
        user["user_type"] = "staff";
    } else {
        // A boss has a single id, so every spelling, boss_user_id included, is accepted, with the
        // user record searched before the data part.
        const QString id =
            firstNonEmptyText({firstNonEmptyText(user, {"id", "user_id", "userId", "boss_user_id", "bossUserId"},
                                                   EmptyTexts::blankOrNull),
                                 firstNonEmptyText(data, {"id", "user_id", "userId", "boss_user_id", "bossUserId"},
                                                   EmptyTexts::blankOrNull)},
                                EmptyTexts::blankOrNull);
        if (!id.isEmpty()) {
            auth_service::setText(user, "id", id);
            auth_service::setText(user, "user_id", id);
            auth_service::setText(user, "store_id", auth_service::storeIdFor(user, data, id));
        }
    }
    // Set for both kinds of account, replacing whatever type the backend sent, so the record
    // agrees with the account type passed to saveAuth().
    auth_service::setText(user, "user_type", accountType);

    // For staff this starts with the boss's id, in line with the rewriting above; a boss login
    // skips that entry and uses its own id.
    const QString finalUserId = firstNonEmptyText(
        {staff ? firstNonEmptyText(user, {"boss_user_id"}, EmptyTexts::blankOrNull) : QString(),
         firstNonEmptyText(user, {"id", "user_id", "userId"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(data, {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull)},
        EmptyTexts::blankOrNull);
    if (!finalUserId.isEmpty()) {
        auth_service::setText(user, "id", finalUserId);
        auth_service::setText(user, "user_id", finalUserId);
        // A store id written by the branches above is found first by storeIdFor() and stays; a new
        // one is derived only if there is none yet.
        auth_service::setText(user, "store_id", auth_service::storeIdFor(user, data, finalUserId));
    }

    // Checked before the first storage call, so a refused login leaves whatever is stored
    // untouched. The message names what is missing: with neither value, {fields} becomes
    // "token,user_id".
    if (token.isEmpty() || finalUserId.isEmpty()) {
        QStringList missing;
        if (token.isEmpty())
            missing << QStringLiteral("token");
        if (finalUserId.isEmpty())
            missing << QStringLiteral("user_id");
        co_return auth_service::failure(composeSentence(QStringLiteral("sentence.loginDataIncomplete"),
                                                        QStringLiteral("登录返回数据不完整({fields})"),
                                                        {{.name = QStringLiteral("fields"), .text = missing.join(QLatin1Char(','))}}));
    }

    // Taken from the finished user record, so its boss id and rights match what is saved with the
    // login.
    const json::object staffSnapshot = staff ? auth_service::buildStaffInfoSnapshot(data, user) : json::object();
    // A new login replaces the staff record of any session still stored; merging would hand rights of the
    // previous staff member to this one wherever the new reply is silent.
    const auto staffInfoKey = QString(StorageKeys::staffInfo);
    if (staff)
        co_await AppStorage::remove(staffInfoKey);
    co_await AppStorage::saveAuth(token, user, accountType);
    AccountStatusChecker::instance().resetLastCheck();
    // Empty for a boss login only, since a staff snapshot has at least its type and permissions
    // members. It is written after the old record was removed and the login saved.
    if (!staffSnapshot.empty())
        co_await AppStorage::upsertStaffInfo(staffSnapshot);
    co_await syncHomeWidgetSummaryFromCacheIfPossible(true);
    // Cached replies may belong to the account used before, so they are dropped once the new login
    // is stored.
    client().clearCache();
    qCInfo(lcAuthService).noquote() << "logged in as" << accountType;
    co_return AuthResult{true, QStringLiteral("登录成功"), token};
}

// ---- registration, SMS, reset -----------------------------------------------------------------------------

QCoro::Task<AuthResult> AuthService::registerAccount(QString phone, QString smsCode, QString nickname, QString password,
                                                     QString confirmPassword, QString storeName)
{
    // The fields go out as given, except for the store name, which is trimmed and left out
    // altogether when blank.
    json::object body;
    auth_service::setText(body, "phone", phone);
    auth_service::setText(body, "sms_code", smsCode);
    auth_service::setText(body, "nickname", nickname);
    if (!storeName.trimmed().isEmpty())
        auth_service::setText(body, "store_name", storeName.trimmed());
    auth_service::setText(body, "password", password);
    auth_service::setText(body, "confirmPassword", confirmPassword);

    json::object reply;
    std::exception_ptr error;
    try {
        ApiPostOptions options;
        options.body = std::move(body);
        reply = co_await client().post(QStringLiteral("/api/auth/register.php"), std::move(options));
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return auth_service::failure(userFacingErrorMessage(error, QStringLiteral("注册失败，请重试")));

    // Points into `reply`, which therefore must not be moved from while this is in use;
    // persistAuthResult() below is given a copy.
    const json::value *message = auth_service::present(reply, "message");
    // Stricter than the login: the reply must report success itself, and a token alone is not
    // enough.
    if (!isSuccess(reply))
        co_return auth_service::failure(message ? valueText(*message) : QStringLiteral("注册失败"));

    const json::object &data = auth_service::dataPart(reply);
    // Decides only whether the reply can log the new account in. persistAuth() reads the token
    // again with extractToken().
    const QString token = firstNonEmptyText({firstNonEmptyText(data, {"token"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(reply, {"token"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(data, {"access_token"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(reply, {"access_token"}, EmptyTexts::blankOrNull)},
                                            EmptyTexts::blankOrNull);
    // With a token the new account is logged in at once, and the result is then that of storing
    // the login, which can still fail.
    if (!token.isEmpty())
        co_return co_await persistAuthResult(reply, QStringLiteral("boss"));
    // Registered but not logged in: the result is a success with an empty token, by which a caller
    // can tell the two outcomes apart.
    co_return AuthResult{true, message ? valueText(*message) : QStringLiteral("注册成功"), {}};
}

// Returns the reply unjudged, so the caller has to look for success or a message in it and to
// handle exceptions of the request. A blank account type is not sent.
QCoro::Task<json::object> AuthService::sendSmsCode(QString phone, QString type, QString accountType)
{
    json::object body;
    auth_service::setText(body, "phone", phone);
    auth_service::setText(body, "type", type);
    if (!accountType.trimmed().isEmpty())
        auth_service::setText(body, "account_type", accountType);
    ApiPostOptions options;
    options.body = std::move(body);
    co_return co_await client().post(QStringLiteral("/api/send-sms.php"), std::move(options));
}

// Like sendSmsCode(), leaves judging the reply and handling exceptions to the caller.
QCoro::Task<json::object> AuthService::resetPassword(QString phone, QString smsCode, QString newPassword,
                                                     QString confirmPassword, QString accountType)
{
    json::object body;
    auth_service::setText(body, "phone", phone);
    if (!accountType.trimmed().isEmpty())
        auth_service::setText(body, "account_type", accountType);
    // The code goes out under two names with the same value, or under neither when it is blank.
    if (!smsCode.trimmed().isEmpty()) {
        auth_service::setText(body, "code", smsCode);
        auth_service::setText(body, "sms_code", smsCode);
    }
    auth_service::setText(body, "newPassword", newPassword);
    auth_service::setText(body, "confirmPassword", confirmPassword);
    // The new password is sent as "newPassword" and again as "password"; the two must stay equal,
    // whichever of them is read.
    auth_service::setText(body, "password", newPassword);
    ApiPostOptions options;
    options.body = std::move(body);
    co_return co_await client().post(QStringLiteral("/api/reset-password-wechat.php"), std::move(options));
}
