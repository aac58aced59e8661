#include "features/inventory/operation/inventory_operation_rows.h"

// The sale modes of the operation page: add sale, sale detail and sale success.
void registerSaleRoutes(AppRouteRegistry &routes)
{
    addInventoryOperationRows(routes, {"/pages/add-sale/add-sale", "/pkg-tools/sale-detail/sale-detail",
                                       "/pages/sale-success/sale-success"});
}
