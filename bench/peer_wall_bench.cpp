// The peer trading views' work per page, each beside its baseline in the same run:
// - normalising, merging and grouping 5,000 shop products against getProductDisplayName over the same 5,000
//   (at most 1.2x);
// - removing peer prices from a 1,000-row wall page against parsing that page's JSON (at most 2x);
// - a grid of 5,000 cards (model reset, one scroll page) against a DesktopDataTable of 5,000 rows (at most 2x;
//   reset at most 50 ms, a page at most 16 ms).
#include "bench_table.h"
#include "core/product/product_display.h"
#include "core/utils/json_value.h"
#include "desktop/peer/peer_card_grid.h"
#include "desktop/peer/peer_cards.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "features/shop/data/peer_wall_records.h"
#include "features/shop/data/shop_pagination.h"
#include "features/shop/data/shop_product_records.h"

#include <QPixmap>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace peer_wall_bench {

// Builds the rows in memory from the index alone, so two calls with the same count give equal rows
// and the merge case and its baseline work on the same data. The ids start at 500000 and never
// repeat, so a merge by id finds no duplicates within the page.
json::array shopRows(int count)
{
    static const char *const brands[] = {"Apple", "华为", "小米", "OPPO", "vivo"};
    json::array rows;
    for (int i = 0; i < count; ++i) {
        json::object row;
        row["id"] = 500000 + i;
        row["brand"] = brands[i % 5];
        // 40 is a multiple of 5, so a model name always comes with the same brand: rows 7, 47 and
        // 87 are all "Model 7" under brands[2]. Changing one modulus alone could split a model
        // over several brands and change how much there is to group.
        row["model"] = toJsonString(QStringLiteral("Model %1").arg(i % 40));
        // Every third row is new, 1,667 of 5,000, and these fall on all 40 models because 3 and 40
        // share no factor. The quantity below follows the same remainder, so each new row has
        // quantity 1 and the used ones 2 or 3.
        row["product_type"] = i % 3 == 0 ? "new" : "used";
        row["storage"] = "256G";
        row["color"] = "蓝色";
        row["condition_level"] = i % 3 == 0 ? "全新" : "95新";
        row["retail_price"] = toJsonString(QString::number(3000 + i % 997));
        row["transfer_price"] = toJsonString(QString::number(2800 + i % 997));
        row["quantity"] = 1 + i % 3;
        row["category_id"] = 100 + i % 40;
        row["category_name"] = toJsonString(QStringLiteral("Model %1").arg(i % 40));
        row["parent_category_id"] = 10 + i % 5;
        row["parent_category_name"] = brands[i % 5];
        row["images"] = json::array{toJsonString(QStringLiteral("products/p%1.png").arg(1 + i % 30))};
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns text and not rows, because the parse baseline needs the bytes; the other wall cases
// parse this same text, so all of them start from one shape of page.
QByteArray wallPageJson(int count)
{
    json::array rows;
    for (int i = 0; i < count; ++i) {
        json::object row;
        row["id"] = 900000 + i;
        row["user_id"] = 30000 + i % 50;
        row["shop_name"] = "城南数码";
        row["shop_address"] = "陕西省西安市碑林区南大街 18 号";
        row["model"] = "iPhone 14 Pro";
        row["brand"] = "Apple";
        row["storage"] = "256G";
        row["retail_price"] = "5599";
        row["wholesale_price"] = "5200";
        row["transfer_price"] = "5100";
        // Rows 0, 4, 8 and so on carry 0 and the rest 1, so a page of 1,000 has 250 rows flagged 0
        // and both values turn up throughout the run.
        row["canViewPeerPrice"] = i % 4 ? 1 : 0;
        // The peer price is also put inside a nested object and inside a list within that object,
        // and the specs text below has it as one line among others. A removal that looked only at
        // the top-level fields would do less work than this page is meant to ask for.
        row["detail"] = json::object{{"peer_price", 5000}, {"color", "暗紫色"}, {"list", json::array{json::object{{"transfer", 1}}}}};
        row["specs"] = "容量: 256G\n同行价: 5200\n颜色: 暗紫色";
        row["images"] = json::array{"https://img.quindaroz.com/a.png", "https://img.quindaroz.com/b.png"};
        row["created_at"] = "2026-01-20 10:12:00";
        rows.push_back(std::move(row));
    }
    json::object data{{"list", std::move(rows)}, {"has_more", true}, {"permissions", json::object{{"can_view_peer_price", "yes"}}}};
    return toJsonBytes(json::object{{"success", true}, {"data", std::move(data)}});
}

json::array wallItems(int count)
{
    // The reply is an object of its own, not a reference into the temporary parse result, so it
    // stays valid while the rows are read from it.
    const json::object reply = parseJson(wallPageJson(count))->as_object();
    json::array items;
    for (const json::value &row : peer_wall::parseRows(reply))
        items.push_back(peer_wall::normalizeProduct(row.as_object(), true));
    return items;
}

} // namespace peer_wall_bench

static void BM_ShopProductsNormaliseMergeGroup5k(benchmark::State &state)
{
    // Built once and shared as const: each iteration hands over the same page without copying
    // 5,000 rows inside the timing, and none can change it for the next.
    const auto rows = std::make_shared<const json::array>(peer_wall_bench::shopRows(5000));
    for (auto _ : state) {
        // As the shop view does on a first page: the page's rows normalised into a new list (which keeps the
        // page), merged by id, and the display list built over it.
        auto list = std::make_shared<shop_records::ShopProductList>();
        list->merge(shop_records::ShopProductList::normalize(rows));
        benchmark::DoNotOptimize(shop_records::groupNewPhones(std::move(list)));
    }
}
BENCHMARK(BM_ShopProductsNormaliseMergeGroup5k)->Unit(benchmark::kMillisecond);

// The baseline: the display name of each of the same 5,000 products.
static void BM_ShopProductsDisplayNameBaseline5k(benchmark::State &state)
{
    const json::array rows = peer_wall_bench::shopRows(5000);
    // One iteration covers all 5,000 rows, as in the merge case, so the two times can be divided
    // directly.
    for (auto _ : state)
        for (const json::value &row : rows)
            benchmark::DoNotOptimize(getProductDisplayName(row.as_object()));
}
BENCHMARK(BM_ShopProductsDisplayNameBaseline5k)->Unit(benchmark::kMillisecond);

static void BM_WallPeerPriceRemoval1k(benchmark::State &state)
{
    const json::object reply = parseJson(peer_wall_bench::wallPageJson(1000))->as_object();
    // Parsing is done before the loop, so only the permission check and the removal are timed. The
    // rows are const and keep their peer prices, so every iteration has the same prices to remove.
    const json::array rows = peer_wall::parseRows(reply);
    for (auto _ : state)
        for (const json::value &row : rows)
            benchmark::DoNotOptimize(peer_wall::sanitizeSource(row.as_object(), peer_wall::rowCanViewPeerPrice(row.as_object(), false)));
}
BENCHMARK(BM_WallPeerPriceRemoval1k)->Unit(benchmark::kMillisecond);

// The baseline: parsing the page's JSON text.
static void BM_WallPageParseBaseline1k(benchmark::State &state)
{
    const QByteArray bytes = peer_wall_bench::wallPageJson(1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson(bytes));
}
BENCHMARK(BM_WallPageParseBaseline1k)->Unit(benchmark::kMillisecond);

static void BM_WallGridReset5k(benchmark::State &state)
{
    const json::array items = peer_wall_bench::wallItems(5000);
    PeerCardGridLayout layout;
    layout.columns = &peer_wall::gridColumns;
    layout.textHeight = 112;
    layout.maxTile = 480;
    PeerCardGrid grid(layout, &peer_cards::paintWallCard, &peer_cards::wallPicture);
    grid.resize(1400, 800);
    grid.show();
    // Taken after the resize and show, so that the frame has the size of the viewport as laid out
    // in the window. It is allocated once, outside the timing.
    QPixmap frame(grid.viewport()->size());
    for (auto _ : state) {
        grid.setItems(items);
        // Lays the cards out at once, inside the timed iteration; no event loop runs here to carry
        // out a layout put off until later.
        grid.doItemsLayout();
        grid.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_WallGridReset5k)->Unit(benchmark::kMillisecond);

static void BM_WallGridScrollPage5k(benchmark::State &state)
{
    const json::array items = peer_wall_bench::wallItems(5000);
    PeerCardGridLayout layout;
    layout.columns = &peer_wall::gridColumns;
    layout.textHeight = 112;
    layout.maxTile = 480;
    PeerCardGrid grid(layout, &peer_cards::paintWallCard, &peer_cards::wallPicture);
    grid.resize(1400, 800);
    grid.show();
    grid.setItems(items);
    // The layout has to come before the scroll bar is read: until the cards are placed the bar has
    // no range, and with a maximum of 0 every step below would fall back to the top.
    grid.doItemsLayout();
    QPixmap frame(grid.viewport()->size());
    QScrollBar *bar = grid.verticalScrollBar();
    for (auto _ : state) {
        // Moves down by one viewport and returns to the top when a full step would pass the end.
        // With a height of 800 and a maximum of 2000 the positions are 800, 1600, then 0, since
        // 2400 is too far; the last partial page is not painted. Wrapping keeps each iteration a
        // real move however many are run.
        int next = bar->value() + grid.viewport()->height();
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        grid.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_WallGridScrollPage5k)->Unit(benchmark::kMillisecond);

// The baselines: a DesktopDataTable of the same 5,000 items, reset and scrolled a page at a time.
static QList<DesktopRecordColumn> peerWallTableColumns()
{
    QList<DesktopRecordColumn> columns;
    columns << DesktopRecordColumn{.title = QStringLiteral("商品"), .text = [](const json::object &r) { return valueText(member(r, "name")); }, .flex = 4};
    columns << DesktopRecordColumn{.title = QStringLiteral("店铺"), .text = [](const json::object &r) { return valueText(member(r, "shopName")); }, .flex = 3};
    columns << DesktopRecordColumn{.title = QStringLiteral("零售价"), .text = [](const json::object &r) { return peer_wall::money(valueText(member(r, "retailPrice"))); }, .flex = 2};
    columns << DesktopRecordColumn{.title = QStringLiteral("时间"), .text = [](const json::object &r) { return valueText(member(r, "publishTime")); }, .flex = 2};
    return columns;
}

static void BM_WallTableResetBaseline5k(benchmark::State &state)
{
    const json::array items = peer_wall_bench::wallItems(5000);
    // Declared before the table and therefore destroyed after it, so the table never holds a
    // pointer to a model that is gone.
    DesktopRecordTableModel model(peerWallTableColumns());
    DesktopDataTable table(model.tableColumns());
    table.setModel(&model);
    table.resize(1400, 800);
    table.show();
    QPixmap frame(table.view()->viewport()->size());
    for (auto _ : state) {
        // The model is already attached to the shown table, so the timing takes in the view's
        // response to the new rows as well as the model's own work. The window is 1400 by 800, as
        // for the grid, to keep the painted areas comparable.
        model.setRows(items);
        table.view()->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_WallTableResetBaseline5k)->Unit(benchmark::kMillisecond);

static void BM_WallTableScrollBaseline5k(benchmark::State &state)
{
    const json::array items = peer_wall_bench::wallItems(5000);
    DesktopRecordTableModel model(peerWallTableColumns());
    DesktopDataTable table(model.tableColumns());
    table.setModel(&model);
    table.resize(1400, 800);
    table.show();
    // Filled once before the timing, so the reset is not counted; the timed loop itself is left to
    // scrollTableByPages, which is handed the state.
    model.setRows(items);
    scrollTableByPages(state, table);
}
BENCHMARK(BM_WallTableScrollBaseline5k)->Unit(benchmark::kMillisecond);
