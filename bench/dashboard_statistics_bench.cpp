// The statistics workbench's reading of a stats bundle with the period's sold items (figures, rankings, sales by
// type, the 30-day trend), beside BM_ParseInventoryPage/5000 of json_read_bench.cpp; and painting the 30-day
// two-series line chart at 1200 x 230, beside filling that image.
#include "bench_app.h"
#include "core/utils/json_value.h"
#include "desktop/dashboard/desktop_charts.h"
#include "desktop/dashboard/statistics_rules.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {
namespace dashboard_statistics_bench {

// Fixed fixtures stand in for the server's replies, so two costs can be measured without a
// network: turning a stats bundle and its sold rows into display data, and painting the trend
// chart. The normalising benchmark builds both replies before its loop, then pulls blocks out of
// the bundle and feeds the sales block and the sold rows to several rules in turn. The chart
// benchmark draws a separate ready-made series and does not use the normalised result. Its
// baseline fills an image of the same size and format, so the two times differ by the plotting.
json::object statsBundle()
{
    json::array brands;
    for (int i = 0; i < 20; ++i)
        brands.push_back(json::object{{"brand", "Brand " + std::to_string(i)}, {"count", 40 - i}, {"cost", "12,000.00"}});
    json::array staff;
    for (int i = 0; i < 10; ++i)
        staff.push_back(json::object{{"staff_name", "店员" + std::to_string(i)}, {"sales_count", 30 - i},
                                     {"total_amount", "45,000.00"}, {"total_profit", "3,000.00"}});
    json::array categories;
    for (int i = 0; i < 30; ++i)
        categories.push_back(json::object{{"category_name", "分类" + std::to_string(i)}, {"total_quantity", 9},
                                          {"total_amount", "9,000.00"}});
    json::object inventory{{"inventory", json::object{{"totalCount", 500}, {"totalCost", "1,200,000.00"}}},
                           {"productTypes", json::object{{"new", json::object{{"count", 200}}}}},
                           {"topBrands", brands},
                           {"stockAge", json::object{{"within30", 100}, {"over90", 50}}}};
    // Totals are grouped text such as "6,500,000.00" and the sale count is text too, while the
    // stock counts are numbers, so the rules meet both forms. The block has no split by type or
    // day; the sold rows are passed beside it for those.
    json::object sales{{"sales", "5000"}, {"amount", "6,500,000.00"}, {"profit", "400,000.00"}};
    // The four keys under "data" are the names the benchmark looks up. A block that is not found
    // falls back to an empty object there, so renaming a key on one side only would time empty
    // work.
    return json::object{{"success", true},
                        {"bundle", true},
                        {"data", json::object{{"inventory", inventory},
                                              {"sales", sales},
                                              {"staff_ranking", json::object{{"ranking", staff}}},
                                              {"category_ranking", json::object{{"ranking", categories}}}}}};
}

json::object soldItems(int count, const QDate &today)
{
    json::array rows;
    for (int i = 0; i < count; ++i) {
        // Rows cycle through 45 days, today included: i = 0 and i = 45 both land on today, i = 44
        // on 44 days earlier. With 5,000 rows each day gets 111 or 112, and a 30-day trend also
        // meets rows too old for it. As 45 is a multiple of 3, all rows of one day share one
        // product type.
        const QString day = today.addDays(-(i % 45)).toString(QStringLiteral("yyyy-MM-dd"));
        rows.push_back(json::object{{"id", i},
                                    {"product_type", i % 3 == 0 ? "new" : i % 3 == 1 ? "used" : "accessory"},
                                    {"sold_at", toJsonString(day + QStringLiteral(" 10:00:00"))},
                                    {"sale_price", "1,299.00"},
                                    {"cost_price", "999.00"},
                                    {"quantity", 1}});
    }
    return json::object{{"products", rows}, {"has_more", false}};
}

void BM_NormaliseStatsBundle(benchmark::State &state)
{
    using namespace statistics_rules;
    // A fixed day keeps the rows and the trend's labels the same on every run; the rows and the
    // trend must be given the same one.
    const QDate today(2026, 12, 17);
    const json::object bundle = statsBundle();
    const json::object sold = soldItems(int(state.range(0)), today);
    for (auto _ : state) {
        if (!statsBundleUsable(bundle))
            state.SkipWithError("bundle not usable");
        const json::object salesReply = bundleBlockOrNull(bundle, "sales").value_or(json::object());
        json::object inventory = normalizeInventory(bundleBlockOrNull(bundle, "inventory").value_or(json::object()));
        json::object sales = normalizeSales(salesReply);
        json::array staff = extractRanking(bundleBlockOrNull(bundle, "staff_ranking").value_or(json::object()));
        json::array categories = extractRanking(bundleBlockOrNull(bundle, "category_ranking").value_or(json::object()));
        json::object types = salesTypesFromDashboardOrSold(salesReply, sold);
        json::array rows = extractSoldItems(sold);
        DesktopLineSeries trend = salesTrendSeries(salesReply, rows, today, true);
        benchmark::DoNotOptimize(inventory);
        benchmark::DoNotOptimize(sales);
        benchmark::DoNotOptimize(staff);
        benchmark::DoNotOptimize(categories);
        benchmark::DoNotOptimize(types);
        benchmark::DoNotOptimize(trend);
    }
}
BENCHMARK(BM_NormaliseStatsBundle)->Arg(5000)->Unit(benchmark::kMillisecond);

DesktopLineSeries thirtyDays()
{
    QList<DesktopLinePoint> sales;
    QList<DesktopLinePoint> profit;
    for (int i = 0; i < 30; ++i) {
        const QString label = QStringLiteral("12-%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // The remainders give a jagged but repeatable line: sales stay within 1000 to 1899 (i = 6
        // gives 1822, i = 7 drops to 1059), profit within 100 to 299.
        sales.append({label, 1000.0 + (i * 137) % 900});
        profit.append({label, 100.0 + (i * 53) % 200});
    }
    return {{QStringLiteral("销售额"), sales}, {QStringLiteral("毛利"), profit}};
}

void BM_PaintLineChart(benchmark::State &state)
{
    benchApp();
    const DesktopLineSeries series = thirtyDays();
    QImage image(1200, 230, QImage::Format_ARGB32_Premultiplied);
    const QFont font = QApplication::font();
    for (auto _ : state) {
        // The fill is timed here as well, since each frame starts from a blank image, just as in
        // the baseline.
        image.fill(Qt::white);
        QPainter painter(&image);
        paintDesktopLineChartPlot(painter, QSizeF(1200, 230), series, font);
    }
}
BENCHMARK(BM_PaintLineChart)->Unit(benchmark::kMillisecond);

void BM_FillChartImage(benchmark::State &state)
{
    QImage image(1200, 230, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillChartImage)->Unit(benchmark::kMillisecond);

} // namespace dashboard_statistics_bench
} // namespace
