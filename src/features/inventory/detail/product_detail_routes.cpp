#include "features/inventory/operation/inventory_operation_rows.h"

// The product detail, a mode of the operation page.
void registerProductDetailRoutes(AppRouteRegistry &routes)
{
    addInventoryOperationRows(routes, {"/pages/product-detail/product-detail"});
}
