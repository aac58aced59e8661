// The new-phone stock mode of the inventory operation page: its body, loader, route seed and drawer closing.
#include "features/inventory/new_phone/new_phone_list.h"
#include "features/inventory/new_phone/new_phone_sale_drawer.h"
#include "features/inventory/new_phone/new_phone_stock_model.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"

#include "core/utils/fire_and_forget.h"

// Plugs the new-phone mode into the page by filling its hook table, so this must run before a page
// calls these hooks. Running it again only assigns the same functions.
void registerNewPhoneViews()
{
    InventorySaleModeHooks &hooks = InventoryOperationHooks::saleModes();
    hooks.newPhoneDetailBody = [](InventoryOperationPage &page) { return NewPhoneList::build(page); };
    // Returns at once: the load runs detached and holds the page through a QPointer made from this
    // address, so the page may close meanwhile.
    hooks.loadNewPhoneItems = [](InventoryOperationPage &page) {
        startDetached(NewPhoneStockPage::loadItems(&page), QStringLiteral("new-phone stock"));
    };
    hooks.closeNewPhoneDrawers = [](InventoryOperationPage &page) { NewPhoneSaleDrawer::close(page); };
    hooks.hydrateNewPhoneRouteSeed = [](InventoryOperationPage &page, const json::object &preview) {
        NewPhoneStockPage::hydrateRouteSeed(page, preview);
    };
}
