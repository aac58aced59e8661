// Smart stock-in on the UI thread: every recognition pass scores its text with the fact extraction, and every
// category load normalises, flattens and scores the shop's tree. Each runs beside a baseline on the same input:
// the IMEI picker on the same long text, and the shared category matcher over the same tree.
#include "core/product/smart_brand_category.h"
#include "core/recognition/local_text_recognition.h"
#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <benchmark/benchmark.h>

namespace {
namespace smart_entry_bench {

// The ~2,000-character label text of the IMEI benchmark (local_text_recognition_bench.cpp).
QString recognisedLabelText()
{
    QString text;
    int row = 0;
    while (text.size() < 1900) {
        text += QStringLiteral("型号名称 iPhone 15 Pro Max 容量 256GB 颜色 原色钛金属 MQ2Y3CH/A Wi-Fi 地址 A1:B2:C3:D4:E5:%1\n")
                    .arg(row++ % 90 + 10);
    }
    text += QStringLiteral("SN: DDH325X29T\nIMEI 2: 49 015420 323751 8\nIMEI 1: 35 693803 564380 9\n");
    return text;
}

// 3,000 categories: 100 brands of 29 models each, half nested, half linked by parent id.
json::array categoryReply()
{
    static const char *brands[] = {"苹果", "华为", "小米", "OPPO", "vivo", "荣耀", "三星", "一加", "红米", "真我"};
    static const char *series[] = {"iPhone", "Mate", "Redmi K", "Find X", "X", "Magic", "Galaxy S", "Ace", "Note", "GT"};
    json::array reply;
    int id = 1;
    for (int b = 0; b < 100; ++b) {
        json::object main;
        const int mainId = id++;
        main["id"] = mainId;
        main["name"] = toJsonString(QString::fromUtf8(brands[b % 10]) + (b >= 10 ? QString::number(b) : QString()));
        main["parent_id"] = "0";
        json::array children;
        for (int m = 0; m < 29; ++m) {
            json::object model;
            model["id"] = id++;
            model["name"] = toJsonString(QStringLiteral("%1 %2 Pro").arg(QString::fromUtf8(series[b % 10])).arg(m + 10));
            model["for_new_phone"] = m % 2;
            if (m % 2 == 0) {
                children.push_back(std::move(model));
            } else {
                model["parent_id"] = mainId;
                reply.push_back(std::move(model));
            }
        }
        main["children"] = std::move(children);
        reply.push_back(std::move(main));
    }
    return reply;
}

// The tree as the shared matcher reads it: main categories with their models under "children".
json::array sharedMatcherTree()
{
    return smart_entry::normalizeCategoryTree(categoryReply());
}

// 1 MB of text made of `piece` over and over.
QString megabyteOf(const QString &piece)
{
    QString text;
    text.reserve(1024 * 1024 + piece.size());
    while (text.size() < 1024 * 1024)
        text += piece;
    return text;
}

} // namespace smart_entry_bench
} // namespace

// The About-page fallback counts the IMEI-like numbers of the whole text: 1 MB of them (16 digits each, so
// every one is a candidate) beside 1 MB of plain text, within 10x.
static void smartEntryCountImeiCandidates(benchmark::State &state, const QString &piece)
{
    const QString text = smart_entry_bench::megabyteOf(piece);
    for (auto _ : state)
        benchmark::DoNotOptimize(smart_entry::countPossibleImeiCandidates(text));
}
BENCHMARK_CAPTURE(smartEntryCountImeiCandidates, imei_like_numbers, QStringLiteral("3569380356438091 "))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(smartEntryCountImeiCandidates, plain_text_baseline, QStringLiteral("型号名称 iPhone 容量 "))
    ->Unit(benchmark::kMillisecond);

static void smartEntryExtractInfo(benchmark::State &state)
{
    const QString text = smart_entry_bench::recognisedLabelText();
    for (auto _ : state)
        benchmark::DoNotOptimize(smart_entry::extractInfo(text));
    state.counters["chars"] = double(text.size());
}

static void smartEntryImeiBaseline(benchmark::State &state)
{
    const QString text = smart_entry_bench::recognisedLabelText();
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalTextRecognition::extractBestImei(text));
}

static void smartEntryTreeNormalizeAndFlatten(benchmark::State &state)
{
    const json::array reply = smart_entry_bench::categoryReply();
    for (auto _ : state) {
        const json::array tree = smart_entry::normalizeCategoryTree(reply);
        benchmark::DoNotOptimize(smart_entry::flattenCategories(tree));
    }
    state.counters["categories"] = 3000;
}

static void smartEntryScoreNames(benchmark::State &state)
{
    const json::array flat = smart_entry::flattenCategories(smart_entry_bench::sharedMatcherTree());
    QStringList names;
    for (const json::value &entry : flat)
        names.append(valueText(entry.as_object().at("name")));
    const QStringList candidates = smart_entry::buildModelCandidates(QStringLiteral("Mate 40 Pro"), QStringLiteral("华为"));
    for (auto _ : state) {
        int best = 0;
        for (const QString &name : names)
            best = std::max(best, smart_entry::scoreCategoryName(name, candidates));
        benchmark::DoNotOptimize(best);
    }
    state.counters["names"] = double(names.size());
}

static void smartEntryScoreNamesBaseline(benchmark::State &state)
{
    const json::array tree = smart_entry_bench::sharedMatcherTree();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            SmartBrandCategory::findMatchingCategory(tree, QStringLiteral("华为"), QStringLiteral("Mate 40 Pro")));
}

BENCHMARK(smartEntryExtractInfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(smartEntryImeiBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(smartEntryTreeNormalizeAndFlatten)->Unit(benchmark::kMillisecond);
BENCHMARK(smartEntryScoreNames)->Unit(benchmark::kMillisecond);
BENCHMARK(smartEntryScoreNamesBaseline)->Unit(benchmark::kMillisecond);
