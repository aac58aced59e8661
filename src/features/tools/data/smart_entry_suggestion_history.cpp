/*
 * Turns field values into a short most-recent-first list per bucket and keeps all buckets of one
 * owner in a single JSON record. Stored lists pass through sanitizeBucket on their way in, so
 * read, bucket and save work on values that are already normalised, unique and capped. A save
 * reads, changes and writes the whole record. The storage key is worked out afresh on each call,
 * so a change of store or user moves to another record.
 */
#include "features/tools/data/smart_entry_suggestion_history.h"

#include "core/storage/app_storage.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QSet>

using namespace Qt::StringLiterals;

QString SmartEntrySuggestionHistory::normalizeValue(const QString &value)
{
    // The expression is static, so it is built once. Runs of white space shrink to one space
    // before the trim: "  Space   Gray " becomes " Space Gray " and then "Space Gray".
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
    // Each id is trimmed before the test, so one made only of spaces counts as missing and the
    // next owner is tried.
    QString owner = ecmaTrim(AppStorage::storeId());
    if (owner.isEmpty())
        owner = ecmaTrim(AppStorage::userId());
    if (owner.isEmpty())
        owner = u"guest"_s;
    return u"smartEntrySuggestions_"_s + owner;
}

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
    // For example, ["Red", null, {"value": " red "}, "Blue"] gives Red, Blue: the null is skipped,
    // and the object's text has the same lower-case key as the first item. The spelling met first
    // is the one kept.
    for (const json::value &item : stored.get_array()) {
        if (item.is_null())
            continue;
        const json::value *source = &item;
        if (item.is_object()) {
            source = item.get_object().if_contains("value");
            if (!source || source->is_null())
                continue;
        }
        const QString value = normalizeValue(valueText(*source));
        const QString key = value.toLower();
        if (value.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        values.append(value);
        // The limit counts kept values, so blanks and duplicates do not use up places.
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
    // The result is built on a fresh record, so other members of the stored one are not carried
    // over and "buckets" is an object even when the stored one is not.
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
    // The trim is only for this test; the lookup uses the key exactly as given, as save does.
    if (ecmaTrim(bucketKey).isEmpty())
        return {};
    const json::object record = read();
    const json::value *value = record.at("buckets").get_object().if_contains(toJsonString(bucketKey));
    return value ? sanitizeBucket(*value) : QStringList();
}

void SmartEntrySuggestionHistory::save(const QString &bucketKey, const QString &value)
{
    const QString normalized = normalizeValue(value);
    if (ecmaTrim(bucketKey).isEmpty() || normalized.isEmpty())
        return;
    // The whole record is loaded because the write replaces it; starting from an empty one would
    // lose the other buckets.
    json::object record = read();
    json::object &buckets = record["buckets"].as_object();
    const json::string key = toJsonString(bucketKey);
    const QStringList earlier = buckets.contains(key) ? sanitizeBucket(buckets.at(key)) : QStringList();
    json::array values;
    values.emplace_back(toJsonString(normalized));
    const QString wanted = normalized.toLower();
    for (const QString &old : earlier) {
        // The new value already takes one place. With 20 earlier values and a new one, the first
        // 19 stay and the last drops out; if the value was among them, all 20 places stay filled.
        if (values.size() >= std::size_t(maxValuesPerBucket))
            break;
        if (old.toLower() != wanted)
            values.emplace_back(toJsonString(old));
    }
    buckets[key] = std::move(values);
    record["version"] = 1;
    // The store writes at the start of the task, so the next read sees this value at once.
    startDetached(AppStorage::setJson(storageKey(), record), u"smart entry suggestion history"_s);
}
