// Reading a large inventory page: bytes as they come off the wire to the reply record and its row list,
// through the same path the backend client uses. Also the loose-JSON repair path, for a page of the same size
// whose rows lack the comma after a text value, and a hostile body that the repair cannot mend: one string of
// escaped quotes that never closes, read beside a strict parse of a clean body of the same size.
#include "core/network/api_reply.h"
#include "core/network/loose_json.h"
#include "core/network/response_parser.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

namespace {

// About 1.2 MB for 5,000 rows, in the shape of get-inventory.php.
QByteArray inventoryPage(int rows, bool dropCommas)
{
    QByteArray page = R"({"success":1,"message":"ok","data":{"total":)" + QByteArray::number(rows)
                      + R"(,"has_more":true,"list":[)";
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            page += ',';
        const QByteArray id = QByteArray::number(9007199254740000LL + i);
        const QByteArray sep = dropCommas ? " " : ",";
        page += R"({"id":)" + id + R"(,"inventory_id":")" + id + R"(","brand":"苹果")" + sep
                + R"("model":"iPhone 15 Pro Max","storage":"256GB","color":"原色钛金属")" + sep
                + R"("imei":"35)" + QByteArray::number(1000000000000LL + i) + R"(","condition":"95新")" + sep
                + R"("cost_price":5200.5,"retail_price":6299,"status":"in_stock"})";
    }
    page += "]}}";
    return page;
}

void BM_ReadInventoryPage(benchmark::State &state)
{
    const QByteArray page = inventoryPage(int(state.range(0)), false);
    for (auto _ : state) {
        boost::json::object reply = ApiReply::normalize(page);
        const boost::json::array rows = ResponseParser::extractList(std::move(reply));
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
    state.counters["page_bytes"] = double(page.size());
}
BENCHMARK(BM_ReadInventoryPage)->Arg(5000)->Unit(benchmark::kMillisecond);

// The parse alone, for comparison with the whole reading path.
void BM_ParseInventoryPage(benchmark::State &state)
{
    const QByteArray page = inventoryPage(int(state.range(0)), false);
    for (auto _ : state) {
        boost::json::value value = boost::json::parse(boost::json::string_view(page.constData(), page.size()));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ParseInventoryPage)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ReadLooseInventoryPage(benchmark::State &state)
{
    const QByteArray page = inventoryPage(int(state.range(0)), true);
    for (auto _ : state) {
        boost::json::object reply = ApiReply::normalize(page);
        const boost::json::array rows = ResponseParser::extractList(std::move(reply));
        if (rows.size() != std::size_t(state.range(0)))
            state.SkipWithError("the loose page did not read");
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ReadLooseInventoryPage)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RepairLooseText(benchmark::State &state)
{
    const QByteArray page = inventoryPage(int(state.range(0)), true);
    const std::string_view text(page.constData(), std::size_t(page.size()));
    for (auto _ : state) {
        auto repaired = LooseJson::repair(text);
        benchmark::DoNotOptimize(repaired);
    }
    state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_RepairLooseText)->Arg(5000)->Unit(benchmark::kMillisecond);

// "{\"" and `pairs` times the escaped quote \" then "}": no string ever closes (128 KB at 65,536 pairs).
QByteArray escapedQuoteBody(int pairs, bool closed)
{
    QByteArray body = closed ? QByteArray(R"({"a":")") : QByteArray("{\"");
    body.reserve(body.size() + 2 * pairs + 3);
    for (int i = 0; i < pairs; ++i)
        body += "\\\"";
    body += closed ? "\"}" : "}";
    return body;
}

void BM_ReadUnclosedEscapedQuotes(benchmark::State &state)
{
    const QByteArray body = escapedQuoteBody(int(state.range(0)), false);
    for (auto _ : state) {
        boost::json::object reply = ApiReply::normalize(body);
        if (reply.at("success").as_bool())
            state.SkipWithError("the hostile body read as a reply");
        benchmark::DoNotOptimize(reply);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["body_bytes"] = double(body.size());
}
BENCHMARK(BM_ReadUnclosedEscapedQuotes)->Arg(65536)->Unit(benchmark::kMicrosecond);

// The same bytes closed into a well-formed object: the strict parse the hostile body is measured against.
void BM_ParseClosedEscapedQuotes(benchmark::State &state)
{
    const QByteArray body = escapedQuoteBody(int(state.range(0)), true);
    for (auto _ : state) {
        boost::json::value value = boost::json::parse(boost::json::string_view(body.constData(), body.size()));
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["body_bytes"] = double(body.size());
}
BENCHMARK(BM_ParseClosedEscapedQuotes)->Arg(65536)->Unit(benchmark::kMicrosecond);

} // namespace
