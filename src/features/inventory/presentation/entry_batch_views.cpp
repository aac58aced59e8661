/*
 * Puts the batch route's form and bottom bar in front of whatever the stock-in hooks held before.
 * Other routes still reach the earlier hook or, for the form body, a built-in choice when there is
 * none.
 */
#include "features/inventory/presentation/entry_batch_views.h"

#include "features/inventory/presentation/entry_batch_form.h"
#include "features/inventory/presentation/entry_category_step.h"
#include "features/inventory/presentation/entry_spec_block.h"
#include "features/inventory/presentation/inventory_operation_hooks.h"
#include "features/inventory/presentation/inventory_operation_page.h"
#include "features/inventory/presentation/inventory_operation_state.h"

void registerEntryBatchViews()
{
    InventoryStockInHooks &hooks = InventoryOperationHooks::stockIn();
    // The capture copies the old hook before the assignment replaces it; read later through
    // `hooks`, it would be this lambda itself, calling itself without end.
    hooks.entryFormBody = [previous = hooks.entryFormBody](InventoryOperationPage &page) -> QWidget * {
        if (page.route().isBatchEntry() && page.state().entryStep == 2)
            return EntryBatchForm::build(page);
        if (previous)
            return previous(page);
        // Registered before the catalogue, which then leaves its stand-in out: the same stand-in here.
        if (page.state().entryStep == 1 && !page.route().isAccessoryEdit())
            return new EntryCategoryStep(page, &page);
        return EntrySpecBlock::build(page);
    };
    hooks.entryBottomBar = [previous = hooks.entryBottomBar](InventoryOperationPage &page) -> QWidget * {
        if (page.route().isBatchEntry())
            return EntryBatchForm::bottomBar(page);
        return previous ? previous(page) : nullptr;
    };
}
