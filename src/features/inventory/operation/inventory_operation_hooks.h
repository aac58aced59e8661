// Where the modes built apart from the page's frame plug in. The frame (InventoryOperationPage) owns the route,
// the state, the detail loading and the product detail; the stock-in forms, the catalogue and product editing
// (the stock-in set) and the sale modes with the new-phone list (the sale set) fill these hooks from their own
// files, once, from a `<name>_views.cpp` registration function:
//
//   void registerSaleModesViews()
//   {
//       InventoryOperationHooks::saleModes().saleDetailBody = [](InventoryOperationPage &page) { ... };
//   }
//
// A hook left empty keeps the frame's stand-in: a body hook shows the mode's title and the inline message card,
// an action hook does nothing (returnToEntryStepOne goes back to step 1 unless a submission runs). Bodies are
// built anew on every state change, parented by the frame; they read and change `page.state()` and call the
// page's shared operations (inline message, detail reload, literal texts).
#pragma once

#include "core/utils/json_value.h"
#include "core/widgets/customer_pick.h"

#include <QString>

#include <functional>

class InventoryOperationPage;
class QWidget;

// The attribute rows of one category, asked for by the detail loader once a record names its category.
struct InventoryCategorySpecRequest {
    QString categoryId;
    QString storeIdOverride;
    QString parentCategoryIdOverride;
};

struct InventoryStockInHooks {
    using Body = std::function<QWidget *(InventoryOperationPage &page)>;
    using Action = std::function<void(InventoryOperationPage &page)>;

    Body entryFormBody;   // step 1 (category step) or step 2 (the form of the route)
    Body entryBottomBar;  // the stock-in forms' bottom bar (none when empty)
    Body productEditBody;
    Body editBottomBar;   // product edit's bottom bar (none when empty)
    Action prefillEntryDefaults;  // at start of a stock-in form, from the route
    Action bootstrapEntryOptions; // categories, suppliers and store name; not awaited
    Action handleEntryFieldChanged; // any of the fifteen form controllers changed
    Action returnToEntryStepOne;    // the form's back arrow on step 2
    Action openProductEditFromDetail; // "编辑" under the add-sale form: the loaded product's edit route
    std::function<void(InventoryOperationPage &page, const InventoryCategorySpecRequest &request)> loadCategorySpecs;
};

struct InventorySaleModeHooks {
    using Body = std::function<QWidget *(InventoryOperationPage &page)>;
    using Action = std::function<void(InventoryOperationPage &page)>;

    Body saleFormBody;      // add-sale
    Body saleDetailBody;    // sale detail
    Body saleSuccessBody;   // sale success
    Body newPhoneDetailBody; // new-phone stock list
    Action loadNewPhoneItems;    // after the first frame, and on every return from a page above
    Action closeNewPhoneDrawers; // the back arrow while the sale drawer is open
    std::function<void(InventoryOperationPage &page, const json::object &preview)> hydrateNewPhoneRouteSeed;
    // The customer picker of the sale screens; the desktop binds its picker dialog. Unset: no picker, the
    // walk-in customer stays.
    PickCustomer pickCustomer;
};

class InventoryOperationHooks
{
public:
    InventoryOperationHooks() = delete;

    static InventoryStockInHooks &stockIn();
    static InventorySaleModeHooks &saleModes();
    // Tests: every hook empty again.
    static void resetForTesting();
};
