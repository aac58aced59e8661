// Step 2 of a stock-in until the forms of each route are in: the chosen category's trail with the way back to
// the category step, the category's attribute rows (one typed value each, linked to the form's fixed fields) and the
// spec block's action row (retry after a failed load, add a spec, spec maintenance on and off).
#pragma once

class InventoryOperationPage;
class QWidget;

class EntrySpecBlock
{
public:
    EntrySpecBlock() = delete;

    static QWidget *build(InventoryOperationPage &page);
    // The attribute rows and their action row alone (for the forms to embed).
    static QWidget *buildRows(InventoryOperationPage &page, QWidget *parent);
    // The attribute rows' action row: "删除" turns the attribute edit mode on and off (and, when
    // `resetModelSuggestions`, drops the accessory model suggestions shown), "添加" opens the add-attribute dialog.
    static QWidget *actionRow(InventoryOperationPage &page, const char *objectName, bool resetModelSuggestions,
                              QWidget *parent);
};
