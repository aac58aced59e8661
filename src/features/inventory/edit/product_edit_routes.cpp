#include "features/inventory/operation/inventory_operation_rows.h"

// Product edit, a mode of the operation page.
void registerProductEditRoutes(AppRouteRegistry &routes)
{
    addInventoryOperationRows(routes, {"/pages/product-edit/product-edit"});
}
