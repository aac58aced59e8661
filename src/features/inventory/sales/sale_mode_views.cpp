/*
 * Each assigned lambda passes the page on to one view's static build, so nothing is built at
 * registration.
 */
#include "features/inventory/sales/sale_mode_views.h"

#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/sales/add_sale_form.h"
#include "features/inventory/sales/sale_detail_view.h"
#include "features/inventory/sales/sale_success_view.h"

void registerSaleModeViews()
{
    // Must stay a reference: assignments to a copy would be lost when the function returns.
    InventorySaleModeHooks &hooks = InventoryOperationHooks::saleModes();
    hooks.saleFormBody = [](InventoryOperationPage &page) { return AddSaleForm::build(page); };
    hooks.saleDetailBody = [](InventoryOperationPage &page) { return SaleDetailView::build(page); };
    hooks.saleSuccessBody = [](InventoryOperationPage &page) { return SaleSuccessView::build(page); };
}
