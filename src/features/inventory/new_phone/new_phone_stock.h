// The data of the new-phone stock list: the units of one new-phone model of the store, read from the inventory
// list, normalised to one record shape, narrowed to the page's model, searched by keyword and totalled. The
// rules are pure functions; NewPhoneUnitIndex keeps each unit's prepared search text so that a keystroke costs
// only substring searches; the prefetch entry lets a model reopened within ten minutes show its units at once.
#pragma once

#include "core/product/search_matcher.h"
#include "core/utils/json_value.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <vector>

namespace NewPhoneStock {

// Which model a page shows: a non-blank category id alone selects the units, else brand and model.
struct ModelKey {
    QString brand;
    QString model;
    QString categoryId;
};

// Trimmed, lower case, white-space runs as one space.
QString normalizeMatchValue(const QString &text);
// The compact text of the first value above 0 ("," ignored); `fallback` unchanged when none is.
QString firstPositiveText(std::initializer_list<const json::value *> values, const QString &fallback);
// The same, "" when none is.
QString firstOptionalPriceText(std::initializer_list<const json::value *> values);
// "2024/05/06 09:03:00" -> "2024-05-06 09:03" (UTC times in local time); unparsable texts come back trimmed.
QString formatInboundTime(const QString &text);

// One unit record: every member of the row, with brand, model, prices, remark, supplier, operator and inbound
// time rewritten. Normalising a normalised unit changes nothing.
json::object normalizeItem(const json::object &row, const ModelKey &key);
// The unit belongs to the page: not sold, and of the page's category, else of its brand and model.
bool matchesFilter(const json::object &unit, const ModelKey &key);
// What a keyword is matched against: attribute tokens ("内存 256G"), then colour, storage, codes, supplier,
// operator, remarks, attribute containers and inbound time. Brand, model, id and prices are not searched.
json::array searchValues(const json::object &unit);
// The units' cost total, to the nearest whole number (halves away from zero).
QString totalCostText(const json::array &units);
// The units' cost (cost_price, else cost; unparsable 0).
double unitCost(const json::object &unit);

// The maps of a list (copied); anything else gives none.
json::array coerceSeedItems(const json::value *value);
// The preview's `groupItems`, else the preview itself when it describes a new phone, else none.
json::array seedItemsFromPreview(const json::object &preview);

// ---- prefetch entry --------------------------------------------------------------------------------------------
inline constexpr qint64 prefetchLifetimeMs = 600000;
QString prefetchKey(const ModelKey &key);
// The stored units of the model for `storeId`; none when absent, not JSON, expired (removed) or written for
// another store (removed). An entry without `ts` is used whatever its age.
json::array readPrefetchItems(const ModelKey &key, const QString &storeId, qint64 nowMs);
// Stores the units under the model's key, when the key has a brand or a model and there are units.
QCoro::Task<void> cachePrefetchItems(ModelKey key, QString storeId, json::array units, qint64 nowMs);

// The query of one load: store, new phones, then category or brand and model.
json::object inventoryQuery(const ModelKey &key, const QString &storeId);

// ---- searching -------------------------------------------------------------------------------------------------
struct VisibleState {
    QList<int> items;   // indexes into the index's units, in order
    QString searchText; // the trimmed keyword
    QString visibleTotalCost;
};

// The loaded units with what each keystroke needs prepared once per load.
class NewPhoneUnitIndex
{
public:
    void reset(json::array units);
    const json::array &units() const { return m_units; }
    int size() const { return int(m_units.size()); }
    const json::object &unit(int index) const { return m_units[std::size_t(index)].as_object(); }
    QString totalCostText() const { return m_totalCostText; }
    // The units matching `keyword` (all for a blank one) and their cost total.
    VisibleState visibleState(const QString &keyword) const;

private:
    json::array m_units;
    std::vector<SearchHaystack> m_haystacks;
    std::vector<double> m_costs;
    QString m_totalCostText = QStringLiteral("0");
};

} // namespace NewPhoneStock
