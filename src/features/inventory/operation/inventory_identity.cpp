/*
 * Finds the acting user, that user's store and the owner of a product by putting candidate sources
 * in order of precedence and taking the first usable text. resolveUserId reads only the stored
 * session and is the base of the others: resolveAuthState falls back to it behind the awaited
 * resolver, and isViewingOtherProduct compares the owner with it. User ids go through
 * normalizeUserId before they are returned or compared, so both sides of a comparison have the
 * same form. Nothing is cached here; a changed session shows at the next call.
 */
#include "features/inventory/operation/inventory_identity.h"

#include "core/auth/auth_context_resolver.h"
#include "core/storage/app_storage.h"
#include "core/storage/identity_rules.h"
#include "features/inventory/operation/inventory_operation_route.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

using inventory_operation::normalizeUserId;

// The order of the list is the precedence: the stored user id, the user record, the login record,
// then two plain storage keys.
QString InventoryIdentity::resolveUserId()
{
    const json::object user = AppStorage::userInfo().value_or(json::object());
    const json::object login = AppStorage::loginInfo().value_or(json::object());
    const QString id = normalizeUserId(firstNonEmptyText({
        AppStorage::userId(),
        firstNonEmptyText(user, {"id", "user_id", "userId", "boss_user_id"}, EmptyTexts::blankOrNull),
        firstNonEmptyText(login, {"userId", "id", "boss_user_id"}, EmptyTexts::blankOrNull),
        AppStorage::getString(QStringLiteral("user_id")).value_or(QString()),
        AppStorage::getString(QStringLiteral("userId")).value_or(QString()),
    }, EmptyTexts::blankOrNull));
    // Tested after normalising, so a candidate that normalises to nothing also leads to the store
    // id; the candidates behind it are not tried.
    return id.isEmpty() ? normalizeUserId(AppStorage::storeId()) : id;
}

// A blank `userId` stands for the acting user.
QString InventoryIdentity::storeIdForUser(const QString &userId)
{
    const QString trimmed = userId.trimmed();
    const QString storeId = identity::canonicalStoreId(trimmed.isEmpty() ? resolveUserId() : trimmed);
    return storeId.isEmpty() ? AppStorage::resolveStoreIdByUserId(userId) : storeId;
}

// Each id falls back on its own, so a resolver that gives only a user still gets a store from
// storage.
QCoro::Task<InventoryAuthState> InventoryIdentity::resolveAuthState(bool requireStoreId)
{
    AuthResolveOptions options;
    options.requireStoreId = requireStoreId;
    const ResolvedAuthContext resolved = co_await AuthContextResolver::resolve(options);
    InventoryAuthState state;
    state.userId = normalizeUserId(firstNonEmptyText({resolved.userId, resolveUserId()}, EmptyTexts::blankOrNull));
    // Needs state.userId from the step above: the fallback store belongs to that user.
    state.storeId = firstNonEmptyText({resolved.storeId, storeIdForUser(state.userId)}, EmptyTexts::blankOrNull);
    co_return state;
}

// Explicit owner keys outrank plain user ids, and store ids come last. With only userId=7 in the
// route and boss_user_id=5 in the record, the owner is 5.
QString InventoryIdentity::resolveProductOwnerUserId(const InventoryOperationRoute &route,
                                                     const InventoryOperationState &state, const json::object &detail,
                                                     bool allowSelfFallback)
{
    const QString owner = normalizeUserId(firstNonEmptyText({
        route.firstNonEmpty({"ownerUserId", "owner_user_id", "boss_user_id"}),
        state.ownerUserId,
        firstNonEmptyText(detail, {"boss_user_id", "owner_user_id", "ownerUserId"}, EmptyTexts::blankOrNull),
        route.firstNonEmpty({"targetUserId", "userId", "user_id"}),
        firstNonEmptyText(detail, {"user_id"}, EmptyTexts::blankOrNull),
        route.firstNonEmpty({"targetStoreId", "storeId", "store_id"}),
    }, EmptyTexts::blankOrNull));
    if (!owner.isEmpty())
        return owner;
    return allowSelfFallback ? resolveUserId() : QString();
}

bool InventoryIdentity::isViewingOtherProduct(const InventoryOperationRoute &route, const InventoryOperationState &state)
{
    if (route.namesTargetProduct())
        return true;
    // Without the self fallback an unknown owner stays empty and is answered by the check below.
    const QString owner = resolveProductOwnerUserId(route, state, state.productDetail, false);
    if (owner.isEmpty())
        return false;
    const QString current = resolveUserId();
    // With a known owner but no acting user the product counts as another's.
    return current.isEmpty() || owner != current;
}
