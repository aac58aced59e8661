// Reading one inventory page of 1,000 rows, as the backend sends it, into the rows a list shows: the reply is
// parsed, its row list found through the envelope readers and every row's shown fields read through their
// alias keys. This is what a workbench does on every page load, on the UI thread.
#include "core/network/response_parser.h"
#include "core/utils/json_value.h"
#include "features/inventory/inventory_service.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace {

struct InventoryListRow {
    QString id;
    QString title;
    QString imei;
    QString price;
    QString status;
};

QByteArray inventoryReply(int rows)
{
    static const char *brands[] = {"Apple", "华为", "小米", "OPPO", "vivo", "三星", "荣耀"};
    static const char *models[] = {"iPhone 13 Pro", "Mate 60 Pro", "Xiaomi 14", "Find X7", "X100", "Galaxy S24",
                                   "Magic6"};
    static const char *colours[] = {"远峰蓝", "雅川青", "黑色", "白色", "钛灰"};
    QByteArray body = R"({"success":true,"message":"ok","data":{"total":")" + QByteArray::number(rows)
                      + R"(","page":1,"limit":)" + QByteArray::number(rows) + R"(,"has_more":false,"products":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            body += ',';
        const int b = i % 7;
        body += R"({"id":)" + QByteArray::number(900000 + i) + R"(,"product_id":")" + QByteArray::number(900000 + i)
                + R"(","brand":")" + brands[b] + R"(","model":")" + models[b] + R"(","product_name":"",)"
                + R"("color":")" + colours[i % 5] + R"(","storage":")" + QByteArray::number(128 << (i % 3))
                + R"(GB","imei":"35)" + QByteArray::number(1000000000000LL + i * 7919LL) + R"(",)"
                + R"("cost_price":")" + QByteArray::number(1500 + i % 400) + R"(.00","price":)"
                + QByteArray::number(2000 + i % 500) + R"(,"status":"available","product_type":"used",)"
                + R"("category_id":)" + QByteArray::number(10 + b) + R"(,"created_at":"2026-03-0)"
                + QByteArray::number(1 + i % 9) + R"( 10:2)" + QByteArray::number(i % 10) + R"(:00",)"
                + R"("images":["https://img.quindaroz.com/p/)" + QByteArray::number(i) + R"(.jpg"]})";
    }
    body += "]}}";
    return body;
}

std::vector<InventoryListRow> readRows(const QByteArray &body)
{
    std::vector<InventoryListRow> rows;
    const std::optional<json::value> reply = parseJson(body);
    if (!reply)
        return rows;
    const json::array list = ResponseParser::extractList(*reply, InventoryService::inventoryListKeys());
    rows.reserve(list.size());
    for (const json::value &item : list) {
        const json::object &row = objectOrEmpty(item);
        QString title = firstNonEmptyText(row, {"product_name", "name", "title"});
        if (title.isEmpty())
            title = (firstNonEmptyText(row, {"brand", "brand_name"}) + QLatin1Char(' ')
                     + firstNonEmptyText(row, {"model", "model_name"}))
                        .trimmed();
        rows.push_back({firstNonEmptyText(row, {"id", "product_id", "productId"}), title,
                        firstNonEmptyText(row, {"imei", "imei1", "serial_number"}),
                        firstNonEmptyText(row, {"price", "sell_price", "sale_price"}),
                        firstNonEmptyText(row, {"status", "inventory_status"})});
    }
    return rows;
}

void BM_ReadInventoryPageIntoRows(benchmark::State &state)
{
    const QByteArray body = inventoryReply(int(state.range(0)));
    for (auto _ : state) {
        std::vector<InventoryListRow> rows = readRows(body);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != size_t(state.range(0)))
            state.SkipWithError("rows lost");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_ReadInventoryPageIntoRows)->Arg(1000)->Unit(benchmark::kMillisecond);
