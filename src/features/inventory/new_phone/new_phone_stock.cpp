/*
 * Turns raw stock rows into units with one set of field names, then filters, searches and totals
 * them. Rows are normalized against a model key, which can fill a missing brand or model, and the
 * same key narrows both the server query and the local match. The resulting units go into an index
 * that prepares search text and costs once, so each keyword only walks prepared data where it can.
 * A copy of the units can also be stored per model and read back as a seed; it is stamped with its
 * store and time, and the reader checks both before using it.
 */
#include "features/inventory/new_phone/new_phone_stock.h"

#include "core/product/product_display.h"
#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {
namespace new_phone_stock {

// Callers treat a null result as a missing field, so the pointer must be tested before it is
// dereferenced.
const json::value *at(const json::object &record, std::string_view key)
{
    return member(record, key);
}

void putText(json::object &record, std::string_view key, const QString &text)
{
    record[key] = toJsonString(text);
}

// Percent-encoding also escapes ':', so an encoded part can't be mistaken for the separator in
// prefetchKey. The encoded bytes are plain ASCII, which makes the Latin-1 conversion lossless.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The remark of a row: the first of its remark fields that holds text and is no internal marker.
QString remarkOf(const json::object &row)
{
    for (std::string_view key : {"remark", "notes", "note", "description"}) {
        const QString text = normalizeProductText(at(row, key));
        if (!text.isEmpty() && !isInternalProductDescription(text))
            return text;
    }
    return {};
}

// Whole currency units, halves away from zero.
QString roundedText(double total)
{
    // A total that yields no 64-bit integer is shown as "0".
    return QString::number(int64OfNumber(std::round(total)).value_or(0));
}

} // namespace new_phone_stock
} // namespace

namespace NewPhoneStock {

using namespace new_phone_stock;

// Makes brand and model comparable despite case and spacing: " iPhone  15 Pro" becomes "iphone 15
// pro", since simplified() also collapses inner runs of whitespace.
QString normalizeMatchValue(const QString &text)
{
    return text.trimmed().toLower().simplified();
}

// Takes the candidates in order and skips blank, non-numeric, zero and negative ones, so "0"
// followed by "5,999" yields 5999. The fallback is returned as given, without a check or
// formatting.
QString firstPositiveText(std::initializer_list<const json::value *> values, const QString &fallback)
{
    for (const json::value *value : values) {
        const QString text = valueText(value).trimmed();
        if (text.isEmpty() || text == QLatin1String("null"))
            continue;
        bool ok = false;
        const double number = QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
        if (ok && number > 0)
            return inventory_operation::formatCompactNumber(number);
    }
    return fallback;
}

// A price of 0 comes out as empty text, the same as a missing price.
QString firstOptionalPriceText(std::initializer_list<const json::value *> values)
{
    return firstPositiveText(values, QString());
}

// Rewrites the text towards ISO 8601, then parses it: "2024/03/05 14:07:30" becomes
// "2024-03-05T14:07:30". Text that can't be read as a time is returned trimmed but otherwise
// unchanged, so the user still sees what the row held.
QString formatInboundTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    QString iso = trimmed;
    iso.replace(QLatin1Char('/'), QLatin1Char('-'));
    // Only the first space becomes the 'T'. Text with a second space, such as one before an
    // offset, fails the pattern below and is shown as it came.
    if (const qsizetype space = iso.indexOf(QLatin1Char(' ')); space >= 0)
        iso[space] = QLatin1Char('T');
    // ISO 8601 only: two-digit month and day, a date alone or with a time.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)?$)"));
    if (!shape.match(iso).hasMatch())
        return trimmed;
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    // The pattern checks digits, not the calendar: "2024-02-31" passes it and is caught here.
    if (!time.isValid())
        return trimmed;
    // Only times with 'Z' or an offset need converting; a time without either was already parsed
    // as local.
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toLocalTime();
    return minuteText(time);
}

// Starts from a copy, so fields not named here survive. Every lookup reads the untouched row
// rather than the unit, so the order of these writes doesn't matter. The row's own brand and model
// win over the key's.
json::object normalizeItem(const json::object &row, const ModelKey &key)
{
    json::object unit = row;
    putText(unit, "brand", firstNonEmptyText({firstNonEmptyText(row, {"brand"}, EmptyTexts::blankOrNull), key.brand}, EmptyTexts::blankOrNull));
    putText(unit, "model",
            firstNonEmptyText({firstNonEmptyText(row, {"model", "category_name"}, EmptyTexts::blankOrNull), key.model}, EmptyTexts::blankOrNull));
    QString firstImage;
    if (const json::array *images = memberArray(row, "images"); images && !images->empty())
        firstImage = valueText(images->front());
    putText(unit, "image",
            firstNonEmptyText({firstNonEmptyText(row, {"image"}, EmptyTexts::blankOrNull), firstImage, firstNonEmptyText(row, {"product_image", "thumb"}, EmptyTexts::blankOrNull)},
                              EmptyTexts::blankOrNull));
    putText(unit, "barcode", firstNonEmptyText(row, {"barcode", "bar_code", "product_code", "goods_code"}, EmptyTexts::blankOrNull));
    // Used when neither cost field is positive: the unit then keeps the first cost text it has, or
    // "0" if it has none. With cost "0" and cost_price "3200" the fallback isn't reached and the
    // result is 3200.
    const QString costFallback = firstNonEmptyText({firstNonEmptyText(row, {"cost", "cost_price"}, EmptyTexts::blankOrNull), QStringLiteral("0")},
                                                   EmptyTexts::blankOrNull);
    putText(unit, "cost_price", firstPositiveText({at(row, "cost"), at(row, "cost_price")}, costFallback));
    putText(unit, "transfer_price",
            firstOptionalPriceText({at(row, "transfer"), at(row, "transfer_price"), at(row, "wholesale_price")}));
    putText(unit, "retail_price",
            firstOptionalPriceText({at(row, "retail"), at(row, "retail_price"), at(row, "sale_price")}));
    putText(unit, "remark", remarkOf(row));
    putText(unit, "supplier_id", firstNonEmptyText(row, {"supplier_id"}, EmptyTexts::blankOrNull));
    const json::object *supplier = memberObject(row, "supplier");
    putText(unit, "supplier_name",
            firstNonEmptyText({firstNonEmptyText(row, {"supplier_name"}, EmptyTexts::blankOrNull),
                               supplier ? firstNonEmptyText(*supplier, {"name"}, EmptyTexts::blankOrNull) : QString()},
                              EmptyTexts::blankOrNull));
    putText(unit, "supplier_notes",
            firstNonEmptyText({firstNonEmptyText(row, {"supplier_notes", "supplier_note", "supplier_remark"},
                                                 EmptyTexts::blankOrNull),
                               supplier ? firstNonEmptyText(*supplier, {"notes"}, EmptyTexts::blankOrNull) : QString()},
                              EmptyTexts::blankOrNull));
    putText(unit, "operator_name",
            firstNonEmptyText(row, {"operator_name", "operator", "inventory_operator_name"}, EmptyTexts::blankOrNull));
    // The formatted time gets its own field, so created_at keeps its raw value.
    putText(unit, "inbound_time_text",
            formatInboundTime(firstNonEmptyText(row, {"created_at_formatted", "created_at"}, EmptyTexts::blankOrNull)));
    return unit;
}

// Sold units never match. A category id in the key decides alone; otherwise brand and model are
// compared in normalized form, and a blank one accepts anything. A unit normalized with the same
// key passes on a brand or model its row lacked, because normalizeItem filled it in.
bool matchesFilter(const json::object &unit, const ModelKey &key)
{
    if (firstNonEmptyText(unit, {"status"}, EmptyTexts::blankOrNull).toLower() == QLatin1String("sold"))
        return false;
    const QString category = key.categoryId.trimmed();
    if (!category.isEmpty())
        return firstNonEmptyText(unit, {"category_id", "categoryId"}, EmptyTexts::blankOrNull) == category;
    const QString brand = normalizeMatchValue(key.brand);
    if (!brand.isEmpty() && normalizeMatchValue(firstNonEmptyText(unit, {"brand"}, EmptyTexts::blankOrNull)) != brand)
        return false;
    const QString model = normalizeMatchValue(key.model);
    return model.isEmpty()
        || normalizeMatchValue(firstNonEmptyText(unit, {"model", "category_name"}, EmptyTexts::blankOrNull)) == model;
}

// Expects a normalized unit: inbound_time_text and a supplier name taken from the nested supplier
// object exist only after normalizeItem. Specifications go in as "name value" pairs, so a keyword
// can cover both.
json::array searchValues(const json::object &unit)
{
    json::array values;
    for (const ProductSpecification &row : extractProductSpecifications(unit)) {
        const QString token = (row.name + QLatin1Char(' ') + row.initialValue).trimmed();
        if (!token.isEmpty())
            values.emplace_back(toJsonString(token));
    }
    for (std::string_view key : {"color", "storage", "imei", "barcode", "supplier_name", "supplier_notes",
                                 "operator_name", "remark", "notes", "note", "description", "custom_specs", "specs",
                                 "inbound_time_text"}) {
        const json::value *value = at(unit, key);
        values.push_back(value ? *value : json::value(nullptr));
    }
    return values;
}

// Falls back to cost only when cost_price is absent, not when it is present but unreadable. A cost
// that can't be parsed counts as 0.
double unitCost(const json::object &unit)
{
    const json::value *value = at(unit, "cost_price");
    if (!value)
        value = at(unit, "cost");
    return inventory_operation::parseDoubleText(valueText(value)).value_or(0.0);
}

// Rounds once, after summing: two units at 10.4 give 20.8 and so "21", where rounding each first
// would give 20.
QString totalCostText(const json::array &units)
{
    double total = 0;
    for (const json::value &unit : units) {
        if (unit.is_object())
            total += unitCost(unit.get_object());
    }
    return roundedText(total);
}

// Anything but an array gives an empty list, and elements that are empty or no objects are
// dropped, so callers may rely on each item being a filled object.
json::array coerceSeedItems(const json::value *value)
{
    json::array items;
    if (!value || !value->is_array())
        return items;
    for (const json::value &element : value->get_array()) {
        if (element.is_object() && !element.get_object().empty())
            items.push_back(element);
    }
    return items;
}

// The preview's own group of units wins. Without one, the preview itself becomes the single seed,
// provided a flag, the grouping or its type marks it as a new phone.
json::array seedItemsFromPreview(const json::object &preview)
{
    json::array items = coerceSeedItems(at(preview, "groupItems"));
    if (!items.empty() || preview.empty())
        return items;
    bool newPhone = false;
    if (const json::value *flag = at(preview, "isNewPhone")) {
        newPhone = (flag->is_bool() && flag->get_bool()) || (flag->is_number() && flag->to_number<double>() == 1)
                   || (flag->is_string() && flag->get_string() == "1");
    }
    if (const json::value *grouped = at(preview, "isGrouped"); grouped && grouped->is_bool() && grouped->get_bool())
        newPhone = true;
    // The first filled type field decides: a product_type of "used" hides a type of "new".
    if (firstNonEmptyText(preview, {"product_type", "type", "inventory_type"}, EmptyTexts::blankOrNull).toLower()
        == QLatin1String("new"))
        newPhone = true;
    if (newPhone)
        items.push_back(preview);
    return items;
}

// Brand and model are normalized, so spellings that differ in case or spacing share one entry. The
// store is not part of the key, which is why readPrefetchItems must compare the entry's store_id.
QString prefetchKey(const ModelKey &key)
{
    return QStringLiteral("new_phone_detail_prefetch_v1:") + encoded(key.categoryId.trimmed()) + QLatin1Char(':')
           + encoded(normalizeMatchValue(key.brand)) + QLatin1Char(':') + encoded(normalizeMatchValue(key.model));
}

// An empty result means there is nothing usable to seed from. Rejected entries are removed in the
// background, so the caller gets its answer without waiting for storage.
json::array readPrefetchItems(const ModelKey &key, const QString &storeId, qint64 nowMs)
{
    const QString storageKey = prefetchKey(key);
    const QString raw = AppStorage::getString(storageKey).value_or(QString()).trimmed();
    if (raw.isEmpty())
        return {};
    const std::optional<json::value> decoded = parseJson(raw);
    if (!decoded || !decoded->is_object())
        return {};
    const json::object &entry = decoded->get_object();
    // The entry holds another store's units (IMEIs, costs): another account must never see them.
    if (storeId.isEmpty() || firstNonEmptyText(entry, {"store_id"}, EmptyTexts::blankOrNull) != storeId) {
        startDetached(AppStorage::remove(storageKey), QStringLiteral("new-phone prefetch removal"));
        return {};
    }
    bool ok = false;
    qint64 ts = valueText(at(entry, "ts")).toLongLong(&ok);
    if (!ok)
        ts = 0;
    // An entry exactly as old as the lifetime is still served. A ts of 0, from a missing or
    // unreadable stamp, skips the age check.
    if (ts > 0 && nowMs - ts > prefetchLifetimeMs) {
        startDetached(AppStorage::remove(storageKey), QStringLiteral("new-phone prefetch removal"));
        return {};
    }
    return coerceSeedItems(at(entry, "items"));
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments once it
// suspends.
QCoro::Task<void> cachePrefetchItems(ModelKey key, QString storeId, json::array units, qint64 nowMs)
{
    // An empty list leaves an earlier entry in place instead of overwriting it. Without a store id
    // nothing is written, since the reader would reject the entry anyway.
    if ((key.brand.trimmed().isEmpty() && key.model.trimmed().isEmpty()) || units.empty() || storeId.isEmpty())
        co_return;
    json::object entry;
    putText(entry, "brand", key.brand.trimmed());
    putText(entry, "model", key.model.trimmed());
    putText(entry, "category_id", key.categoryId);
    putText(entry, "store_id", storeId);
    entry["ts"] = nowMs;
    entry["items"] = std::move(units);
    const QString storageKey = prefetchKey(key);
    const QString text = toJsonText(entry);
    co_await AppStorage::setString(storageKey, text);
}

// Follows the same precedence as matchesFilter: a category id is sent alone, otherwise whichever
// of brand and model is filled. They are trimmed but keep their case.
json::object inventoryQuery(const ModelKey &key, const QString &storeId)
{
    json::object query;
    putText(query, "store_id", storeId);
    query["product_type"] = "new";
    if (!key.categoryId.trimmed().isEmpty()) {
        putText(query, "category_id", key.categoryId.trimmed());
        return query;
    }
    if (!key.brand.trimmed().isEmpty())
        putText(query, "brand", key.brand.trimmed());
    if (!key.model.trimmed().isEmpty())
        putText(query, "model", key.model.trimmed());
    return query;
}

// Haystacks and costs run parallel to the units, so index i means the same unit in all three;
// replace them together. Every element must be an object, because as_object throws on anything
// else.
void NewPhoneUnitIndex::reset(json::array units)
{
    m_units = std::move(units);
    m_haystacks.clear();
    m_costs.clear();
    m_haystacks.reserve(m_units.size());
    m_costs.reserve(m_units.size());
    double total = 0;
    for (const json::value &unit : m_units) {
        const json::object &record = unit.as_object();
        m_haystacks.push_back(SearchMatcher::prepareHaystack(searchValues(record)));
        m_costs.push_back(unitCost(record));
        total += m_costs.back();
    }
    m_totalCostText = roundedText(total);
}

// The items are indexes into the units in their original order, and hold only until the next
// reset. A blank keyword selects every unit, so the visible cost then equals the full total.
VisibleState NewPhoneUnitIndex::visibleState(const QString &keyword) const
{
    VisibleState state;
    state.searchText = keyword.trimmed();
    const bool perValue = SearchMatcher::isSingleValueKeyword(state.searchText);
    double total = 0;
    for (int i = 0; i < size(); ++i) {
        bool hit = state.searchText.isEmpty();
        if (!hit) {
            // A single-value keyword is matched against the separate values, rebuilt from the unit
            // on each search; other keywords use the haystack prepared by reset.
            hit = perValue ? SearchMatcher::matchesKeyword(state.searchText, searchValues(unit(i)))
                           : SearchMatcher::matchesPreparedHaystack(state.searchText, m_haystacks[std::size_t(i)]);
        }
        if (hit) {
            state.items.append(i);
            total += m_costs[std::size_t(i)];
        }
    }
    state.visibleTotalCost = roundedText(total);
    return state;
}

} // namespace NewPhoneStock
