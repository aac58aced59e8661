/*
 * Turns loosely shaped JSON replies into the fixed records, chart series and texts of the
 * statistics page. Small lookups try several key names and nesting levels; the normalizers use
 * them to find the object that holds the figures and copy these under fixed names. The series,
 * slice and text functions then read such records or raw rows, with toAmount as the usual way from
 * a value to a number. The functions keep no state between calls, and the normalizers answer an
 * empty object when a reply lacks their main figures.
 */
#include "desktop/dashboard/statistics_rules.h"

#include "core/network/response_parser.h"
#include "core/utils/date_text.h"
#include "core/utils/json_value.h"
#include "core/utils/money_text.h"
#include "desktop/dashboard/dashboard_home_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <charconv>
#include <deque>
#include <string>

namespace {
namespace statistics_rules_impl {

// The finite test is needed because infinity equals its own floor and would pass as whole. money
// and num choose their decimals by this.
bool isWhole(double value)
{
    return std::isfinite(value) && value == std::floor(value);
}

bool holdsAny(const json::object &map, statistics_rules::Keys keys)
{
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return map.contains(key); });
}

// Takes each figure from the first of its names that has a value, so {"sales_count": 5,
// "total_sales": "1,000"} gives sales "5" and amount "1,000". Figures stay texts here and become
// numbers when toAmount reads them; one that the map lacks still gets its entry, from an empty
// text.
json::object recordOf(const json::object &map, statistics_rules::Keys keys)
{
    json::object record;
    record["sales"] = toJsonString(statistics_rules::first(map, {"sales", "sales_count", "salesCount"}));
    record["amount"] = toJsonString(statistics_rules::first(map, {"amount", "sales_amount", "total_sales", "total_amount"}));
    record["profit"] = toJsonString(statistics_rules::first(map, {"profit", "gross_profit", "total_profit"}));
    record["inbound"] = toJsonString(statistics_rules::first(map, {"inbound", "inbound_count"}));
    record["inboundAmount"] = toJsonString(statistics_rules::first(map, {"inboundAmount", "inbound_amount"}));
    record["profitRate"] = toJsonString(statistics_rules::first(map, {"profitRate", "profit_rate"}));
    record["debtAmount"] = toJsonString(statistics_rules::first(map, {"debtAmount", "debt_amount"}));
    (void)keys;
    return record;
}

// The loose number of the sold-item breakdown: numbers as they are, texts parsed as they stand.
double looseNumber(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    bool ok = false;
    // Text that doesn't parse, or that parses to infinity or NaN, counts as 0, so one bad row
    // can't spoil a sum.
    const double number = valueText(*value).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

// Rounds half away from zero before formatting: 2.25 with one decimal goes through 22.5 and 23 to
// "2.3".
QString fixed(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

} // namespace statistics_rules_impl
} // namespace

namespace statistics_rules {

json::object asMap(const json::value *value)
{
    if (value && value->is_object())
        return value->get_object();
    return {};
}

QString first(const json::object &map, Keys keys)
{
    return first(map, std::span<const std::string_view>(keys.begin(), keys.size()));
}

// Blank texts and the literal text "null" are passed over like missing keys, so a later name can
// still supply the value. The order of `keys` is the order of preference; the answer is trimmed,
// and empty when no key has a value.
QString first(const json::object &map, std::span<const std::string_view> keys)
{
    for (std::string_view key : keys) {
        const QString text = valueText(map.if_contains(key)).trimmed();
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return {};
}

const json::value *pick(const json::object &map, Keys keys)
{
    return pick(map, std::span<const std::string_view>(keys.begin(), keys.size()));
}

// Unlike first, this passes over missing and null values but nothing else: an empty text or a 0 is
// an answer and stops the search. The pointer leads into `map`, so it must not outlive the map or
// a change to it.
const json::value *pick(const json::object &map, std::span<const std::string_view> keys)
{
    for (std::string_view key : keys) {
        const json::value *value = map.if_contains(key);
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

// Drops commas and "¥" signs, trims the rest and parses it: " ¥1,299.00 " becomes 1299, and a
// blank text is 0. The fast path needs the whole text to be a number; otherwise, and for values
// that aren't texts, readNumber gets the value untouched.
double toAmount(const json::value *value)
{
    // Texts are read straight from the record (no QString on the way): most figures come as "1,299.00".
    if (value && value->is_string()) {
        const json::string &text = value->get_string();
        std::string cleaned;
        cleaned.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == ',')
                continue;
            if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA5') { // "¥" in UTF-8
                ++i;
                continue;
            }
            cleaned += c;
        }
        const auto begin = cleaned.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            return 0;
        const auto end = cleaned.find_last_not_of(" \t\r\n");
        const std::string_view trimmed(cleaned.data() + begin, end - begin + 1);
        double number = 0;
        const auto [rest, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
        // from_chars stops at the first character it can't use, so the end is checked too; without
        // that "12 pcs" would read as 12.
        if (error != std::errc() || rest != trimmed.data() + trimmed.size() || !std::isfinite(number))
            return dashboard_home::readNumber(value); // forms from_chars does not read ("+5", "1e3 ")
        return number;
    }
    return dashboard_home::readNumber(value);
}

// Walks the reply level by level, so the shallowest object with one of the markers wins: in
// {"data": {"amount": 5}} and the marker "amount" it is the inner one. Arrays aren't entered.
// Without a match the answer is the reply itself. The result refers into `reply`, which must
// outlive it.
const json::object &findRoot(const json::object &reply, Keys markers)
{
    std::deque<const json::object *> queue{&reply};
    QSet<const json::object *> visited;
    while (!queue.empty()) {
        const json::object *map = queue.front();
        queue.pop_front();
        if (visited.contains(map))
            continue;
        visited.insert(map);
        if (statistics_rules_impl::holdsAny(*map, markers))
            return *map;
        for (const auto &field : *map)
            if (const json::object *child = field.value().if_object(); child && !child->empty())
                queue.push_back(child);
    }
    return reply;
}

// Tries the map itself in key order, then one level down, where the order of the fields comes
// before that of the keys. The first array found is taken without a look at its length, so an
// empty one ends the search.
json::array listFromKeys(const json::object &map, Keys keys)
{
    for (std::string_view key : keys)
        if (const json::array *list = dashboard_home::arrayAt(map, key))
            return *list;
    for (const auto &field : map) {
        const json::object *child = field.value().if_object();
        if (!child || child->empty())
            continue;
        for (std::string_view key : keys)
            if (const json::array *list = dashboard_home::arrayAt(*child, key))
                return *list;
    }
    return {};
}

// Searches like listFromKeys, but an empty object doesn't count as found: {"summary": {}, "data":
// {"summary": {"totalCount": 3}}} gives the inner summary.
json::object mapFromKeys(const json::object &map, Keys keys)
{
    for (std::string_view key : keys)
        if (const json::object *inner = dashboard_home::objectAt(map, key); inner && !inner->empty())
            return *inner;
    for (const auto &field : map) {
        const json::object *child = field.value().if_object();
        if (!child || child->empty())
            continue;
        for (std::string_view key : keys)
            if (const json::object *inner = dashboard_home::objectAt(*child, key); inner && !inner->empty())
                return *inner;
    }
    return {};
}

json::object normalizeSales(const json::object &reply)
{
    if (reply.empty())
        return {};
    const json::object &root = findRoot(reply, {"sales", "sales_count", "amount", "sales_amount", "profit", "inbound",
                                                "inboundAmount", "inbound_amount", "profitRate", "debtAmount"});
    const QString sales = first(root, {"sales", "sales_count", "salesCount"});
    const QString amount = first(root, {"amount", "sales_amount", "total_sales", "total_amount"});
    // The object found may hold another marker, such as a profit, while the sales figures sit one
    // level lower. The first of these three names that isn't null is used. With no such object the
    // answer is empty, which a caller can tell from a record of zeros.
    if (sales.isEmpty() && amount.isEmpty()) {
        const json::object nested = asMap(pick(root, {"current", "today", "month"}));
        if (!nested.empty())
            return statistics_rules_impl::recordOf(nested, {});
    }
    if (!sales.isEmpty() || !amount.isEmpty())
        return statistics_rules_impl::recordOf(root, {});
    return {};
}

json::object normalizeFinance(const json::object &reply)
{
    if (reply.empty())
        return {};
    const json::object &root = findRoot(reply, {"income_total", "total_income", "expense_total", "total_expense",
                                                "balance", "net_profit", "income_breakdown", "expense_breakdown"});
    const QString income = first(root, {"income_total", "total_income", "income"});
    const QString expense = first(root, {"expense_total", "total_expense", "expense"});
    // One total is enough for a record; the other then comes from an empty text. Without either
    // the answer is empty, even if the reply has breakdown lists.
    if (income.isEmpty() && expense.isEmpty())
        return {};
    json::object record;
    record["income"] = toJsonString(income);
    record["expense"] = toJsonString(expense);
    record["netProfit"] = toJsonString(first(root, {"net_profit", "balance", "profit"}));
    record["income_breakdown"] = listFromKeys(root, {"income_breakdown", "incomeList"});
    record["expense_breakdown"] = listFromKeys(root, {"expense_breakdown", "expenseList"});
    return record;
}

json::object normalizeInventory(const json::object &reply)
{
    if (reply.empty())
        return {};
    const json::object &root =
        findRoot(reply, {"inventory", "productTypes", "product_types", "topBrands", "top_brands", "supplierStock",
                         "supplier_stock", "stockAge", "stock_age", "totalCount", "total_count", "totalCost", "total_cost"});
    json::object overview = mapFromKeys(root, {"inventory", "overview", "summary"});
    // Without an overview object the totals are gathered from the root, and both spellings end up
    // under the camel-case name: {"total_count": 12} gives totalCount 12. Totals without a value
    // are left out.
    if (overview.empty()) {
        const QList<std::tuple<std::string_view, std::string_view, std::string_view>> entries{
            {"totalCount", "totalCount", "total_count"},
            {"totalCost", "totalCost", "total_cost"},
            {"totalRetail", "totalRetail", "total_retail"},
            {"expectedProfit", "expectedProfit", "expected_profit"}};
        for (const auto &[name, a, b] : entries)
            if (const json::value *value = pick(root, {a, b}))
                overview[name] = *value;
    }
    json::object record;
    record["inventory"] = overview;
    record["productTypes"] = mapFromKeys(root, {"productTypes", "product_types", "types"});
    record["topBrands"] = listFromKeys(root, {"topBrands", "top_brands", "brands"});
    record["supplierStock"] = listFromKeys(root, {"supplierStock", "supplier_stock", "suppliers"});
    record["stockAge"] = mapFromKeys(root, {"stockAge", "stock_age", "ageStats"});
    // A record of five empty parts would pass for a report, so it becomes an empty object, the
    // same answer as for an empty reply.
    const bool allEmpty = overview.empty() && record["productTypes"].as_object().empty()
                          && record["topBrands"].as_array().empty() && record["supplierStock"].as_array().empty()
                          && record["stockAge"].as_object().empty();
    return allEmpty ? json::object() : record;
}

json::array extractRanking(const json::object &reply)
{
    json::array rows;
    for (const json::value &row : ResponseParser::extractList(reply, {"ranking", "list", "items", "records", "data"}))
        if (row.is_object())
            rows.push_back(row);
    return rows;
}

// The rows under "products" when the reply holds them there directly (the sold-items result always does).
static const json::array *directProducts(const json::object &reply)
{
    return dashboard_home::arrayAt(reply, "products");
}

// Rows are taken straight from "products" when they are all objects, which spares the search. A
// single row of another type sends the reply through extractList, and such rows are dropped.
json::array extractSoldItems(const json::object &reply)
{
    if (const json::array *direct = directProducts(reply)) {
        if (std::all_of(direct->begin(), direct->end(), [](const json::value &row) { return row.is_object(); }))
            return *direct;
    }
    json::array rows;
    for (const json::value &row : ResponseParser::extractList(reply, {"products", "list", "items", "records", "data"}))
        if (row.is_object())
            rows.push_back(row);
    return rows;
}

bool dashboardHasSalesByType(const json::object &reply)
{
    auto test = [](const json::object &map) {
        const json::value *breakdown = map.if_contains("sales_by_type");
        if (!breakdown || breakdown->is_null())
            breakdown = map.if_contains("salesByType");
        return breakdown && breakdown->is_object() && !breakdown->get_object().empty();
    };
    if (test(reply))
        return true;
    if (const json::object *data = dashboard_home::objectAt(reply, "data"))
        return test(*data);
    return false;
}

// `available` set to false tells these zeros from a breakdown whose counts really are zero.
json::object emptySalesTypes()
{
    json::object zero;
    zero["count"] = 0;
    zero["amount"] = 0;
    json::object record;
    record["available"] = false;
    record["new"] = zero;
    record["used"] = zero;
    record["accessory"] = zero;
    return record;
}

// Sorts the rows into three kinds by the text of their type and adds up pieces and amounts.
// {"type": "new", "quantity": 2, "sale_price": 3000} and {"type": "accessory", "amount": 50} give
// 2 and 3000 for new, 1 and 50 for accessory.
json::object buildSalesProductTypes(const json::object &soldResult)
{
    json::array found;
    const json::array *direct = directProducts(soldResult);
    if (!direct)
        found = ResponseParser::extractList(soldResult, {"products", "list", "items", "records", "data"});
    // Refers to the reply's own array when there is one, without a copy; `found` is declared
    // outside the branch so that it lives as long as this reference.
    const json::array &rows = direct ? *direct : found;
    if (rows.empty())
        return emptySalesTypes();
    double counts[3] = {0, 0, 0};  // new, used, accessory
    double amounts[3] = {0, 0, 0};
    for (const json::value &value : rows) {
        const json::object *row = value.if_object();
        if (!row || row->empty())
            continue;
        const QString kind = first(*row, {"product_type", "type", "category_type", "goods_type"}).toLower();
        // Used is the default, so a row with no type or an unknown one counts there. The test for
        // new comes first and wins when a text matches both.
        int index = 1;
        if (kind.contains(QLatin1String("new")) || kind.contains(QStringLiteral("全新")) || kind == QLatin1String("1")
            || kind == QLatin1String("new_phone"))
            index = 0;
        else if (kind.contains(QLatin1String("acc")) || kind.contains(QStringLiteral("配件")) || kind == QLatin1String("3")
                 || kind == QLatin1String("accessory"))
            index = 2;
        const double quantity = statistics_rules_impl::looseNumber(pick(*row, {"quantity", "qty", "count", "sales_count"}));
        const double amount =
            statistics_rules_impl::looseNumber(pick(*row, {"sale_price", "total_amount", "amount", "sales_amount", "price"}));
        // A row without a quantity, or with one of 0 or less, stands for one piece.
        counts[index] += quantity > 0 ? quantity : 1;
        amounts[index] += amount;
    }
    auto entry = [&](int i) {
        json::object type;
        type["count"] = counts[i];
        type["amount"] = amounts[i];
        return type;
    };
    json::object record;
    record["available"] = true;
    record["new"] = entry(0);
    record["used"] = entry(1);
    record["accessory"] = entry(2);
    return record;
}

// The reply's own breakdown comes first; the sold items stand in when it is missing or not an
// object. A kind the breakdown lacks is entered as zeros, so the three entries are there either
// way.
json::object salesTypesFromDashboardOrSold(const json::object &reply, const json::object &soldResult)
{
    const json::object *data = dashboard_home::objectAt(reply, "data");
    const json::object &root = data ? *data : reply;
    const json::value *breakdown = root.if_contains("sales_by_type");
    if (!breakdown || breakdown->is_null())
        breakdown = root.if_contains("salesByType");
    if (!breakdown || !breakdown->is_object())
        return buildSalesProductTypes(soldResult);
    json::object record;
    record["available"] = true;
    for (std::string_view key : {"new", "used", "accessory"}) {
        const json::object *type = dashboard_home::objectAt(breakdown->get_object(), key);
        json::object entry;
        if (!type) {
            entry["count"] = 0;
            entry["amount"] = 0;
        } else {
            const json::value *count = pick(*type, {"count"});
            if (!count)
                count = pick(*type, {"total_quantity"});
            const json::value *amount = pick(*type, {"amount"});
            if (!amount)
                amount = pick(*type, {"total_amount"});
            entry["count"] = toAmount(count);
            entry["amount"] = toAmount(amount);
        }
        record[key] = entry;
    }
    return record;
}

DesktopLineSeries extractDailySeries(const json::object &map)
{
    const json::array list = listFromKeys(map, {"daily", "daily_sales", "sales_trend", "trend", "days", "chart"});
    if (list.empty())
        return {};
    QList<DesktopLinePoint> sales;
    QList<DesktopLinePoint> profit;
    bool anyProfit = false;
    for (const json::value &value : list) {
        const json::object *element = value.if_object();
        if (!element || element->empty())
            continue;
        QString labelText = first(*element, {"date", "day", "label", "stat_date"});
        if (labelText.isEmpty())
            continue;
        // A label of ten or more characters is taken for a full date and cut to its sixth to tenth
        // characters, the month and day, such as "05-17". Shorter labels stay as they are.
        if (labelText.size() >= 10)
            labelText = labelText.mid(5, 5);
        const double amount = toAmount(pick(*element, {"amount", "sales_amount", "total_amount", "sales"}));
        const double gain = toAmount(pick(*element, {"profit", "gross_profit", "total_profit"}));
        sales.append({labelText, amount});
        profit.append({labelText, gain});
        anyProfit = anyProfit || gain > 0;
    }
    if (sales.isEmpty())
        return {};
    DesktopLineSeries series{{QStringLiteral("销售额"), sales}};
    if (anyProfit)
        series.append({QStringLiteral("毛利"), profit});
    return series;
}

// Adds up the sold items by day over the 30 days that end with `today`. The sums start at 0, so a
// day without sales still has its point, whereas extractDailySeries covers just the days its reply
// names.
DesktopLineSeries soldInventoryTrend(const json::array &soldItems, const QDate &today, bool canViewCost)
{
    if (soldItems.empty())
        return {};
    QHash<QString, int> dayIndex;
    QStringList keys;
    // Counts from 29 days ago down to today, so position 0 is the oldest day; dayIndex, the sums
    // and the points share these positions.
    for (int i = 29; i >= 0; --i) {
        const QString key = dayText(today.addDays(-i));
        dayIndex.insert(key, int(keys.size()));
        keys << key;
    }
    QList<double> salesSums(30, 0.0);
    QList<double> profitSums(30, 0.0);
    for (const json::value &value : soldItems) {
        const json::object *row = value.if_object();
        if (!row)
            continue;
        QString date = first(*row, {"sold_at", "sale_date", "sell_date", "sold_date", "updated_at", "create_time", "created_at"});
        if (date.isEmpty())
            continue;
        const auto t = date.indexOf(QLatin1Char('T'));
        if (t >= 0)
            date[t] = QLatin1Char(' ');
        if (date.size() < 10)
            continue;
        // The first ten characters must equal a day's key. Items sold before the window or after
        // today, or dated in another form, aren't in the map and are left out.
        const auto found = dayIndex.constFind(date.left(10));
        if (found == dayIndex.constEnd())
            continue;
        const double amount = toAmount(pick(*row, {"sale_price", "sold_price", "total_amount", "amount", "price"}));
        const double cost = toAmount(pick(*row, {"cost_price", "cost", "purchase_price"}));
        double profit = toAmount(pick(*row, {"profit", "gross_profit"}));
        // A profit that reads as 0 is worked out from price and cost: an item sold for 1000 that
        // cost 800 adds 200.
        if (profit == 0)
            profit = amount - cost;
        salesSums[*found] += amount;
        profitSums[*found] += profit;
    }
    if (std::none_of(salesSums.begin(), salesSums.end(), [](double sum) { return sum > 0; }))
        return {};
    QList<DesktopLinePoint> sales;
    QList<DesktopLinePoint> profit;
    for (int i = 0; i < 30; ++i) {
        sales.append({keys.at(i).mid(5), salesSums.at(i)});
        profit.append({keys.at(i).mid(5), profitSums.at(i)});
    }
    DesktopLineSeries series{{QStringLiteral("销售额"), sales}};
    if (canViewCost)
        series.append({QStringLiteral("毛利"), profit});
    return series;
}

// The reply's daily figures win, and the sold items are summed when there are none.
// extractDailySeries adds a profit line without knowing who looks, so it is removed here for users
// who may not see costs. The line is found by its name, which must stay the same here and in both
// builders.
DesktopLineSeries salesTrendSeries(const json::object &dailySource, const json::array &soldItems, const QDate &today,
                                   bool canViewCost)
{
    DesktopLineSeries series = extractDailySeries(dailySource);
    if (series.isEmpty())
        series = soldInventoryTrend(soldItems, today, canViewCost);
    if (!canViewCost)
        series.removeIf([](const auto &entry) { return entry.first == QStringLiteral("毛利"); });
    return series;
}

// Asks for a flag and a non-empty "data" object. A missing "success" is accepted, a false one is
// not. The flag may be true, 1 or the text "true" in upper or lower case.
bool statsBundleUsable(const json::object &reply)
{
    if (reply.empty())
        return false;
    if (const json::value *success = reply.if_contains("success"); success && success->is_bool() && !success->get_bool())
        return false;
    const json::value *bundle = reply.if_contains("bundle");
    bool flagged = false;
    if (bundle) {
        if (bundle->is_bool())
            flagged = bundle->get_bool();
        else if (bundle->is_number())
            flagged = bundle->to_number<double>() == 1.0;
        else
            flagged = valueText(*bundle).toLower() == QLatin1String("true");
    }
    if (!flagged)
        return false;
    return !asMap(reply.if_contains("data")).empty();
}

// Wraps the block in "success" and "data" like a reply of its own, so the normalizers can search
// it the same way. No value means the bundle lacks the block, while an empty block is still
// wrapped.
std::optional<json::object> bundleBlockOrNull(const json::object &reply, std::string_view key)
{
    const json::object *data = dashboard_home::objectAt(reply, "data");
    if (!data)
        return std::nullopt;
    const json::object *block = dashboard_home::objectAt(*data, key);
    if (!block)
        return std::nullopt;
    json::object wrapped;
    wrapped["success"] = true;
    wrapped["data"] = *block;
    return wrapped;
}

// Both days of a range belong to it. An unknown period, or "custom" without a range, gives this
// month up to today.
DateRange periodRange(const QString &period, const QDate &today, const std::optional<DateRange> &custom)
{
    const QDate monthStart(today.year(), today.month(), 1);
    if (period == QLatin1String("lastMonth")) {
        // The day before the first of this month is the last day of the month before, whatever its
        // length; in January it falls in December of the previous year.
        const QDate lastEnd = monthStart.addDays(-1);
        return {QDate(lastEnd.year(), lastEnd.month(), 1), lastEnd};
    }
    // Integer division finds the quarter's first month: May gives (5 - 1) / 3 * 3 + 1 = 4 and
    // December gives 11 / 3 * 3 + 1 = 10.
    if (period == QLatin1String("quarter"))
        return {QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1), today};
    if (period == QLatin1String("year"))
        return {QDate(today.year(), 1, 1), today};
    if (period == QLatin1String("custom") && custom)
        return *custom;
    return {monthStart, today};
}

QString money(const json::value *value, bool hide)
{
    if (hide)
        return QStringLiteral("***");
    const double amount = toAmount(value);
    // A loss keeps its minus after the "¥" ("¥-20"); one that rounds to zero shows as zero.
    return QStringLiteral("¥") + fixedAmount(amount, statistics_rules_impl::isWhole(amount) ? 0 : 2);
}

// A missing or blank value is "0", whole numbers have no decimals and others have one: 3 gives "3"
// and 2.25 gives "2.3".
QString num(const json::value *value)
{
    if (!value || valueText(*value).trimmed().isEmpty())
        return QStringLiteral("0");
    const double amount = toAmount(value);
    return statistics_rules_impl::isWhole(amount) ? QString::number(amount, 'f', 0) : statistics_rules_impl::fixed(amount, 1);
}

QString display(const json::value *value)
{
    const QString text = valueText(value).trimmed();
    return text.isEmpty() || text == QLatin1String("null") ? QStringLiteral("0") : text;
}

QString profitRateText(const json::object &sales, bool canViewCost)
{
    QString rate = display(sales.if_contains("profitRate"));
    const double amount = toAmount(sales.if_contains("amount"));
    // A rate that is missing or "0" is worked out here: a profit of 200 on an amount of 1000 gives
    // "20.0", without a percent sign. The test for an amount above 0 prevents a division by zero.
    if (rate == QLatin1String("0") && canViewCost && amount > 0)
        rate = statistics_rules_impl::fixed(toAmount(sales.if_contains("profit")) / amount * 100.0, 1);
    return rate;
}

// At 1500 px six figures get 6 columns and five get 5; the 1480 test must come before the 1280
// one, which holds there too. The cap by `count` leaves no empty column, so two figures at 800 px
// get 2 and not 3. A count of 0 still gives 1.
int kpiColumns(int width, int count)
{
    int columns = 4;
    if (width < 720)
        columns = 2;
    else if (width < 1100)
        columns = 3;
    else if (width >= 1480 && count >= 6)
        columns = 6;
    else if (width >= 1280 && count >= 5)
        columns = 5;
    return std::max(1, std::min(columns, count));
}

// The four buckets keep their place and colour even at 0, as long as one of them is above 0;
// otherwise the answer is empty.
QList<DesktopChartSlice> statsStockAgeSlices(const json::object &ages)
{
    struct Bucket {
        QString label;
        std::array<std::string_view, 3> keys;
        QColor color;
    };
    const Bucket buckets[] = {{QStringLiteral("30天内"), {"within30", "lt30", "day_30"}, QColor(0x10B981)},
                              {QStringLiteral("60天内"), {"within60", "lt60", "day_60"}, QColor(0x3B82F6)},
                              {QStringLiteral("90天内"), {"within90", "lt90", "day_90"}, QColor(0xF59E0B)},
                              {QStringLiteral("90天以上"), {"over90", "gt90", "day_over_90"}, QColor(0xEF4444)}};
    QList<DesktopChartSlice> slices;
    bool anyAbove = false;
    for (const Bucket &bucket : buckets) {
        const double value = toAmount(pick(ages, {bucket.keys[0], bucket.keys[1], bucket.keys[2]}));
        anyAbove = anyAbove || value > 0;
        slices.append({bucket.label, value, bucket.color});
    }
    return anyAbove ? slices : QList<DesktopChartSlice>();
}

// C++ gives -1 % 8 as -1, so 8 is added before the second remainder: position -1 gives entry 7,
// and position 8 starts again at entry 0. The 8 is the palette's length and must change with it.
QColor categoryColor(int position)
{
    static const QList<QColor> palette{QColor(0x3B82F6), QColor(0x10B981), QColor(0xF59E0B), QColor(0xEF4444),
                                       QColor(0x8B5CF6), QColor(0x06B6D4), QColor(0xEC4899), QColor(0x84CC16)};
    return palette.at(((position % 8) + 8) % 8);
}

// Each amount is parsed once and kept beside its row for the sort, which is stable, so rows of
// equal amount stay in the reply's order. Rows that aren't objects are dropped, and
// breakdownSegments relies on that.
json::array sortedBreakdown(const json::object &finance, bool expense)
{
    const json::value *list = finance.if_contains(expense ? "expense_breakdown" : "income_breakdown");
    QList<std::pair<json::object, double>> rows;
    if (list && list->is_array())
        for (const json::value &row : list->get_array())
            if (const json::object *map = row.if_object())
                rows.append({*map, toAmount(pick(*map, {"amount", "total", "value"}))});
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    json::array sorted;
    for (auto &row : rows)
        sorted.push_back(std::move(row.first));
    return sorted;
}

// Expects rows as sortedBreakdown gives them, largest first; as_object would throw on a row that
// isn't an object. Rows after the eighth get no slice, nor do amounts of 0 or less.
QList<DesktopChartSlice> breakdownSegments(const json::array &sortedRows)
{
    QList<DesktopChartSlice> segments;
    for (int i = 0; i < std::min<int>(8, int(sortedRows.size())); ++i) {
        const json::object &row = sortedRows.at(i).as_object();
        const double amount = toAmount(pick(row, {"amount", "total", "value"}));
        // The colour goes by the row's position in the list and not by the number of slices so
        // far, so skipping a row doesn't shift the colours of the others.
        if (amount > 0)
            segments.append({first(row, {"category_name", "name", "title", "type_name", "label"}), amount, categoryColor(i)});
    }
    return segments;
}

} // namespace statistics_rules
