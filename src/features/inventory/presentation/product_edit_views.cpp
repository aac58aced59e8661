/*
 * Points three stock-in hooks at ProductEditForm, so that callers reach the edit body, its bottom
 * bar and the editor itself through InventoryOperationHooks, without including the form.
 */
#include "features/inventory/presentation/product_edit_views.h"

#include "features/inventory/presentation/inventory_operation_hooks.h"
#include "features/inventory/presentation/product_edit_form.h"

void registerProductEditViews()
{
    InventoryStockInHooks &hooks = InventoryOperationHooks::stockIn();
    hooks.productEditBody = [](InventoryOperationPage &page) { return ProductEditForm::build(page); };
    hooks.editBottomBar = [](InventoryOperationPage &page) { return ProductEditForm::bottomBar(page); };
    hooks.openProductEditFromDetail = [](InventoryOperationPage &page) { ProductEditForm::openFromDetail(page); };
}
