/*
 * Turns a time choice into the pair of date texts for the backend and computes the ranges and
 * limits of the custom dialog. Each function depends only on its arguments, with `today` passed
 * in, so results within one operation agree even across midnight.
 */
#include "desktop/inventory/inventory_filter_dates.h"

#include "core/utils/date_text.h"

namespace InventoryFilterDates {

std::pair<QString, QString> datesOf(const QString &timeFilter, QDate today, const std::optional<InventoryDateRange> &custom)
{
    if (timeFilter == QLatin1String("today"))
        return {dayText(today), dayText(today)};
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a
    // Monday none.
    if (timeFilter == QLatin1String("week"))
        return {dayText(today.addDays(-(today.dayOfWeek() - 1))), dayText(today)};
    if (timeFilter == QLatin1String("month"))
        return {dayText(QDate(today.year(), today.month(), 1)), dayText(today)};
    if (timeFilter == QLatin1String("custom")) {
        if (!custom)
            return {};
        return {dayText(custom->first), dayText(custom->second)};
    }
    return {};
}

QString chipLabel(const InventoryDateRange &range)
{
    return QStringLiteral("%1/%2-%3/%4")
        .arg(range.first.month())
        .arg(range.first.day())
        .arg(range.second.month())
        .arg(range.second.day());
}

InventoryDateRange lastDays(QDate today, int days)
{
    // Today counts as one of the days: 7 goes back six.
    return {today.addDays(-(days - 1)), today};
}

InventoryDateRange thisMonth(QDate today)
{
    return {QDate(today.year(), today.month(), 1), today};
}

QDate earliestDay(QDate today)
{
    return QDate(today.year() - 3, 1, 1);
}

QDate latestDay(QDate today)
{
    return QDate(today.year() + 1, 12, 31);
}

} // namespace InventoryFilterDates
