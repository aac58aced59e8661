// SmartEntryController: the value chips of the attribute rows, the free-text switch "自定义", the open row's
// suggestions and the per-store history they draw on.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/product/entry_spec_recommendations.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/smart_brand_category.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_suggestions {

// The row's field key, "custom" for an attribute of its own with a label, else empty.
QString suggestionFieldKey(const json::object &row)
{
    const QString key = smart_entry::specFieldKey(row);
    if (!key.isEmpty())
        return key;
    return ecmaTrim(smart_entry::specName(row)).isEmpty() ? QString() : u"custom"_s;
}

} // namespace smart_entry_suggestions
} // namespace

// Builds the history key from the product type plus the row's identity: type "phone" with field
// key "battery" gives "phone:battery", while a row without a field key gives "phone:custom:" plus
// its normalized label. The result is empty when the row has neither.
QString SmartEntryController::smartSuggestionBucketKey(const json::object &row) const
{
    const QString key = smart_entry::specFieldKey(row);
    if (!key.isEmpty())
        return m_productType + u':' + key;
    // The label is normalized so that spellings with the same normalized form share one bucket.
    const QString label = SmartEntrySuggestionHistory::normalizeKey(smart_entry::specName(row));
    return label.isEmpty() ? QString() : m_productType + u":custom:"_s + label;
}

// Gathers the inputs for loading history in one place, so the chips, the open list and value
// resolving all draw on the same bucket, options and device details.
SmartEntrySuggestionHistory::Source SmartEntryController::suggestionSource(const json::object &row) const
{
    SmartEntrySuggestionHistory::Source source;
    source.bucketKey = smartSuggestionBucketKey(row);
    source.fieldKey = smart_entry_suggestions::suggestionFieldKey(row);
    source.serverOptions = EntrySpecRecommendations::serverOptions(row, smart_entry::specFieldKey(row));
    // Text in the form's brand field wins; the selected parent name only fills in when that field
    // is empty. The model below follows the same rule with the selected category name.
    source.brand = firstNonEmptyText(QStringList{text(SmartEntryField::brand), m_selectedParentName});
    source.model = firstNonEmptyText(QStringList{text(SmartEntryField::model), m_selectedCategoryName});
    source.appleDevice = SmartBrandCategory::looksLikeAppleDevice(source.brand, source.model);
    return source;
}

// A row qualifies through built-in defaults, through server options, or as an attribute of its own
// with a non-blank label. A row with a field key but neither defaults nor options is refused, even
// if it has a label.
bool SmartEntryController::supportsSmartSuggestions(const json::object &row) const
{
    const QString key = smart_entry::specFieldKey(row);
    if (!SmartEntrySuggestionHistory::defaultsForField(key).isEmpty())
        return true;
    if (!EntrySpecRecommendations::serverOptions(row, key).isEmpty())
        return true;
    return key.isEmpty() && !ecmaTrim(smart_entry::specName(row)).isEmpty();
}

QStringList SmartEntryController::suggestionsForSpec(const json::object &row)
{
    if (!supportsSmartSuggestions(row))
        return {};
    const QString current = resolveRecommendedSmartValue(row, valueForSpec(row));
    // For an attribute of its own this is the label, whereas source.fieldKey is "custom" for the
    // same row, so the two are not interchangeable.
    const QString fieldKey = firstNonEmptyText(QStringList{smart_entry::specFieldKey(row), smart_entry::specName(row)});
    const SmartEntrySuggestionHistory::Source source = suggestionSource(row);
    return m_suggestionOrders.chips(smart_entry::smartSpecFocusKey(row), current, fieldKey,
                                    [&source] { return SmartEntrySuggestionHistory::load(source); });
}

bool SmartEntryController::shouldShowCustomSmartInput(const json::object &row, const QStringList &suggestions) const
{
    // Edit mode opens the text input for every row. Outside it, a row shows the input when it has
    // no chips to offer or was switched to free text.
    return m_specEditMode || suggestions.isEmpty() || isCustomSmartInput(row);
}

bool SmartEntryController::isCustomSmartInput(const json::object &row) const
{
    return m_suggestionOrders.isCustomInput(smart_entry::smartSpecFocusKey(row));
}

// Maps a value onto a matching entry of the row's loaded suggestions. Without a match the
// normalized text is returned, so a non-empty input is never lost here; unsupported rows skip the
// lookup.
QString SmartEntryController::resolveRecommendedSmartValue(const json::object &row, const QString &text) const
{
    const QString normalized = SmartEntrySuggestionHistory::normalizeValue(text);
    if (normalized.isEmpty() || !supportsSmartSuggestions(row))
        return normalized;
    const SmartEntrySuggestionHistory::Source source = suggestionSource(row);
    const QString resolved = ModelSpecCatalog::resolveRecommendedValue(SmartEntrySuggestionHistory::load(source),
                                                                      source.fieldKey, normalized);
    return resolved.isEmpty() ? normalized : resolved;
}

void SmartEntryController::applySmartSpecSuggestionValue(const json::object &row, const QString &value)
{
    const QString normalized = SmartEntrySuggestionHistory::normalizeValue(value);
    // A value that normalizes to nothing leaves the row, its history and the open list untouched.
    if (normalized.isEmpty())
        return;
    setSpecText(row, normalized);
    SmartEntrySuggestionHistory::save(smartSuggestionBucketKey(row), normalized);
    m_suggestionOrders.setCustomInput(smart_entry::smartSpecFocusKey(row), false);
    // The open list is cleared before changed() is emitted, so directly connected listeners
    // already read the closed state.
    resetSmartSuggestionState();
    Q_EMIT changed();
}

void SmartEntryController::showCustomSmartSpecInput(const json::object &row)
{
    // In edit mode the text input is already shown for every row, so no per-row switch is
    // recorded.
    if (m_specEditMode)
        return;
    m_suggestionOrders.setCustomInput(smart_entry::smartSpecFocusKey(row), true);
    resetSmartSuggestionState();
    Q_EMIT changed();
}

// Fills the three active-suggestion members together and emits nothing. The current value is
// normalized but not resolved against the suggestions, unlike in suggestionsForSpec.
void SmartEntryController::computeActiveSuggestions(const json::object &row)
{
    const SmartEntrySuggestionHistory::Source source = suggestionSource(row);
    const QString current = SmartEntrySuggestionHistory::normalizeValue(valueForSpec(row));
    QStringList values = SmartEntrySuggestionHistory::withCurrentValue(SmartEntrySuggestionHistory::load(source),
                                                                       current, source.fieldKey);
    m_activeSuggestionSpecKey = smart_entry::smartSpecFocusKey(row);
    m_activeSuggestionValue = current;
    // The cut comes after the current value is merged in, so that value counts toward the limit.
    // With a limit of 4, six values become the first four, and a list of three stays whole.
    m_activeSuggestions = values.mid(0, SmartEntrySuggestionHistory::displayLimit(source.fieldKey));
}

void SmartEntryController::openSmartSpecSuggestions(const json::object &row)
{
    // Opening an unsupported row also closes whichever list was open before.
    if (!supportsSmartSuggestions(row)) {
        resetSmartSuggestionState();
        return;
    }
    computeActiveSuggestions(row);
}

void SmartEntryController::handleSmartSpecInput(const json::object &row, const QString &value)
{
    setSpecText(row, value);
    const QString key = smart_entry::smartSpecFocusKey(row);
    // Typing refreshes suggestions only for the row whose list is open; for other rows just the
    // text is stored.
    if (m_activeSuggestionSpecKey.isEmpty() || m_activeSuggestionSpecKey != key)
        return;
    // The row is looked up again by focus key so the list is computed from the stored specs after
    // the write, not from the caller's object.
    for (const json::value &candidate : m_categorySpecs) {
        if (smart_entry::smartSpecFocusKey(candidate.as_object()) == key &&
            supportsSmartSuggestions(candidate.as_object())) {
            computeActiveSuggestions(candidate.as_object());
            return;
        }
    }
    // Reached when no supported row carries the key any more; the list is closed instead of
    // keeping entries for the earlier text.
    resetSmartSuggestionState();
}

void SmartEntryController::completeSmartSpecInput(const json::object &row)
{
    if (smart_entry::specFieldKey(row) == u"battery"_s) {
        const QString current = specText(row);
        const QString completed = EntrySpecRecommendations::completeBattery(current);
        // Text is rewritten only for a real completion: if " 85 " completes to "85", it equals the
        // trimmed text and the field stays as typed. Going through handleSmartSpecInput also
        // refreshes an open list.
        if (completed != ecmaTrim(current) && !completed.isEmpty())
            handleSmartSpecInput(row, completed);
    }
}

// The three members describe one open list and are cleared together. No signal is sent, so callers
// that need a refresh emit changed() themselves.
void SmartEntryController::resetSmartSuggestionState()
{
    m_activeSuggestionSpecKey.clear();
    m_activeSuggestionValue.clear();
    m_activeSuggestions.clear();
}

void SmartEntryController::handlePageBlankTap()
{
    // Any of the three members counts as open, so a row opened with no value and no suggestions is
    // still closed by its key.
    const bool open = !m_activeSuggestionSpecKey.isEmpty() || !m_activeSuggestions.isEmpty() ||
                      !m_activeSuggestionValue.isEmpty();
    // A tap with nothing to close and edit mode off emits no signal.
    if (!open && !m_specEditMode)
        return;
    resetSmartSuggestionState();
    m_specEditMode = false;
    Q_EMIT changed();
}

// Drops the remembered chip orders and the free-text switches together, so rows switched to free
// text return to chips where they have any.
void SmartEntryController::forgetSuggestionOrders()
{
    m_suggestionOrders.clearOrders();
    m_suggestionOrders.clearCustomInputs();
}

void SmartEntryController::saveCurrentSmartSuggestionValues()
{
    for (const json::value &value : smart_entry::sortedCategorySpecs(m_categorySpecs)) {
        const json::object &row = value.as_object();
        const QString current = valueForSpec(row);
        // Empty values and unsupported rows are skipped, so neither adds to the history.
        if (!current.isEmpty() && supportsSmartSuggestions(row))
            SmartEntrySuggestionHistory::save(smartSuggestionBucketKey(row), current);
    }
}
