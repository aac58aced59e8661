/*
 * Builds the suggestion lists for the spec fields of an entry and keeps the history of used values
 * behind them. The history is one JSON text per store in AppStorage: each field key holds category
 * buckets and model buckets, and each bucket is a ranked list of value, count and last use. Saving
 * and loading derive their keys from the same helpers, which is what makes a saved value turn up
 * again. Loading merges server options, built-in defaults and history in that order and then cuts
 * the list. The accessory model list lives in the page's state and is hidden again by a timer
 * owned by the page.
 */
#include "features/inventory/entry/entry_suggestions.h"

#include "core/lists/debouncer.h"
#include "core/product/entry_spec_recommendations.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/product_display.h"
#include "core/product/used_entry_specs.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {
namespace entry_suggestions {

// The keys under which one page's history is filed. Brand and model stay empty for an accessory,
// so its history is found by category alone.
struct Context {
    QString storeId;
    QString categoryId;
    QString brand;
    QString model;
};

Context contextOf(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    Context c;
    const QString stored = AppStorage::storeId().trimmed();
    // The stored store id wins; only when it is blank is one derived from the resolved user.
    c.storeId = stored.isEmpty() ? InventoryIdentity::storeIdForUser(InventoryIdentity::resolveUserId()).trimmed() : stored;
    const bool accessory = page.route().isAccessoryEntry();
    // A phone entry files under the selected brand id when there is one, and under the category id
    // otherwise; an accessory entry uses the category id in both cases. Changing this choice would
    // hide the history already filed under the old id.
    c.categoryId = !accessory && !s.selectedBrandId.trimmed().isEmpty() ? s.selectedBrandId.trimmed()
                                                                        : s.selectedCategoryId.trimmed();
    if (!accessory) {
        QString modelText;
        // The text of the first model row counts, and the search stops there even if that text is
        // blank; the page's own model field is then the fallback.
        for (const json::value &row : s.specRows) {
            if (productSpecificationFieldKey(row) == QLatin1String("model")) {
                modelText = s.specControllerFor(valueText(row.as_object().if_contains("id")))->trimmed();
                break;
            }
        }
        if (modelText.isEmpty())
            modelText = s.model->trimmed();
        const UsedEntryCatalogIdentity identity = usedEntryCatalogIdentity(s.selectedCategoryName, s.selectedBrandName, modelText);
        c.brand = identity.brand;
        c.model = identity.model;
    }
    return c;
}

// Blanks are tidied but letter case is kept, so callers must pass a key in the same case when
// saving and when loading.
QString bucketKey(const QString &fieldKey, const QString &suggestionKey)
{
    const QString key = EntrySuggestions::normalizeValue(suggestionKey);
    return key.isEmpty() ? EntrySuggestions::normalizeValue(fieldKey) : key;
}

// Category "12", brand "Apple " and model "iPhone  15" give "12__apple__iphone 15", so differences
// of case and spacing share one bucket. The category id is only trimmed.
QString modelBucketKey(const QString &brand, const QString &categoryId, const QString &model)
{
    return categoryId.trimmed() + QStringLiteral("__") + EntrySuggestions::normalizeKey(brand) + QStringLiteral("__")
           + EntrySuggestions::normalizeKey(model);
}

// Returns a reference into the given history, creating the missing levels on the way. It must not
// outlive that object, and adding another field to it may invalidate the reference.
json::object &fieldHistory(json::object &history, const QString &key)
{
    json::value &buckets = history["fieldBuckets"];
    if (!buckets.is_object())
        buckets = json::object();
    json::value &field = buckets.as_object()[toJsonString(key)];
    // Callers use as_object() on both bucket maps, which throws on a missing or null member, so a
    // new or empty field receives both at once.
    if (!field.is_object() || field.as_object().empty())
        field = json::object{{"modelBuckets", json::object()}, {"categoryBuckets", json::object()}};
    return field.as_object();
}

// Accepts a number or a text of digits; a missing member, an unreadable text or a number
// int64OfNumber cannot give falls back.
qint64 wholeOf(const json::value *value, qint64 fallback)
{
    if (!value)
        return fallback;
    if (value->is_number())
        return int64OfNumber(*value).value_or(fallback);
    bool ok = false;
    const qint64 parsed = valueText(*value).trimmed().toLongLong(&ok);
    return ok ? parsed : fallback;
}

} // namespace entry_suggestions
} // namespace

QString EntrySuggestions::normalizeValue(const QString &value)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Runs of blanks shrink to one before the ends are trimmed: "  8G   256G " gives "8G 256G".
    return QString(value).replace(blanks, QStringLiteral(" ")).trimmed();
}

// Used for comparing and for keys only; what is shown or stored keeps its own letter case.
QString EntrySuggestions::normalizeKey(const QString &value)
{
    return normalizeValue(value).toLower();
}

// Values already in the target keep their place and spelling. As the lists are cut from the end
// later, the order of merging decides which source survives the cut.
void EntrySuggestions::merge(QStringList &target, const QStringList &source)
{
    for (const QString &raw : source) {
        const QString value = normalizeValue(raw);
        if (value.isEmpty())
            continue;
        const QString key = normalizeKey(value);
        const bool held = std::any_of(target.cbegin(), target.cend(), [&](const QString &t) { return normalizeKey(t) == key; });
        if (!held)
            target << value;
    }
}

void EntrySuggestions::merge(QStringList &target, const json::array &source)
{
    QStringList texts;
    for (const json::value &element : source) {
        // An element may be an object holding the text under "value" or the plain text itself;
        // both end as texts for the other overload.
        if (element.is_object() && !element.as_object().empty())
            texts << valueText(element.as_object().if_contains("value"));
        else
            texts << valueText(element);
    }
    merge(target, texts);
}

// A field not listed here, custom ones included, has no built-in defaults and gives an empty list.
QStringList EntrySuggestions::defaultsForField(const QString &fieldKey, const QString &brand, const QString &model)
{
    if (fieldKey == QLatin1String("color"))
        return {"黑色", "蓝色", "红色", "绿色", "紫色", "粉色", "银色", "金色", "灰色", "钛色"};
    if (fieldKey == QLatin1String("storage")) {
        // The two storage lists differ in form: plain capacities here, memory plus storage joined
        // by "+" otherwise. load() formats only values containing that sign.
        if (ModelSpecCatalog::looksLikeAppleBrand(brand, model))
            return {"128GB", "256GB", "512GB", "1TB"};
        return {"8G+128G", "8G+256G", "12G+256G", "12G+512G", "16G+256G", "16G+512G"};
    }
    if (fieldKey == QLatin1String("battery"))
        return EntrySpecRecommendations::battery();
    if (fieldKey == QLatin1String("condition"))
        return {"全新", "99新", "95新", "9成新", "8成新", "有瑕疵"};
    if (fieldKey == QLatin1String("version"))
        return {"国行", "港版", "美版无锁", "美版卡贴", "其他版本"};
    if (fieldKey == QLatin1String("repair_status"))
        return {"无拆无修", "换电池", "换屏幕", "维修主板", "换后盖", "换外屏", "其他维修"};
    return {};
}

// Despite the prefix, the text under this key holds the history of all fields, and changing the
// prefix would lose sight of what is stored. saveValue and readHistory return before using it for
// a blank store id, so they do not reach "guest".
QString EntrySuggestions::storageKey(const QString &storeId)
{
    const QString id = storeId.trimmed();
    return QStringLiteral("colorHistory_") + (id.isEmpty() ? QStringLiteral("guest") : id);
}

// Establishes the form the rest relies on: a non-blank text value, an integer count of at least 1
// and an integer lastUsedAt. upsertBucket reads these with at() and as_int64(), which throw on
// anything else, so stored data must pass through here first.
json::array EntrySuggestions::sanitizeBucket(const json::value *value)
{
    json::array bucket;
    if (!value || !value->is_array())
        return bucket;
    for (const json::value &element : value->as_array()) {
        const json::object entry = element.is_object() ? element.as_object() : json::object();
        const QString text = normalizeValue(valueText(entry.if_contains("value")));
        if (text.isEmpty())
            continue;
        // A missing, zero or negative count becomes 1.
        const qint64 count = std::max<qint64>(1, entry_suggestions::wholeOf(entry.if_contains("count"), 1));
        bucket.push_back(json::object{{"value", toJsonString(text)},
                                      {"count", count},
                                      {"lastUsedAt", entry_suggestions::wholeOf(entry.if_contains("lastUsedAt"), 0)}});
        // The limit counts usable entries, not the skipped ones. The first 20 are kept in stored
        // order, which upsertBucket leaves as best first.
        if (bucket.size() == 20)
            break;
    }
    return bucket;
}

json::array EntrySuggestions::upsertBucket(const json::value *bucketValue, const QString &value, qint64 nowMs)
{
    json::array bucket = sanitizeBucket(bucketValue);
    const QString text = normalizeValue(value);
    if (text.isEmpty())
        return bucket;
    bool found = false;
    for (json::value &element : bucket) {
        json::object &entry = element.as_object();
        // The match ignores case and spacing, and the newest spelling replaces the stored one:
        // after "BLACK", saving "black" shows "black" with its count raised by one.
        if (normalizeKey(valueText(entry.at("value"))) == normalizeKey(text)) {
            entry["value"] = toJsonString(text);
            const std::int64_t count = entry.at("count").as_int64(); // a stored count may be the largest one
            entry["count"] = count < std::numeric_limits<std::int64_t>::max() ? count + 1 : count;
            entry["lastUsedAt"] = nowMs;
            found = true;
            break;
        }
    }
    if (!found)
        bucket.push_back(json::object{{"value", toJsonString(text)}, {"count", 1}, {"lastUsedAt", nowMs}});
    // Ranked by count, then by the later use; full ties keep their order. A bucket of 20 may hold
    // 21 here, and the last is cut. A new value with count 1 goes ahead of older ones with count
    // 1, but falls out if the other 20 all have 2 or more.
    std::vector<json::value> sorted(bucket.begin(), bucket.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const json::value &a, const json::value &b) {
        const json::object &x = a.as_object(), &y = b.as_object();
        if (x.at("count").as_int64() != y.at("count").as_int64())
            return x.at("count").as_int64() > y.at("count").as_int64();
        return x.at("lastUsedAt").as_int64() > y.at("lastUsedAt").as_int64();
    });
    json::array out;
    for (std::size_t i = 0; i < sorted.size() && i < 20; ++i)
        out.push_back(std::move(sorted[i]));
    return out;
}

// The result has the full structure whatever was stored: a blank store, unreadable text or a wrong
// shape gives an empty history. The next saveValue then writes its result over the old text.
json::object EntrySuggestions::readHistory(const QString &storeId)
{
    json::object history{{"version", 2}, {"fieldBuckets", json::object()}};
    if (storeId.trimmed().isEmpty())
        return history;
    const QString text = AppStorage::getString(storageKey(storeId)).value_or(QString()).trimmed();
    const std::optional<json::value> parsed = text.isEmpty() ? std::nullopt : parseJson(text);
    if (!parsed || !parsed->is_object())
        return history;
    const json::object *fields = memberObject(parsed->as_object(), "fieldBuckets");
    if (!fields)
        return history;
    json::object &out = history["fieldBuckets"].as_object();
    for (const auto &field : *fields) {
        // Both maps are created even if the stored field lacks one, because load and saveValue
        // access them without testing.
        json::object clean{{"modelBuckets", json::object()}, {"categoryBuckets", json::object()}};
        for (const char *kind : {"modelBuckets", "categoryBuckets"}) {
            if (const json::object *buckets = memberObject(field.value(), kind))
                for (const auto &bucket : *buckets)
                    clean[kind].as_object()[bucket.key()] = sanitizeBucket(&bucket.value());
        }
        out[field.key()] = std::move(clean);
    }
    return history;
}

// Reads the whole history, changes one field and writes the whole text back. A blank store, value
// or key leaves it untouched, and without a category no bucket changes.
void EntrySuggestions::saveValue(const QString &storeId, const QString &brand, const QString &categoryId,
                                 const QString &fieldKey, const QString &model, const QString &suggestionKey,
                                 const QString &value)
{
    const QString text = normalizeValue(value);
    const QString category = categoryId.trimmed();
    const QString key = entry_suggestions::bucketKey(fieldKey, suggestionKey);
    if (storeId.trimmed().isEmpty() || text.isEmpty() || key.isEmpty())
        return;
    json::object history = readHistory(storeId);
    json::object &field = entry_suggestions::fieldHistory(history, key);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!category.isEmpty()) {
        json::object &buckets = field["categoryBuckets"].as_object();
        buckets[toJsonString(category)] = upsertBucket(buckets.if_contains(toJsonString(category)), text, now);
        // A value counts in the category bucket and, when the model is known, in the model's
        // bucket too. The first can then serve other models of the category, the second ranks what
        // this model used.
        if (!normalizeValue(model).isEmpty()) {
            json::object &models = field["modelBuckets"].as_object();
            const json::string modelKey = toJsonString(entry_suggestions::modelBucketKey(brand, category, model));
            models[modelKey] = upsertBucket(models.if_contains(modelKey), text, now);
        }
    }
    // The store hands the new text out at once, so the next value recorded reads this one.
    startDetached(AppStorage::setString(storageKey(storeId), toJsonText(history)), QStringLiteral("suggestion history"));
}

QString EntrySuggestions::suggestionKeyOf(const json::object &row)
{
    const QString fieldKey = productSpecificationFieldKey(json::value(row));
    // These fields take no part in the history: the empty key makes saveCurrent skip the row and
    // load return nothing.
    if (fieldKey == QLatin1String("model") || fieldKey == QLatin1String("description") || fieldKey == QLatin1String("notes"))
        return {};
    if (!fieldKey.isEmpty())
        return fieldKey;
    const QString name = normalizeKey(EntrySpecRows::displayName(row));
    // The prefix keeps a custom row apart from a built-in field: a custom row named "Color" files
    // under "custom:color", not under "color".
    return name.isEmpty() ? QString() : QStringLiteral("custom:") + name;
}

QStringList EntrySuggestions::load(InventoryOperationPage &page, const QString &fieldKey, bool includeDefaults,
                                   const QString &suggestionKey)
{
    const QString key = entry_suggestions::bucketKey(fieldKey, suggestionKey);
    // A blank suggestionKey means no suggestions, so it is tested on its own; bucketKey would
    // otherwise fall back to the field key.
    if (suggestionKey.trimmed().isEmpty() || key.isEmpty())
        return {};
    const entry_suggestions::Context c = entry_suggestions::contextOf(page);
    // Not offered directly: this list is what the remembered values are tested against below.
    const QStringList catalogue = ModelSpecCatalog::fieldDefaults(c.brand, fieldKey, c.model);
    QStringList list;
    InventoryOperationState &s = page.state();
    if (includeDefaults) {
        // Server options go first and come from the first row of this field only; repair_status
        // skips them and starts with its defaults.
        if (fieldKey != QLatin1String("repair_status")) {
            for (const json::value &row : s.specRows) {
                if (productSpecificationFieldKey(row) == fieldKey) {
                    merge(list, EntrySpecRecommendations::serverOptions(row.as_object(), fieldKey));
                    break;
                }
            }
        }
        merge(list, usedEntryFieldSuggestionDefaults(c.brand, fieldKey, defaultsForField(fieldKey, c.brand, c.model),
                                                     c.model, EntrySpecRows::shouldEnsureRepairStatus(page)));
    }
    if (!c.storeId.isEmpty()) {
        json::object history = readHistory(c.storeId);
        // May add empty buckets, but only to this local copy, which is not written back.
        json::object &field = entry_suggestions::fieldHistory(history, key);
        const auto fromBucket = [&](const json::value *bucket) {
            QStringList values;
            for (const json::value &entry : sanitizeBucket(bucket)) {
                const QString value = normalizeValue(valueText(entry.as_object().at("value")));
                // A category bucket can mix values of several models, so a remembered value is
                // offered only if it is compatible with the current catalogue.
                if (!value.isEmpty() && ModelSpecCatalog::isCompatible(catalogue, fieldKey, value))
                    values << value;
            }
            merge(list, values);
        };
        // Model history is merged before category history, so the closer matches stand first and
        // are the last to be cut; a value found in both appears once.
        if (!c.categoryId.isEmpty() && !normalizeValue(c.model).isEmpty())
            fromBucket(field["modelBuckets"].as_object().if_contains(
                toJsonString(entry_suggestions::modelBucketKey(c.brand, c.categoryId, c.model))));
        if (!c.categoryId.isEmpty())
            fromBucket(field["categoryBuckets"].as_object().if_contains(toJsonString(c.categoryId)));
    }
    list = ModelSpecCatalog::dedupeSuggestions(fieldKey, list);
    if (fieldKey == QLatin1String("storage") && !ModelSpecCatalog::looksLikeAppleBrand(c.brand, c.model)) {
        QStringList formatted;
        for (const QString &value : list) {
            // Only values with "+" are reformatted. Blank results are left out before the cut, so
            // they use up none of the 12 places.
            const QString out = value.contains(QLatin1Char('+')) ? ModelSpecCatalog::formatAndroidMemoryLabel(value) : value;
            if (!out.trimmed().isEmpty())
                formatted << out;
        }
        return formatted.mid(0, 12);
    }
    return list.mid(0, fieldKey == QLatin1String("battery") ? 24 : 12);
}

void EntrySuggestions::saveCurrent(InventoryOperationPage &page)
{
    // Accessory entries record just their model, through saveAccessoryModelHistory.
    if (page.route().isAccessoryEntry())
        return;
    // Taken once before the loop, so the rows of one call file under the same store, category and
    // model.
    const entry_suggestions::Context c = entry_suggestions::contextOf(page);
    InventoryOperationState &s = page.state();
    for (const json::value &value : s.specRows) {
        const json::object &row = value.as_object();
        const QString key = suggestionKeyOf(row);
        if (key.isEmpty())
            continue;
        const QString text = s.specControllerFor(valueText(row.if_contains("id")))->trimmed();
        if (!text.isEmpty())
            saveValue(c.storeId, c.brand, c.categoryId, productSpecificationFieldKey(value), c.model, key, text);
    }
}

// The current text comes first, then ten fixed names, then history. A current text outside the
// fixed names makes 11, leaving one of the 12 places for history; an empty one, or one that
// repeats a fixed name, leaves two.
QStringList EntrySuggestions::accessoryModelSuggestions(InventoryOperationPage &page)
{
    QStringList list;
    merge(list, QStringList{page.state().model->text()});
    merge(list, QStringList{"iPhone", "华为", "荣耀", "小米", "Redmi", "OPPO", "vivo", "三星", "iPad", "通用"});
    merge(list, load(page, QStringLiteral("custom"), false, QStringLiteral("custom:accessory_model")));
    return list.mid(0, 12);
}

void EntrySuggestions::saveAccessoryModelHistory(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    const QString model = s.model->text().trimmed();
    const QString categoryId = s.selectedCategoryId.trimmed();
    if (model.isEmpty() || categoryId.isEmpty())
        return;
    // The model is passed as the value while the model argument stays empty, so only the category
    // bucket is written. The key must equal the one accessoryModelSuggestions loads with.
    saveValue(entry_suggestions::contextOf(page).storeId, QString(), categoryId, QStringLiteral("custom"), QString(),
              QStringLiteral("custom:accessory_model"), model);
}

namespace {
namespace entry_suggestions {

// The timer is a child of the page, found by its object name, so each page has its own and it is
// deleted with the page. Without create a missing timer gives null, and cancelling then creates
// nothing.
Debouncer *accessoryHideTimer(InventoryOperationPage &page, bool create)
{
    auto *timer = page.findChild<Debouncer *>(QStringLiteral("entryAccessoryChipHide"));
    if (!timer && create) {
        timer = new Debouncer(std::chrono::milliseconds(EntrySuggestions::accessoryChipHideMs), &page);
        timer->setObjectName(QStringLiteral("entryAccessoryChipHide"));
    }
    return timer;
}

} // namespace entry_suggestions
} // namespace

// Sets the fields without calling update() itself; openAccessoryModelSuggestions wraps it in one
// update so the three change together.
void EntrySuggestions::refreshAccessoryModelSuggestions(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    s.accessorySuggestionsOpen = true;
    s.accessoryModelQuery = normalizeValue(s.model->text());
    s.accessoryModelSuggestions = accessoryModelSuggestions(page);
}

void EntrySuggestions::openAccessoryModelSuggestions(InventoryOperationPage &page)
{
    // A hide still pending from before would otherwise close the list just after it opens, so it
    // is cancelled first.
    cancelAccessoryModelSuggestionsHide(page);
    InventoryOperationState &s = page.state();
    s.update([&] { refreshAccessoryModelSuggestions(page); });
}

void EntrySuggestions::scheduleAccessoryModelSuggestionsHide(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    // With the list closed and both query and suggestions empty there is nothing to reset, so no
    // timer is created or started.
    if (!s.accessorySuggestionsOpen && s.accessoryModelSuggestions.isEmpty() && s.accessoryModelQuery.isEmpty())
        return;
    // The callback runs later, so it holds a guarded pointer that turns null if the page is
    // destroyed, and tests it before touching the state.
    QPointer<InventoryOperationPage> self(&page);
    entry_suggestions::accessoryHideTimer(page, true)->call([self] {
        if (self)
            self->state().update([&] { resetAccessoryModelSuggestionState(*self); });
    });
}

void EntrySuggestions::cancelAccessoryModelSuggestionsHide(InventoryOperationPage &page)
{
    if (Debouncer *timer = entry_suggestions::accessoryHideTimer(page, false))
        timer->cancel();
}

// Clears exactly the three fields that scheduleAccessoryModelSuggestionsHide tests, so scheduling
// again after a reset does nothing. Like the refresh, it leaves the update() call to its caller.
void EntrySuggestions::resetAccessoryModelSuggestionState(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    s.accessorySuggestionsOpen = false;
    s.accessoryModelQuery.clear();
    s.accessoryModelSuggestions.clear();
}
