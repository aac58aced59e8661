// The recently-deleted list as it pages: appending page 1 (20 logs) to an empty list, beside appending page
// 101 to a list already holding 2,000 logs, each followed by scrolling to the end and painting the cards. The
// cards read their records only when painted, so the late page must cost about what the first one does:
// within 16 ms and within twice the first page's time, in the same run.
#include "bench_app.h"
#include "core/utils/json_value.h"
#include "features/account/presentation/deletion_log_cards.h"

#include <QListView>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include <memory>

namespace deletion_log_cards_bench {

constexpr int kPageSize = 20;

json::array page(int number)
{
    static const char *const types[] = {"product", "customer", "supplier", "repair", "recycle", "debt", "finance", "staff"};
    json::array records;
    for (int i = 0; i < kPageSize; ++i) {
        const int n = (number - 1) * kPageSize + i;
        json::object record;
        record["id"] = 9000 + n;
        record["entity_type"] = types[n % 8];
        record["entity_id"] = 500 + n;
        record["entity_title"] = toJsonString(QStringLiteral("iPhone 13 128G 蓝色 #%1").arg(n));
        record["entity_summary"] = "删除前的记录，保留 30 天";
        record["status"] = n % 5 ? "active" : "restored";
        record["created_at"] = "2026-12-11 10:10:00";
        record["operator_type"] = n % 3 ? "owner" : "staff";
        record["operator_name"] = "演示店主";
        record["client_source"] = n % 2 ? "desktop" : "miniapp";
        records.push_back(std::move(record));
    }
    return records;
}

// Appends page `number` (after `number - 1` pages already held, outside the measurement), scrolls to the end
// and paints the visible cards.
void appendPage(benchmark::State &state, int number)
{
    QWidget context;
    std::vector<json::array> earlier;
    for (int p = 1; p < number; ++p)
        earlier.push_back(page(p));
    const json::array next = page(number);
    QPixmap frame(900, 640);
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<DeletionLogListModel>();
        json::array held;
        for (const json::array &records : earlier)
            for (const json::value &record : records)
                held.push_back(record);
        model->setRecords(std::move(held));
        // The list as DeletionLogsPage sets it up.
        auto view = std::make_unique<QListView>();
        DeletionLogCardDelegate delegate(&context);
        view->setModel(model.get());
        view->setItemDelegate(&delegate);
        view->setUniformItemSizes(false);
        view->setWordWrap(true);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setMouseTracking(true);
        view->setSelectionMode(QAbstractItemView::NoSelection);
        view->resize(900, 640);
        view->show();
        view->scrollToBottom();
        view->viewport()->render(&frame);
        state.ResumeTiming();

        model->appendRecords(next);
        view->scrollToBottom();
        view->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);

        // Taking the list down (its records, the view) is not part of appending a page.
        state.PauseTiming();
        view.reset();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["held"] = (number - 1) * kPageSize;
}

void BM_DeletionLogsAppendPage1(benchmark::State &state)
{
    appendPage(state, 1);
}
BENCHMARK(BM_DeletionLogsAppendPage1)->Unit(benchmark::kMillisecond);

void BM_DeletionLogsAppendPage101(benchmark::State &state)
{
    appendPage(state, 101);
}
BENCHMARK(BM_DeletionLogsAppendPage101)->Unit(benchmark::kMillisecond);

} // namespace deletion_log_cards_bench
