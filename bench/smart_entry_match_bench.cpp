// Smart stock-in's category match as the page runs it (yielding to the event loop every 8 ms) over a 3,000-model
// tree, beside the shared resolveCategoryState on the same tree; and the per-reading score with its retry
// decision on a 2,000-character text, beside the IMEI picker on the same text.
#include "bench_app.h"
#include "core/product/smart_brand_category.h"
#include "core/recognition/local_text_recognition.h"
#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_controller.h"
#include "features/smart_entry/presentation/smart_entry_recognition.h"

#include <QEventLoop>
#include <benchmark/benchmark.h>

namespace {
namespace smart_entry_match_bench {

// `first`: the first row's number; readings of different numbers are different texts of one length.
QString readingText(int first = 0)
{
    QString text;
    int row = first;
    while (text.size() < 1900) {
        text += QStringLiteral("型号名称 iPhone 15 Pro Max 容量 256GB 颜色 原色钛金属 MQ2Y3CH/A Wi-Fi 地址 A1:B2:C3:D4:E5:%1\n")
                    .arg(row++ % 90 + 10);
    }
    text += QStringLiteral("SN: DDH325X29T\nIMEI 2: 49 015420 323751 8\nIMEI 1: 35 693803 564380 9\n");
    return text;
}

// 100 brands of 30 used models each; the model looked for is not among them, so every entry is scored.
json::array tree()
{
    static const char *brands[] = {"苹果", "华为", "小米", "OPPO", "vivo", "荣耀", "三星", "一加", "红米", "真我"};
    static const char *series[] = {"iPhone", "Mate", "Redmi K", "Find X", "X", "Magic", "Galaxy S", "Ace", "Note", "GT"};
    json::array reply;
    int id = 1;
    for (int b = 0; b < 100; ++b) {
        json::object main;
        main["id"] = id++;
        main["name"] = toJsonString(QString::fromUtf8(brands[b % 10]) + (b >= 10 ? QString::number(b) : QString()));
        main["for_new_phone"] = 0;
        json::array children;
        for (int m = 0; m < 30; ++m) {
            json::object model;
            model["id"] = id++;
            model["name"] = toJsonString(QStringLiteral("%1 %2 Pro").arg(QString::fromUtf8(series[b % 10])).arg(m + 10));
            children.push_back(std::move(model));
        }
        main["children"] = std::move(children);
        reply.push_back(std::move(main));
    }
    return reply;
}

SmartEntryServices services(json::array categories)
{
    SmartEntryServices s;
    s.resolveAuth = []() -> QCoro::Task<ResolvedAuthContext> {
        co_return ResolvedAuthContext{QStringLiteral("1"), QStringLiteral("store_user_1"), {}};
    };
    s.get = [categories](QString, ApiGetOptions) -> QCoro::Task<json::object> {
        json::object reply;
        reply["data"] = categories;
        co_return reply;
    };
    s.fetchSpecs = [](QString id, QString, QString, bool, ApiReadOwner) -> QCoro::Task<CategorySpecBundle> {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        co_return bundle;
    };
    return s;
}

void run(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await std::move(task);
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
}

} // namespace smart_entry_match_bench
} // namespace

static void smartEntryCategoryMatch(benchmark::State &state)
{
    benchApp();
    SmartEntryController controller(smart_entry_match_bench::services(smart_entry_match_bench::tree()), QStringLiteral("used"));
    smart_entry_match_bench::run(controller.loadOptions());
    smart_entry_match_bench::run([]() -> QCoro::Task<void> { co_return; }());
    controller.setText(SmartEntryField::brand, QStringLiteral("华为"));
    controller.setText(SmartEntryField::model, QStringLiteral("Mate 99 Ultra"));
    for (auto _ : state)
        smart_entry_match_bench::run(controller.matchCategoryFromCurrentTextAsync());
    state.counters["longest_slice_ms"] = double(controller.longestMatchSliceForTesting().count()) / 1000.0;
    state.counters["categories"] = 3000;
}

static void smartEntryCategoryMatchBaseline(benchmark::State &state)
{
    const json::array categories = smart_entry::normalizeCategoryTree(smart_entry_match_bench::tree());
    SmartRecognizedFacts facts;
    facts.brand = QStringLiteral("华为");
    facts.model = QStringLiteral("Mate 99 Ultra");
    for (auto _ : state)
        benchmark::DoNotOptimize(SmartBrandCategory::resolveCategoryState(categories, facts));
}

// Each pass scores a reading the previous pass did not see (the readers keep the facts of the last text).
static void smartEntryScoreAndRetry(benchmark::State &state)
{
    const QString texts[] = {smart_entry_match_bench::readingText(0), smart_entry_match_bench::readingText(1)};
    std::size_t pass = 0;
    for (auto _ : state) {
        const QString &text = texts[pass++ % 2];
        benchmark::DoNotOptimize(smart_entry::scoreSmartOcrText(text));
        benchmark::DoNotOptimize(smart_entry::shouldRetrySmartOcr(text));
    }
}

static void smartEntryScoreAndRetryBaseline(benchmark::State &state)
{
    const QString text = smart_entry_match_bench::readingText();
    for (auto _ : state)
        benchmark::DoNotOptimize(LocalTextRecognition::extractBestImei(text));
}

BENCHMARK(smartEntryCategoryMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(smartEntryCategoryMatchBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(smartEntryScoreAndRetry)->Unit(benchmark::kMillisecond);
BENCHMARK(smartEntryScoreAndRetryBaseline)->Unit(benchmark::kMillisecond);
