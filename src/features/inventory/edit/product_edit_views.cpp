/*
 * Fills three entries of the stock-in hook table with forwards to ProductEditForm, so the
 * operation page reaches the edit screen through the table. Registration must run before those
 * hooks are called.
 */
#include "features/inventory/edit/product_edit_views.h"

#include "features/inventory/edit/product_edit_form.h"
#include "features/inventory/operation/inventory_operation_hooks.h"

void registerProductEditViews()
{
    InventoryStockInHooks &hooks = InventoryOperationHooks::stockIn();
    hooks.productEditBody = [](InventoryOperationPage &page) { return ProductEditForm::build(page); };
    hooks.editBottomBar = [](InventoryOperationPage &page) { return ProductEditForm::bottomBar(page); };
    hooks.openProductEditFromDetail = [](InventoryOperationPage &page) { ProductEditForm::openFromDetail(page); };
}
