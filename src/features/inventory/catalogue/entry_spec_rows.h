// Choosing a model category on the stock-in page and the attribute rows it brings: the choice (brand, category, the
// reset of the form, the move to step 2), the rows of the category and its parent loaded, merged, ordered and
// linked to the form's fixed fields, the required check and the category trail. Replies of older loads are
// dropped (a request serial).
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class EntryCategoryGroupSet;
class InventoryOperationPage;
class InventoryOperationState;

struct EntryCategoryMatch {
    json::object group;
    json::object category;
};

class EntrySpecRows
{
public:
    EntrySpecRows() = delete;

    // Installs ordered groups (with their search texts): selectable categories, the chosen brand.
    static void applyResolvedGroups(InventoryOperationPage &page, const EntryCategoryGroupSet &groups);
    static std::optional<EntryCategoryMatch> findCategoryMatch(const InventoryOperationState &s, const QString &childId);
    static std::optional<json::object> findCategoryOption(const InventoryOperationState &s, const QString &id);

    static QCoro::Task<void> selectEntryCategory(QPointer<InventoryOperationPage> page, json::object group,
                                                 json::object model, bool clearDraft = true, bool jumpToStep = true);
    static void applySelectedCategory(InventoryOperationPage &page, const json::object &category);
    static void resetEntryDraftForCategoryChange(InventoryOperationPage &page);
    // On product edit the rows carry the product's values (of `productOverride`, else the loaded product); an
    // edited product whose category rows cannot be loaded keeps its own rows.
    static QCoro::Task<void> loadCategorySpecs(QPointer<InventoryOperationPage> page, QString categoryId,
                                               QString parentCategoryIdOverride = {}, QString storeIdOverride = {},
                                               std::optional<json::object> productOverride = std::nullopt);
    // Step 2 back to step 1: the chosen category is forgotten (not while an accessory is edited).
    static void returnToEntryStepOne(InventoryOperationPage &page);

    // Typing in a attribute row: the value goes to the linked fixed fields and the inline message clears.
    static void syncLinkedFields(InventoryOperationPage &page, const QString &fieldKey, const QString &value);
    // Adding a spec to the chosen category (or, on the used and batch routes, to its brand): asks the name.
    static QCoro::Task<void> showAddSpecDialog(QPointer<InventoryOperationPage> page);
    static QCoro::Task<void> saveEntrySpec(QPointer<InventoryOperationPage> page, QString name);
    static bool hasDuplicateSpecName(const InventoryOperationState &s, const QString &name, const QString &skipId = {});
    static QString specTargetCategoryId(const InventoryOperationPage &page);

    // Pure parts.
    // An edited accessory's rows: the category's configured rows (without those naming the accessory itself: model,
    // applicable model, product name), each carrying the product's stored value found by the row's id, else by
    // its merge key, as its initial value. Saving the edit then sends every stored value back, typed or not.
    static json::array buildAccessoryEditableSpecs(const json::object &product, const json::array &configured,
                                                   const QString &sourceId);
    static json::array normalizeFetchedSpecs(const std::vector<json::object> &records, const QString &sourceCategoryId);
    static json::array sortedCategorySpecs(const json::array &rows);
    static int stableOrder(const json::object &row, int fallback);
    static int displayRank(const json::object &row);
    // The row's own `required` flag (booleans, numbers, 1/true/yes).
    static bool isRequired(const json::object &row);
    static QString displayName(const json::object &row);
    static QString categoryTrail(const InventoryOperationState &s);
    // "accessory", "new" or "used" for a category carrying its parent's flags.
    static QString productTypeOf(const json::object &category);
    static bool shouldEnsureRepairStatus(const InventoryOperationPage &page);
    static bool requiredSpecsFilled(const InventoryOperationPage &page);
};
