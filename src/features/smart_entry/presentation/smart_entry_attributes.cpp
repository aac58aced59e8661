#include "features/smart_entry/presentation/smart_entry_attributes.h"

#include "core/product/product_display.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_attributes {

std::optional<qint64> integerOf(const json::value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_int64() || value->is_uint64())
        return int64OfNumber(*value);
    if (value->is_string()) {
        bool ok = false;
        const qint64 parsed = ecmaTrim(valueText(*value)).toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

qint64 stableOrder(const json::object &row, qint64 fallback)
{
    for (const std::string_view key : {"__displayOrder", "sort_order", "sortOrder", "order", "position", "index"}) {
        if (const std::optional<qint64> order = integerOf(row.if_contains(key)))
            return *order;
    }
    return fallback;
}

QString rowKey(const json::object &row)
{
    const QString merge = smart_entry::specMergeKey(row);
    return merge.isEmpty() ? u"id:spec_"_s + smart_entry::specId(row) : merge;
}

} // namespace smart_entry_attributes
} // namespace

namespace smart_entry {

QString specName(const json::object &row)
{
    return firstNonEmptyText(row, {"displayName", "name", "spec_name"});
}

QString specId(const json::object &row)
{
    return firstNonEmptyText(row, {"id", "spec_id"});
}

QString specFieldKey(const json::object &row)
{
    const QString own = firstNonEmptyText(row, {"fieldKey"});
    return own.isEmpty() ? productSpecificationFieldKey(specName(row)) : own;
}

QString specMergeKey(const json::object &row)
{
    const QString field = specFieldKey(row);
    if (!field.isEmpty())
        return u"field:"_s + field;
    const QString label = specName(row).toLower();
    return label.isEmpty() ? QString() : u"name:"_s + label;
}

QString specControllerKey(const json::object &row)
{
    return u"spec_"_s + specId(row);
}

QString smartSpecFocusKey(const json::object &row)
{
    const QString merge = specMergeKey(row);
    return merge.isEmpty() ? u"id:"_s + specControllerKey(row) : merge;
}

QString placeholderForField(const QString &fieldKey)
{
    static const QHash<QString, QString> table = {
        {u"storage"_s, u"如 12G+256G"_s},     {u"serial_number"_s, u"请输入"_s},
        {u"color"_s, u"如 黑色"_s},           {u"battery"_s, u"如 88%"_s},
        {u"condition"_s, u"如 99新"_s},       {u"repair_status"_s, u"如 无拆无修"_s},
        {u"version"_s, u"如 国行"_s},         {u"network"_s, u"如 全网通"_s},
        {u"part_number"_s, u"如 MTQA3CH/A"_s}, {u"applicable_model"_s, u"如 通用 / iPhone"_s},
        {u"barcode"_s, u"扫码或手动输入"_s},
    };
    return table.value(fieldKey, u"请输入"_s);
}

int specDisplayOrder(const json::object &row)
{
    static const QHash<QString, int> ranks = {
        {u"brand"_s, 0},   {u"model"_s, 1},      {u"applicable_model"_s, 1}, {u"color"_s, 2},
        {u"network"_s, 4}, {u"storage"_s, 5},    {u"battery"_s, 6},          {u"condition"_s, 7},
        {u"version"_s, 8}, {u"repair_status"_s, 9}, {u"serial_number"_s, 10}, {u"part_number"_s, 11},
        {u"barcode"_s, 12},
    };
    return ranks.value(specFieldKey(row), 90);
}

bool specRequired(const json::object &row)
{
    const json::value *value = row.if_contains("required");
    if (!value || value->is_null())
        value = row.if_contains("is_required");
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = ecmaTrim(valueText(*value)).toLower();
    return text == u"1"_s || text == u"true"_s || text == u"yes"_s;
}

json::object normalizeSpec(const json::object &raw, const QString &sourceCategoryId)
{
    json::object row = raw;
    row["id"] = toJsonString(specId(raw));
    row["name"] = toJsonString(firstNonEmptyText(raw, {"name", "spec_name"}));
    const json::value *required = raw.if_contains("required");
    if (!required || required->is_null())
        required = raw.if_contains("is_required");
    row["required"] = required ? *required : json::value(nullptr);
    QString fieldKey = firstNonEmptyText(raw, {"fieldKey"});
    if (fieldKey.isEmpty())
        fieldKey = productSpecificationFieldKey(specName(row));
    QString placeholder = firstNonEmptyText(raw, {"placeholder", "hint", "spec_value"});
    if (placeholder.isEmpty())
        placeholder = placeholderForField(fieldKey);
    row["placeholder"] = toJsonString(placeholder);
    row["fieldKey"] = toJsonString(fieldKey);
    row["sourceCategoryId"] = toJsonString(sourceCategoryId);
    return row;
}

json::array normalizeFetchedCategorySpecs(const json::array &rows, const QString &categoryId)
{
    json::array out;
    for (const json::value &value : rows) {
        if (!value.is_object() || value.as_object().empty())
            continue;
        json::object row = normalizeSpec(value.as_object(), categoryId);
        if (!specName(row).isEmpty())
            out.emplace_back(std::move(row));
    }
    return out;
}

json::array sortedCategorySpecs(const json::array &rows)
{
    struct Entry {
        json::object row;
        int rank;
        qint64 order;
        qint64 index;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        json::object row = rows[i].is_object() ? rows[i].as_object() : json::object();
        const qint64 order = smart_entry_attributes::stableOrder(row, qint64(i));
        row["__displayOrder"] = order;
        row["__originalIndex"] = qint64(i);
        const int rank = specDisplayOrder(row);
        entries.push_back({std::move(row), rank, order, qint64(i)});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        if (a.order != b.order)
            return a.order < b.order;
        return a.index < b.index;
    });
    json::array out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].row["__displayOrder"] = qint64(i);
        out.emplace_back(std::move(entries[i].row));
    }
    return out;
}

json::array mergeSpecs(const json::array &rows, const json::array &additions)
{
    json::array merged;
    QHash<QString, std::size_t> positions;
    const auto add = [&](const json::value &value) {
        if (!value.is_object())
            return;
        const QString key = smart_entry_attributes::rowKey(value.as_object());
        const auto found = positions.constFind(key);
        if (found != positions.constEnd()) {
            merged[*found] = value.as_object();
            return;
        }
        positions.insert(key, merged.size());
        merged.push_back(value);
    };
    for (const json::value &row : rows)
        add(row);
    for (const json::value &row : additions)
        add(row);
    return sortedCategorySpecs(merged);
}

json::array buildLocalDefaultSpecs(const QString &productType, bool appleDevice)
{
    const QString versions = u"国行、港版、美版无锁、美版卡贴、其他版本"_s;
    struct Default {
        QString fieldKey;
        QString label;
        QString description;
    };
    QList<Default> defaults;
    if (productType == u"accessory"_s) {
        defaults = {{u"applicable_model"_s, u"适用机型"_s, {}}, {u"color"_s, u"颜色"_s, {}}};
    } else if (productType == u"new"_s) {
        defaults = {{u"color"_s, u"颜色"_s, {}}, {u"storage"_s, u"内存"_s, {}}};
        if (appleDevice)
            defaults.append({u"version"_s, u"版本"_s, versions});
    } else {
        defaults = {{u"color"_s, u"颜色"_s, {}},
                    {u"storage"_s, u"内存"_s, {}},
                    {u"battery"_s, u"电池"_s, {}},
                    {u"condition"_s, u"成色"_s, {}}};
        if (appleDevice)
            defaults.append({u"version"_s, u"版本"_s, versions});
        defaults.append({u"repair_status"_s, u"维修状态"_s, u"无拆无修、换电池、换屏幕、维修主板、换后盖、换外屏、其他维修"_s});
    }
    json::array rows;
    for (int i = 0; i < defaults.size(); ++i) {
        const Default &entry = defaults.at(i);
        json::object row;
        row["id"] = toJsonString(productType + u'_' + entry.fieldKey);
        row["name"] = toJsonString(entry.label);
        row["fieldKey"] = toJsonString(entry.fieldKey);
        row["required"] = false;
        row["enabled"] = true;
        row["placeholder"] = toJsonString(placeholderForField(entry.fieldKey));
        row["description"] = toJsonString(entry.description);
        row["sort_order"] = i;
        row["is_local_default"] = true;
        row["sourceCategoryId"] = "";
        rows.emplace_back(std::move(row));
    }
    return sortedCategorySpecs(rows);
}

} // namespace smart_entry
