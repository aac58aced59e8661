// The category match of one scanned phone as the IMEI stock-in page runs it after every lookup
// (resolveCategoryState over the prepared catalogue), on the sample shop's tree and on a tree of 200 brands with
// 2,000 models, each phone in turn; beside it the part of the same work that never looks at the tree (the
// phone's facts and candidate lists), and the preparation of the large tree when it loads. Before the catalogue,
// every name and alias was normalised again at each comparison: 40 ms a phone on the sample shop, 0.4 to 0.7 s
// on the large tree.
#include "../tests/support/generated_category_tree.h"
#include "core/product/smart_brand_category.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace {

json::array sampleShopTree()
{
    QFile file(QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/shop/categories.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<json::value> tree = parseJson(file.readAll());
    return tree && tree->is_array() ? tree->get_array() : json::array();
}

std::vector<generated_category_tree::Phone> samplePhones()
{
    return {{QStringLiteral("Apple"), QStringLiteral("iPhone 15 Pro")}, {QStringLiteral("华为"), QStringLiteral("Mate 60 Pro")},
            {QString(), QStringLiteral("Galaxy S24 Ultra")},             {QStringLiteral("小米"), QStringLiteral("Redmi K70")},
            {QStringLiteral("OPPO"), QStringLiteral("Find X8")},         {QString(), QStringLiteral("Phone 2000")}};
}

void matchEachPhone(benchmark::State &state, const json::array &tree, const std::vector<generated_category_tree::Phone> &phones)
{
    const SmartCategoryCatalogue catalogue(tree);
    std::size_t next = 0;
    for (auto _ : state) {
        const generated_category_tree::Phone &phone = phones[next++ % phones.size()];
        benchmark::DoNotOptimize(catalogue.resolveCategoryState({.brand = phone.brand, .model = phone.model}));
    }
}

// What a match does without the tree: the phone's facts, its brand and model candidates.
void phoneTextsOnly(benchmark::State &state, const std::vector<generated_category_tree::Phone> &phones)
{
    std::size_t next = 0;
    for (auto _ : state) {
        const generated_category_tree::Phone &phone = phones[next++ % phones.size()];
        const SmartRecognizedPrefill p = SmartBrandCategory::normalizeRecognizedPrefill({.brand = phone.brand, .model = phone.model});
        benchmark::DoNotOptimize(SmartBrandCategory::buildBrandCandidates(p.brand, p.model));
        benchmark::DoNotOptimize(SmartBrandCategory::buildModelCandidates(p.model, p.brand));
    }
}

void BM_CategoryMatchSampleShop(benchmark::State &state)
{
    matchEachPhone(state, sampleShopTree(), samplePhones());
}
BENCHMARK(BM_CategoryMatchSampleShop)->Unit(benchmark::kMicrosecond);

void BM_CategoryMatchSampleShopBaseline(benchmark::State &state)
{
    phoneTextsOnly(state, samplePhones());
}
BENCHMARK(BM_CategoryMatchSampleShopBaseline)->Unit(benchmark::kMicrosecond);

void BM_CategoryMatchLargeTree(benchmark::State &state)
{
    matchEachPhone(state, generated_category_tree::tree(), generated_category_tree::phones());
    state.counters["models"] = 2000;
}
BENCHMARK(BM_CategoryMatchLargeTree)->Unit(benchmark::kMicrosecond);

void BM_CategoryMatchLargeTreeBaseline(benchmark::State &state)
{
    phoneTextsOnly(state, generated_category_tree::phones());
}
BENCHMARK(BM_CategoryMatchLargeTreeBaseline)->Unit(benchmark::kMicrosecond);

// Odd trees a shop can have: 200 main categories named as variants of one brand ("苹果", "Apple 二手 7",
// "苹果手机 12", ...), each with 10 near-duplicate models ("iPhone 15 Pro Max", "iPhone15ProMax 256G", ...), so
// that most entries score against an Apple phone and tie; and 200 x 10 models whose names are 2 KB long.
json::array oddTree(bool longNames)
{
    static const char *brands[] = {"苹果", "Apple", "苹果手机", "APPLE", "Apple 二手", "iPhone"};
    static const char *models[] = {"iPhone 15 Pro Max", "iPhone15ProMax", "iPhone 15 Pro", "iPhone 15 Pro Max 256G",
                                   "Mate 60 Pro", "Mate60 Pro+", "Redmi K70", "Redmi K70 Pro", "iPhone 15", "15 Pro Max"};
    json::array mains;
    int id = 1;
    for (int b = 0; b < 200; ++b) {
        json::object main;
        main["id"] = id++;
        main["name"] = toJsonString(QStringLiteral("%1 %2").arg(QString::fromUtf8(brands[b % 6])).arg(b < 6 ? QString() : QString::number(b)));
        json::array children;
        for (int m = 0; m < 10; ++m) {
            QString name = QString::fromUtf8(models[(b + m) % 10]);
            if (longNames) {
                while (name.size() < 2000)
                    name += QStringLiteral(" 国行 256GB 黑色 全新 ") + QString::number(b * 10 + m);
            } else if (m >= 5) {
                name += QStringLiteral(" ") + QString::number(m);
            }
            json::object sub;
            sub["id"] = id++;
            sub["name"] = toJsonString(name);
            children.push_back(std::move(sub));
        }
        main["children"] = std::move(children);
        mains.push_back(std::move(main));
    }
    return mains;
}

void BM_CategoryMatchNearDuplicateNames(benchmark::State &state)
{
    matchEachPhone(state, oddTree(false), samplePhones());
}
BENCHMARK(BM_CategoryMatchNearDuplicateNames)->Unit(benchmark::kMicrosecond);

void BM_CategoryMatchLongNames(benchmark::State &state)
{
    matchEachPhone(state, oddTree(true), samplePhones());
}
BENCHMARK(BM_CategoryMatchLongNames)->Unit(benchmark::kMicrosecond);

void BM_CategoryCataloguePrepareLargeTree(benchmark::State &state)
{
    const json::array tree = generated_category_tree::tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartCategoryCatalogue(tree));
}
BENCHMARK(BM_CategoryCataloguePrepareLargeTree)->Unit(benchmark::kMillisecond);

} // namespace
