// Who acts and whose product is shown: the acting user id and store id every request of the inventory operation
// page sends, and the owner of the product on screen.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <qcoro/qcorotask.h>

class InventoryOperationRoute;
class InventoryOperationState;

struct InventoryAuthState {
    QString userId;
    QString storeId;
};

class InventoryIdentity
{
public:
    InventoryIdentity() = delete;

    // The acting user's id from the stored session (the boss's id for staff); "" when none.
    static QString resolveUserId();
    // "store_user_<id>" of the given (else the acting) user, else the stored session's store id of it.
    static QString storeIdForUser(const QString &userId);
    // The resolved acting user and store (may wait for the session to be reloaded); never fails.
    static QCoro::Task<InventoryAuthState> resolveAuthState(bool requireStoreId);
    // The owner of `detail` from the route, the state and the record; the acting user when none and
    // `allowSelfFallback`.
    static QString resolveProductOwnerUserId(const InventoryOperationRoute &route, const InventoryOperationState &state,
                                             const json::object &detail, bool allowSelfFallback = true);
    // The route names a target product, or the product's owner is known and is not the acting user.
    static bool isViewingOtherProduct(const InventoryOperationRoute &route, const InventoryOperationState &state);
};
