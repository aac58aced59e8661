// Suggestion chips of the stock-in attribute rows and the per-store history of typed values: backend options, built-in
// defaults, the model catalogue and the values this store used before for the same brand and model or category,
// each value once. The history lives in the preferences store under "colorHistory_<store>" with use counts.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

class InventoryOperationPage;

class EntrySuggestions
{
public:
    EntrySuggestions() = delete;

    static QString normalizeValue(const QString &value); // white-space runs as one blank, trimmed
    static QString normalizeKey(const QString &value);   // ... in lower case
    // Appends each value of `source` (texts, or maps with `value`) that `target` does not hold yet.
    static void merge(QStringList &target, const json::array &source);
    static void merge(QStringList &target, const QStringList &source);
    static QStringList defaultsForField(const QString &fieldKey, const QString &brand, const QString &model);

    // The history store.
    static QString storageKey(const QString &storeId);
    static json::object readHistory(const QString &storeId);
    static json::array sanitizeBucket(const json::value *value);
    // The value counted once more (or added), most used first, at most 20.
    static json::array upsertBucket(const json::value *bucket, const QString &value, qint64 nowMs);
    static void saveValue(const QString &storeId, const QString &brand, const QString &categoryId, const QString &fieldKey,
                          const QString &model, const QString &suggestionKey, const QString &value);

    // Of the page's entry context.
    static QString suggestionKeyOf(const json::object &row);
    static QStringList load(InventoryOperationPage &page, const QString &fieldKey, bool includeDefaults,
                            const QString &suggestionKey);
    // The values of every attribute row, after a stock-in of a phone.
    static void saveCurrent(InventoryOperationPage &page);
    // The applicable-model chips of the accessory form: the typed text, the makers, then the history.
    static QStringList accessoryModelSuggestions(InventoryOperationPage &page);
    // The applicable model of an accessory stocked in or edited, into its category's bucket.
    static void saveAccessoryModelHistory(InventoryOperationPage &page);

    // The accessory form's applicable-model chips: opened by a press in the field, refreshed while typing (inside
    // the caller's update), hidden 180 ms after a press outside it unless a chip press cancels the hide first.
    static constexpr int accessoryChipHideMs = 180;
    static void openAccessoryModelSuggestions(InventoryOperationPage &page);
    static void refreshAccessoryModelSuggestions(InventoryOperationPage &page);
    static void scheduleAccessoryModelSuggestionsHide(InventoryOperationPage &page);
    static void cancelAccessoryModelSuggestionsHide(InventoryOperationPage &page);
    // Closed at once: a category change, a return to the category step, a switch of the attribute edit mode.
    static void resetAccessoryModelSuggestionState(InventoryOperationPage &page);
};
