#include "features/inventory/operation/inventory_operation_rows.h"

// The operation page itself, and the entry select menu it opens on; the other modes' rows come from their
// capabilities' own routes files.
void registerInventoryOperationRoutes(AppRouteRegistry &routes)
{
    setInventoryOperationPage(routes);
    addInventoryOperationRows(routes, {"/pages/entry-select/entry-select"});
}
