/*
 * Turns the replies behind the home screen into what it shows: figures, chart slices, the failure
 * banner, the cache record, the tool menu and the recent rows. pickUsablePayload and pickOtherPart
 * choose between the data already held and a new reply; homeFigures, fingerprint and cacheRecord
 * then read the eight parts of a HomeParts. Fields come under several spellings, so the readers
 * take key lists in order of priority. Nothing is remembered between calls except constant tables.
 */
#include "desktop/dashboard/dashboard_home_rules.h"

#include "core/images/app_image_url.h"
#include "core/localization/app_i18n.h"
#include "core/network/api_reply.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "core/utils/money_text.h"
#include "core/utils/user_facing_error.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
namespace dashboard_home_rules {

// Passes over a null so that a later spelling can still answer. firstNum differs: there the first
// key present decides, null or not.
const json::value *firstNonNull(const json::object &map, dashboard_home::Keys keys)
{
    for (std::string_view key : keys) {
        const json::value *value = map.if_contains(key);
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

bool isWhole(double value)
{
    // The finite test is needed because infinity equals its own floor and would pass as a whole
    // number.
    return std::isfinite(value) && value == std::floor(value);
}

QString groupDigits(const QString &digits)
{
    QString grouped;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before a digit when a multiple of three digits remains: for "1234567" that
        // is at positions 1 and 4, giving "1,234,567". The text must hold digits only, since a
        // sign or point would be counted too; formatAmount cuts both off first.
        if (i > 0 && (n - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += digits.at(i);
    }
    return grouped;
}

// Flattens a value into `out` in reading order, going down through arrays, the listed members of
// objects and JSON held as text. For example ["a.jpg", {"url": "b.jpg"}] adds "a.jpg" and then
// "b.jpg", and gives the same when it arrives as one string. Numbers, booleans and nulls add
// nothing. The entries are still raw; recentImageOf has each one normalized.
void rawImageCandidates(const json::value &value, QStringList &out)
{
    if (value.is_string()) {
        const QString text = toQString(value.get_string()).trimmed();
        if (text.isEmpty())
            return;
        const bool looksJson = (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                               || (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')));
        if (looksJson) {
            // Bracketed text that does not parse is not dropped: it falls through and is kept as a
            // plain candidate.
            if (const auto decoded = parseJson(text)) {
                rawImageCandidates(*decoded, out);
                return;
            }
        }
        out << text;
    } else if (const json::array *list = value.if_array()) {
        for (const json::value &element : *list)
            rawImageCandidates(element, out);
    } else if (const json::object *map = value.if_object()) {
        for (std::string_view key : {"url", "image", "thumb", "cover", "src", "path", "photo"})
            if (const json::value *inner = map->if_contains(key))
                rawImageCandidates(*inner, out);
    }
}

struct AgeBucket {
    QString label;
    std::array<std::string_view, 3> keys;
};

// Gives one slice for each bucket above zero and reports through `anyAbove` whether there was one.
// `colors` needs at least as many entries as `buckets`.
QList<DesktopChartSlice> positiveBuckets(const json::object &ages, const QList<AgeBucket> &buckets,
                                         const QList<QColor> &colors, bool &anyAbove)
{
    QList<DesktopChartSlice> slices;
    anyAbove = false;
    for (int i = 0; i < buckets.size(); ++i) {
        const auto &keys = buckets.at(i).keys;
        const double value = dashboard_home::readNumber(firstNonNull(ages, {keys[0], keys[1], keys[2]}));
        if (value > 0) {
            anyAbove = true;
            // The colour goes by the bucket's place in the list, not the slice's, so an age range
            // keeps its colour when the ranges before it are empty.
            slices.append({buckets.at(i).label, value, colors.at(i)});
        }
    }
    return slices;
}

} // namespace dashboard_home_rules
} // namespace

namespace dashboard_home {

using dashboard_home_rules::firstNonNull;

bool HomeParts::anyNonEmpty() const
{
    return !store.empty() || !today.empty() || !month.empty() || !repair.empty() || !inventory.empty()
           || !financeMonth.empty() || !financeTotal.empty() || !salesTotal.empty();
}

// Looks at the four parts that partsFromCache insists on. Inventory, finance and cumulative sales
// alone do not make a main payload, though they do satisfy anyNonEmpty.
bool HomeParts::hasMainPayload() const
{
    return !store.empty() || !today.empty() || !month.empty() || !repair.empty();
}

const QList<std::string_view> &storeKeys()
{
    static const QList<std::string_view> keys{"name", "store_name", "shop_name", "storefront", "address"};
    return keys;
}

// hasPeriodData and fingerprint both read this list: a key added here makes a map that holds it
// count as data, and makes its value part of the fingerprint.
const QList<std::string_view> &periodKeys()
{
    static const QList<std::string_view> keys{
        "sales", "sales_count", "amount", "sales_amount", "inventoryCount", "inventory_total", "total_stock",
        "totalCost", "total_cost", "cost_total", "inbound", "inbound_count", "usedInventoryCount",
        "used_inventory_count", "newInventoryCount", "new_inventory_count", "accessoryInventoryCount",
        "accessory_inventory_count", "debtAmount", "debt_amount", "profit", "gross_profit"};
    return keys;
}

const QList<std::string_view> &repairKeys()
{
    static const QList<std::string_view> keys{"pendingCount", "pending_count", "waitingCount", "waiting_count"};
    return keys;
}

// Three answers: yes, no, and none at all for a missing value, a null, an array or an object.
// Callers that look for a stated no must compare with false, because negating the optional would
// take "no answer" for a no.
std::optional<bool> looseBool(const json::value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_int64())
        return value->get_int64() != 0;
    if (value->is_uint64())
        return value->get_uint64() != 0;
    if (value->is_double())
        return value->get_double() != 0;
    if (value->is_string())
        return yesNoWord(toQString(value->get_string()));
    return std::nullopt;
}

json::object dataOf(const json::object &reply)
{
    return objectOrEmpty(ResponseParser::unwrapDataMap(reply));
}

bool hasExplicitFailure(const json::object &reply)
{
    // An empty optional does not equal false, so a reply without a readable `success` is not a
    // failure.
    if (looseBool(reply.if_contains("success")) == false)
        return true;
    // The unwrapped data is asked as well, so a success on the outside does not hide a failure
    // stated inside.
    const json::object data = dataOf(reply);
    return looseBool(data.if_contains("success")) == false;
}

bool isReportedLoadFailure(const json::object &reply)
{
    const json::value *failed = reply.if_contains("__load_failed");
    // Only the boolean true is the marker. A 1 or "true" under this key is ignored, and the reply
    // is judged by its `success` fields.
    if (failed && failed->is_bool() && failed->get_bool())
        return true;
    return hasExplicitFailure(reply);
}

bool isFailurePayload(const json::object &reply)
{
    // An empty reply states no failure, but there is nothing in it to use either, so the pick
    // functions treat it like one and keep what they have.
    return reply.empty() || isReportedLoadFailure(reply);
}

// Presence is enough: a map whose only known key holds 0 or null is usable, so a period without
// sales still replaces older figures.
bool hasUsableMap(const json::object &map, const QList<std::string_view> &keys)
{
    if (map.empty())
        return false;
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view key) { return map.contains(key); });
}

json::object pickUsablePayload(const json::object &current, const json::object &reply,
                               const QList<std::string_view> &keys)
{
    if (isFailurePayload(reply))
        return current;
    json::object data = dataOf(reply);
    // The new data replaces the held part whole; the two are not merged, so a field missing from
    // the new reply does not survive from the old one. Data without one of the expected keys
    // leaves the held part untouched.
    return hasUsableMap(data, keys) ? data : current;
}

// For parts without a list of expected keys: whatever data is not empty replaces the held part.
json::object pickOtherPart(const json::object &current, const json::object &reply)
{
    if (isFailurePayload(reply))
        return current;
    json::object data = dataOf(reply);
    return data.empty() ? current : data;
}

// Gives one line for each different failure sentence, with the parts that share it named in front.
// If store and month fail with one sentence and repair with another, the result is "店铺信息、本月数据：…"
// and "维修数据：…". The list below, not the order of the parameters, sets the order in which parts are
// named.
QStringList loadFailures(const json::object &month, const json::object &repair, const json::object &store,
                         const json::object &today, const DashboardLiteral &literal)
{
    // An empty std::function throws when called, so without a translator the Chinese text is used
    // as it stands.
    const auto lit = [&literal](const QString &chinese) { return literal ? literal(chinese) : chinese; };
    const QList<std::pair<QString, const json::object *>> parts{
        {QStringLiteral("店铺信息"), &store},
        {QStringLiteral("今日数据"), &today},
        {QStringLiteral("本月数据"), &month},
        {QStringLiteral("维修数据"), &repair}};
    const QString fallback = QStringLiteral("数据加载失败，请重试");
    QStringList messages;
    QList<QStringList> labels;
    for (const auto &[label, reply] : parts) {
        QString message;
        if (isReportedLoadFailure(*reply)) {
            const json::value *failed = reply->if_contains("__load_failed");
            const bool marker = failed && failed->is_bool() && failed->get_bool();
            // With the marker, the reason is the text under `__load_error`; without it, the whole
            // reply is handed over for a sentence to be found in it.
            message = marker ? userFacingErrorMessage(valueText(reply->if_contains("__load_error")), fallback)
                             : userFacingErrorMessage(json::value(*reply), fallback);
        } else if (const std::optional<QString> copy = ApiReply::earlierCopyReason(*reply)) {
            // The client answered this part from its earlier copy: its read failed too, and the banner says so.
            message = userFacingErrorMessage(*copy, fallback);
        } else {
            continue;
        }
        if (message.trimmed().isEmpty())
            continue;
        // `messages` and `labels` run in step: entry i of one belongs to entry i of the other, so
        // both must grow together. Sentences are compared untranslated and go through `lit` only
        // when the lines are put together.
        const auto at = messages.indexOf(message);
        if (at < 0) {
            messages << message;
            labels << QStringList{lit(label)};
        } else {
            labels[at] << lit(label);
        }
    }
    QStringList groups;
    for (int i = 0; i < messages.size(); ++i)
        groups << labels.at(i).join(lit(QStringLiteral("、"))) + lit(QStringLiteral("：")) // joined-text: ok (the home's
                      + lit(messages.at(i)); // load banner: each part and joining sign read through its own row)
    return groups;
}

// Listed failures come first: all parts failed, worded by whether older data is on screen, or only
// some did. Without failures the payload decides: with one there is no banner, without one the
// user is told that nothing came back. `allFailed` and `hadData` therefore have no effect while
// `failures` is empty.
std::optional<QString> bannerMessage(const QStringList &failures, bool allFailed, bool hadData, bool hasPayload,
                                     const DashboardLiteral &literal)
{
    const auto lit = [&literal](const QString &chinese) { return literal ? literal(chinese) : chinese; };
    const QString joined = failures.join(lit(QStringLiteral("；")));
    if (!failures.isEmpty()) {
        if (allFailed)
            return lit(hadData ? QStringLiteral("首页数据更新失败，当前显示上次数据。") : QStringLiteral("首页数据加载失败。"))
                   + joined; // joined-text: ok (a whole sentence, then the failures, each read through its row)
        return lit(QStringLiteral("部分首页数据更新失败，当前显示已获取或上次数据。")) + joined; // joined-text: ok (as above)
    }
    if (hasPayload)
        return std::nullopt;
    return lit(QStringLiteral("首页数据暂时未返回，请重试"));
}

QString fingerprintFields(const json::object &map, const QList<std::string_view> &keys)
{
    QStringList pieces;
    // The key is written even when its value is missing, so equal values under different keys
    // still give different texts.
    for (std::string_view key : keys)
        pieces << toQString(key) + QLatin1Char('=') + valueText(map.if_contains(key));
    return pieces.join(QLatin1Char('&'));
}

// Text for telling whether the home data changed. Only the keys listed here and in periodKeys take
// part, and they are read directly from each part without unwrapping; a change in another field
// leaves the fingerprint the same. The parts keep a fixed order, so equal content always gives
// equal text.
QString fingerprint(const HomeParts &parts)
{
    static const QList<std::string_view> store{"name", "store_name", "shop_name", "storefront", "address", "balance"};
    static const QList<std::string_view> repair{"pendingCount",   "pending_count",     "waitingCount",
                                                "waiting_count",  "inProgressCount",   "in_progress_count"};
    static const QList<std::string_view> inventory{"skuCount",       "sku_cnt",         "totalRetail", "total_retail",
                                                   "expectedProfit", "expected_profit", "totalCost",   "total_cost",
                                                   "totalCount",     "total_count"};
    static const QList<std::string_view> finance{"income", "expense", "total_income", "total_expense", "balance",
                                                 "netProfit"};
    static const QList<std::string_view> sales{"amount", "sales_amount", "sales", "sales_count", "profit"};
    return QStringList{fingerprintFields(parts.store, store),
                       fingerprintFields(parts.today, periodKeys()),
                       fingerprintFields(parts.month, periodKeys()),
                       fingerprintFields(parts.repair, repair),
                       fingerprintFields(parts.inventory, inventory),
                       fingerprintFields(parts.financeMonth, finance),
                       fingerprintFields(parts.financeTotal, finance),
                       fingerprintFields(parts.salesTotal, sales)}
        .join(QLatin1Char('|'));
}

// Each user has a separate entry, so one account does not read another's figures: " 42 " gives
// "cache_dashboard_v1_42". A blank id gives the key without a suffix.
QString cacheKey(const QString &userId)
{
    const QString id = userId.trimmed();
    return id.isEmpty() ? QStringLiteral("cache_dashboard_v1") : QStringLiteral("cache_dashboard_v1_") + id;
}

// partsFromCache reads these same names back, so a rename has to be made in both. `ts` is stored
// beside the parts and is not read there.
json::object cacheRecord(const HomeParts &parts, qint64 timestampMs)
{
    json::object record;
    record["store"] = parts.store;
    record["today"] = parts.today;
    record["month"] = parts.month;
    record["repair"] = parts.repair;
    record["inventory"] = parts.inventory;
    record["finance_month"] = parts.financeMonth;
    record["finance_total"] = parts.financeTotal;
    record["sales_total"] = parts.salesTotal;
    record["ts"] = timestampMs;
    return record;
}

std::optional<HomeParts> partsFromCache(const json::object &record)
{
    const json::object *store = dashboard_home::objectAt(record, "store");
    const json::object *today = dashboard_home::objectAt(record, "today");
    const json::object *month = dashboard_home::objectAt(record, "month");
    const json::object *repair = dashboard_home::objectAt(record, "repair");
    // The four main parts must all be there as objects, though they may be empty; otherwise the
    // whole record is refused rather than restored in part.
    if (!store || !today || !month || !repair)
        return std::nullopt;
    HomeParts parts;
    parts.store = *store;
    parts.today = *today;
    parts.month = *month;
    parts.repair = *repair;
    // The remaining four may be absent from a record, which then still loads with those parts
    // empty.
    auto optionalMap = [&](std::string_view key) {
        const json::object *map = dashboard_home::objectAt(record, key);
        return map ? *map : json::object();
    };
    parts.inventory = optionalMap("inventory");
    parts.financeMonth = optionalMap("finance_month");
    parts.financeTotal = optionalMap("finance_total");
    parts.salesTotal = optionalMap("sales_total");
    return parts;
}

// ---- figures ----------------------------------------------------------------------------------------------------

double toDouble(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    bool ok = false;
    // Thousands commas are dropped before parsing, so "1,234.5" gives 1234.5. Qt also parses "inf"
    // and "nan", hence the finite test; those and unreadable text give 0.
    const double number = valueText(*value).remove(QLatin1Char(',')).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

// The first key present decides, even when its value is null or unreadable: {"qty": null} gives 0
// and not `fallback`, which is used only when no key is present.
double firstNum(const json::object &map, Keys keys, double fallback)
{
    for (std::string_view key : keys)
        if (const json::value *value = map.if_contains(key))
            return toDouble(value);
    return fallback;
}

// An empty result means either that no key held an object or that the first one found was empty;
// inventoryOverview and financeSnapshot then read the outer map in both cases.
json::object firstMap(const json::object &map, Keys keys)
{
    for (std::string_view key : keys)
        if (const json::object *inner = dashboard_home::objectAt(map, key))
            return *inner;
    return {};
}

QString formatAmount(double value, bool forceDecimals)
{
    // Whole values lose their decimals unless forced: 1234 gives "1,234", or "1,234.00" when
    // forced, and 2.5 gives "2.50" either way.
    const bool decimals = forceDecimals || !dashboard_home_rules::isWhole(value);
    QString text = decimals ? QString::number(value, 'f', 2) : QString::number(value, 'f', 0);
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign comes off before grouping because groupDigits counts characters: "-123" would turn
    // into "-,123". So -1234.5 is split into "-", "1234" and ".50" and joined again as
    // "-1,234.50".
    if (negative)
        text.remove(0, 1);
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const QString integer = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot);
    return (negative ? QStringLiteral("-") : QString()) + dashboard_home_rules::groupDigits(integer) + fraction;
}

QString formatMoney(double value)
{
    // "-¥1,234.50" for a loss; one that rounds to zero reads "¥0.00".
    return yuanText(formatAmount(value, true));
}

QString formatCount(double value)
{
    return formatAmount(value, false);
}

bool hasPeriodData(const json::object &periodMap)
{
    // Tests for keys, not amounts: a period full of zeros has data.
    return hasUsableMap(periodMap, periodKeys());
}

// Reads the stock summary and fills its gaps. The three numbers passed in are the period's own
// figures, used where the inventory reply lacks the key. The steps after that work out missing
// values from those present, so their order matters.
InventoryOverview inventoryOverview(const json::object &inventory, double stockCost, double expectedProfit,
                                    double inventoryTotal)
{
    const json::object outer = dataOf(inventory);
    json::object inner = firstMap(outer, {"inventory", "overview", "summary", "data"});
    if (inner.empty())
        inner = outer;
    InventoryOverview overview;
    overview.totalCount = firstNum(
        inner, {"totalCount", "total_count", "inventoryCount", "inventory_total", "total_stock", "total_qty", "qty"},
        inventoryTotal);
    overview.skuCount = firstNum(inner, {"skuCount", "sku_cnt", "sku", "skuTotal", "productCount", "product_count"});
    // A nested summary may lack the SKU count while the map around it has one, so the outer map is
    // asked next.
    if (!(overview.skuCount > 0))
        overview.skuCount = firstNum(outer, {"skuCount", "sku_cnt", "sku"});
    overview.totalCost = firstNum(inner, {"totalCost", "total_cost", "cost_total", "in_stock_cost"}, stockCost);
    overview.totalRetail =
        firstNum(inner, {"totalRetail", "total_retail", "retail_total", "expected_value", "expectedValue"});
    overview.expectedProfit = firstNum(inner, {"expectedProfit", "expected_profit", "profit"}, expectedProfit);
    // Profit is worked out first, from the retail value as sent: retail 1000 and cost 800 give
    // 200. A profit of exactly 0 counts as not given.
    if (overview.expectedProfit == 0 && overview.totalRetail > 0)
        overview.expectedProfit = overview.totalRetail - overview.totalCost;
    // The reverse case: without a retail value, cost 800 and profit 200 give 1000. With no profit
    // either, it stays 0 instead of repeating the cost.
    if (!(overview.totalRetail > 0))
        overview.totalRetail = overview.expectedProfit != 0 ? overview.totalCost + overview.expectedProfit : 0;
    // As a last resort the number of pieces stands in for the number of SKUs, so this has to
    // follow the reading of `totalCount`.
    if (!(overview.skuCount > 0))
        overview.skuCount = overview.totalCount > 0 ? overview.totalCount : 0;
    return overview;
}

FinanceSnapshot financeSnapshot(const json::object &reply)
{
    const json::object outer = dataOf(reply);
    json::object inner = firstMap(outer, {"data", "stats", "summary"});
    if (inner.empty())
        inner = outer;
    FinanceSnapshot snapshot;
    snapshot.income = firstNum(inner, {"income", "total_income", "totalIncome", "month_income"});
    snapshot.expense = firstNum(inner, {"expense", "total_expense", "totalExpense", "month_expense"});
    // A net figure in the reply wins over the difference, even where the two disagree; the
    // subtraction serves only replies without one, so income 500 and expense 300 give 200.
    snapshot.net = firstNum(inner, {"netProfit", "balance", "net", "net_income"}, snapshot.income - snapshot.expense);
    return snapshot;
}

// Gathers the screen's numbers from all parts except the store. Flow figures come from the chosen
// period, stock figures may fall back to the month, and the inventory summary is worked out last
// because it builds on them.
HomeFigures homeFigures(const HomeParts &parts, const QString &period)
{
    // Whatever is not exactly "today" is read as the month.
    const json::object periodMap = dataOf(period == QLatin1String("today") ? parts.today : parts.month);
    const json::object monthMap = dataOf(parts.month);
    const json::object repair = dataOf(parts.repair);
    const json::object salesTotal = dataOf(parts.salesTotal);
    auto number = [](const json::object &map, Keys keys) { return toDouble(firstNonNull(map, keys)); };
    // Stock levels describe the present and not a period, so when the chosen period lacks one the
    // month's value serves. Only a missing or null value falls back; a 0 in the period stands.
    auto numberOrMonth = [&](Keys keys) {
        const json::value *value = firstNonNull(periodMap, keys);
        if (!value)
            value = firstNonNull(monthMap, keys);
        return toDouble(value);
    };

    HomeFigures figures;
    figures.hasData = hasPeriodData(periodMap);
    figures.salesCount = number(periodMap, {"sales", "sales_count"});
    figures.salesAmount = number(periodMap, {"amount", "sales_amount"});
    figures.debt = number(periodMap, {"debtAmount", "debt_amount"});
    figures.profit = number(periodMap, {"profit", "gross_profit"});
    figures.inbound = number(periodMap, {"inbound", "inbound_count", "today_inbound", "entry_count"});
    figures.usedStock = number(periodMap, {"usedInventoryCount", "used_inventory_count", "used_count"});
    figures.newStock = number(periodMap, {"newInventoryCount", "new_inventory_count", "new_count"});
    figures.accessoryStock =
        number(periodMap, {"accessoryInventoryCount", "accessory_inventory_count", "accessory_count"});
    figures.inventoryTotal = numberOrMonth({"inventoryCount", "inventory_total", "total_stock"});
    figures.stockCost = numberOrMonth({"totalCost", "total_cost", "cost_total"});
    figures.expectedProfit = numberOrMonth({"expectedProfit", "expected_profit"});
    figures.monthSalesAmount = number(monthMap, {"amount", "sales_amount"});
    figures.pendingRepairs =
        number(repair, {"pendingCount", "pending_count", "waitingCount", "waiting_count", "pending"});
    const json::value *cumulative = firstNonNull(salesTotal, {"amount", "sales_amount"});
    // Without a cumulative amount the month's sales are shown; a cumulative 0 is kept as it is.
    figures.cumulativeSales = cumulative ? toDouble(cumulative) : figures.monthSalesAmount;

    figures.overview =
        inventoryOverview(parts.inventory, figures.stockCost, figures.expectedProfit, figures.inventoryTotal);
    // The stock figures went into the summary as fallbacks; now the summary's cost and count come
    // back, so that tiles and summary show the same numbers. A summary value of 0 does not
    // overwrite the period's figure.
    if (figures.overview.totalCost > 0)
        figures.stockCost = figures.overview.totalCost;
    if (figures.overview.totalCount > 0)
        figures.inventoryTotal = figures.overview.totalCount;
    figures.financeMonth = financeSnapshot(parts.financeMonth);
    figures.financeTotal = financeSnapshot(parts.financeTotal);
    return figures;
}

int metricStripColumns(int asked, int width, int count)
{
    // This early return also protects the last line: std::clamp needs its lower bound not to
    // exceed the upper one, which a count of 0 would break.
    if (count <= 0)
        return 0;
    int columns = asked;
    if (width < 560)
        columns = 2;
    else if (width < 820)
        columns = std::clamp(asked, 2, 3);
    else if (width < 1100)
        columns = std::max(asked, 3);
    // The strip never has more columns than tiles. With 6 asked and 6 tiles, a width of 500 gives
    // 2, 700 gives 3 and 900 gives 6; with a single tile each of them gives 1.
    return std::clamp(columns, 1, count);
}

// ---- distributions ----------------------------------------------------------------------------------------------

double readNumber(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    QString text = valueText(*value);
    text.remove(QLatin1Char(',')).remove(QStringLiteral("¥"));
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

// Looks for the brand rows in the data itself, then in its unwrapped inventory part, then in each
// object directly below it, and no deeper. Empty lists are passed over at every step, so an empty
// `topBrands` does not hide a filled `brands`.
json::array brandList(const json::object &data)
{
    auto firstList = [](const json::object &map) -> const json::array * {
        for (std::string_view key : {"topBrands", "top_brands", "brands"})
            if (const json::array *list = dashboard_home::arrayAt(map, key); list && !list->empty())
                return list;
        return nullptr;
    };
    if (const json::array *list = firstList(data))
        return *list;
    const json::object *inventory = dashboard_home::objectAt(data, "inventory");
    const json::object inner = dataOf(inventory ? *inventory : data);
    if (const json::array *list = firstList(inner))
        return *list;
    for (const auto &field : data)
        if (const json::object *child = field.value().if_object())
            if (const json::array *list = firstList(*child))
                return *list;
    return {};
}

QList<DesktopChartSlice> brandSlices(const json::array &rows)
{
    static const QList<QColor> palette{QColor(0x3B82F6), QColor(0x10B981), QColor(0xF59E0B), QColor(0xEF4444),
                                       QColor(0x06B6D4), QColor(0x8B5CF6), QColor(0xF97316), QColor(0x14B8A6),
                                       QColor(0xEC4899), QColor(0x6B7280)};
    QList<std::pair<json::object, double>> counted;
    for (const json::value &row : rows)
        if (const json::object *map = row.if_object())
            counted.append({*map, readNumber(firstNonNull(*map, {"count", "quantity", "stock", "total"}))});
    // Largest first; the stable sort keeps brands with equal counts in the order of the reply, so
    // they do not swap places between refreshes of the same data.
    std::stable_sort(counted.begin(), counted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QList<DesktopChartSlice> slices;
    // The nine largest rows are looked at. One without a name or with a count of 0 gives no slice
    // but still uses up its place and its colour, because `i` counts rows and not slices.
    for (int i = 0; i < std::min<int>(9, int(counted.size())); ++i) {
        const QString name = firstNonEmptyText(counted.at(i).first, {"brand", "brand_name", "name"},
                                               EmptyTexts::blankOrNull);
        if (!name.isEmpty() && counted.at(i).second > 0)
            slices.append({name, counted.at(i).second, palette.at(i % 10), true});
    }
    return slices;
}

// Searches like brandList: the data first, then the objects directly below it, passing over empty
// maps.
json::object stockAgeMap(const json::object &data)
{
    auto firstMapOf = [](const json::object &map) -> const json::object * {
        for (std::string_view key : {"stockAge", "stock_age", "ageStats"})
            if (const json::object *inner = dashboard_home::objectAt(map, key); inner && !inner->empty())
                return inner;
        return nullptr;
    };
    if (const json::object *ages = firstMapOf(data))
        return *ages;
    for (const auto &field : data)
        if (const json::object *child = field.value().if_object())
            if (const json::object *ages = firstMapOf(*child))
                return *ages;
    return {};
}

// Two ways of dividing the ages are tried. {"lt30": 5, "gt90": 2} fits the first and gives two
// slices, the first and the last colour. {"lt7": 3, "m1_3": 4} has none of the first set's keys,
// so the second set answers with 3 and 4.
QList<DesktopChartSlice> stockAgeSlices(const json::object &ages)
{
    const QList<QColor> colors{QColor(0x10B981), QColor(0x3B82F6), QColor(0xF59E0B), QColor(0xEF4444)};
    bool anyAbove = false;
    QList<DesktopChartSlice> first = dashboard_home_rules::positiveBuckets(
        ages,
        {{QStringLiteral("30天内"), {"within30", "lt30", "day_30"}},
         {QStringLiteral("60天内"), {"within60", "lt60", "day_60"}},
         {QStringLiteral("90天内"), {"within90", "lt90", "day_90"}},
         {QStringLiteral("90天以上"), {"over90", "gt90", "day_over_90"}}},
        colors, anyAbove);
    // One positive bucket is enough to settle on the first set; the sets are not mixed, since
    // their ranges overlap.
    if (anyAbove)
        return first;
    return dashboard_home_rules::positiveBuckets(ages,
                                                 {{QStringLiteral("7天内"), {"within7", "lt7", "day_7"}},
                                                  {QStringLiteral("8-30天"), {"day_8_30", "d8_30", "within30"}},
                                                  {QStringLiteral("1-3月"), {"m1_3", "month_1_3", "within90"}},
                                                  {QStringLiteral("3月以上"), {"over_3m", "over90", "gt90"}}},
                                                 colors, anyAbove);
}

// ---- tools ------------------------------------------------------------------------------------------------------

const QList<HomeMenuItem> &defaultHomeMenus()
{
    // The ids tie the tools to the rest: orderHomeMenus matches saved orders by them and
    // moduleForHomeMenu looks them up. A renamed id loses its saved place and its module.
    static const QList<HomeMenuItem> items{
        {QStringLiteral("myShop"), QStringLiteral("homePage.menu.myShop"), QStringLiteral("我的小店"),
         QStringLiteral(":/assets/images/icon-shop.svg"), QStringLiteral("/pkg-tools/shop-display/shop-display")},
        {QStringLiteral("community"), QStringLiteral("homePage.menu.community"), QStringLiteral("同行圈"),
         QStringLiteral(":/assets/images/icon-community.svg"), QStringLiteral("/pkg-account/tonghangquan/tonghangquan")},
        {QStringLiteral("recycleQuote"), QStringLiteral("homePage.menu.recycleQuote"), QStringLiteral("回收报价"),
         QStringLiteral(":/assets/images/icon-price-quote.svg"),
         QStringLiteral("/pkg-recycle/recycle-price/recycle-price")},
        {QStringLiteral("stocktake"), QStringLiteral("homePage.menu.stocktake"), QStringLiteral("库存盘点"),
         QStringLiteral(":/assets/images/icon-inventory.svg"), QStringLiteral("/pkg-stocktake/stocktake/stocktake")},
        {QStringLiteral("warrantyQuery"), QStringLiteral("homePage.menu.warrantyQuery"), QStringLiteral("保修查询"),
         QStringLiteral(":/assets/images/icon-warranty-new.svg"),
         QStringLiteral("/pkg-tools/warranty-query/warranty-query")},
        {QStringLiteral("imeiTrace"), QStringLiteral("homePage.menu.imeiTrace"), QStringLiteral("IMEI追踪"),
         QStringLiteral(":/assets/images/icon-imei-trace.svg"), QStringLiteral("/pkg-tools/imei-trace/imei-trace")},
        {QStringLiteral("aiAssistant"), QStringLiteral("aiAssistant.title"), QStringLiteral("智能客服"),
         QStringLiteral(":/assets/images/icon-ai-assistant.svg"),
         QStringLiteral("/pkg-ai/voice-assistant/voice-assistant")}};
    return items;
}

// One order for each combination of user, store and user type, with blanks replaced by fixed
// words: user "7", no store and type "staff" give "dashboard_home_menu_order_v1_7_default_staff".
QString homeMenuOrderKey(const QString &userId, const QString &storeId, const QString &userType)
{
    const QString user = userId.trimmed().isEmpty() ? QStringLiteral("guest") : userId.trimmed();
    const QString store = storeId.trimmed().isEmpty() ? QStringLiteral("default") : storeId.trimmed();
    const QString type = userType.trimmed().isEmpty() ? QStringLiteral("boss") : userType.trimmed();
    return QStringLiteral("dashboard_home_menu_order_v1_") + user + QLatin1Char('_') + store + QLatin1Char('_') + type;
}

// Keeps the first mention of each id and drops nulls and blanks. No record or no order gives an
// empty list, which orderHomeMenus takes as "leave the default order".
QStringList readHomeMenuOrderIds(const std::optional<json::object> &record)
{
    QStringList ids;
    if (!record)
        return ids;
    const json::array *order = dashboard_home::arrayAt(*record, "order");
    if (!order)
        return ids;
    for (const json::value &element : *order) {
        if (element.is_null())
            continue;
        const QString id = valueText(element).trimmed();
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Saved ids come first, the tools they do not mention follow in their default order. Items A, B, C
// with the order C, X, A give C, A, B: the unknown X is skipped, and a tool missing from an old
// saved order still appears.
QList<HomeMenuItem> orderHomeMenus(const QList<HomeMenuItem> &items, const QStringList &orderIds)
{
    if (orderIds.isEmpty())
        return items;
    QList<HomeMenuItem> remaining = items;
    QList<HomeMenuItem> ordered;
    for (const QString &id : orderIds) {
        const auto found = std::find_if(remaining.begin(), remaining.end(), [&](const HomeMenuItem &item) {
            return item.id == id;
        });
        if (found == remaining.end())
            continue;
        // Copy first, then erase: erasing invalidates the iterator. Taking the item out also means
        // a repeated id cannot place it twice.
        ordered.append(*found);
        remaining.erase(found);
    }
    ordered.append(remaining);
    return ordered;
}

qreal localeFontSize(qreal base, std::optional<qreal> uyghur, bool isUyghur, bool android)
{
    // An explicit Uyghur size is used as given, without scaling. For a base of 20 without one,
    // Uyghur gets 19.6, other languages 21.2, or 20 on Android.
    if (isUyghur)
        return uyghur.value_or(base * 0.98);
    return android ? base : base * 1.06;
}

qreal localeFontSize(const QObject *context, qreal base, std::optional<qreal> uyghur)
{
    // Without a scope the language counts as not Uyghur, so the size is still defined.
    const AppScope *scope = AppScope::maybeOf(context);
#ifdef Q_OS_ANDROID
    constexpr bool android = true;
#else
    constexpr bool android = false;
#endif
    return localeFontSize(base, uyghur, scope && scope->i18n().isUyghur(), android);
}

QString moduleForHomeMenu(const QString &id)
{
    static const QHash<QString, QString> modules{{QStringLiteral("myShop"), QStringLiteral("shop")},
                                                 {QStringLiteral("community"), QStringLiteral("community")},
                                                 {QStringLiteral("recycleQuote"), QStringLiteral("recycle_price")},
                                                 {QStringLiteral("stocktake"), QStringLiteral("stocktake")},
                                                 {QStringLiteral("warrantyQuery"), QStringLiteral("warranty")}};
    // An id without an entry, such as "imeiTrace" or "aiAssistant", gives an empty string.
    return modules.value(id);
}

int toolsColumns(int width, int count)
{
    // At least one column even with no tools, so the result can be used as a divisor.
    if (count <= 0)
        return 1;
    // Only the widest layout follows the number of tools: 7 tools give 7 columns, 12 give 8. Below
    // 1180 the column count depends on the width alone, and a short row leaves its last columns
    // free.
    if (width >= 1180)
        return std::clamp(count, 1, 8);
    if (width >= 960)
        return 7;
    if (width >= 720)
        return 6;
    if (width >= 520)
        return 4;
    return 3;
}

// ---- recent rows ------------------------------------------------------------------------------------------------

QString recentTitleOf(const json::object &row)
{
    const QString name = firstNonEmptyText(row, {"display_name", "name", "product_name", "title"}, EmptyTexts::blankOrNull);
    if (!name.isEmpty())
        return name;
    // Brand and model are joined with a space; the trim removes it again when one of them is
    // missing, and leaves an empty text when both are.
    const QString brandModel =
        (firstNonEmptyText(row, {"brand", "brand_name"}, EmptyTexts::blankOrNull) + QLatin1Char(' ') + firstNonEmptyText(row, {"model", "model_name"}, EmptyTexts::blankOrNull))
            .trimmed();
    return brandModel.isEmpty() ? QStringLiteral("未命名商品") : brandModel;
}

QString recentMetaOf(const json::object &row, bool isSale, const QString &sellerPrefix)
{
    QStringList parts;
    // The order here is the order on screen: colour, storage, serial number, then the person.
    // Empty pieces are left out before joining, so no separator stands alone.
    for (const QString &part : {firstNonEmptyText(row, {"color", "colour"}, EmptyTexts::blankOrNull), firstNonEmptyText(row, {"storage", "rom", "memory", "spec"}, EmptyTexts::blankOrNull),
                                firstNonEmptyText(row, {"imei", "barcode", "serial_no", "sn"}, EmptyTexts::blankOrNull)})
        if (!part.isEmpty())
            parts << part;
    const QString operatorName = firstNonEmptyText(row, {"operator_name", "staff_name", "seller_name", "created_by_name"}, EmptyTexts::blankOrNull);
    if (!operatorName.isEmpty())
        parts << (isSale ? sellerPrefix + operatorName : operatorName);
    return parts.join(QStringLiteral(" · "));
}

// No thousands separators here, unlike formatAmount: 1234 gives "1234" and 1234.5 gives "1234.50".
QString formatRecentAmount(double value)
{
    if (dashboard_home_rules::isWhole(value))
        return QString::number(value, 'f', 0);
    return QString::number(value, 'f', 2);
}

// The first key with text in it decides; nulls and blanks are passed over. Unreadable text counts
// as 0 and shows "¥0", while an empty result means that no key held anything, so the two cases can
// be told apart.
QString recentMoneyOf(const json::object &row, Keys keys)
{
    for (std::string_view key : keys) {
        const json::value *value = row.if_contains(key);
        if (!value || value->is_null())
            continue;
        const QString text = valueText(*value).remove(QLatin1Char(',')).trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number))
            number = 0;
        return number != 0 ? yuanText(formatRecentAmount(number)) : QStringLiteral("¥0");
    }
    return {};
}

QString shortTime(const QString &text)
{
    QString value = text.trimmed();
    // Sixteen characters reach as far as the minutes. Shorter text, such as a bare date, comes
    // back trimmed but otherwise whole.
    if (value.size() < 16)
        return value;
    const auto t = value.indexOf(QLatin1Char('T'));
    if (t >= 0)
        value[t] = QLatin1Char(' ');
    // Skips the year with its dash and keeps eleven characters, dropping seconds and zone:
    // "YYYY-MM-DDThh:mm:ss" becomes "MM-DD hh:mm".
    return value.size() >= 16 ? value.mid(5, 11) : value;
}

QString recentTypeLabel(const json::object &row)
{
    const QString kind =
        firstNonEmptyText(row, {"product_type", "type", "goods_type"}, EmptyTexts::blankOrNull).toLower();
    // The tests run in order and the first match wins, so a type that mentions both used and new
    // reads as used. A type that matches none gives an empty label.
    if (kind.contains(QLatin1String("used")) || kind.contains(QStringLiteral("二手")))
        return QStringLiteral("二手");
    if (kind.contains(QLatin1String("new")) || kind.contains(QStringLiteral("全新")) || kind.contains(QStringLiteral("新机")))
        return QStringLiteral("全新");
    if (kind.contains(QLatin1String("access")) || kind.contains(QStringLiteral("配件")))
        return QStringLiteral("配件");
    return {};
}

// Makes one raw candidate into an address to load, or an empty text when it cannot be a picture,
// which tells recentImageOf to try the next. `hostBase` must not end in a slash, since paths are
// joined to it with their own.
QString normalizeRecentImageToken(const QString &token, const QString &hostBase)
{
    QString text = token.trimmed();
    if (text.isEmpty())
        return {};
    static const QSet<QString> junk{QStringLiteral("null"), QStringLiteral("undefined"), QStringLiteral("false"),
                                    QStringLiteral("[]"),   QStringLiteral("{}"),        QStringLiteral("n/a"),
                                    QStringLiteral("-"),    QStringLiteral("http://tmp/"), QStringLiteral("http://tmp")};
    const QString lower = text.toLower();
    if (junk.contains(lower) || lower.contains(QLatin1String("undefined")) || lower.startsWith(QLatin1String("assets/")))
        return {};
    // Anything this short is taken for a leftover and not a path; the length is measured before
    // the host is put in front.
    if (text.size() <= 10)
        return {};
    // Has to come before the test for a single slash: "//host/a.jpg" also starts with one and
    // would be appended to the image host.
    if (text.startsWith(QLatin1String("//")))
        text = QStringLiteral("https:") + text;
    else if (text.startsWith(QLatin1String("http://")))
        text = QStringLiteral("https://") + text.mid(7);
    else if (text.startsWith(QLatin1Char('/')))
        text = hostBase + text;
    else if (!text.startsWith(QLatin1String("https://"))) {
        while (text.startsWith(QLatin1Char('/')))
            text.remove(0, 1);
        // A bare relative path gets the missing slash: "upload/a1b2.jpg" becomes the host base
        // followed by "/upload/a1b2.jpg".
        text = hostBase + QLatin1Char('/') + text;
    }
    return AppImageUrl::displayUrl(text);
}

// Returns the first usable picture: the keys in the order listed, and within a key its candidates
// in reading order. A key whose candidates are all refused does not end the search.
QString recentImageOf(const json::object &row, const QString &hostBase)
{
    for (std::string_view key : {"photos", "images", "images_json", "image_urls", "imageList", "mainImage", "image",
                                 "photo", "thumb", "thumbnail", "cover", "image_url", "img", "cover_image",
                                 "primary_image"}) {
        const json::value *value = row.if_contains(key);
        if (!value)
            continue;
        QStringList candidates;
        dashboard_home_rules::rawImageCandidates(*value, candidates);
        for (const QString &candidate : candidates) {
            const QString url = normalizeRecentImageToken(candidate, hostBase);
            if (!url.isEmpty())
                return url;
        }
    }
    // A row without a picture of its own borrows one from its children, searched the same way at
    // every depth. Only the first non-null of these three keys is followed, and only when it holds
    // an array.
    const json::value *children = firstNonNull(row, {"groupItems", "items", "children"});
    if (children && children->is_array()) {
        for (const json::value &child : children->get_array()) {
            if (const json::object *map = child.if_object()) {
                const QString url = recentImageOf(*map, hostBase);
                if (!url.isEmpty())
                    return url;
            }
        }
    }
    return {};
}

QString recentTimeOf(const json::object &row)
{
    // Sale times stand before creation and update times, so a sold row shows when it was sold even
    // though it also carries the other stamps.
    return firstNonEmptyText(row,
                             {"sold_at", "sale_time", "sale_date", "created_at", "inbound_at", "entry_time",
                              "updated_at", "date"},
                             EmptyTexts::blankOrNull);
}

QString imageHostBase()
{
    QString base = AppImageUrl::imageHostAddress().trimmed();
    // Drops the closing slash because normalizeRecentImageToken adds paths that begin with one.
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString httpsOf(const QString &text)
{
    const QString value = text.trimmed();
    // The text "null", in lower case only, counts as no address, so callers can test for an empty
    // result.
    if (value.isEmpty() || value == QLatin1String("null"))
        return {};
    if (value.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + value;
    if (value.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + value.mid(7);
    return value;
}

} // namespace dashboard_home
