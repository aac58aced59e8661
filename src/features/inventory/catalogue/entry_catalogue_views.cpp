#include "features/inventory/catalogue/entry_catalogue_views.h"

#include "core/utils/fire_and_forget.h"
#include "features/inventory/catalogue/entry_category_step.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_spec_block.h"
#include "features/inventory/entry/entry_step_fade.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

void registerEntryCatalogueViews()
{
    InventoryStockInHooks &hooks = InventoryOperationHooks::stockIn();
    hooks.bootstrapEntryOptions = [](InventoryOperationPage &page) {
        startDetached(EntryOptionsLoader::bootstrap(&page), QStringLiteral("entry options"));
    };
    hooks.loadCategorySpecs = [](InventoryOperationPage &page, const InventoryCategorySpecRequest &request) {
        startDetached(EntrySpecRows::loadCategorySpecs(&page, request.categoryId, request.parentCategoryIdOverride,
                                                       request.storeIdOverride),
                      QStringLiteral("category specs"));
    };
    // The back arrow of step 2 belongs to the forms (entry_form_views): going back there also clears what the
    // form holds, which the attribute rows alone do not.
    // The forms of each route take step 2 over once they are in; until then the attribute rows stand there.
    if (!hooks.entryFormBody) {
        hooks.entryFormBody = [](InventoryOperationPage &page) -> QWidget * {
            // The two steps cross-fade when one replaces the other.
            if (page.state().entryStep == 1 && !page.route().isAccessoryEdit())
                return EntryStepFade::wrap(page, 1, new EntryCategoryStep(page, &page));
            return EntryStepFade::wrap(page, 2, EntrySpecBlock::build(page));
        };
    }
}
