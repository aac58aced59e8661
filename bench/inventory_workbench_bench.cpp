// The desktop inventory workbench's two hot paths, each beside its baseline in the same run:
// - one reply of 10,000 stock rows normalised, grouped (new phones by model) and given their pictures, against
//   only reading the same reply into rows; at most 3x the baseline and under 50 ms;
// - page 500 (20 rows) appended to the workbench's table model and the view repainted, against appending the
//   same page to a bare hand-written model in the same shown table; at most 2x and under 2 ms.
// Both append cases take the 10,000-row list down outside the measurement. The page-500 cases paint in the
// client's look (BenchAppLook: its fonts, Chinese family first), as the app does. Figures:
// src/desktop/inventory/README.md, "The desktop inventory workbench".
#include "bench_app.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/inventory/inventory_table_columns.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "features/inventory/inventory_list_reply.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <vector>

namespace inventory_workbench_bench {

json::object stockRow(int i)
{
    static const char *types[] = {"used", "new", "accessory", "used"};
    json::object row;
    row["id"] = 100000 + i;
    row["product_id"] = std::to_string(100000 + i);
    const char *type = types[i % 4];
    row["product_type"] = type;
    row["brand"] = i % 7 ? "Apple" : "华为";
    row["model"] = toJsonString(QStringLiteral("iPhone %1").arg(12 + i % 5));
    row["category_id"] = std::to_string(10 + i % 5);
    row["parent_category_id"] = "1";
    row["name"] = toJsonString(QStringLiteral("Apple iPhone %1 256G #%2").arg(12 + i % 5).arg(i));
    row["color"] = "黑色";
    row["storage"] = "256G";
    row["imei"] = toJsonString(QStringLiteral("35%1").arg(8812345678900LL + i * 7919LL));
    row["quantity"] = type == std::string_view("accessory") ? 12 : 1;
    row["cost_price"] = "4800.00";
    row["retail_price"] = toJsonString(QString::number(5000 + i % 997));
    row["images"] = toJsonString(QStringLiteral("[{\"url\": \"products/p%1.png\"}]").arg(i % 60, 2, 10, QLatin1Char('0')));
    row["created_at"] = "2026-01-20 19:09:00";
    return row;
}

const std::string &replyText()
{
    static const std::string text = [] {
        json::array rows;
        for (int i = 0; i < 10000; ++i)
            rows.push_back(stockRow(i));
        json::object data;
        data["products"] = std::move(rows);
        data["has_more"] = true;
        json::object reply;
        reply["success"] = true;
        reply["data"] = std::move(data);
        return json::serialize(reply);
    }();
    return text;
}

json::array readRows()
{
    const json::object reply = parseJson(std::string_view(replyText()))->as_object();
    return InventoryListReply::items(reply);
}

// A display row as the workbench holds it: its picture found once.
json::object shownRow(int i)
{
    json::object row = stockRow(i);
    InventoryRows::rememberImage(row);
    return row;
}

json::array page(int number)
{
    json::array rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back(shownRow((number - 1) * 20 + i));
    return rows;
}

class BareModel : public QAbstractTableModel
{
public:
    void appendRows(const json::array &rows)
    {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(rows.size()) - 1);
        for (const json::value &value : rows) {
            const json::object &r = value.get_object();
            m_rows.push_back({InventoryRows::titleOf(r), QStringLiteral("二手"), QStringLiteral("¥") + firstNonEmptyText(r, {"retail_price"}),
                              QString::number(InventoryRows::qty(r)), firstNonEmptyText(r, {"created_at"})});
            m_pictures.push_back(firstNonEmptyText(r, {"_image"}));
        }
        endInsertRows();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The same cells as the workbench's: a thumbnail before the product and the five row actions.
        if (role == DesktopDataTable::ThumbnailRole)
            return index.column() == 0 ? QVariant(m_pictures[size_t(index.row())]) : QVariant();
        if (role == DesktopDataTable::ActionsRole)
            return index.column() == 5 ? QVariant::fromValue(m_actions) : QVariant();
        if (role != Qt::DisplayRole || index.column() >= 5)
            return {};
        return m_rows[size_t(index.row())][size_t(index.column())];
    }

private:
    std::vector<std::array<QString, 5>> m_rows;
    std::vector<QString> m_pictures;
    QList<DesktopChipSpec> m_actions{DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除")),
                                     DesktopChipSpec::details(QStringLiteral("detail"), QStringLiteral("详细")),
                                     DesktopChipSpec::details(QStringLiteral("promote"), QStringLiteral("推广")),
                                     DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑")),
                                     DesktopChipSpec::edit(QStringLiteral("sell"), QStringLiteral("出库"))};
};

QList<DesktopRecordColumn> benchColumns()
{
    QList<DesktopRecordColumn> list = inventoryTableColumns(false, true);
    list.append(inventoryActionColumn(false, [](const json::object &) {
        return QStringList{QStringLiteral("删除"), QStringLiteral("详细"), QStringLiteral("推广"), QStringLiteral("编辑"), QStringLiteral("出库")};
    }));
    return list;
}

// 499 pages already shown; page 500 arrives, the view follows it to the end and repaints.
// `appendEarlierDirectly`: the 499 earlier pages go in through the model itself, not through `append` (which
// the repaint-only case leaves empty).
template<typename Model>
void appendPage500(benchmark::State &state, const std::function<void(Model &, const json::array &)> &append,
                   bool appendEarlierDirectly = false)
{
    const json::array earlier = [] {
        json::array rows;
        for (int i = 0; i < 499 * 20; ++i)
            rows.push_back(shownRow(i));
        return rows;
    }();
    const json::array last = page(500);
    QPixmap frame(1200, 720);
    // The thumbnails are asked for as in the app, where the storage behind the image cache is always open;
    // without it every request fails and logs, a cost the app never pays. Their loads start after the paint
    // (the loader's zero-time batch, which no event loop runs here) and would meet a closed local port.
    QTemporaryDir storage;
    ApiClient::instance().setBaseUrlForTesting(QStringLiteral("http://127.0.0.1:1"));
    QCoro::waitFor(AppStorage::initForTesting(storage.path(), std::make_unique<MemorySecretStore>()));
    // The texts are shaped and drawn in the fonts the app shows them in.
    const BenchAppLook look;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        auto table = std::make_unique<DesktopDataTable>(DesktopRecordTableModel(benchColumns()).tableColumns());
        table->setModel(model.get());
        table->resize(1200, 720);
        table->show();
        if (appendEarlierDirectly)
            model->appendRows(earlier);
        else
            append(*model, earlier);
        table->view()->scrollToBottom();
        table->view()->viewport()->render(&frame);
        state.ResumeTiming();
        append(*model, last);
        table->view()->scrollToBottom();
        table->view()->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
        // Taking the 10,000-row list down is not part of appending a page.
        state.PauseTiming();
        table.reset();
        model.reset();
        state.ResumeTiming();
    }
    AppStorage::resetForTesting();
}

struct RecordModel : DesktopRecordTableModel {
    RecordModel()
        : DesktopRecordTableModel(benchColumns())
    {
    }
};

} // namespace inventory_workbench_bench

static void BM_InventoryReplyReadIntoRows(benchmark::State &state)
{
    for (auto _ : state) {
        json::array rows = inventory_workbench_bench::readRows();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_InventoryReplyReadIntoRows)->Unit(benchmark::kMillisecond);

static void BM_InventoryReplyNormaliseGroupAndPictures(benchmark::State &state)
{
    for (auto _ : state) {
        json::array rows = inventory_workbench_bench::readRows();
        json::array normalised;
        for (const json::value &row : rows)
            normalised.push_back(InventoryRows::normalizeInventoryRow(row.get_object()));
        // As the workbench does: the normalised page is moved into its display rows.
        json::array display = InventoryRows::buildDisplayItems(std::move(normalised), QStringLiteral("all"));
        for (json::value &row : display)
            InventoryRows::rememberImage(row.as_object());
        benchmark::DoNotOptimize(display);
    }
}
BENCHMARK(BM_InventoryReplyNormaliseGroupAndPictures)->Unit(benchmark::kMillisecond);

// The same steps without reading the reply: the rows are read, and the results dropped, outside the timing
// (the workbench keeps both). The budget of under 50 ms is for these steps.
static void BM_InventoryRowsNormaliseGroupAndPictures(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        json::array rows = inventory_workbench_bench::readRows();
        state.ResumeTiming();
        json::array normalised;
        for (const json::value &row : rows)
            normalised.push_back(InventoryRows::normalizeInventoryRow(row.get_object()));
        json::array display = InventoryRows::buildDisplayItems(std::move(normalised), QStringLiteral("all"));
        for (json::value &row : display)
            InventoryRows::rememberImage(row.as_object());
        benchmark::DoNotOptimize(display);
        state.PauseTiming();
        display = json::array();
        rows = json::array();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InventoryRowsNormaliseGroupAndPictures)->Unit(benchmark::kMillisecond);

static void BM_InventoryPage500BareModel(benchmark::State &state)
{
    benchApp();
    inventory_workbench_bench::appendPage500<inventory_workbench_bench::BareModel>(
        state, [](inventory_workbench_bench::BareModel &model, const json::array &rows) { model.appendRows(rows); });
}
BENCHMARK(BM_InventoryPage500BareModel)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the two above cost without the append: the same view, scrolled to the end and painted once more. The
// append itself is a small part of either; painting the visible rows is most of it.
static void BM_InventoryPage500RepaintOnly(benchmark::State &state)
{
    benchApp();
    inventory_workbench_bench::appendPage500<inventory_workbench_bench::RecordModel>(
        state, [](inventory_workbench_bench::RecordModel &, const json::array &) {}, true);
}
BENCHMARK(BM_InventoryPage500RepaintOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_InventoryPage500WorkbenchModel(benchmark::State &state)
{
    benchApp();
    inventory_workbench_bench::appendPage500<inventory_workbench_bench::RecordModel>(
        state, [](inventory_workbench_bench::RecordModel &model, const json::array &rows) { model.appendRows(rows); });
}
BENCHMARK(BM_InventoryPage500WorkbenchModel)->Unit(benchmark::kMillisecond)->Iterations(20);
