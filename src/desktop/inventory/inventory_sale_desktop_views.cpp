// The sale screens of the inventory operation page pick customers with the desktop's customer picker dialog;
// the page lives under src/features and cannot include the dialog, so the binding sits here.
#include "desktop/finance/desktop_customer_picker.h"
#include "features/inventory/operation/inventory_operation_hooks.h"

void registerInventorySaleDesktopViews();

void registerInventorySaleDesktopViews()
{
    InventoryOperationHooks::saleModes().pickCustomer = [](QWidget *parent) { return showDesktopCustomerPickerDialog(parent); };
}
