#include "features/inventory/operation/inventory_operation_rows.h"

// The three stock-in forms, each a mode of the operation page.
void registerInventoryEntryRoutes(AppRouteRegistry &routes)
{
    addInventoryOperationRows(routes, {"/pages/inventory-entry/inventory-entry", "/pages/batch-entry/batch-entry",
                                       "/pages/accessory-entry/accessory-entry"});
}
