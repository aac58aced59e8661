#include "features/inventory/operation/inventory_operation_rows.h"

// The new-phone detail (the stock list of one model), a mode of the operation page.
void registerNewPhoneRoutes(AppRouteRegistry &routes)
{
    addInventoryOperationRows(routes, {"/pages/new-phone-detail/new-phone-detail"});
}
