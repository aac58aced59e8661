// The category picker sheet: the second way to choose a model category, used by the product edit screen to move a
// product to another model. A sheet at the bottom of the page lists the brands on the left and the chosen brand's
// models on the right (flat: no series, no search). Its own edit mode turns every row into the rename/delete pair;
// those and the two "add" rows close the sheet, run the catalogue maintenance and open the sheet again. Without any
// groups it falls back to the plain list of the selectable categories.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InventoryOperationPage;

// What the sheet answers: a choice (no action, `group` and `category`), or a maintenance request:
// "addMain"; "addSub", "editMain", "deleteMain" with `group`; "editSub", "deleteSub" with `group` and `category`.
struct EntryCategoryPickerAnswer {
    QString action;
    json::object group;
    json::object category;
};

class EntryCategoryPicker
{
public:
    EntryCategoryPicker() = delete;

    // (page, groups, index of the brand it opens on, selected model id) -> the answer, or none when closed.
    using SheetFunction = std::function<QCoro::Task<std::optional<EntryCategoryPickerAnswer>>(
        InventoryOperationPage &, json::array, int, QString)>;
    static void setSheetForTesting(SheetFunction sheet);
    static void resetForTesting();

    // The whole pick: loads the catalogue when there is none, opens the sheet (again after every maintenance
    // action) and selects the chosen model without leaving the screen; product edit keeps the typed values.
    static QCoro::Task<void> showCategoryPicker(QPointer<InventoryOperationPage> page);
    // The sheet itself, 82 % of the window's height.
    static QCoro::Task<std::optional<EntryCategoryPickerAnswer>> showSheet(InventoryOperationPage &page, json::array groups,
                                                                           int initialIndex, QString selectedCategoryId);

    // The brand the sheet opens on: the active brand, else the one holding the selected model, else the first;
    // -1 for no groups. Ids compare trimmed, as text.
    static int initialGroupIndex(const json::array &groups, const QString &selectedBrandId,
                                 const QString &selectedCategoryId);
    // The groups rebuilt from the loaded rows for `productType` ("used", "new" or "accessory") in the shop's saved
    // order; nothing changes when no rows were loaded.
    static void rebuildProductEditGroups(InventoryOperationPage &page, const QString &productType);
};
