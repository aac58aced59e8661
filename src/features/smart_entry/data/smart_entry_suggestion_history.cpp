/*
 * Normalises, stores and ranks the values offered for a stock-in field. All buckets of an owner
 * live in one JSON record, so save reads the whole record, rebuilds one bucket and writes
 * everything back. Two values count as equal when their normalised, lower-cased texts match, and
 * the spelling met first is the one kept. load passes one list and one key set through mergeInto
 * for each source in turn, which makes the order of those calls the order of precedence. chips
 * freezes that result per row and adds the current value anew on each call.
 */
#include "features/smart_entry/data/smart_entry_suggestion_history.h"

#include "core/product/entry_spec_recommendations.h"
#include "core/product/model_spec_catalog.h"
#include "core/storage/app_storage.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QSet>

using namespace Qt::StringLiterals;

QString SmartEntrySuggestionHistory::normalizeValue(const QString &value)
{
    // White space inside a value shrinks to one space but does not vanish: "8G  +128G" becomes "8G
    // +128G", which still differs from "8G+128G".
    static const QRegularExpression spaces = ecmaRegex(uR"(\s+)"_s);
    QString out = value;
    out.replace(spaces, u" "_s);
    return ecmaTrim(out);
}

QString SmartEntrySuggestionHistory::normalizeKey(const QString &value)
{
    return normalizeValue(value).toLower();
}

QString SmartEntrySuggestionHistory::storageKey()
{
    // The store id comes first, so users of one store share a history. What was saved as guest
    // stays under the guest key and is not read once an id is present.
    QString owner = ecmaTrim(AppStorage::storeId());
    if (owner.isEmpty())
        owner = ecmaTrim(AppStorage::userId());
    if (owner.isEmpty())
        owner = u"guest"_s;
    return u"smartEntrySuggestions_"_s + owner;
}

// read and save take "buckets" as an object without testing it, so this member must be here even
// when nothing is stored.
json::object SmartEntrySuggestionHistory::emptyRecord()
{
    json::object record;
    record["version"] = 1;
    record["buckets"] = json::object();
    return record;
}

QStringList SmartEntrySuggestionHistory::sanitizeBucket(const json::value &stored)
{
    QStringList values;
    if (!stored.is_array())
        return values;
    QSet<QString> seen;
    for (const json::value &item : stored.get_array()) {
        if (item.is_null())
            continue;
        // An entry may be a plain value or an object holding it: both "Red" and {"value": "Red"}
        // read as "Red". An object without a usable value is skipped.
        const json::value *source = &item;
        if (item.is_object()) {
            source = item.get_object().if_contains("value");
            if (!source || source->is_null())
                continue;
        }
        const QString value = normalizeValue(valueText(*source));
        const QString key = value.toLower();
        // The first spelling wins, which keeps the most recent one: ["Red", " red ", "Blue"] gives
        // ["Red", "Blue"].
        if (value.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        values.append(value);
        // The cap counts values kept, not entries read, so blanks and duplicates in the stored
        // list take no place.
        if (values.size() >= maxValuesPerBucket)
            break;
    }
    return values;
}

json::object SmartEntrySuggestionHistory::read()
{
    const std::optional<json::object> stored = AppStorage::getJson(storageKey());
    if (!stored || stored->empty())
        return emptyRecord();
    // The result is built on a fresh record: the stored version and unknown members are not
    // carried over, and the next save writes the record without them.
    json::object record = emptyRecord();
    json::object &buckets = record["buckets"].as_object();
    if (const json::value *storedBuckets = stored->if_contains("buckets"); storedBuckets && storedBuckets->is_object()) {
        for (const auto &member : storedBuckets->get_object()) {
            json::array values;
            for (const QString &value : sanitizeBucket(member.value()))
                values.emplace_back(toJsonString(value));
            buckets[member.key()] = std::move(values);
        }
    }
    return record;
}

QStringList SmartEntrySuggestionHistory::bucket(const QString &bucketKey)
{
    if (ecmaTrim(bucketKey).isEmpty())
        return {};
    const json::object record = read();
    // read always supplies "buckets", so at cannot miss; only the bucket itself may be absent. The
    // key is looked up as given, since trimming serves the blank test alone.
    const json::value *value = record.at("buckets").get_object().if_contains(toJsonString(bucketKey));
    return value ? sanitizeBucket(*value) : QStringList();
}

void SmartEntrySuggestionHistory::save(const QString &bucketKey, const QString &value)
{
    const QString normalized = normalizeValue(value);
    if (ecmaTrim(bucketKey).isEmpty() || normalized.isEmpty())
        return;
    json::object record = read();
    json::object &buckets = record["buckets"].as_object();
    const json::string key = toJsonString(bucketKey);
    const QStringList earlier = buckets.contains(key) ? sanitizeBucket(buckets.at(key)) : QStringList();
    json::array values;
    values.emplace_back(toJsonString(normalized));
    const QString wanted = normalized.toLower();
    for (const QString &old : earlier) {
        // The new value already holds one place, so at most 19 earlier ones follow. With 20
        // stored, a new value pushes out the last; a value that was among them pushes out none.
        if (values.size() >= std::size_t(maxValuesPerBucket))
            break;
        // Leaves out the old form of the value just saved: saving "red" into ["Blue", "Red"] gives
        // ["red", "Blue"].
        if (old.toLower() != wanted)
            values.emplace_back(toJsonString(old));
    }
    buckets[key] = std::move(values);
    record["version"] = 1;
    // The store writes at the start of the task, so the next read sees this value at once.
    startDetached(AppStorage::setJson(storageKey(), record), u"smart entry suggestion history"_s);
}

namespace {
namespace smart_entry_suggestion_history {

// Adds the values whose key is not yet in the list, normalised, blanks skipped.
void mergeInto(QStringList &target, QSet<QString> &keys, const QStringList &source)
{
    for (const QString &raw : source) {
        const QString value = SmartEntrySuggestionHistory::normalizeValue(raw);
        const QString key = value.toLower();
        if (value.isEmpty() || keys.contains(key))
            continue;
        // The key set lives with the caller across calls, so a later source can neither repeat a
        // value nor change its spelling or place.
        keys.insert(key);
        target.append(value);
    }
}

} // namespace smart_entry_suggestion_history
} // namespace

QStringList SmartEntrySuggestionHistory::defaultsForField(const QString &fieldKey)
{
    // Built once, on the first call, so the battery list is the one returned at that moment. A
    // field key not listed here, such as "custom", gives an empty list.
    static const QHash<QString, QStringList> lists = {
        {u"color"_s,
         {u"黑色"_s, u"蓝色"_s, u"白色"_s, u"银色"_s, u"金色"_s, u"灰色"_s, u"钛色"_s, u"紫色"_s, u"绿色"_s, u"红色"_s,
          u"粉色"_s}},
        {u"storage"_s, {u"8G+128G"_s, u"8G+256G"_s, u"12G+256G"_s, u"12G+512G"_s, u"16G+256G"_s, u"16G+512G"_s}},
        {u"battery"_s, EntrySpecRecommendations::battery()},
        {u"condition"_s, {u"99新"_s, u"95新"_s, u"9成新"_s, u"8成新"_s, u"全新"_s, u"有瑕疵"_s}},
        {u"repair_status"_s,
         {u"无拆无修"_s, u"换电池"_s, u"换屏幕"_s, u"维修主板"_s, u"换后盖"_s, u"换外屏"_s, u"其他维修"_s}},
        {u"version"_s, {u"国行"_s, u"港版"_s, u"美版无锁"_s, u"美版卡贴"_s, u"其他版本"_s}},
        {u"network"_s, {u"全网通"_s, u"5G"_s, u"4G"_s, u"双卡"_s, u"单卡"_s}},
        {u"applicable_model"_s,
         {u"通用"_s, u"iPhone"_s, u"华为"_s, u"小米"_s, u"OPPO"_s, u"vivo"_s, u"Type-C"_s, u"Lightning"_s}},
    };
    return lists.value(fieldKey);
}

int SmartEntrySuggestionHistory::displayLimit(const QString &fieldKey)
{
    return fieldKey == u"battery"_s ? 24 : 12;
}

QStringList SmartEntrySuggestionHistory::load(const Source &source)
{
    using smart_entry_suggestion_history::mergeInto;
    if (ecmaTrim(source.bucketKey).isEmpty())
        return {};
    QStringList values;
    QSet<QString> keys;
    mergeInto(values, keys, source.serverOptions);
    // Kept apart from the merged values because it also decides below which history values fit.
    const QStringList catalogue = ModelSpecCatalog::fieldDefaults(source.brand, source.fieldKey, source.model);
    mergeInto(values, keys, catalogue);
    // A brand alone is enough to count as known; the generic list then needs the field's own
    // permission.
    const bool knowsModel = !ecmaTrim(source.brand).isEmpty() || !ecmaTrim(source.model).isEmpty();
    // The attribute's own options are the shop's choice: the built-in list does not widen them.
    if (values.isEmpty() && (ModelSpecCatalog::allowsGenericSuggestions(source.fieldKey) || !knowsModel))
        mergeInto(values, keys, defaultsForField(source.fieldKey));
    QStringList used;
    // Without catalogue values there is nothing to compare with, so the whole history passes. It
    // is merged last and is therefore the first to be lost to the display limit.
    for (const QString &value : bucket(source.bucketKey)) {
        if (catalogue.isEmpty() || ModelSpecCatalog::isCompatible(catalogue, source.fieldKey, value))
            used.append(value);
    }
    mergeInto(values, keys, used);
    // Runs before the cut, so that near-duplicates do not use up chip places.
    values = ModelSpecCatalog::dedupeSuggestions(source.fieldKey, values);
    if (source.fieldKey == u"storage"_s && !source.appleDevice) {
        QStringList labels;
        for (const QString &value : std::as_const(values)) {
            // Only a value with a plus sign is taken as a memory pair and relabelled; a plain size
            // such as "256G" passes unchanged.
            const QString label = value.contains(u'+') ? ModelSpecCatalog::formatAndroidMemoryLabel(value) : value;
            if (!ecmaTrim(label).isEmpty())
                labels.append(label);
        }
        return labels.mid(0, 12);
    }
    return values.mid(0, displayLimit(source.fieldKey));
}

QStringList SmartEntrySuggestionHistory::withCurrentValue(const QStringList &values, const QString &current,
                                                          const QString &fieldKey)
{
    QStringList merged;
    QSet<QString> keys;
    smart_entry_suggestion_history::mergeInto(merged, keys, values);
    // A blank current value adds nothing, and one already listed in another case keeps the list's
    // spelling. No limit applies here, so the list can grow one past the display limit.
    smart_entry_suggestion_history::mergeInto(merged, keys, {current});
    return ModelSpecCatalog::dedupeSuggestions(fieldKey, merged);
}

QStringList SmartEntrySuggestionOrders::chips(const QString &rowKey, const QString &current, const QString &fieldKey,
                                              const std::function<QStringList()> &load)
{
    // load runs only for a row without a kept list. An empty result is kept too, so it is not
    // asked again until clearOrders.
    auto found = m_frozen.constFind(rowKey);
    if (found == m_frozen.constEnd())
        found = m_frozen.insert(rowKey, load ? load() : QStringList());
    // The current value is added to a copy, never to the kept list, so a value the user leaves
    // again does not remain as a chip.
    return SmartEntrySuggestionHistory::withCurrentValue(*found, current, fieldKey);
}

void SmartEntrySuggestionOrders::setCustomInput(const QString &rowKey, bool on)
{
    if (on)
        m_customInput.insert(rowKey);
    else
        m_customInput.remove(rowKey);
}
