// The new-phone searches over 2,000 units of one model, one keystroke each, beside their baseline in the same run:
// - the stock list's visible state (the unit index's filter and cost total), answers equal to matchesKeyword;
// - the units dialog's search (lower-case containment, count and cost total);
// the baseline is the search bench's prepared filter (matchesPreparedHaystack) over the same 2,000 units'
// prepared search values. Each: at most 3x the baseline and under 5 ms. Figures: src/features/inventory/README.md,
// "New-phone stock and units".
#include "desktop/inventory/desktop_new_phone_units_dialog.h"
#include "features/inventory/new_phone/new_phone_stock.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {
namespace new_phone_stock_bench {

const NewPhoneStock::ModelKey key{QStringLiteral("华为"), QStringLiteral("Mate 60"), {}};

json::array rawUnits()
{
    const QStringList colours = {QStringLiteral("雅丹黑"), QStringLiteral("白沙银"), QStringLiteral("南糯紫"),
                                 QStringLiteral("雅川青")};
    const QStringList storage = {QStringLiteral("128G"), QStringLiteral("256G"), QStringLiteral("512G"),
                                 QStringLiteral("1TB")};
    const QStringList suppliers = {QStringLiteral("省级代理"), QStringLiteral("华强北"), QStringLiteral("厂家直供")};
    json::array units;
    for (int i = 0; i < 2000; ++i) {
        json::object unit;
        unit["id"] = 100000 + i;
        unit["brand"] = "华为";
        unit["model"] = "Mate 60";
        unit["color"] = toJsonString(colours.at(i % colours.size()));
        unit["storage"] = toJsonString(storage.at((i / 4) % storage.size()));
        unit["imei"] = toJsonString(QStringLiteral("8661054%1").arg(i * 7919 % 100000000, 8, 10, QLatin1Char('0')));
        unit["cost_price"] = toJsonString(QString::number(4800 + i % 900) + QStringLiteral(".50"));
        unit["retail_price"] = "5999";
        unit["supplier_name"] = toJsonString(suppliers.at(i % suppliers.size()));
        unit["operator_name"] = "演示店主";
        unit["remark"] = i % 10 == 0 ? "展柜样机" : "";
        unit["created_at"] = "2026-02-03 10:12:00";
        units.emplace_back(NewPhoneStock::normalizeItem(unit, key));
    }
    return units;
}

const json::array &units()
{
    static const json::array list = rawUnits();
    return list;
}

const QString keyword = QStringLiteral("256g");

void BM_NewPhonePreparedFilterBaseline(benchmark::State &state)
{
    std::vector<SearchHaystack> haystacks;
    for (const json::value &unit : units())
        haystacks.push_back(SearchMatcher::prepareHaystack(NewPhoneStock::searchValues(unit.as_object())));
    for (auto _ : state) {
        int hits = 0;
        for (const SearchHaystack &haystack : haystacks)
            hits += SearchMatcher::matchesPreparedHaystack(keyword, haystack) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_NewPhonePreparedFilterBaseline)->Unit(benchmark::kMicrosecond);

void BM_NewPhoneVisibleState(benchmark::State &state)
{
    NewPhoneStock::NewPhoneUnitIndex index;
    index.reset(units());
    // The answers equal the matcher's over each unit's search values.
    const NewPhoneStock::VisibleState check = index.visibleState(keyword);
    for (int i = 0; i < index.size(); ++i) {
        if (check.items.contains(i) != SearchMatcher::matchesKeyword(keyword, NewPhoneStock::searchValues(index.unit(i)))) {
            state.SkipWithError("visible state differs from matchesKeyword");
            return;
        }
    }
    for (auto _ : state) {
        NewPhoneStock::VisibleState visible = index.visibleState(keyword);
        benchmark::DoNotOptimize(visible);
    }
    state.counters["matched"] = double(check.items.size());
}
BENCHMARK(BM_NewPhoneVisibleState)->Unit(benchmark::kMicrosecond);

void BM_NewPhoneUnitsDialogSearch(benchmark::State &state)
{
    json::array dialogUnits;
    for (const json::value &unit : units())
        dialogUnits.emplace_back(DesktopNewPhoneUnits::normalizeUnit(unit.as_object(), key.brand, key.model));
    DesktopNewPhoneUnits::UnitSearch search;
    search.reset(dialogUnits);
    for (auto _ : state) {
        const QList<int> visible = search.visible(keyword);
        double total = search.totalCost(visible);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_NewPhoneUnitsDialogSearch)->Unit(benchmark::kMicrosecond);

} // namespace new_phone_stock_bench
} // namespace
