// The stock-in catalogue's two hot paths over 200 brands x 30 models, each beside its baseline in the same run:
// - the group pipeline (tree, groups, series, search index): at most 3x preparing the same 6,200 search texts;
// - one category-search keystroke (match and regroup into series): at most 2x matching the 6,200 prepared texts,
//   and under 16 ms.
#include "core/product/search_matcher.h"
#include "core/utils/json_value.h"
#include "features/inventory/catalogue/entry_category_group_set.h"
#include "features/inventory/catalogue/entry_category_groups.h"

#include <benchmark/benchmark.h>

namespace {
namespace entry_catalogue_bench {

const char *const families[] = {"iPhone", "Mate", "P", "nova", "Galaxy S", "Reno", "X", "Magic", "K", "Find X"};
const char *const variants[] = {"", " Pro", " Pro Max", " Plus", " Ultra", " mini"};

json::array catalogue()
{
    json::array rows;
    int id = 1;
    for (int b = 0; b < 200; ++b) {
        json::object brand{{"id", id++}, {"name", "品牌" + std::to_string(b)}, {"for_new_phone", 0}};
        json::array children;
        for (int m = 0; m < 30; ++m) {
            const std::string name = std::string(families[(b + m / 6) % 10]) + " " + std::to_string(10 + m / 6)
                                     + variants[m % 6];
            children.push_back(json::object{{"id", id++}, {"name", name}, {"product_count", m % 4}});
        }
        brand["children"] = std::move(children);
        rows.push_back(std::move(brand));
    }
    return rows;
}

QStringList names(const json::array &rows)
{
    QStringList out;
    for (const json::value &brand : rows) {
        out << valueText(brand.as_object().at("name"));
        for (const json::value &child : brand.as_object().at("children").as_array())
            out << valueText(child.as_object().at("name"));
    }
    return out;
}

const EntryCategoryScope usedScope{QStringLiteral("used"), false, false};

// What the category step runs on every load: the delivered rows in, the groups with their series and prepared
// search texts out.
void BM_EntryCategoryGroupPipeline(benchmark::State &state)
{
    const auto rows = std::make_shared<const json::array>(catalogue());
    for (auto _ : state) {
        const EntryCategoryGroupSet groups = EntryCategoryGroupSet::build(rows, usedScope, json::object());
        benchmark::DoNotOptimize(groups.size());
    }
}
BENCHMARK(BM_EntryCategoryGroupPipeline)->Unit(benchmark::kMillisecond);

// Baseline: preparing the same 6,200 search texts alone.
void BM_EntryCategoryPrepareTexts(benchmark::State &state)
{
    const QStringList texts = names(catalogue());
    for (auto _ : state) {
        std::size_t prepared = 0;
        for (const QString &text : texts)
            prepared += SearchMatcher::prepareHaystack(QStringList{text}).isEmpty() ? 0 : 1;
        benchmark::DoNotOptimize(prepared);
    }
}
BENCHMARK(BM_EntryCategoryPrepareTexts)->Unit(benchmark::kMillisecond);

void BM_EntryCategorySearchKeystroke(benchmark::State &state)
{
    const EntryCategoryGroupSet groups =
        EntryCategoryGroupSet::build(std::make_shared<const json::array>(catalogue()), usedScope, json::object());
    for (auto _ : state) {
        const EntryCategoryGroupSet shown = groups.filtered(QStringLiteral("mate 12"));
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_EntryCategorySearchKeystroke)->Unit(benchmark::kMillisecond);

// Baseline: matching the keyword against the 6,200 prepared texts.
void BM_EntryCategoryMatchPrepared(benchmark::State &state)
{
    std::vector<SearchHaystack> prepared;
    for (const QString &text : names(catalogue()))
        prepared.push_back(SearchMatcher::prepareHaystack(QStringList{text}));
    for (auto _ : state) {
        std::size_t hits = 0;
        for (const SearchHaystack &haystack : prepared)
            hits += SearchMatcher::matchesPreparedHaystack(QStringLiteral("mate 12"), haystack);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_EntryCategoryMatchPrepared)->Unit(benchmark::kMillisecond);

} // namespace entry_catalogue_bench
} // namespace
