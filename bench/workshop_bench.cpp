// The repairs list: one reply of 10,000 repair orders read into the record model and shown in the table, first
// frame included (beside BM_DesktopDataTableBuild10k, the bare table over a ready-made model of the same size, in
// the same run). Budget: at most 50 ms and at most twice the bare table.
//
// Measured: see src/desktop/workshop/README.md, "Repairs, trade-ins, staff and recently deleted".
#include "bench_app.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/workshop/workshop_columns.h"

#include <QPixmap>

#include <memory>
#include <benchmark/benchmark.h>

namespace {
namespace workshop_bench {

const char *const kModels[] = {"iPhone 13", "iPhone 14 Pro", "华为 Mate 50", "小米 13", "OPPO Reno 9", "vivo X90"};
const char *const kFaults[] = {"屏幕碎裂", "电池续航差，需更换电池", "充电口接触不良", "摔后无法开机"};
const char *const kStatuses[] = {"pending", "waiting", "completed", "cancelled"};

json::object repairsReply()
{
    json::array repairs;
    for (int i = 0; i < 10000; ++i)
        repairs.push_back(json::object{{"id", 100000 + i},
                                       {"repair_no", "WX20260316" + std::to_string(100000 + i)},
                                       {"customer_name", "客户" + std::to_string(i)},
                                       {"customer_phone", "139" + std::to_string(10000000 + i * 7)},
                                       {"device_model", kModels[i % 6]},
                                       {"fault_desc", kFaults[i % 4]},
                                       {"estimated_cost", std::to_string(80 + i % 600) + ".00"},
                                       {"status", kStatuses[i % 4]},
                                       {"created_at", "2026-03-16 10:20:00"}});
    return json::object{{"success", true}, {"data", json::object{{"repairs", std::move(repairs)}, {"total", 10000}}}};
}

void BM_RepairReplyShown10k(benchmark::State &state)
{
    benchApp();
    const json::object reply = repairsReply();
    QPixmap frame(1200, 720);
    for (auto _ : state) {
        state.PauseTiming();
        json::object decoded = reply; // what the API client hands over
        state.ResumeTiming();
        json::array rows = workshop::repairRowsOf(std::move(decoded));
        auto model = std::make_unique<DesktopRecordTableModel>(workshop::repairColumns());
        auto table = std::make_unique<DesktopDataTable>(model->tableColumns());
        table->setModel(model.get());
        model->setRows(std::move(rows));
        table->resize(1200, 720);
        table->show();
        table->render(&frame);
        benchmark::DoNotOptimize(frame);
        // Taking the list down again is no part of showing it (the bare table's model outlives its loop too).
        state.PauseTiming();
        table.reset();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RepairReplyShown10k)->Unit(benchmark::kMillisecond);

} // namespace workshop_bench
} // namespace
