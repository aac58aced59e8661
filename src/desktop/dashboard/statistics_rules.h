// The readers of the statistics workbench. The backend's statistics replies come in many shapes (wrapped in
// `data` or not, nested, snake_case or camelCase, numbers as text with separators and "¥"); every reply, and
// every block of the stats bundle handed on as {"success": true, "data": block}, goes through these readers,
// which find the map holding the figures, pick each figure under its alias keys and build the small records
// the workbench stores. Also the period dates, the bundle checks and the texts of the screen. Pure functions;
// none fails on a missing or odd value.
#pragma once

#include "desktop/dashboard/desktop_charts.h"

#include <QDate>
#include <QString>
#include <boost/json.hpp>

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace statistics_rules {

using Keys = std::initializer_list<std::string_view>;
using DateRange = std::pair<QDate, QDate>;

// ---- values ---------------------------------------------------------------------------------------------------

boost::json::object asMap(const boost::json::value *value);
// The first value whose trimmed text is neither empty nor "null".
QString first(const boost::json::object &map, std::span<const std::string_view> keys);
QString first(const boost::json::object &map, Keys keys);
// The value under the first key held with a non-null value.
const boost::json::value *pick(const boost::json::object &map, std::span<const std::string_view> keys);
const boost::json::value *pick(const boost::json::object &map, Keys keys);
// Numbers as they are; other values as text without "," and "¥"; 0 when that does not parse.
double toAmount(const boost::json::value *value);

// ---- structure ------------------------------------------------------------------------------------------------

// Breadth-first: the first map holding one of the markers (the reply itself when none does).
const boost::json::object &findRoot(const boost::json::object &reply, Keys markers);
boost::json::array listFromKeys(const boost::json::object &map, Keys keys);
boost::json::object mapFromKeys(const boost::json::object &map, Keys keys);

// ---- readers --------------------------------------------------------------------------------------------------

boost::json::object normalizeSales(const boost::json::object &reply);
boost::json::object normalizeFinance(const boost::json::object &reply);
boost::json::object normalizeInventory(const boost::json::object &reply);
boost::json::array extractRanking(const boost::json::object &reply);
boost::json::array extractSoldItems(const boost::json::object &reply);
bool dashboardHasSalesByType(const boost::json::object &reply);
boost::json::object emptySalesTypes();
boost::json::object buildSalesProductTypes(const boost::json::object &soldResult);
boost::json::object salesTypesFromDashboardOrSold(const boost::json::object &reply, const boost::json::object &soldResult);
// {"销售额": points, "毛利": points when any profit is above 0}; empty without a daily list.
DesktopLineSeries extractDailySeries(const boost::json::object &map);
// The last 30 days up to `today` summed from the sold rows; empty when no day sold anything.
DesktopLineSeries soldInventoryTrend(const boost::json::array &soldItems, const QDate &today, bool canViewCost);
// The daily series of `dailySource` when it has one, else the sold rows' trend; "毛利" only with the cost right.
DesktopLineSeries salesTrendSeries(const boost::json::object &dailySource, const boost::json::array &soldItems,
                                   const QDate &today, bool canViewCost);

// ---- bundle and periods ---------------------------------------------------------------------------------------

bool statsBundleUsable(const boost::json::object &reply);
// {"success": true, "data": block} of a block that is a map; none otherwise.
std::optional<boost::json::object> bundleBlockOrNull(const boost::json::object &reply, std::string_view key);
// "month", "lastMonth", "quarter", "year" or "custom" (the month's dates while no custom range is set).
DateRange periodRange(const QString &period, const QDate &today, const std::optional<DateRange> &custom);

// ---- screen texts ---------------------------------------------------------------------------------------------

// "***" when hidden; else "¥" and the amount without decimals when whole, two otherwise.
QString money(const boost::json::value *value, bool hide = false);
// "0" for missing or blank; else the amount without decimals when whole, one otherwise.
QString num(const boost::json::value *value);
// The trimmed text; "0" when empty or "null".
QString display(const boost::json::value *value);
// The profit rate shown on the sales tab (without "%").
QString profitRateText(const boost::json::object &sales, bool canViewCost);
int kpiColumns(int width, int count);
// Stock-age slices of the statistics screen: all four buckets when any is above 0, else none.
QList<DesktopChartSlice> statsStockAgeSlices(const boost::json::object &ages);
// The finance composition: the breakdown rows sorted by amount, largest first.
boost::json::array sortedBreakdown(const boost::json::object &finance, bool expense);
// Ring segments of the first eight rows with a positive amount, coloured by position.
QList<DesktopChartSlice> breakdownSegments(const boost::json::array &sortedRows);
QColor categoryColor(int position);

} // namespace statistics_rules
