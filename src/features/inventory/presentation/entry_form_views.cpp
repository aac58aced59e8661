/*
 * Plugs five entry-form functions into the shared stock-in hook table as plain forwarding lambdas,
 * so code that holds only the hooks can run the forms without including them.
 */
#include "features/inventory/presentation/entry_form_views.h"

#include "features/inventory/presentation/entry_forms.h"
#include "features/inventory/presentation/entry_submission.h"
#include "features/inventory/presentation/inventory_operation_hooks.h"

void registerEntryFormViews()
{
    // Held by reference so that the assignments land in the shared table, not in a copy.
    InventoryStockInHooks &hooks = InventoryOperationHooks::stockIn();
    hooks.entryFormBody = [](InventoryOperationPage &page) { return EntryForms::entryFormBody(page); };
    hooks.entryBottomBar = [](InventoryOperationPage &page) { return EntrySubmission::entryBottomBar(page); };
    hooks.prefillEntryDefaults = [](InventoryOperationPage &page) { EntryForms::prefillEntryDefaults(page); };
    hooks.returnToEntryStepOne = [](InventoryOperationPage &page) { EntryForms::returnToEntryStepOne(page); };
    hooks.handleEntryFieldChanged = [](InventoryOperationPage &page) { EntryForms::handleEntryFieldChanged(page); };
}
