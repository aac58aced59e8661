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
// What the pages open to a signed-out visitor ask for (a shared shop, a shared product, the new-phone spec
// chooser): the store card, the shop's products, a product, an owner's public card, the shop's QR code. After a
// logout these go out again, without a token and without the ended session's user or store.
bool isOpenWhenSignedOut(const QString &path);
bool takesUserId(const QString &path);
bool takesStoreId(const QString &path);
bool isFinanceTraced(const QString &path);
// An SMS `type` (trimmed, any case) that guards an account-changing action: such a request keeps the token.
bool isDangerSmsType(const QString &type);

// The read endpoints whose cached results a successful write to `writePath` makes stale. nullopt when the
// write is not catalogued: then every cached read is dropped.
std::optional<QStringList> readsInvalidatedBy(const QString &writePath);

} // namespace ApiEndpoints
