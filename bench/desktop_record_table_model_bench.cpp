// A workbench list as it grows: 10,000 stock records arriving in pages of 50 into a shown DesktopDataTable,
// then scrolled a page at a time, through DesktopRecordTableModel (cells read from the records when painted)
// and, beside it, a bare hand-written model that turns each page into ready texts. The record model must stay
// within twice the bare model's time.
#include "bench_app.h"
#include "core/utils/json_value.h"
#include "bench_table.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace desktop_record_table_model_bench {

// The same parsed pages go through two table models, one reading records and one holding finished
// texts, so that the cost of the record model shows as a ratio. Both models answer to the same
// appendRows() call, which lets one template drive the growing list and another the scrolling for
// either of them. The pages are built once and shared by all four benchmarks, and texts, chips and
// headings come from common helpers, so both sides show the same cells.
constexpr int kRows = 10000;
// Must divide kRows evenly, because each page is filled whole: 10000 / 50 gives 200 pages, whereas
// a page of 60 would produce 10,020 rows and the "rows" counter would be wrong.
constexpr int kPage = 50;

// The pages as the list service hands them over (parsed once, outside the measurement).
const std::vector<json::array> &pages()
{
    // Built on the first call and kept for the whole run. Callers fetch it before their timed
    // loop, so no iteration pays for the building.
    static const std::vector<json::array> built = [] {
        std::vector<json::array> list;
        for (int first = 0; first < kRows; first += kPage) {
            json::array page;
            for (int i = first; i < first + kPage; ++i) {
                json::object record;
                record["id"] = 100000 + i;
                record["name"] = toJsonString(QStringLiteral("iPhone 15 Pro 256G 原色钛金属 #%1").arg(i));
                record["imei"] = toJsonString(QStringLiteral("35%1").arg(8812345678900LL + i * 7919LL));
                record["retail_price"] = 5000 + i % 997;
                record["status"] = i % 3 ? "in_stock" : "sold";
                page.push_back(std::move(record));
            }
            list.push_back(std::move(page));
        }
        return list;
    }();
    return built;
}

QString statusText(const json::object &record)
{
    // Only "sold" is told apart; any other status, an empty one included, reads as in stock.
    return firstNonEmptyText(record, {"status"}) == QLatin1String("sold") ? QStringLiteral("已售") : QStringLiteral("在库");
}

QList<DesktopChipSpec> actions()
{
    return {DesktopChipSpec::details(QStringLiteral("details"), QStringLiteral("详情")),
            DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑")),
            DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除"))};
}

QList<DesktopRecordColumn> recordColumns()
{
    // Columns must keep the order and widths of kHeadings and the cell order of BareModel, or the
    // two models would no longer paint the same table. The chip list is made once and captured, so
    // a cell hands out the ready list instead of building it.
    return {
        {.title = QStringLiteral("商品"), .text = [](const json::object &r) { return firstNonEmptyText(r, {"name"}); },
         .flex = 4},
        {.title = QStringLiteral("IMEI"), .text = [](const json::object &r) { return firstNonEmptyText(r, {"imei"}); },
         .flex = 3},
        {.title = QStringLiteral("售价"),
         .text = [](const json::object &r) { return QStringLiteral("¥") + firstNonEmptyText(r, {"retail_price"}); },
         .flex = 2,
         .alignment = Qt::AlignRight},
        {.title = QStringLiteral("状态"), .text = statusText, .flex = 1},
        {.title = QStringLiteral("操作"),
         .flex = 3,
         .alignment = Qt::AlignRight,
         .chips = [chips = actions()](const json::object &) { return chips; }},
    };
}

// What a screen would write by hand: each page becomes the row texts once, and cells hand them out.
class BareModel : public QAbstractTableModel
{
public:
    void appendRows(const json::array &page)
    {
        const int first = int(m_rows.size());
        // The last row is inclusive: 50 records added to 100 rows announce 100 to 149. An empty
        // page would announce a last row before the first, which Qt does not accept, so pages need
        // at least one record.
        beginInsertRows({}, first, first + int(page.size()) - 1);
        for (const json::value &value : page) {
            const json::object &record = objectOrEmpty(value);
            m_rows.push_back({firstNonEmptyText(record, {"name"}), firstNonEmptyText(record, {"imei"}),
                              QStringLiteral("¥") + firstNonEmptyText(record, {"retail_price"}), statusText(record)});
        }
        endInsertRows();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == DesktopDataTable::ActionsRole)
            return index.column() == 4 ? QVariant::fromValue(m_actions) : QVariant();
        if (role == Qt::TextAlignmentRole)
            return int(index.column() == 2 || index.column() == 4 ? Qt::AlignRight : Qt::AlignLeft);
        // The column check also guards the lookup below: a row holds four texts, while the table
        // has a fifth column for the chips.
        if (role != Qt::DisplayRole || index.column() >= 4)
            return {};
        return m_rows[size_t(index.row())][size_t(index.column())];
    }

private:
    std::vector<std::array<QString, 4>> m_rows;
    QList<DesktopChipSpec> m_actions = actions();
};

const QList<DesktopTableColumn> kHeadings{{QStringLiteral("商品"), 4, Qt::AlignLeft},
                                         {QStringLiteral("IMEI"), 3, Qt::AlignLeft},
                                         {QStringLiteral("售价"), 2, Qt::AlignRight},
                                         {QStringLiteral("状态"), 1, Qt::AlignLeft},
                                         {QStringLiteral("操作"), 3, Qt::AlignRight}};

// Every page appended to a shown table that is scrolled to its end and painted, as a list paging on nearEnd().
template<typename Model>
void appendPages(benchmark::State &state, const std::function<Model *()> &make)
{
    const std::vector<json::array> &source = pages();
    QPixmap frame(1200, 720);
    for (auto _ : state) {
        // Each iteration starts from an empty model, as rows would otherwise pile up from one to
        // the next. The model is declared before the table, so the table is destroyed first and
        // never outlives the model it shows.
        std::unique_ptr<Model> model(make());
        DesktopDataTable table(kHeadings);
        table.setModel(model.get());
        table.resize(1200, 720);
        table.show();
        for (const json::array &page : source) {
            model->appendRows(page);
            // Scrolling to the end brings the new rows into view before painting, so one iteration
            // paints 200 times, once per page, with the list growing from 50 to 10,000 rows.
            table.view()->scrollToBottom();
            table.view()->viewport()->render(&frame);
        }
        benchmark::DoNotOptimize(frame);
    }
    state.counters["rows"] = kRows;
}

// Fills the caller's model before the table exists, so neither the appending nor the table's setup
// is timed; the model must outlive this call's table.
template<typename Model>
void scrollPages(benchmark::State &state, Model &model)
{
    for (const json::array &page : pages())
        model.appendRows(page);
    DesktopDataTable table(kHeadings);
    table.setModel(&model);
    table.resize(1200, 720);
    table.show();
    // Lets events left over from showing the table run now, so that they do not fall into the
    // first timed scroll.
    benchApp().processEvents();
    scrollTableByPages(state, table);
}

void BM_RecordTableAppend10kInPagesOf50(benchmark::State &state)
{
    // The model type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function. appendPages() takes ownership of the model returned.
    appendPages<DesktopRecordTableModel>(state, [] { return new DesktopRecordTableModel(recordColumns()); });
}
BENCHMARK(BM_RecordTableAppend10kInPagesOf50)->Unit(benchmark::kMillisecond);

void BM_BareTableAppend10kInPagesOf50(benchmark::State &state)
{
    appendPages<BareModel>(state, [] { return new BareModel; });
}
BENCHMARK(BM_BareTableAppend10kInPagesOf50)->Unit(benchmark::kMillisecond);

void BM_RecordTableScrollPage(benchmark::State &state)
{
    DesktopRecordTableModel model(recordColumns());
    scrollPages(state, model);
}
// Microseconds here, as an iteration is a single page scroll and repaint, not the growth of the
// whole list.
BENCHMARK(BM_RecordTableScrollPage)->Unit(benchmark::kMicrosecond);

void BM_BareTableScrollPage(benchmark::State &state)
{
    BareModel model;
    scrollPages(state, model);
}
BENCHMARK(BM_BareTableScrollPage)->Unit(benchmark::kMicrosecond);

} // namespace desktop_record_table_model_bench
