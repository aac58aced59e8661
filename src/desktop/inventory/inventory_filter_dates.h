// The calendar rules of the inventory time filter: the two dates a time choice sends, the label of a custom
// range and the quick ranges of the custom range dialog. Whole local calendar days throughout, so a clock
// change never moves a range by a day.
#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

using InventoryDateRange = std::pair<QDate, QDate>;

namespace InventoryFilterDates {

// The start and end date texts of a time filter ("today", "week", "month", "custom"; anything else: none).
std::pair<QString, QString> datesOf(const QString &timeFilter, QDate today,
                                    const std::optional<InventoryDateRange> &custom);
// "3/1-3/14".
QString chipLabel(const InventoryDateRange &range);
// "近7天", "近30天", "本月" ending today.
InventoryDateRange lastDays(QDate today, int days);
InventoryDateRange thisMonth(QDate today);
// Bounds of the date pickers: 1 January three years back, 31 December next year.
QDate earliestDay(QDate today);
QDate latestDay(QDate today);

} // namespace InventoryFilterDates
