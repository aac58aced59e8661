// Bookkeeping and partners: the ledger search over 10,000 loaded records beside a bare QString::contains over
// the same prepared texts; a 10,000-record ledger reply read into the table model and shown (beside
// BM_DesktopDataTableBuild10k); the customer picker's search over 5,000 prepared rows (beside filterProducts of
// search_matcher_bench.cpp).
//
// Measured (RelWithDebInfo, offscreen, on a machine shared with other builds): see
// src/desktop/finance/README.md, "Bookkeeping and partners".
#include "bench_app.h"
#include "desktop/finance/finance_ledger_view.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_picker_dialog.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"

#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {
namespace finance_bench {

const char *const kCategories[] = {"销售利润", "维修收入", "进货成本", "房租", "水电费", "员工工资", "维修配件"};
const char *const kNotes[] = {"手机销售利润", "换屏维修", "进货：二手苹果机", "门店房租", "电费、水费", "屏幕总成、电池"};

// 10,000 records in day groups of 30, as the ledger endpoint answers them.
json::object ledgerReply()
{
    json::array days;
    int id = 1;
    for (int day = 0; day < 334 && id <= 10000; ++day) {
        json::array records;
        for (int i = 0; i < 30 && id <= 10000; ++i, ++id)
            records.push_back(json::object{{"id", id},
                                           {"type", id % 3 == 0 ? "expense" : "income"},
                                           {"category", "rent"},
                                           {"category_name", kCategories[id % 7]},
                                           {"amount", QString::number(50 + (id * 37) % 4000, 'f', 2).toStdString()},
                                           {"notes", kNotes[id % 6]},
                                           {"record_date", "2024-02-10"},
                                           {"is_auto", id % 4 == 0 ? 1 : 0}});
        days.push_back(json::object{{"date", "2024-02-10"}, {"records", std::move(records)}});
    }
    return json::object{{"success", true}, {"data", json::object{{"days", std::move(days)}, {"total", 10000}}}};
}

const QStringList &preparedLedgerTexts()
{
    static const QStringList texts = [] {
        QStringList list;
        for (const json::value &record : finance::readLedgerPage(ledgerReply(), 1).records)
            list << finance::searchTextOf(record.as_object());
        return list;
    }();
    return texts;
}

void BM_FinanceLedgerSearch10k(benchmark::State &state)
{
    const QStringList &texts = preparedLedgerTexts();
    const QString keyword = QStringLiteral("房租");
    for (auto _ : state) {
        const std::vector<int> visible = finance::filterSearchTexts(texts, keyword);
        benchmark::DoNotOptimize(visible.data());
    }
}
BENCHMARK(BM_FinanceLedgerSearch10k)->Unit(benchmark::kMillisecond);

// The floor: the same prepared texts searched by a bare loop.
void BM_FinanceLedgerSearch10kBareContains(benchmark::State &state)
{
    const QStringList &texts = preparedLedgerTexts();
    const QString keyword = QStringLiteral("房租");
    for (auto _ : state) {
        int matched = 0;
        for (const QString &text : texts)
            matched += text.contains(keyword) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
}
BENCHMARK(BM_FinanceLedgerSearch10kBareContains)->Unit(benchmark::kMillisecond);

// What a reset load does with a reply of 10,000 records: read the day groups, prepare each row's search text,
// fill the table model and paint the table's first frame.
void BM_FinanceLedgerReplyShown10k(benchmark::State &state)
{
    benchApp();
    const json::object reply = ledgerReply();
    QPixmap frame(1200, 720);
    for (auto _ : state) {
        state.PauseTiming();
        json::object decoded = reply; // what the API client hands over
        state.ResumeTiming();
        finance::LedgerPage page = finance::readLedgerPage(std::move(decoded), 1);
        QStringList texts;
        texts.reserve(qsizetype(page.records.size()));
        for (const json::value &record : page.records)
            texts << finance::searchTextOf(record.as_object());
        DesktopRecordTableModel model(financeLedgerColumns(std::make_shared<const bool>(true)));
        DesktopDataTable table(model.tableColumns());
        table.setModel(&model);
        model.setRows(page.records);
        table.resize(1200, 720);
        table.show();
        table.render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_FinanceLedgerReplyShown10k)->Unit(benchmark::kMillisecond);

void BM_CustomerPickerSearch5k(benchmark::State &state)
{
    const char *const surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    json::array rows;
    for (int i = 0; i < 5000; ++i)
        rows.push_back(json::object{{"id", i},
                                    {"name", std::string(surnames[i % 10]) + "客户" + std::to_string(i)},
                                    {"phone", "139" + std::to_string(10000000 + i * 7)}});
    PartnerSearchIndex index(
        [](const json::object &row) {
            json::array values;
            for (std::string_view key : {"name", "customer_name", "phone", "mobile"}) {
                const json::value *value = row.if_contains(key);
                values.push_back(value ? *value : json::value());
            }
            return values;
        },
        [](const json::object &row) { return valueText(row.if_contains("id")); });
    index.setRows(rows); // every row prepared once, as its page arrives
    const QString keyword = QStringLiteral("张客户12");
    for (auto _ : state) {
        const std::vector<int> visible = index.filter(keyword);
        benchmark::DoNotOptimize(visible.data());
    }
}
BENCHMARK(BM_CustomerPickerSearch5k)->Unit(benchmark::kMillisecond);

} // namespace finance_bench
} // namespace
