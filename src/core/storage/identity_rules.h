// The identity rules shared by the session snapshot (and by the login and acting-user code): which account
// types are staff, how a user id and a store id are read, and what a stored or transported text says about
// the user id when the typed keys are missing. Candidates are read as trimmed text; only empty text and
// "null" count as empty here.
#pragma once

#include <QString>
#include <boost/json.hpp>

#include <initializer_list>
#include <string_view>

namespace identity {

inline constexpr QLatin1StringView storeIdPrefix{"store_user_"};

// Trimmed text of a member (empty when absent or null).
QString text(const boost::json::object &record, std::string_view key);
// The first candidate that is an object, even an empty one; an empty object otherwise.
boost::json::object firstMap(std::initializer_list<const boost::json::value *> candidates);

// "staff", "employee", "clerk", "2", or containing "staff", "店员", "员工" (trimmed, lower-cased).
bool isStaffType(const QString &type);
// Trimmed; "null"/"undefined" give empty; a "store_user_" prefix is dropped.
QString normalizeUserIdValue(const QString &value);
// "store_user_" + the user id value, or empty.
QString canonicalStoreId(const QString &userId);

// base64url (padding optional) to strict UTF-8; empty text on any failure.
QString decodeBase64Url(const QString &text);
// The user id carried by a session token: the claims of a JWT-like token, or a base64url "id:secret" text.
QString extractUserIdFromToken(const QString &token);
// From the raw stored text of a user record (also one that is not valid JSON any more).
QString extractUserIdFromRaw(const QString &raw);
QString extractBossIdFromRaw(const QString &raw);
QString extractStoreIdFromRaw(const QString &raw);
// The first "name": "value" pair among `names` whose value is neither empty nor "null".
QString extractTextField(const QString &raw, std::initializer_list<QLatin1StringView> names);

// A `permissions` member held as JSON text becomes the object it encodes.
void decodePermissions(boost::json::object &record);
// A staff record from a user record that carries a staff id; empty otherwise.
boost::json::object buildStaffInfoFromUser(const boost::json::object &user);

} // namespace identity
