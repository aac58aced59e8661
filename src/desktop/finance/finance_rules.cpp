#include "desktop/finance/finance_rules.h"

#include "core/network/response_parser.h"
#include "core/utils/date_text.h"
#include "desktop/widgets/desktop_format.h"

#include <QRegularExpression>

#include <cmath>

namespace {
namespace finance_rules {

bool parseWhole(const json::value *value, int &out)
{
    // Writes to out on success only, so a caller's preset value survives a missing, null or
    // unreadable member. Text must be a whole number that fits an int: " 12 " gives 12, "3.5"
    // gives false.
    if (!value || value->is_null())
        return false;
    bool ok = false;
    const int number = valueText(*value).trimmed().toInt(&ok);
    if (ok)
        out = number;
    return ok;
}

// The deepest non-empty map down the `data` members (at most 8 levels), read in place: the reply's own
// unwrapDataMap would copy it, list included.
const json::object &dataMapOf(const json::object &reply)
{
    const json::object *current = &reply;
    // With {"data": {"data": {"list": [...]}}} this takes two steps and ends at the map holding
    // the list. An empty inner map is not entered, so the members beside it stay readable. The
    // result points into reply and is valid only while reply is alive and unchanged.
    for (int level = 0; level < 8; ++level) {
        const json::value *data = current->if_contains("data");
        const json::object *inner = data ? data->if_object() : nullptr;
        if (!inner || inner->empty())
            break;
        current = inner;
    }
    return *current;
}

// desktopMoney of an amount, without its pattern test for the plain numbers that make up nearly every ledger
// (the search text of each row is prepared as a page arrives).
QString fastMoneyText(const json::value *value)
{
    if (value && value->is_string()) {
        const json::string &raw = value->get_string();
        bool plain = !raw.empty();
        // Digits and dots only: a sign, comma or currency mark sends the value to desktopMoney.
        // "1.2.3" passes here but fails the conversion below and ends there too.
        for (char c : raw)
            plain = plain && ((c >= '0' && c <= '9') || c == '.');
        if (plain) {
            bool ok = false;
            // fromRawData wraps the JSON string's bytes without copying them; the wrapper lives
            // only for this expression, while raw is still alive.
            const double number = QByteArray::fromRawData(raw.data(), qsizetype(raw.size())).toDouble(&ok);
            // Whole amounts lose their decimals: "12.00" gives "¥12", "12.5" gives "¥12.50". This
            // must stay equal to what desktopMoney prints, or a search would miss the amount a
            // user sees in the row.
            if (ok && std::isfinite(number))
                return QStringLiteral("¥") + QString::number(number, 'f', std::floor(number) == number ? 0 : 2);
        }
    }
    return value ? desktopMoney(*value) : QStringLiteral("--");
}

// Pads to two places, 3 to "03" and 12 to "12", as the month and day parts of the date texts need.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

struct CategoryRow {
    const char *code;
    const char *name;
    const char *icon;
};

// The built-in rows, handed out in this order by fallbackCategories. Each code here and in
// kExpense also has an entry in iconOfCode, which is what makes it a standard category.
const CategoryRow kIncome[] = {
    {"sale_profit", "销售利润", "icon-sale"},
    {"repair_income", "维修收入", "icon-repair"},
    {"other_income", "其他收入", "icon-other"},
};
const CategoryRow kExpense[] = {
    {"purchase", "进货成本", "icon-purchase"}, {"rent", "房租", "icon-rent"},
    {"utility", "水电费", "icon-utility"},     {"salary", "员工工资", "icon-salary"},
    {"other_expense", "其他", "icon-other"},
};

// Gives empty text for an unknown code, and callers rely on that: isStandardCategory uses it as
// its membership test and normalizeCategoryIcon as the sign to try something else. Adding a row
// therefore also makes that code standard.
QString iconOfCode(const QString &code)
{
    static const QMap<QString, QString> table = {
        {QStringLiteral("rent"), QStringLiteral("icon-rent")},
        {QStringLiteral("utility"), QStringLiteral("icon-utility")},
        {QStringLiteral("salary"), QStringLiteral("icon-salary")},
        {QStringLiteral("purchase"), QStringLiteral("icon-purchase")},
        {QStringLiteral("repair_parts"), QStringLiteral("icon-parts")},
        {QStringLiteral("other_expense"), QStringLiteral("icon-other")},
        {QStringLiteral("sale_loss"), QStringLiteral("icon-sale")},
        {QStringLiteral("sale_profit"), QStringLiteral("icon-sale")},
        {QStringLiteral("repair_income"), QStringLiteral("icon-repair")},
        {QStringLiteral("other_income"), QStringLiteral("icon-other")},
    };
    return table.value(code);
}

void addImage(QStringList &list, const QString &raw)
{
    // The duplicate test runs on the normalized address, so the http and https forms of one
    // picture are kept once. The first occurrence decides the position in the list.
    const QString url = finance::normalizeImageUrl(raw);
    if (!url.isEmpty() && !list.contains(url))
        list << url;
}

} // namespace finance_rules
} // namespace

namespace finance {

QString firstOf(const json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::blankOrNull);
}

bool isIncomeType(const json::value *value)
{
    // A missing value counts as expense. The substring tests admit variants such as "in" or a
    // label containing "收"; "expense" contains neither. A new type name with "in" anywhere in it
    // would be read as income.
    const QString text = value ? valueText(*value).trimmed().toLower() : QString();
    return text == QLatin1String("income") || text.contains(QLatin1String("in")) || text.contains(QStringLiteral("收"));
}

bool isIncomeRecord(const json::object &record)
{
    return isIncomeType(firstPresent(record, {"type", "record_type"}));
}

bool isAutoRecord(const json::object &record)
{
    // The flag may arrive as a bool, a number or text, and each form has its own test. Any
    // non-zero number is true, while text counts only as "1", "true" or "yes" in any case; other
    // text and a missing flag mean false.
    const json::value *value = firstPresent(record, {"is_auto", "auto", "isAuto"});
    if (!value)
        return false;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = valueText(*value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

double toDouble(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return value->to_number<double>();
    // Thousands commas are dropped first, so "1,200.50" gives 1200.5. Text that is no number, or
    // reads as infinity or not-a-number, becomes 0 and so cannot spoil a running sum.
    QString text = valueText(*value);
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

double moneyToDouble(const json::value *value)
{
    if (!value || value->is_null() || value->is_number())
        return toDouble(value);
    QString text = valueText(*value);
    text.remove(QChar(0x00A5)).remove(QChar(0xFFE5));
    const json::value stripped(toJsonString(text));
    return toDouble(&stripped);
}

QString formatAmountPlain(double amount)
{
    // Whole amounts print without decimals, others with two: 300 gives "300", 12.5 gives "12.50".
    // The zero case replaces a negative zero, which would otherwise print as "-0".
    if (std::round(amount) == amount)
        return QString::number(amount == 0 ? 0.0 : amount, 'f', 0);
    return QString::number(amount, 'f', 2);
}

const json::value *amountOf(const json::object &record)
{
    return firstPresent(record, {"amount", "money"});
}

QString moneyTextOf(const json::object &record)
{
    const json::value *amount = amountOf(record);
    return amount ? desktopMoney(*amount) : QStringLiteral("--");
}

QString searchTextOf(const json::object &record)
{
    // Joins the searchable fields with blanks so the end of one does not run into the start of the
    // next. The result is lower case because filterSearchTexts lowers only the query, not the
    // texts.
    QString text = firstOf(record, {"category_name", "category", "title"});
    text += QLatin1Char(' ');
    text += firstOf(record, {"remark", "notes"});
    text += QLatin1Char(' ');
    text += firstOf(record, {"customer_name", "name", "phone"});
    text += QLatin1Char(' ');
    text += finance_rules::fastMoneyText(amountOf(record));
    return text.toLower();
}

std::vector<int> filterSearchTexts(const QStringList &texts, const QString &query)
{
    // Expects texts already in lower case, as searchTextOf returns them. The result holds
    // ascending indexes into texts, so the caller's records must be in the same order. A blank
    // query matches every row.
    const QString needle = query.trimmed().toLower();
    std::vector<int> positions;
    positions.reserve(std::size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (needle.isEmpty() || texts.at(i).contains(needle))
            positions.push_back(int(i));
    return positions;
}

// ---- period ---------------------------------------------------------------------------------------------------

std::optional<std::pair<QString, QString>> dateRange(const Period &period)
{
    using finance_rules::twoDigits;
    // Both ends are inclusive ISO dates. Month 2 of 2024 gives "2024-02-01" to "2024-02-29", the
    // last day coming from the calendar. The month must be 1 to 12, since an invalid date has no
    // days to count.
    if (period.mode == QLatin1String("month")) {
        const QDate first(period.year, period.month, 1);
        const QString prefix = QString::number(period.year) + QLatin1Char('-') + twoDigits(period.month) +
                               QLatin1Char('-');
        return std::pair{prefix + QStringLiteral("01"), prefix + twoDigits(first.daysInMonth())};
    }
    if (period.mode == QLatin1String("year"))
        return std::pair{QString::number(period.year) + QStringLiteral("-01-01"),
                         QString::number(period.year) + QStringLiteral("-12-31")};
    if (period.mode == QLatin1String("custom") && period.customStart.isValid() && period.customEnd.isValid())
        return std::pair{dayText(period.customStart), dayText(period.customEnd)};
    // No range means no date limit: this covers the "all" mode and a custom period that lacks a
    // valid start or end.
    return std::nullopt;
}

QString periodLabel(const Period &period, const std::function<QString(const QString &)> &tr)
{
    // The templates go through tr before the numbers are filled in, so a translation has to keep
    // the %1 and %2 places.
    if (period.mode == QLatin1String("month"))
        return tr(QStringLiteral("%1年%2月")).arg(period.year).arg(finance_rules::twoDigits(period.month));
    if (period.mode == QLatin1String("year"))
        return tr(QStringLiteral("%1年")).arg(period.year);
    if (period.mode == QLatin1String("custom")) {
        const auto range = dateRange(period);
        return range ? range->first + QStringLiteral(" ~ ") + range->second : tr(QStringLiteral("自定义"));
    }
    return tr(QStringLiteral("全部时间"));
}

Period shiftPeriod(Period period, int step)
{
    // All time has no neighbour, so it comes back unchanged.
    if (period.mode == QLatin1String("all"))
        return period;
    if (period.mode == QLatin1String("year")) {
        period.year += step;
        return period;
    }
    if (period.mode == QLatin1String("custom") && period.customStart.isValid() && period.customEnd.isValid()) {
        // Moves the range by its own length, so neighbouring ranges touch without overlapping.
        // March 1 to 10 has a span of 9 days and a length of 10, so step 1 gives March 11 to 20.
        // An end before the start counts as a length of one day.
        const qint64 span = std::max<qint64>(0, period.customStart.daysTo(period.customEnd));
        period.customStart = period.customStart.addDays((span + 1) * step);
        period.customEnd = period.customEnd.addDays((span + 1) * step);
        return period;
    }
    // Reached by month periods and also by a custom period without both dates, which turns into a
    // month here. The wrap below is made for steps of one month: December plus 1 gives January of
    // the next year, January minus 1 gives December of the year before.
    int month = period.month + step;
    int year = period.year;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    period.year = year;
    period.month = month;
    period.mode = QStringLiteral("month");
    return period;
}

LedgerFilters filtersFromQuery(const QMap<QString, QString> &query, QDate today)
{
    LedgerFilters filters;
    const QString type = query.value(QStringLiteral("type"));
    // Unknown or missing type text becomes "all", so later code meets only three values.
    filters.type = (type == QLatin1String("income") || type == QLatin1String("expense")) ? type
                                                                                          : QStringLiteral("all");
    filters.category = query.value(QStringLiteral("category")).trimmed();
    // The name falls back to the category code, so a link that carries only the code still has
    // something to display.
    filters.categoryName = query.contains(QStringLiteral("category_name")) ? query.value(QStringLiteral("category_name"))
                                                                           : filters.category;
    bool yearOk = false;
    bool monthOk = false;
    const int year = query.value(QStringLiteral("year")).trimmed().toInt(&yearOk);
    const int month = query.value(QStringLiteral("month")).trimmed().toInt(&monthOk);
    filters.period.year = yearOk ? year : today.year();
    // The clamp keeps the month in 1 to 12, which dateRange depends on; a query month of 13
    // becomes 12.
    filters.period.month = std::clamp(monthOk ? month : today.month(), 1, 12);
    // Without a year or category the ledger opens on all time, even if a month was given. A year
    // alone selects that year, a year with a month selects the month, and a category without a
    // year uses the given or current month unless period asks for "year".
    if (!yearOk && filters.category.isEmpty())
        filters.period.mode = QStringLiteral("all");
    else if (query.value(QStringLiteral("period")) == QLatin1String("year") || (yearOk && !monthOk))
        filters.period.mode = QStringLiteral("year");
    else
        filters.period.mode = QStringLiteral("month");
    return filters;
}

// ---- ledger pages ---------------------------------------------------------------------------------------------

LedgerPage readLedgerPage(json::object reply, int page)
{
    // Takes reply by value so its records can be moved out instead of copied. Handles both a flat
    // list of records and a list of day groups, sums the page, then lets the backend's own totals
    // replace those sums.
    LedgerPage out;
    // What the envelope says is read before its list is moved out of it.
    const json::object &data = finance_rules::dataMapOf(reply);
    const double backendIncome = toDouble(firstPresent(data, {"total_income", "income_total"}));
    const double backendExpense = toDouble(firstPresent(data, {"total_expense", "expense_total"}));
    const std::optional<bool> stated = ResponseParser::extractHasMore(reply);
    int totalDays = 0;
    int perPage = 0;
    const bool hasTotal = finance_rules::parseWhole(data.if_contains("total_days"), totalDays);
    const bool hasPerPage = finance_rules::parseWhole(data.if_contains("days_per_page"), perPage);
    int total = 0;
    if (finance_rules::parseWhole(data.if_contains("total"), total))
        out.totalCount = total;

    static const ResponseParser::Keys keys = {"list", "days", "groups", "data", "items"};
    // The move leaves reply without its contents, and data refers into it, so data must not be
    // used from here on.
    json::array entries = ResponseParser::extractList(std::move(reply), keys);
    // The amount and type are read before the record is moved into the page; after the move
    // nothing is left to read.
    auto take = [&out](json::object record) {
        const double amount = toDouble(amountOf(record));
        if (isIncomeRecord(record))
            out.income += amount;
        else
            out.expense += amount;
        out.records.push_back(std::move(record));
    };
    out.records.reserve(entries.size());
    for (json::value &entry : entries) {
        json::object *map = entry.if_object();
        if (!map)
            continue;
        // A member holding an array of records marks the entry as a day group. The const_cast is
        // valid because the map belongs to the local, non-const entries, and it lets the inner
        // records be moved out.
        json::value *group = const_cast<json::value *>(firstPresent(*map, {"records", "items", "list"}));
        if (group && group->is_array()) {
            const QString day = firstOf(*map, {"date", "day", "record_date"});
            const json::string groupDay = toJsonString(day);
            for (json::value &inner : group->as_array()) {
                if (!inner.is_object())
                    continue;
                json::object record = std::move(inner.as_object());
                // Each record from a group gets a "day" member, so its date survives once the
                // groups are flattened. The group's date wins; without one, the record's own date
                // is used.
                if (!day.isEmpty())
                    record["day"] = groupDay;
                else
                    record["day"] = toJsonString(firstOf(record, {"date", "record_date"}));
                take(std::move(record));
            }
            continue;
        }
        // An entry with no amount, category or title text is not taken as a record and adds
        // nothing to the sums.
        if (firstOf(*map, {"amount", "category", "title"}).isEmpty())
            continue;
        take(std::move(*map));
    }

    // Each total is replaced separately and only by a positive figure. With a backend income of
    // 500 and no expense figure, income becomes 500 while expense stays the sum of this page.
    if (backendIncome > 0 || backendExpense > 0) {
        if (backendIncome > 0)
            out.income = backendIncome;
        if (backendExpense > 0)
            out.expense = backendExpense;
    }
    // An explicit statement from the backend wins. Next come the day counts: page 2 with 10 days
    // per page and 25 days in total gives 20 < 25, so more follows. The 64-bit product cannot
    // overflow.
    if (stated)
        out.hasMore = *stated;
    else if (hasTotal && hasPerPage)
        out.hasMore = qint64(page) * perPage < totalDays;
    else
        out.hasMore = entries.size() >= 30;
    return out;
}

json::array appendNewById(const json::array &existing, const json::array &page)
{
    // Copies existing and leaves the argument untouched. Its order stays, and new records follow
    // in page order.
    json::array merged = existing;
    QSet<QString> met;
    for (const json::value &record : existing)
        met.insert(valueText(objectOrEmpty(record).if_contains("id")));
    met.remove(QString());
    for (const json::value &record : page) {
        const QString id = valueText(objectOrEmpty(record).if_contains("id"));
        // Ids are compared as text. A repeated id is dropped in favour of the record met first,
        // also when both are in the same page. Records without an id cannot be compared, so they
        // are appended each time.
        if (!id.isEmpty()) {
            if (met.contains(id))
                continue;
            met.insert(id);
        }
        merged.push_back(record);
    }
    return merged;
}

std::optional<std::pair<double, double>> readStatsTotals(const json::object &reply)
{
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    const json::object &data = objectOrEmpty(unwrapped);
    const double expense = toDouble(firstPresent(data, {"total_expense", "expense_total", "expense"}));
    const double income = toDouble(firstPresent(data, {"total_income", "income_total", "income"}));
    // The pair is income first, then expense. A non-empty map without totals gives two zeros; only
    // an empty map gives no result, which lets the caller tell "nothing earned or spent" from "no
    // data".
    if (income > 0 || expense > 0 || !data.empty())
        return std::pair{income, expense};
    return std::nullopt;
}

json::object exportBody(const QString &type, const QString &category, const Period &period, const QString &search)
{
    json::object body;
    // Anything but the two known types is sent as "all".
    body["type"] = (type == QLatin1String("income") || type == QLatin1String("expense")) ? toJsonString(type)
                                                                                         : json::string("all");
    body["format"] = "xlsx";
    body["as_json"] = 1;
    body["limit"] = 3000;
    body["preview_limit"] = 50;
    if (!category.isEmpty())
        body["category"] = toJsonString(category);
    // The category, dates and search text are left out when unset rather than sent empty. A period
    // without a range therefore sends neither date.
    if (const auto range = dateRange(period)) {
        body["start_date"] = toJsonString(range->first);
        body["end_date"] = toJsonString(range->second);
    }
    if (!search.trimmed().isEmpty())
        body["q"] = toJsonString(search.trimmed());
    return body;
}

// ---- categories -------------------------------------------------------------------------------------------------

QString normalizeCategoryIcon(const QString &raw, const QString &code)
{
    // The icon belonging to the code is worked out first, as the answer whenever the raw text
    // leads nowhere; an unknown code gives "icon-other".
    const QString fromCode = finance_rules::iconOfCode(code);
    const QString fallback = fromCode.isEmpty() ? QStringLiteral("icon-other") : fromCode;
    QString value = raw.trimmed();
    if (value.isEmpty())
        return fallback;
    // The query and fragment go first, since they could contain a slash and would hide the
    // extension, which is matched only at the end. "static/icon_rent.PNG?v=2" becomes
    // "static/icon_rent.PNG", then "icon_rent.PNG", "icon_rent" and finally "icon-rent".
    value = value.section(QLatin1Char('?'), 0, 0).section(QLatin1Char('#'), 0, 0);
    const int slash = value.lastIndexOf(QLatin1Char('/'));
    // A slash in last place is left alone, because cutting after it would leave nothing.
    if (slash >= 0 && slash != value.size() - 1)
        value = value.mid(slash + 1);
    static const QRegularExpression extension(QStringLiteral("\\.(png|svg|jpg|jpeg|webp)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    value.remove(extension);
    if (value.startsWith(QLatin1String("icon_")))
        value = QStringLiteral("icon-") + value.mid(5);
    if (!value.isEmpty()) {
        // The remaining text may itself be a category code: "rent.svg" is cut to "rent" and gives
        // "icon-rent". Otherwise only names starting with "icon-" are accepted, without checking
        // that such a picture exists.
        const QString ofValue = finance_rules::iconOfCode(value);
        if (!ofValue.isEmpty())
            return ofValue;
        if (value.startsWith(QLatin1String("icon-")))
            return value;
    }
    return fallback;
}

json::array fallbackCategories(const QString &type)
{
    json::array list;
    // Any type other than "income", empty text included, gets the expense list.
    const bool income = type == QLatin1String("income");
    auto add = [&list](const finance_rules::CategoryRow &row) {
        list.push_back(json::object{{"code", row.code}, {"name", row.name}, {"icon", row.icon}});
    };
    if (income)
        for (const auto &row : finance_rules::kIncome)
            add(row);
    else
        for (const auto &row : finance_rules::kExpense)
            add(row);
    return list;
}

bool isStandardCategory(const QString &code)
{
    return !finance_rules::iconOfCode(code.trimmed()).isEmpty();
}

bool hasStandardCategory(const json::object &record)
{
    // A record without a category code yields empty text, which is not in the table, so it counts
    // as not standard.
    return isStandardCategory(firstOf(record, {"category", "category_code"}));
}

json::array parseFinanceCategories(const json::value *raw, const QString &type)
{
    // Tolerates a missing value, a non-array and unusable entries. If no entry is left, the
    // built-in list for the type is returned, so the result is never empty.
    json::array list;
    if (raw && raw->is_array()) {
        for (const json::value &element : raw->as_array()) {
            const json::object *map = element.if_object();
            if (!map)
                continue;
            const QString code = firstOf(*map, {"code", "category_code", "category", "id"});
            // The code stands in for a missing name, so only an entry without a code is dropped.
            const QString name = firstNonEmptyText(
                QStringList{firstOf(*map, {"name", "category_name"}), code}, EmptyTexts::blankOrNull);
            if (code.isEmpty() || name.isEmpty())
                continue;
            const QString iconRaw = firstNonEmptyText(
                QStringList{firstOf(*map, {"icon", "icon_name", "icon_url"}), finance_rules::iconOfCode(code),
                            QStringLiteral("icon-other")},
                EmptyTexts::blankOrNull);
            // Works on a copy that keeps the backend's other members while code, name and icon are
            // set in one fixed form. Later readers need only those three keys, whichever spelling
            // the backend used.
            json::object copy = *map;
            copy["code"] = toJsonString(code);
            copy["name"] = toJsonString(name);
            copy["icon"] = toJsonString(normalizeCategoryIcon(iconRaw, code));
            list.push_back(std::move(copy));
        }
    }
    return list.empty() ? fallbackCategories(type) : list;
}

// ---- debts --------------------------------------------------------------------------------------------------------

DebtList readDebts(const json::object &reply, const QString &tab)
{
    static const ResponseParser::Keys keys = {"data", "list", "items", "debts", "records"};
    // Counts and the unpaid sum cover the whole reply, whatever tab is chosen; the tab only
    // decides which rows are returned. An unknown tab gives all rows.
    DebtList out;
    json::array unpaid;
    json::array paid;
    json::array all;
    double sum = 0;
    for (const json::value &entry : ResponseParser::extractList(reply, keys)) {
        const json::object *map = entry.if_object();
        if (!map)
            continue;
        json::object record = *map;
        const bool isPaid = firstOf(record, {"status"}) == QLatin1String("paid");
        // Writes the status back as exactly "paid" or "unpaid", so isPaidDebt on these rows agrees
        // with the counts. A missing status counts as unpaid.
        record["status"] = isPaid ? "paid" : "unpaid";
        if (isPaid) {
            paid.push_back(record);
        } else {
            // People type "¥300" into the amount; the sum reads it as 300 like its cell shows it.
            sum += moneyToDouble(firstPresent(record, {"amount", "money", "remain"}));
            unpaid.push_back(record);
        }
        // Must come after the two pushes above, which copy the record; this one moves it away.
        all.push_back(std::move(record));
    }
    out.unpaidCount = int(unpaid.size());
    out.paidCount = int(paid.size());
    out.unpaidAmount = QString::number(sum, 'f', 2);
    if (tab == QLatin1String("unpaid"))
        out.rows = std::move(unpaid);
    else if (tab == QLatin1String("paid"))
        out.rows = std::move(paid);
    else
        out.rows = std::move(all);
    return out;
}

bool isPaidDebt(const json::object &record)
{
    const QString status =
        firstNonEmptyText(QStringList{firstOf(record, {"status"}), QStringLiteral("unpaid")}).toLower();
    // The test is for equality because "unpaid" contains "paid". A status text with "已" also
    // counts as paid, and a missing status was replaced by "unpaid" above.
    return status == QLatin1String("paid") || status.contains(QStringLiteral("已"));
}

QString debtIdOf(const json::object &record)
{
    return firstOf(record, {"id", "debt_id", "debtId"});
}

QString normalizeImageUrl(const QString &text)
{
    QString url = text.trimmed();
    // The word "null" in any case is treated as no picture, since a null can arrive as text.
    if (url.isEmpty() || url.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    // Plain http is rewritten to https, and an address starting with "//" gets the https scheme.
    // Other text, such as a relative path, passes through unchanged.
    if (url.startsWith(QLatin1String("http://")))
        url = QStringLiteral("https://") + url.mid(7);
    if (url.startsWith(QLatin1String("//")))
        url.prepend(QStringLiteral("https:"));
    return url;
}

QStringList parseDebtImages(const json::value *value)
{
    QStringList list;
    // Accepts four shapes: a JSON array, a text holding a JSON array, a comma-separated text and a
    // single address. Each goes through addImage, so blanks and repeats drop out in all of them.
    if (!value || value->is_null())
        return list;
    if (value->is_array()) {
        for (const json::value &element : value->as_array())
            finance_rules::addImage(list, element.is_null() ? QString() : valueText(element));
        return list;
    }
    const QString text = valueText(*value).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return list;
    // This comes before the comma split, which would otherwise tear an encoded array apart and
    // leave brackets and quotes in the pieces. Text that starts with "[" but does not decode to an
    // array goes on to the steps below.
    if (text.startsWith(QLatin1Char('['))) {
        const std::optional<json::value> decoded = parseJson(text);
        if (decoded && decoded->is_array()) {
            for (const json::value &element : decoded->as_array())
                finance_rules::addImage(list, element.is_null() ? QString() : valueText(element));
            return list;
        }
    }
    if (text.contains(QLatin1Char(','))) {
        for (const QString &piece : text.split(QLatin1Char(',')))
            finance_rules::addImage(list, piece);
        return list;
    }
    finance_rules::addImage(list, text);
    return list;
}

// ---- partners -----------------------------------------------------------------------------------------------------

bool isValidMobile(const QString &text)
{
    // The anchors require the whole trimmed text to be 11 digits, starting with 1 and then 3 to 9.
    // The pattern in parseCustomerContact has no anchors, since it looks for a number inside
    // longer text.
    static const QRegularExpression pattern(QStringLiteral("^1[3-9]\\d{9}$"));
    return pattern.match(text.trimmed()).hasMatch();
}

Contact parseCustomerContact(const QString &raw)
{
    // Splits one pasted line into phone, name and address. The phone is taken out first, wherever
    // it stands, so it cannot be mistaken for a name or stay in the address.
    Contact contact;
    QString text = raw.trimmed();
    static const QRegularExpression mobile(QStringLiteral("1[3-9]\\d{9}"));
    const QRegularExpressionMatch match = mobile.match(text);
    if (match.hasMatch()) {
        contact.phone = match.captured(0);
        // A blank takes the number's place, so a name and an address written directly against it
        // still split into two pieces.
        text.replace(contact.phone, QStringLiteral(" "));
        text = text.trimmed();
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList pieces;
    for (const QString &piece : text.split(blanks)) {
        if (!piece.trimmed().isEmpty())
            pieces << piece.trimmed();
    }
    if (pieces.isEmpty())
        return contact;
    // The first piece is the name only if it has 2 to 10 characters; otherwise it stays as the
    // start of the address and the name stays empty. "Shop East Gate" gives the name "Shop" and
    // the address "East Gate".
    if (pieces.first().size() >= 2 && pieces.first().size() <= 10)
        contact.name = pieces.takeFirst();
    contact.address = pieces.join(QLatin1Char(' '));
    return contact;
}

} // namespace finance
