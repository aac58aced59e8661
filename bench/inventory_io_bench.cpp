// The inventory export's two heavier client-side steps, each beside its baseline in the same run:
// - the table picture of 60 rows x 20 columns with its PNG, against encoding a blank PNG of the same pixel size
//   (budget: 150 ms, and at most 2x the blank encoding);
// - the category tree folded from 10,000 facet entries, against parsing the same reply's JSON (budget: 20 ms).
#include "bench_app.h"
#include "desktop/inventory_io/inventory_io_category_tree.h"
#include "desktop/inventory_io/inventory_io_export_preview_data.h"
#include "desktop/inventory_io/inventory_io_table_image.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>

namespace {
namespace inventory_io_bench {

json::object exportData(int rows, int columns)
{
    static const char *const headers[] = {"类型", "品牌", "型号", "IMEI", "颜色", "容量", "成色", "电池", "进货价",
                                          "零售价", "销售价", "调货价", "供应商", "入库时间", "出售时间", "状态",
                                          "数量", "备注", "门店", "条码"};
    json::array head;
    for (int c = 0; c < columns; ++c)
        head.push_back(headers[c % 20]);
    json::array table;
    for (int r = 0; r < rows; ++r) {
        json::array row;
        for (int c = 0; c < columns; ++c)
            row.push_back(json::string(("iPhone 15 Pro Max 原色钛金属 " + std::to_string(r * columns + c)).c_str()));
        table.push_back(std::move(row));
    }
    json::object data;
    data["headers"] = std::move(head);
    data["rows"] = std::move(table);
    data["count"] = rows;
    data["meta_lines"] = json::array{"导出范围：在库 · 全部 · 按时间", "合计：60 条 · 零售合计 ¥360000.00"};
    data["store_name"] = "Quindaroz 演示店";
    data["filename"] = "库存导出.xlsx";
    return data;
}

std::string facetReply(int entries)
{
    json::array products;
    for (int i = 0; i < entries; ++i) {
        json::object item;
        item["category_id"] = 1000 + i % 800;
        item["category_name"] = "型号 " + std::to_string(i % 800);
        item["parent_category_name"] = "品牌 " + std::to_string(i % 40);
        item["product_type"] = i % 3 == 0 ? "used" : i % 3 == 1 ? "new" : "accessory";
        item["stock_quantity"] = 1 + i % 5;
        products.push_back(std::move(item));
    }
    json::object data;
    data["products"] = std::move(products);
    json::object reply;
    reply["success"] = true;
    reply["data"] = std::move(data);
    return json::serialize(reply);
}

} // namespace inventory_io_bench
} // namespace

static void BM_InventoryIoTableImagePng(benchmark::State &state)
{
    benchApp();
    const ExportPreviewData data(inventory_io_bench::exportData(60, 20));
    for (auto _ : state) {
        const QByteArray png = inventory_io::renderTablePng(data);
        benchmark::DoNotOptimize(png.size());
    }
    state.counters["pixels"] = double(inventory_io::planTableImage(data).pixelSize.width()) *
                               inventory_io::planTableImage(data).pixelSize.height();
}
BENCHMARK(BM_InventoryIoTableImagePng)->Unit(benchmark::kMillisecond);

// The baseline: a white picture of the same pixel size, encoded the same way.
static void BM_InventoryIoBlankPng(benchmark::State &state)
{
    benchApp();
    const QSize size = inventory_io::planTableImage(ExportPreviewData(inventory_io_bench::exportData(60, 20))).pixelSize;
    for (auto _ : state) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QByteArray bytes = inventory_io::encodeTablePng(image);
        benchmark::DoNotOptimize(bytes.size());
    }
}
BENCHMARK(BM_InventoryIoBlankPng)->Unit(benchmark::kMillisecond);

static void BM_InventoryIoCategoryTree(benchmark::State &state)
{
    const std::string text = inventory_io_bench::facetReply(int(state.range(0)));
    const json::object reply = json::parse(text).as_object();
    for (auto _ : state) {
        const inventory_io::CategoryTree tree =
            inventory_io::buildCategoryTree(inventory_io::facetProductsOf(reply, QStringLiteral("used")));
        benchmark::DoNotOptimize(tree.size());
    }
}
BENCHMARK(BM_InventoryIoCategoryTree)->Arg(10000)->Unit(benchmark::kMillisecond);

// The baseline: parsing the same facet reply.
static void BM_InventoryIoFacetReplyParse(benchmark::State &state)
{
    const std::string text = inventory_io_bench::facetReply(int(state.range(0)));
    for (auto _ : state) {
        json::value value = json::parse(text);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_InventoryIoFacetReplyParse)->Arg(10000)->Unit(benchmark::kMillisecond);
