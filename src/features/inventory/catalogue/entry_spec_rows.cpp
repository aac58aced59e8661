/*
 * Turns a chosen category into the attribute rows of a stock-in form and keeps them in step with
 * the form's fixed fields. selectEntryCategory records the choice, clears the draft where that
 * applies and awaits loadCategorySpecs, which fetches the attributes of the category and its
 * parent, normalises, merges and sorts them, and lets putRows fill in the values. Rows are JSON
 * objects in specRows, while the typed text lives in specControllers, so a row and its value are
 * joined only by the row's id. specRequestSerial makes the newest load win over older ones still
 * waiting. Attributes added by saveEntrySpec enter the same list through the same sort.
 */
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/catalogue/entry_spec_maintenance.h"

#include "core/network/api_client.h"
#include "core/network/category_spec_bundle.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/product_display.h"
#include "core/product/used_entry_specs.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/edit/product_edit_save.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace {
namespace entry_spec_rows {

using inventory_operation::flagInt;

// Text is trimmed and parsed, so " 4 " gives 4, while "4.5" and "" give nothing. Doubles are
// refused outright, even 3.0. The empty result lets callers tell a missing order from an order of
// 0.
std::optional<int> wholeNumber(const json::value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_int64() || value->is_uint64())
        return intOfNumber(*value);
    if (value->is_double())
        return std::nullopt;
    bool ok = false;
    const int parsed = valueText(*value).trimmed().toInt(&ok);
    return ok ? std::optional<int>(parsed) : std::nullopt;
}

// A loose "required" flag: booleans, non-zero numbers, and the words 1/true/yes.
bool isRequiredFlag(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    // A word that yesNoWord cannot read leaves the row optional.
    return yesNoWord(valueText(*value)).value_or(false);
}

// Which fixed form fields a attribute row's value is copied into.
QList<InventoryTextValue *> linkedFields(InventoryOperationState &s, const QString &fieldKey)
{
    if (fieldKey == QLatin1String("model"))
        return {s.model};
    if (fieldKey == QLatin1String("color"))
        return {s.color};
    if (fieldKey == QLatin1String("storage"))
        return {s.storage};
    if (fieldKey == QLatin1String("condition"))
        return {s.condition};
    if (fieldKey == QLatin1String("battery"))
        return {s.battery};
    if (fieldKey == QLatin1String("description"))
        return {s.description};
    // This is the one key with two targets. putRows reads back only the front of the list, so
    // `notes` is the source and `remark` merely follows.
    if (fieldKey == QLatin1String("notes"))
        return {s.notes, s.remark};
    // An empty list means that the row has no fixed counterpart: syncLinked then does nothing, and
    // putRows has no field to take a value from.
    return {};
}

// Copies one way, from the row to the fixed fields, and leaves a field that already holds the text
// alone, so a repeated sync does not set it again.
void syncLinked(InventoryOperationState &s, const QString &fieldKey, const QString &value)
{
    for (InventoryTextValue *field : linkedFields(s, fieldKey)) {
        if (field->text() != value)
            field->setText(value);
    }
}

// Puts loaded rows in place: remembered values first, then initial values, then the fixed fields. Colour and
// storage then take the exact form of the suggestion they stand for ("256g" becomes the catalogue's "256G").
void putRows(InventoryOperationPage &page, const json::array &rows, const QHash<QString, QString> &remembered)
{
    InventoryOperationState &s = page.state();
    // The callers run this inside a state update, so rows, values and load flags change together.
    s.specRows = rows;
    for (const json::value &value : s.specRows) {
        const json::object &row = value.as_object();
        InventoryTextValue *controller = s.specControllerFor(memberText(row, "id"));
        const QString fieldKey = productSpecificationFieldKey(value);
        const QString mergeKey = productSpecificationMergeKey(value);
        // The order of precedence is remembered text, initialValue, text already in the
        // controller, then the fixed field. With "红色" remembered and an initialValue of "黑色" the
        // row shows "红色"; with neither, whatever the controller holds stays.
        QString put = remembered.value(mergeKey);
        if (put.isEmpty())
            put = firstNonEmptyText(row, {"initialValue"}, EmptyTexts::blankOrNull);
        if (put.isEmpty() && !controller->trimmed().isEmpty())
            continue;
        if (put.isEmpty()) {
            // Only a literal JSON true counts. A model row configured by the category is not
            // filled from the form's model text, while one without the mark is.
            const json::value *configured = row.if_contains("isConfiguredSpec");
            const bool isConfigured = configured && configured->is_bool() && configured->as_bool();
            if (fieldKey == QLatin1String("model") && !isConfigured)
                put = s.model->trimmed();
            else if (fieldKey != QLatin1String("model") && !linkedFields(s, fieldKey).isEmpty())
                put = linkedFields(s, fieldKey).front()->trimmed();
        }
        // Nothing was found for this row, so the linked fixed field is not overwritten with a
        // blank.
        if (put.isEmpty())
            continue;
        controller->setText(put);
        syncLinked(s, fieldKey, put);
    }
    // This second pass starts when the first has put the values of all rows in place, so the
    // suggestions are requested on a filled form.
    for (const json::value &value : s.specRows) {
        const QString fieldKey = productSpecificationFieldKey(value);
        if (fieldKey != QLatin1String("color") && fieldKey != QLatin1String("storage"))
            continue;
        InventoryTextValue *controller = s.specControllerFor(memberText(value.as_object(), "id"));
        const QStringList options =
            EntrySuggestions::load(page, fieldKey, true, EntrySuggestions::suggestionKeyOf(value.as_object()));
        const QString matched = ModelSpecCatalog::resolveRecommendedValue(options, fieldKey, controller->text());
        // Without a matching suggestion the text stays as typed, so a value outside the
        // suggestions survives.
        if (matched.isEmpty() || matched == controller->text())
            continue;
        // The row and its fixed field change together here; otherwise they would hold two
        // spellings of one value.
        controller->setText(matched);
        syncLinked(s, fieldKey, matched);
    }
}

// The label of a product value that names the accessory itself rather than a property of it.
bool isAccessoryIdentitySpec(const QString &fieldKey)
{
    return fieldKey == QLatin1String("model") || fieldKey == QLatin1String("applicable_model")
           || fieldKey == QLatin1String("product_name");
}

} // namespace entry_spec_rows
} // namespace


// Installs a new set of groups while keeping the user's place: the selected brand if it is still
// there, else the group that now holds the selected category, else the first group. If brand "7"
// is gone and category "31" now sits in the third group, the third group becomes the selected
// brand.
void EntrySpecRows::applyResolvedGroups(InventoryOperationPage &page, const EntryCategoryGroupSet &groups)
{
    InventoryOperationState &s = page.state();
    const json::array selectable = groups.selectable();
    std::optional<std::size_t> chosen = groups.indexOf(s.selectedBrandId);
    const QString categoryId = s.selectedCategoryId.trimmed();
    if (!chosen && !categoryId.isEmpty()) {
        if (const auto holding = groups.findChild(categoryId))
            chosen = holding->first;
    }
    if (!chosen && !groups.empty())
        chosen = 0;
    // Id and name come from the same index, so they describe one group; both are empty when there
    // are no groups.
    const QString brandId = chosen ? groups.id(*chosen) : QString();
    const QString brandName = chosen ? groups.name(*chosen) : QString();
    s.update([&] {
        s.categoryOptions = selectable;
        s.categoryGroups = groups;
        // Search results were computed from the former groups, so they go with their keyword. The
        // count of -1 equals no real number of groups.
        s.categorySearchResults.reset();
        s.categorySearchResultsKeyword.clear();
        s.categorySearchCacheGroupCount = -1;
        s.selectedBrandId = brandId;
        s.selectedBrandName = brandName;
    });
}

// findChild yields the index of the group and the index of the child within it; both are needed to
// reach the child.
std::optional<EntryCategoryMatch> EntrySpecRows::findCategoryMatch(const InventoryOperationState &s,
                                                                   const QString &childId)
{
    const auto found = s.categoryGroups.findChild(childId);
    if (!found)
        return std::nullopt;
    return EntryCategoryMatch{s.categoryGroups.group(found->first), s.categoryGroups.child(found->first, found->second)};
}

// A blank id is refused first, so it cannot match an option that has no id. The result is a copy
// and stays valid when categoryOptions is replaced.
std::optional<json::object> EntrySpecRows::findCategoryOption(const InventoryOperationState &s, const QString &id)
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const json::value &option : s.categoryOptions) {
        if (memberText(option.as_object(), "id") == wanted)
            return option.as_object();
    }
    return std::nullopt;
}

// The order of the tests matters: an accessory flag beats a new-phone flag, and a category with
// neither counts as used. The parent_ members are filled in by selectEntryCategory, so a child
// without flags of its own takes the type of its group: for_new_phone 1 on the group gives "new".
QString EntrySpecRows::productTypeOf(const json::object &category)
{
    if (EntryCategoryGroups::isAccessoryCandidate(category) || entry_spec_rows::flagInt(category.if_contains("parent_is_accessory")) == 1)
        return QStringLiteral("accessory");
    if (entry_spec_rows::flagInt(category.if_contains("for_new_phone")) == 1 || entry_spec_rows::flagInt(category.if_contains("parent_for_new_phone")) == 1)
        return QStringLiteral("new");
    return QStringLiteral("used");
}

// Empties what was entered for the former category. The selection itself is not touched here;
// selectEntryCategory sets it right after this call.
void EntrySpecRows::resetEntryDraftForCategoryChange(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    s.manualSpecIds.clear();
    const QList<InventoryTextValue *> fields = s.entryFormControllers();
    for (InventoryTextValue *field : fields) {
        if (field != s.quantity)
            field->setText(QString());
    }
    s.quantity->setText(QStringLiteral("1"));
    s.entryImages.clear();
    s.uploadingEntryImages.clear();
    s.specRows.clear();
    s.currentBatchImageUrl.clear();
    s.specEditMode = false;
    s.accessoryModelSuggestions.clear();
    s.accessoryModelQuery.clear();
    s.accessorySuggestionsOpen = false;
    s.publishToTonghangquan = false;
    s.publishToShop = false;
    // Clearing specRows does not remove the controllers, so their texts are blanked too. Otherwise
    // a row of the new category with a known id, such as one from a shared parent, would show the
    // old text again. as_const keeps the loop from detaching the shared container.
    for (InventoryTextValue *controller : std::as_const(s.specControllers))
        controller->setText(QString());
    if (page.route().isBatchEntry()) {
        s.pendingBatchItems.clear();
        s.batchColorImages.clear();
    }
}

// Expects a category that already carries the parent_ members. Brand id and brand name fall back
// to the present selection when the category names no parent.
void EntrySpecRows::applySelectedCategory(InventoryOperationPage &page, const json::object &category)
{
    InventoryOperationState &s = page.state();
    const QString parentName = firstNonEmptyText({memberText(category, "parent_name"), s.selectedBrandName},
                                                 EmptyTexts::blankOrNull);
    const QString name = memberText(category, "name");
    const QString productType = productTypeOf(category);
    s.update([&] {
        s.selectedBrandId = firstNonEmptyText({memberText(category, "parent_id"), s.selectedBrandId},
                                              EmptyTexts::blankOrNull);
        s.selectedCategoryId = memberText(category, "id");
        s.selectedCategoryName = name;
        // Puts the parent before the name unless it is there already: parent "甲" with name "乙"
        // gives "甲 乙", and the name "甲 乙" stays as it is. If one of the two is empty, the other
        // stands alone.
        const auto joined = [&] {
            return parentName.isEmpty() || name.startsWith(parentName) ? name
                   : name.isEmpty()                                    ? parentName
                                                                       : parentName + QLatin1Char(' ') + name;
        };
        if (page.route().isProductEdit()) {
            s.editProductType = productType;
            s.brand->setText(parentName);
            // The old model text belongs to the former category. A loaded model row that has a
            // value fills the field again through putRows.
            s.model->setText(QString());
            s.name->setText(joined());
        } else if (page.route().isAccessoryEntry()) {
            s.name->setText(joined());
        } else {
            s.brand->setText(parentName);
            // On these routes a name that was typed is kept; only a blank one takes the category's
            // name or the general text.
            if (s.name->trimmed().isEmpty())
                s.name->setText(name.isEmpty() ? QStringLiteral("手机商品") : name);
        }
    });
}

// The order of steps counts: compare with the old selection, snapshot the product, clear the
// draft, record the new selection, then load the rows. A busy page refuses the choice without a
// message.
QCoro::Task<void> EntrySpecRows::selectEntryCategory(QPointer<InventoryOperationPage> page, json::object group,
                                                     json::object model, bool clearDraft, bool jumpToStep)
{
    if (!page || page->state().busy)
        co_return;
    InventoryOperationState &s = page->state();
    s.openSwipeCellKey.reset();
    const QString id = memberText(model, "id");
    // This has to be worked out before the update below overwrites selectedCategoryId, since the
    // later branches depend on it.
    const bool changed = id != s.selectedCategoryId;
    // A product moved to another model keeps what was typed: its rows load over the form's values.
    std::optional<json::object> productOverride;
    // The snapshot is taken before applySelectedCategory rewrites brand and name and blanks the
    // model; afterwards those texts would be lost.
    if (changed && page->route().isProductEdit())
        productOverride = ProductEditSave::categoryChangeCopy(memberText(group, "name"), memberText(model, "name"),
                                                              ProductEditSave::snapshot(s));
    // The two edit routes are left out because their fields hold the values of an existing
    // product, not a draft.
    if (changed && clearDraft && !page->route().isProductEdit() && !page->route().isAccessoryEdit())
        resetEntryDraftForCategoryChange(*page);
    json::object chosen = model;
    chosen["parent_name"] = toJsonString(
        firstNonEmptyText({memberText(model, "parent_name"), memberText(group, "name")}, EmptyTexts::blankOrNull));
    // The group's flags travel with the child, so productTypeOf can judge the child alone. A flag
    // the group lacks is written as null, which also replaces whatever the child carried under
    // that member.
    chosen["parent_for_new_phone"] = group.contains("for_new_phone") ? group.at("for_new_phone") : json::value(nullptr);
    chosen["parent_is_accessory"] = group.contains("is_accessory") ? group.at("is_accessory") : json::value(nullptr);
    s.update([&] {
        s.selectedBrandId = memberText(group, "id");
        s.selectedBrandName = memberText(group, "name");
        s.selectedCategoryId = id;
        s.selectedCategoryName = memberText(model, "name");
        if (jumpToStep)
            s.entryStep = 2;
        s.inlineMessage.clear();
        // The draft reset clears these too, but it is skipped when clearDraft is false, and
        // pending batch items must not outlive the category they were entered for.
        if (page->route().isBatchEntry() && changed) {
            s.pendingBatchItems.clear();
            s.batchColorImages.clear();
            s.currentBatchImageUrl.clear();
        }
    });
    applySelectedCategory(*page, chosen);
    // The load also runs when the same category is chosen again: its rows are then fetched anew
    // and the typed texts are carried over.
    auto load = loadCategorySpecs(page, id, {}, {}, productOverride);
    co_await std::move(load);
}

// Decides whether loadCategorySpecs passes its rows through ensureUsedEntryRepairStatusSpecs. That
// holds only for entry of a single product that is neither new nor an accessory.
bool EntrySpecRows::shouldEnsureRepairStatus(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    return page.route().isEntryMode() && page.route().entryProductType(s.editProductType, s.productDetail) != QLatin1String("new")
           && !page.route().isAccessoryEntry() && !page.route().isBatchEntry();
}

// The keys are tried in turn, and a value that is not a whole number is passed over for the next
// one. "__displayOrder" stands first, so the place given by an earlier sort beats the backend's:
// with 0 there and a sort_order of 3 the result is 0.
int EntrySpecRows::stableOrder(const json::object &row, int fallback)
{
    for (const char *key : {"__displayOrder", "sort_order", "sortOrder", "order", "position", "index"}) {
        if (const std::optional<int> order = entry_spec_rows::wholeNumber(row.if_contains(key)))
            return *order;
    }
    return fallback;
}

bool EntrySpecRows::isRequired(const json::object &row)
{
    return entry_spec_rows::isRequiredFlag(row.if_contains("required"));
}

// Unlisted keys share rank 90, so they follow the known fields and are ordered among themselves by
// stableOrder.
int EntrySpecRows::displayRank(const json::object &row)
{
    static const QHash<QString, int> ranks = {
        {QStringLiteral("model"), 0},     {QStringLiteral("brand"), 1},     {QStringLiteral("color"), 2},
        {QStringLiteral("storage"), 3},   {QStringLiteral("battery"), 4},   {QStringLiteral("condition"), 5},
        {QStringLiteral("network"), 6},   {QStringLiteral("version"), 7},   {QStringLiteral("repair_status"), 8},
    };
    return ranks.value(productSpecificationFieldKey(json::value(row)), 90);
}

// Sorts by rank, then by order, then by the position in the input. An unlisted attribute with
// sort_order 1, a colour with sort_order 5 and a model without any come out as model, colour,
// unlisted attribute. Entries that are not objects are dropped.
json::array EntrySpecRows::sortedCategorySpecs(const json::array &rows)
{
    std::vector<json::object> copies;
    int i = 0;
    for (const json::value &value : rows) {
        if (!value.is_object())
            continue;
        json::object row = value.as_object();
        // The order is fixed before the sort because the comparison can only fall back to 0. A row
        // without an order takes its position here, so the third row gets 2.
        row["__displayOrder"] = stableOrder(row, i);
        row["__originalIndex"] = i;
        copies.push_back(std::move(row));
        ++i;
    }
    std::stable_sort(copies.begin(), copies.end(), [](const json::object &a, const json::object &b) {
        const int rankA = displayRank(a), rankB = displayRank(b);
        if (rankA != rankB)
            return rankA < rankB;
        const int orderA = stableOrder(a, 0), orderB = stableOrder(b, 0);
        if (orderA != orderB)
            return orderA < orderB;
        return entry_spec_rows::wholeNumber(a.if_contains("__originalIndex")).value_or(0)
               < entry_spec_rows::wholeNumber(b.if_contains("__originalIndex")).value_or(0);
    });
    json::array out;
    int k = 0;
    for (json::object &row : copies) {
        // The result is renumbered from 0 without gaps. Since stableOrder reads this member first,
        // sorting the list again keeps the order, and a new row can be placed last by using the
        // list's size.
        row["__displayOrder"] = k++;
        out.push_back(std::move(row));
    }
    return out;
}

// Brings records with differing member names to one shape and leaves their other members in place.
// `sourceCategoryId` is stamped on each row so that a later rename goes to the category the
// attribute belongs to.
json::array EntrySpecRows::normalizeFetchedSpecs(const std::vector<json::object> &records, const QString &sourceCategoryId)
{
    json::array rows;
    for (const json::object &record : records) {
        if (record.empty())
            continue;
        const QString label = firstNonEmptyText(record, {"name", "spec_name"}, EmptyTexts::blankOrNull);
        json::object row = record;
        row["name"] = toJsonString(label);
        row["id"] = toJsonString(firstNonEmptyText(record, {"id", "spec_id"}, EmptyTexts::blankOrNull));
        const json::value *required = record.if_contains("required");
        // "is_required" counts only when "required" is absent; a "required" that is present wins,
        // even when it is false or null.
        row["required"] = required ? *required : (record.contains("is_required") ? record.at("is_required") : json::value(nullptr));
        row["placeholder"] = toJsonString(
            firstNonEmptyText(record, {"placeholder", "hint", "spec_value"}, EmptyTexts::blankOrNull));
        row["fieldKey"] = toJsonString(productSpecificationFieldKey(json::value(row)));
        // putRows reads this mark: a model row that carries it is not filled from the form's model
        // text.
        row["isConfiguredSpec"] = true;
        row["sourceCategoryId"] = toJsonString(sourceCategoryId);
        // A row needs an id because its typed value is stored under it; rows with an empty id
        // would all share one value. A row without a name has nothing to show as its label.
        if (memberText(row, "id").isEmpty() || label.isEmpty())
            continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

// A "displayName" from the backend goes before the plain name, and usedEntrySpecDisplayName has
// the last word on the result.
QString EntrySpecRows::displayName(const json::object &row)
{
    return usedEntrySpecDisplayName(json::value(row),
                                    firstNonEmptyText(row, {"displayName", "name", "spec_name"},
                                                      EmptyTexts::blankOrNull));
}

QString EntrySpecRows::categoryTrail(const InventoryOperationState &s)
{
    // The category is tested before the brand, so a chosen brand without a category still reads as
    // nothing chosen.
    if (s.selectedCategoryName.trimmed().isEmpty())
        return QStringLiteral("未选择分类");
    if (!s.selectedBrandName.trimmed().isEmpty())
        return s.selectedBrandName + QStringLiteral(" > ") + s.selectedCategoryName;
    return s.selectedCategoryName.trimmed();
}

// Stops at the first required row without a value. Only rows that exist are checked, so an empty
// list counts as filled.
bool EntrySpecRows::requiredSpecsFilled(const InventoryOperationPage &page)
{
    InventoryOperationState &s = const_cast<InventoryOperationPage &>(page).state();
    // Outside batch and accessory entry a model row is required even when the category does not
    // flag it.
    const bool modelRequired = !page.route().isBatchEntry() && !page.route().isAccessoryEntry();
    for (const json::value &value : s.specRows) {
        const json::object &row = value.as_object();
        const QString fieldKey = productSpecificationFieldKey(value);
        const bool required = entry_spec_rows::isRequiredFlag(row.if_contains("required"))
                              || (fieldKey == QLatin1String("model") && modelRequired);
        if (!required)
            continue;
        const QString typed = s.specControllerFor(memberText(row, "id"))->trimmed();
        QString filled = typed;
        // Model and brand can also be satisfied from outside their row: an empty brand row passes
        // when the form's brand field or the selected brand has text.
        if (fieldKey == QLatin1String("model"))
            filled = usedEntryRequiredModelValue(s.model->text(), typed);
        else if (fieldKey == QLatin1String("brand"))
            filled = firstNonEmptyText({typed, s.brand->text(), s.selectedBrandName}, EmptyTexts::blankOrNull);
        if (filled.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A load ends in one of three ways. Missing ids or a failed fetch install the fallback rows and
// set specsLoadFailed, a good fetch installs the merged rows with the typed values, and a load
// whose page is gone or that was overtaken changes nothing more.
QCoro::Task<void> EntrySpecRows::loadCategorySpecs(QPointer<InventoryOperationPage> page, QString categoryId,
                                                   QString parentCategoryIdOverride, QString storeIdOverride,
                                                   std::optional<json::object> productOverride)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const QString sourceId = categoryId.trimmed();
    // The serial is raised before the early return for missing ids, so such a call cancels older
    // loads as well. If load 4 is waiting and load 5 starts, load 4 later finds 5 in the state and
    // stops.
    const int serial = ++s.specRequestSerial;
    const QString storeId = firstNonEmptyText({storeIdOverride,
                                               InventoryIdentity::storeIdForUser(InventoryIdentity::resolveUserId())},
                                              EmptyTexts::blankOrNull);
    const bool ensureRepair = shouldEnsureRepairStatus(*page);
    // The fallback and the fetched rows both go through this, so they get the same repair status
    // handling and the same sort.
    const auto prepare = [ensureRepair](const json::array &rows) {
        return sortedCategorySpecs(ensureRepair ? ensureUsedEntryRepairStatusSpecs(rows) : rows);
    };
    // An edited product keeps its own attribute rows when the category's cannot be had.
    const bool editing = page->route().isProductEdit() || page->route().isAccessoryEdit();
    // This copy is made before the wait, so the rows are built from the product as it was when the
    // load began. A product moved to another category comes in through the override.
    const json::object productBase = productOverride.value_or(s.productDetail);
    const json::array fallback = editing ? ProductEditSave::existingEditableRows(productBase, sourceId) : json::array();
    if (sourceId.isEmpty() || storeId.isEmpty()) {
        s.update([&] {
            entry_spec_rows::putRows(*page, prepare(fallback), {});
            s.specsLoading = false;
            s.specsLoaded = false;
            s.specsLoadFailed = true;
        });
        co_return;
    }
    s.update([&] {
        s.specsLoading = true;
        s.specsLoaded = false;
        s.specsLoadFailed = false;
    });
    // Typed texts are gathered before putRows replaces the rows. They are filed by merge key, not
    // by id, because the same attribute can have another id in another category: "256G" typed in
    // the old storage row reaches the new storage row.
    QHash<QString, QString> remembered;
    for (const json::value &row : s.specRows) {
        const QString mergeKey = productSpecificationMergeKey(row);
        const QString typed = s.specControllerFor(memberText(row.as_object(), "id"))->trimmed();
        if (!mergeKey.isEmpty() && !typed.isEmpty())
            remembered.insert(mergeKey, typed);
    }
    QString parentId = parentCategoryIdOverride;
    if (parentId.isEmpty()) {
        // Without an override the parent comes from the installed options; a category that is not
        // among them leaves it empty until the reply names one.
        if (const std::optional<json::object> option = findCategoryOption(s, sourceId))
            parentId = memberText(*option, "parent_id");
    }
    const QString productType = page->route().entryProductType(s.editProductType, s.productDetail);
    // A new product gets only its category's own attributes, the other types the parent's as well.
    // Detail mode outside the two edit routes asks for the parent's in any case.
    bool includeParent = productType != QLatin1String("new");
    if (!page->route().isProductEdit() && !page->route().isAccessoryEdit() && page->route().isDetailMode())
        includeParent = true;
    std::exception_ptr failure;
    json::array rows;
    try {
        auto fetch = CategorySpecBundleLoader::fetch(sourceId, parentId, storeId, includeParent, page.data());
        const CategorySpecBundle bundle = co_await std::move(fetch);
        const json::array own = normalizeFetchedSpecs(bundle.specs,
                                                      firstNonEmptyText({bundle.categoryId, sourceId},
                                                                        EmptyTexts::blankOrNull));
        // The parent named in the reply beats the one looked up before, because the parent's rows
        // are stamped with this id below.
        if (!bundle.parentCategoryId.isEmpty())
            parentId = bundle.parentCategoryId;
        const json::array parent = parentId.isEmpty() ? json::array() : normalizeFetchedSpecs(bundle.parentSpecs, parentId);
        rows = mergeConfiguredProductSpecifications(parent, own);
        // The page can vanish during the fetch, so it is tested before its route is read.
        // `productBase` is a local copy and does not depend on it.
        if (page && page->route().isProductEdit())
            rows = ProductEditSave::editableRows(productBase, rows, sourceId);
        else if (page && page->route().isAccessoryEdit())
            rows = buildAccessoryEditableSpecs(productBase, rows, sourceId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page test has to stand first: the state is reached through the page, so its serial may
    // be read only while the page exists.
    if (!page || s.specRequestSerial != serial)
        co_return;
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("规格加载"));
        s.update([&] {
            // No remembered texts are passed here. A controller that already has text under a
            // row's id keeps it, unless the fallback row brings an initial value.
            entry_spec_rows::putRows(*page, prepare(fallback), {});
            s.specsLoaded = false;
            s.specsLoadFailed = true;
            s.specsLoading = false;
            s.inlineMessage = message;
        });
        co_return;
    }
    const json::array prepared = prepare(rows);
    s.update([&] {
        entry_spec_rows::putRows(*page, prepared, remembered);
        s.specsLoaded = true;
        s.specsLoadFailed = false;
        s.specsLoading = false;
    });
}

// The configured attributes decide which rows exist; the product only supplies their initial
// values, so a product value without a configured attribute gets no row. Attributes that name the
// accessory itself are left out on both sides.
json::array EntrySpecRows::buildAccessoryEditableSpecs(const json::object &product, const json::array &configured,
                                                       const QString &sourceId)
{
    ExtractSpecOptions options;
    options.configuredSpecs = configured;
    options.includeLegacySpecContainers = false;
    QHash<QString, QString> byId;
    QHash<QString, QString> byMergeKey;
    for (const ProductSpecification &spec : extractProductSpecifications(product, options)) {
        if (entry_spec_rows::isAccessoryIdentitySpec(productSpecificationFieldKey(spec.name)))
            continue;
        if (!spec.id.isEmpty())
            byId.insert(spec.id, spec.initialValue);
        const QString mergeKey = productSpecificationMergeKey(spec.name);
        // With repeated keys the last value wins, since insert replaces an earlier entry; the same
        // holds for the ids above.
        if (!mergeKey.isEmpty())
            byMergeKey.insert(mergeKey, spec.initialValue);
    }
    json::array rows;
    for (const json::value &value : configured) {
        if (!value.is_object() || entry_spec_rows::isAccessoryIdentitySpec(productSpecificationFieldKey(value)))
            continue;
        json::object row = value.as_object();
        row["sourceCategoryId"] = toJsonString(
            firstNonEmptyText({memberText(row, "sourceCategoryId"), sourceId}, EmptyTexts::blankOrNull));
        const QString id = memberText(row, "id");
        const QString mergeKey = productSpecificationMergeKey(value);
        QString initial;
        // A match by id beats a match by name. Since presence is tested and not the text, an empty
        // value found under the id stays empty and is not replaced by one found by name.
        if (!id.isEmpty() && byId.contains(id))
            initial = byId.value(id);
        else if (!mergeKey.isEmpty() && byMergeKey.contains(mergeKey))
            initial = byMergeKey.value(mergeKey);
        // putRows reads this member to fill the row's controller.
        row["initialValue"] = toJsonString(initial);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Goes back without reloading anything: the selected brand and the loaded rows stay in the state.
// An accessory being edited also keeps its category, while other routes must choose one again.
void EntrySpecRows::returnToEntryStepOne(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    if (s.busy)
        return;
    s.update([&] {
        s.entryStep = 1;
        s.specEditMode = false;
        EntrySuggestions::resetAccessoryModelSuggestionState(page);
        if (!page.route().isAccessoryEdit()) {
            s.selectedCategoryId.clear();
            s.selectedCategoryName.clear();
        }
    });
}

void EntrySpecRows::syncLinkedFields(InventoryOperationPage &page, const QString &fieldKey, const QString &value)
{
    InventoryOperationState &s = page.state();
    entry_spec_rows::syncLinked(s, fieldKey, value);
    // The message is cleared only when one is shown, so a plain sync causes no state update.
    if (!s.inlineMessage.isEmpty())
        s.update([&] { s.inlineMessage.clear(); });
}

// Names are compared by merge key, so two spellings with one key count as the same attribute. A
// name without a key is never a duplicate, and an empty skipId skips no row.
bool EntrySpecRows::hasDuplicateSpecName(const InventoryOperationState &s, const QString &name, const QString &skipId)
{
    const QString key = productSpecificationMergeKey(name);
    if (key.isEmpty())
        return false;
    for (const json::value &row : s.specRows) {
        const QString id = memberText(row.as_object(), "id");
        if (!skipId.isEmpty() && id == skipId)
            continue;
        if (productSpecificationMergeKey(row) == key)
            return true;
    }
    return false;
}

// Outside accessory entry and product edit a new attribute goes to the brand group when one is
// selected, so models that load their parent's attributes share it. Otherwise it goes to the
// category itself. The result can be empty, and saveEntrySpec and renameSpec then refuse to post.
QString EntrySpecRows::specTargetCategoryId(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    if (!page.route().isAccessoryEntry() && !page.route().isProductEdit() && !s.selectedBrandId.trimmed().isEmpty())
        return s.selectedBrandId.trimmed();
    return s.selectedCategoryId.trimmed();
}

QCoro::Task<void> EntrySpecRows::showAddSpecDialog(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    auto ask = EntrySpecMaintenance::showSpecDialog(page);
    co_await std::move(ask);
}

QCoro::Task<void> EntrySpecRows::saveEntrySpec(QPointer<InventoryOperationPage> page, QString name)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    // No id is skipped here, since the new attribute has no row yet. The check sees only the rows
    // in the form and runs before any request.
    if (hasDuplicateSpecName(s, name)) {
        s.update([&] { s.inlineMessage = QStringLiteral("规格已存在"); });
        co_return;
    }
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    const QString storeId = auth.storeId.trimmed();
    const QString categoryId = specTargetCategoryId(*page);
    if (storeId.isEmpty() || categoryId.isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("请先选择分类后再操作规格"); });
        co_return;
    }
    ApiPostOptions post;
    post.body["category_id"] = toJsonString(categoryId);
    post.body["store_id"] = toJsonString(storeId);
    post.body["name"] = toJsonString(name);
    post.body["description"] = toJsonString(name);
    json::object reply;
    std::exception_ptr failure;
    try {
        reply = co_await ApiClient::instance().post(QStringLiteral("/api/add-spec.php"), post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("规格保存"));
        s.update([&] { s.inlineMessage = message; });
        co_return;
    }
    const json::object *inner = &reply;
    // The reply may wrap its content in nested "data" objects, and at most four levels are opened:
    // {data: {data: {id: 7}}} ends at the object with the id. `inner` points into `reply`, which
    // must therefore stay unchanged while it is used.
    for (int depth = 0; depth < 4; ++depth) {
        const json::object *data = memberObject(*inner, "data");
        if (!data)
            break;
        inner = data;
    }
    // The innermost object is asked first and the top level of the reply second, so an id beside
    // "data" is found as well.
    QString id = firstNonEmptyText({firstNonEmptyText(*inner, {"id", "spec_id"}, EmptyTexts::blankOrNull),
                                    firstNonEmptyText(reply, {"id"}, EmptyTexts::blankOrNull)},
                                   EmptyTexts::blankOrNull);
    // The row needs an id because its value is stored under it. When the reply has none, the clock
    // supplies one: 1700000000000 ms becomes "1700000000000000".
    if (id.isEmpty())
        id = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    json::object row;
    row["id"] = toJsonString(id);
    row["name"] = toJsonString(name);
    row["required"] = false;
    row["placeholder"] = toJsonString(EntrySpecMaintenance::placeholderFor(name));
    row["fieldKey"] = toJsonString(productSpecificationFieldKey(name));
    // This lets a later rename name the same category, even if the selection has changed by then.
    row["sourceCategoryId"] = toJsonString(categoryId);
    // The sorted rows are numbered from 0, so their count is the next free number: with four rows
    // the new one gets 4 and lands last among rows of its rank.
    row["__displayOrder"] = std::int64_t(s.specRows.size());
    // The new row goes into a copy, so the state's list is replaced only inside the update,
    // already sorted.
    json::array rows = s.specRows;
    rows.push_back(std::move(row));
    const json::array sorted = sortedCategorySpecs(rows);
    s.update([&] { s.specRows = sorted; });
    page->showTransientInlineMessage(QStringLiteral("规格保存成功"));
}
