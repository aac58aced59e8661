/*
 * Fills the stock-in hooks with lambdas that forward to the entry forms, so the operation page
 * reaches the forms through these slots. The lambdas take the page as an argument and capture
 * nothing, so the state of a form stays with its page. The slots hold these forms only once
 * registerEntryFormViews() has run.
 */
#include "features/inventory/entry/entry_form_views.h"

#include "features/inventory/edit/product_edit_photos.h"
#include "features/inventory/entry/entry_forms.h"
#include "features/inventory/entry/entry_photo_grid.h"
#include "features/inventory/entry/entry_step_fade.h"
#include "features/inventory/entry/entry_submission.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QWidget>

void registerEntryFormViews()
{
    InventoryStockInHooks &hooks = InventoryOperationHooks::stockIn();
    hooks.entryFormBody = [](InventoryOperationPage &page) -> QWidget * {
        // The two steps cross-fade when one replaces the other.
        const int step = page.state().entryStep == 1 && !page.route().isAccessoryEdit() ? 1 : 2;
        // entryFormBody() tests the same condition to choose the body, so the two must change
        // together. An accessory edit with entryStep 1 counts as step 2 here and gets the form
        // there.
        return EntryStepFade::wrap(page, step, EntryForms::entryFormBody(page));
    };
    hooks.entryBottomBar = [](InventoryOperationPage &page) { return EntrySubmission::entryBottomBar(page); };
    hooks.prefillEntryDefaults = [](InventoryOperationPage &page) { EntryForms::prefillEntryDefaults(page); };
    hooks.returnToEntryStepOne = [](InventoryOperationPage &page) { EntryForms::returnToEntryStepOne(page); };
    hooks.handleEntryFieldChanged = [](InventoryOperationPage &page) { EntryForms::handleEntryFieldChanged(page); };
    // The edit screen's photos: the same grid as the entry forms, on the edit list.
    setProductEditPhotoGrid([](InventoryOperationPage &page, const QList<ProductEditPhoto> &photos, QWidget *parent) {
        QStringList urls;
        for (const ProductEditPhoto &photo : photos)
            urls << photo.url;
        QWidget *grid = EntryPhotoGrid::productEditGrid(page, urls);
        grid->setParent(parent);
        return grid;
    });
}
