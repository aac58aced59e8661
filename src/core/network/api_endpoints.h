// The backend's endpoint catalogue as the API client needs it: address rules, which endpoints are public,
// which take the acting user or store, and which cached reads a successful write makes stale.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ApiEndpoints {

// "/api/x.php" and absolute "http(s)://" addresses stay; "/x.php" gets "/api" in front; "x.php" "/api/".
QString normalize(const QString &endpoint);
// The path the endpoint sets compare: the endpoint itself when it starts with "/", the path of an absolute
// address, anything else unchanged.
QString path(const QString &endpoint);
bool isAbsolute(const QString &endpoint);

bool isPublicContextFree(const QString &path); // logins, registration, SMS, geocoding
bool takesUserId(const QString &path);
bool takesStoreId(const QString &path);
bool isFinanceTraced(const QString &path);
// An SMS `type` (trimmed, any case) that guards an account-changing action: such a request keeps the token.
bool isDangerSmsType(const QString &type);

// The read endpoints whose cached results a successful write to `writePath` makes stale. nullopt when the
// write is not catalogued: then every cached read is dropped.
std::optional<QStringList> readsInvalidatedBy(const QString &writePath);

} // namespace ApiEndpoints
