/*
 * Turns loosely typed reply and user-record JSON into display texts, yes/no answers and a request
 * body, and cleans file names. Quantities and money share figureText, which
 * ExportSummary::fromReply reaches through formatQuantity and formatMoney when it has no ready
 * display text. A missing or null member falls back to a default instead of stopping the caller.
 * Among the ExportFilters methods here, clearCategory and applyCategorySelection change the
 * filters, and body reads them into the request. The file name functions work on text alone and
 * never touch the disk.
 */
#include "desktop/inventory_io/inventory_io_rules.h"

#include "core/storage/identity_rules.h"
#include "core/utils/date_text.h"
#include "core/utils/money_text.h"

#include <QFileInfo>

#include <cmath>

namespace {
namespace inventory_io_rules {

std::optional<double> numberOfText(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// "—" for no value, a text that is no number as it came, else the number (whole when it is within 0.00001 of
// one, else with two decimals), as money with its "¥" when `money` is set.
QString figureText(const json::value *value, bool money)
{
    if (!value || value->is_null())
        return QStringLiteral("—");
    const QString text = valueText(*value);
    if (text.isEmpty())
        return QStringLiteral("—");
    const std::optional<double> number = numberOfText(text);
    if (!number)
        return text;
    // Rounding first absorbs floating-point noise: 99.999999 is 0.000001 from 100 and gives "100",
    // while 99.996 is 0.004 away and gives "100.00" through the two-decimal branch.
    const double whole = std::round(*number);
    const QString digits = std::abs(*number - whole) < 0.00001 ? QString::number(int64OfNumber(whole).value_or(0))
                                                               : QString::number(*number, 'f', 2);
    return money ? yuanText(digits) : digits;
}

} // namespace inventory_io_rules
} // namespace

namespace inventory_io {

QString formatQuantity(const json::value *value)
{
    return inventory_io_rules::figureText(value, false);
}

QString formatMoney(const json::value *value)
{
    return inventory_io_rules::figureText(value, true);
}

std::optional<qint64> wholeNumberOf(const json::value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    bool ok = false;
    // toLongLong fails on a fraction, on other characters and on a number outside 64 bits, so all
    // of these end as no value rather than a cut-off number.
    const qint64 number = valueText(*value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool isTrue(const json::value *value)
{
    return value && value->is_bool() && value->get_bool();
}

// Any one sign is enough, tried in order: a token that is not blank, an id that is not null, a
// phone that is not blank.
bool isSignedIn(const std::optional<QString> &token, const std::optional<json::object> &userInfo)
{
    if (token && !token->trimmed().isEmpty())
        return true;
    if (!userInfo)
        return false;
    for (std::string_view key : {"id", "user_id"}) {
        const json::value *id = userInfo->if_contains(key);
        // Only null is ruled out, so an id of 0 or an empty text still counts as signed in.
        if (id && !id->is_null())
            return true;
    }
    return !memberText(*userInfo, "phone").trimmed().isEmpty();
}

bool isStaffUser(const std::optional<json::object> &userInfo, const QString &storedUserType)
{
    QString type;
    if (userInfo) {
        for (std::string_view key : {"user_type", "type"}) {
            const json::value *value = userInfo->if_contains(key);
            if (value && !value->is_null()) {
                type = valueText(*value);
                // The first key that is not null decides; `type` is not read once `user_type` has
                // a value.
                break;
            }
        }
    }
    if (type.isNull())
        type = storedUserType;
    const QString word = type.trimmed().toLower();
    if (word == QLatin1String("staff") || word == QLatin1String("employee"))
        return true;
    // The stored type is checked even when the record named another one, so a staff mark in either
    // place makes the user staff.
    return identity::isStaffType(storedUserType);
}

QString storeIdOf(const QString &storedStoreId, const std::optional<json::object> &userInfo)
{
    if (!storedStoreId.trimmed().isEmpty())
        return storedStoreId.trimmed();
    if (!userInfo)
        return {};
    return firstNonEmptyText(*userInfo, {"store_id", "storeId", "shop_id"}, EmptyTexts::blank);
}

bool ExportFilters::customRangeIncomplete() const
{
    return timeRange == QLatin1String("custom") && (!customFrom || !customTo);
}

json::object ExportFilters::body(const json::object &extra) const
{
    json::object body;
    body["status"] = toJsonString(status);
    body["product_type"] = toJsonString(productType);
    body["sort"] = toJsonString(sort);
    body["time_range"] = toJsonString(timeRange);
    body["q"] = toJsonString(keyword.trimmed());
    body["limit"] = exportRowLimit;
    body["category_id"] = categoryId;
    body["category_ids"] = toJsonString(categoryIds);
    // The dates go out only for the custom range, even if they are still set from an earlier
    // choice. An unset date is sent as an empty text, so customRangeIncomplete is the test to make
    // before asking.
    if (timeRange == QLatin1String("custom")) {
        body["date_from"] = toJsonString(customFrom ? dayText(*customFrom) : QString());
        body["date_to"] = toJsonString(customTo ? dayText(*customTo) : QString());
    }
    // Copied last so that `extra` wins: a `limit` of 50 in it replaces exportRowLimit.
    for (const auto &entry : extra)
        body[entry.key()] = entry.value();
    return body;
}

void ExportFilters::clearCategory()
{
    categoryId = 0;
    categoryIds.clear();
    categoryLabel = QStringLiteral("全部分类");
    categoryPath.clear();
}

// Each member that is missing or null takes the value clearCategory gives it, so an empty
// selection means every category and nothing of the previous selection remains.
void ExportFilters::applyCategorySelection(const json::object &selection)
{
    categoryId = wholeNumberOf(selection.if_contains("category_id")).value_or(0);
    const json::value *ids = selection.if_contains("category_ids");
    categoryIds = ids && !ids->is_null() ? valueText(*ids) : QString();
    const json::value *label = selection.if_contains("label");
    categoryLabel = label && !label->is_null() ? valueText(*label) : QStringLiteral("全部分类");
    const json::value *path = selection.if_contains("path");
    categoryPath = path && !path->is_null() ? valueText(*path) : QString();
}

QString ExportFilters::facetStatus() const
{
    return status == QLatin1String("sold") ? QStringLiteral("sold") : QStringLiteral("available");
}

ExportSummary ExportSummary::fromReply(const json::object &data, Source source)
{
    // Static because `summary` and `display` below are references that may bind to it; a reply
    // without these objects then reads as one with empty ones.
    static const json::object none;
    const json::value *summaryValue = data.if_contains("summary");
    const json::value *displayValue = data.if_contains("display");
    const json::object &summary = summaryValue && summaryValue->is_object() ? summaryValue->get_object() : none;
    const json::object &display = displayValue && displayValue->is_object() ? displayValue->get_object() : none;
    const bool readDisplay = source == Source::summaryReply;
    // The display text when the reply has one (a summary reply only), else the formatted total.
    const auto figure = [&](std::string_view displayKey, std::string_view totalKey, bool money) {
        // A display text is passed on unchanged, while a null one falls through to the total; a
        // total of 88.5 has the digits "88.50".
        if (readDisplay) {
            const json::value *shown = display.if_contains(displayKey);
            if (shown && !shown->is_null())
                return valueText(*shown);
        }
        const json::value *total = summary.if_contains(totalKey);
        return money ? formatMoney(total) : formatQuantity(total);
    };

    ExportSummary out;
    out.loaded = true;
    // The flag may sit in the summary or beside it, under slightly different keys. It must be set
    // before saleText is worked out, since a sale total sent without the flag stays "—".
    out.showSale = isTrue(summary.if_contains("includes_sale_price")) || isTrue(data.if_contains("include_sale_price"));
    out.showCost = isTrue(data.if_contains("includes_cost")) || isTrue(summary.if_contains("includes_cost"));
    out.count = wholeNumberOf(data.if_contains("count")).value_or(0);
    out.truncated = isTrue(data.if_contains("truncated"));
    out.quantityText = figure("qty_text", "total_quantity", false);
    out.retailText = figure("retail_text", "total_retail", true);
    out.saleText = out.showSale ? figure("sale_text", "total_sale", true) : QStringLiteral("—");
    out.costText = out.showCost ? figure("cost_text", "total_cost", true) : QStringLiteral("—");
    return out;
}

qint64 exportLimitOf(const json::object &data)
{
    for (std::string_view key : {"limit", "export_limit"}) {
        const json::value *value = data.if_contains(key);
        // The first key that is not null settles the limit: a `limit` of "x" gives exportRowLimit
        // even when `export_limit` holds a number.
        if (value && !value->is_null())
            return wholeNumberOf(value).value_or(exportRowLimit);
    }
    return exportRowLimit;
}

QString safeFileName(const QString &name, const QString &fallback)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        // Control characters, tabs and line breaks among them, are dropped before the leading dots
        // are looked for; otherwise one in front could shield a dot from the trimming below.
        if (c.category() == QChar::Other_Control)
            continue;
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            safe += QLatin1Char('_');
        else
            safe += c;
    }
    // Dots and spaces are skipped in any mix. "../../a.xlsx" is ".._.._a.xlsx" after the loop
    // above and ends as "_.._a.xlsx".
    qsizetype firstKept = 0;
    while (firstKept < safe.size() && (safe.at(firstKept) == QLatin1Char('.') || safe.at(firstKept).isSpace()))
        ++firstKept;
    safe = safe.mid(firstKept).trimmed();
    // A name such as "..." has nothing left here. `fallback` is returned as given, so the caller
    // must pass one that is already a usable file name.
    return safe.isEmpty() ? fallback : safe;
}

QString withNameExtension(const QString &chosenPath, const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix();
    // The comparison ignores case, so "Stock.XLSX" stays as chosen for an xlsx file, but
    // "stock.csv" becomes "stock.csv.xlsx": a different extension is kept and added to, not
    // replaced.
    if (extension.isEmpty() || chosenPath.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
        return chosenPath;
    return chosenPath + QLatin1Char('.') + extension;
}

QStringList saveExtensionsFor(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".xlsx")))
        return {QStringLiteral("xlsx")};
    if (lower.endsWith(QLatin1String(".csv")))
        return {QStringLiteral("csv")};
    return {QStringLiteral("xlsx"), QStringLiteral("csv")};
}

} // namespace inventory_io
