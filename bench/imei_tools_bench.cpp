// The IMEI tools' two heavy steps, each beside its baseline in the same run:
// - saving the warranty poster (captured at 6,000,000 pixels, written to the temporary folder, copied to the
//   Pictures folder), against capturing a plain widget of the poster's size the same way; the whole save within
//   2 s, the part on the UI thread (the CPU column: the benchmark thread's own time) within 200 ms;
// - the IMEI entry page's two-level tree and type filter of a 3,000-category reply, against only taking the
//   list out of the reply with ResponseParser::extractList; within 20 ms.
#include "bench_app.h"
#include "core/network/response_parser.h"
#include "core/share/share_media_service.h"
#include "core/images/widget_capture.h"
#include "core/utils/json_value.h"
#include "features/imei/presentation/imei_entry_page.h"
#include "features/imei/presentation/warranty_query_page.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {
namespace imei_tools_bench {

// A full reply: the service's own formatted text (sections, fields, notes) and the flat facts.
json::object warrantyReply()
{
    QString formatted = QStringLiteral("✅ 查询成功\n📱 设备信息\n查询方式：序列号\n序列号：C02XK1ABJG5H\n型号：iPhone 15 Pro Max\n"
                                       "📋 设备状态\n激活锁：ON\n网络锁：无锁\n监管锁：OFF\n");
    formatted += QStringLiteral("📋 查询结果\n保修状态：保修中（有效期内，可享受官方维修服务）\n激活日期：2024-10-02\n保修结束日期：2025-10-01\n"
                                "保修剩余天数：180\n首次开机：2024-09-30\n最近激活：2024-10-02\n最近恢复：2025-01-15\n"
                                "版本/地区：国行 中国大陆 (CH/A)\n运营商：中国移动 China Mobile\n销售人：Apple Store 北京三里屯\n"
                                "系统版本：iOS 18.2\n");
    formatted += QStringLiteral("💎 设备增值服务\nAppleCare：未购买\n备注：以上结果来自官方数据整理，仅供参考，请以实际检测为准。\n"
                                "说明：如需延长保修，可在激活后 60 天内购买 AppleCare+ 服务计划。\n");
    json::object facts{{"model", "iPhone 15 Pro Max"}, {"capacity", "256GB"}, {"color", "原色钛金属"},
                       {"imei", "356789012345678"}, {"imei2", "356789012345686"}, {"device_type", "iPhone"}};
    return json::object{{"success", true}, {"formatted_message", toJsonString(formatted)},
                        {"data", json::object{{"data", std::move(facts)}}}};
}

// The Pictures folder of the bench's own temporary folder.
class Desktop : public ShareDesktopServices
{
public:
    explicit Desktop(QString pictures)
        : m_pictures(std::move(pictures))
    {
    }
    QString picturesFolder() const override { return m_pictures; }

private:
    QString m_pictures;
};

// Saving writes into the temporary folder and the Pictures folder: both are the bench's own for its run.
struct Folders {
    QTemporaryDir dir;
    QByteArray oldTmp = qgetenv("TMPDIR");
    Folders()
    {
        qputenv("TMPDIR", dir.path().toUtf8());
        StubShareMediaService::setDefaultDesktopForTesting(std::make_shared<Desktop>(dir.filePath(QStringLiteral("Pictures"))));
    }
    ~Folders()
    {
        StubShareMediaService::setDefaultDesktopForTesting({});
        if (oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmp);
    }
    void empty()
    {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
    }
};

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

// The page as the warranty tool's dialog shows it.
struct PosterWindow {
    QWidget window;
    WarrantyQueryResultPage *page;
    PosterWindow()
        : page(new WarrantyQueryResultPage(warrantyReply(), QStringLiteral("Apple"), QStringLiteral("C02XK1ABJG5H"), &window))
    {
        window.resize(720, 760);
        page->resize(720, 760);
        window.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
};

QCoro::Task<void> capture(QWidget *widget, qint64 *bytes)
{
    const std::optional<QByteArray> png = co_await captureWidgetPngBytes(widget, 6'000'000, 2200ms, 3.0);
    *bytes = png ? png->size() : 0;
}

void reportCapture(benchmark::State &state, QSize logical, qint64 bytes)
{
    const double ratio = widgetCaptureRatio(QSizeF(logical), 6'000'000, 3.0);
    state.counters["pixels"] = std::ceil(logical.width() * ratio) * std::ceil(logical.height() * ratio);
    state.counters["png_kb"] = double(bytes) / 1024.0;
}

// 100 brands of 29 models each: half nested under their brand, half flat with a parent id; every other model
// tagged for new phones, every tenth brand an accessory one.
json::object categoryReply()
{
    static const char *brands[] = {"苹果", "华为", "小米", "OPPO", "vivo", "荣耀", "三星", "一加", "红米", "手机配件"};
    static const char *series[] = {"iPhone", "Mate", "Redmi K", "Find X", "X", "Magic", "Galaxy S", "Ace", "Note", "数据线"};
    json::array list;
    int id = 1;
    for (int b = 0; b < 100; ++b) {
        const int mainId = id++;
        json::object main{{"id", mainId}, {"parent_id", "0"}, {"for_new_phone", 0},
                          {"name", toJsonString(QString::fromUtf8(brands[b % 10]) + (b >= 10 ? QString::number(b) : QString()))}};
        json::array children;
        for (int m = 0; m < 29; ++m) {
            json::object model{{"id", id++}, {"for_new_phone", m % 2}, {"sort_order", m},
                               {"name", toJsonString(QStringLiteral("%1 %2 Pro").arg(QString::fromUtf8(series[b % 10])).arg(m + 10))}};
            if (m % 2 == 0) {
                children.push_back(std::move(model));
            } else {
                model["parent_id"] = mainId;
                list.push_back(std::move(model));
            }
        }
        main["children"] = std::move(children);
        list.push_back(std::move(main));
    }
    return json::object{{"success", true}, {"data", json::object{{"categories", std::move(list)}}}};
}

const ResponseParser::Keys &listKeys()
{
    static const ResponseParser::Keys keys{"categories", "list", "items", "data"};
    return keys;
}

} // namespace imei_tools_bench
} // namespace

static void BM_WarrantyPosterSave(benchmark::State &state)
{
    benchApp();
    imei_tools_bench::Folders folders;
    imei_tools_bench::PosterWindow shown;
    for (auto _ : state) {
        imei_tools_bench::run(shown.page->savePoster());
        state.PauseTiming();
        folders.empty();
        state.ResumeTiming();
    }
    state.counters["poster_h"] = shown.page->poster()->height();
}
BENCHMARK(BM_WarrantyPosterSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The capture alone, of the poster and of a plain widget of its size.
static void BM_WarrantyPosterCapture(benchmark::State &state)
{
    benchApp();
    imei_tools_bench::PosterWindow shown;
    qint64 bytes = 0;
    for (auto _ : state)
        imei_tools_bench::run(imei_tools_bench::capture(shown.page->poster(), &bytes));
    imei_tools_bench::reportCapture(state, shown.page->poster()->size(), bytes);
}
BENCHMARK(BM_WarrantyPosterCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

static void BM_PlainWidgetCapture(benchmark::State &state)
{
    benchApp();
    imei_tools_bench::PosterWindow shown;
    QWidget plain;
    plain.resize(shown.page->poster()->size());
    plain.show();
    QCoreApplication::processEvents();
    qint64 bytes = 0;
    for (auto _ : state)
        imei_tools_bench::run(imei_tools_bench::capture(&plain, &bytes));
    imei_tools_bench::reportCapture(state, plain.size(), bytes);
}
BENCHMARK(BM_PlainWidgetCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

static void BM_ImeiEntryCategoryTreeAndFilter(benchmark::State &state)
{
    const json::object reply = imei_tools_bench::categoryReply();
    const QString type = state.range(0) ? QStringLiteral("new") : QStringLiteral("used");
    std::size_t mains = 0;
    for (auto _ : state) {
        const json::array list = ResponseParser::extractList(reply, imei_tools_bench::listKeys());
        const json::array tree = ImeiEntry::processCategoriesForProductType(list, type);
        mains = tree.size();
        benchmark::DoNotOptimize(mains);
    }
    state.counters["mains"] = double(mains);
}
BENCHMARK(BM_ImeiEntryCategoryTreeAndFilter)->Arg(0)->Arg(1)->ArgName("new")->Unit(benchmark::kMillisecond);

static void BM_ImeiEntryCategoryExtractList(benchmark::State &state)
{
    const json::object reply = imei_tools_bench::categoryReply();
    for (auto _ : state) {
        const json::array list = ResponseParser::extractList(reply, imei_tools_bench::listKeys());
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_ImeiEntryCategoryExtractList)->Unit(benchmark::kMillisecond);
