// The desktop data table with the row counts the workbenches list: building it over a 10,000-row model
// (first frame included) and scrolling through it a page at a time.
#include "bench_table.h"
#include "desktop/widgets/desktop_data_table.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

// A synthetic stock list behind a real table widget measures how the table copes with 10,000 rows.
// The model makes all its texts up front, so painting a cell costs it only a lookup. The build
// benchmark creates a new table over one shared model in each iteration, while the scroll
// benchmark keeps one shown table and moves through it.
struct StockRow {
    QString name;
    QString imei;
    QString price;
    QString status;
};

class StockModel : public QAbstractTableModel
{
public:
    explicit StockModel(int rows)
    {
        m_rows.reserve(rows);
        for (int i = 0; i < rows; ++i)
            m_rows.push_back({QStringLiteral("iPhone 15 Pro 256G 原色钛金属 #%1").arg(i),
                              QStringLiteral("35%1").arg(8812345678900LL + i * 7919LL),
                              QStringLiteral("¥%1").arg(5000 + i % 997), i % 3 ? QStringLiteral("在库") : QStringLiteral("已售")});
        m_actions = {DesktopChipSpec::details(QStringLiteral("details"), QStringLiteral("详情")),
                     DesktopChipSpec::edit(QStringLiteral("edit"), QStringLiteral("编辑")),
                     DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除"))};
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The row is read before the role is checked, so the index must be valid and within the
        // rows for any role.
        const StockRow &row = m_rows[index.row()];
        // Column 4 carries chips instead of text. The one list serves every row, and the column's
        // display text stays empty through the default case below.
        if (role == DesktopDataTable::ActionsRole)
            return index.column() == 4 ? QVariant::fromValue(m_actions) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0: return row.name;
        case 1: return row.imei;
        case 2: return row.price;
        case 3: return row.status;
        default: return {};
        }
    }

private:
    std::vector<StockRow> m_rows;
    QList<DesktopChipSpec> m_actions;
};

// Five headings to match columnCount(), in the order data() numbers its columns; the actions must
// stay last, at index 4.
const QList<DesktopTableColumn> kColumns{{QStringLiteral("商品"), 4, Qt::AlignLeft},
                                        {QStringLiteral("IMEI"), 3, Qt::AlignLeft},
                                        {QStringLiteral("售价"), 2, Qt::AlignRight},
                                        {QStringLiteral("状态"), 1, Qt::AlignLeft},
                                        {QStringLiteral("操作"), 3, Qt::AlignRight}};

void BM_DesktopDataTableBuild10k(benchmark::State &state)
{
    StockModel model(10000);
    QPixmap frame(1200, 720);
    for (auto _ : state) {
        // The table lives inside the loop, so its construction, first frame and destruction are
        // all timed; the model is made once outside.
        DesktopDataTable table(kColumns);
        table.setModel(&model);
        table.resize(1200, 720);
        table.show();
        table.render(&frame); // the first frame
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_DesktopDataTableBuild10k)->Unit(benchmark::kMillisecond);

void BM_DesktopDataTableScrollPage(benchmark::State &state)
{
    StockModel model(10000);
    DesktopDataTable table(kColumns);
    table.setModel(&model);
    table.resize(1200, 720);
    table.show();
    scrollTableByPages(state, table);
}
BENCHMARK(BM_DesktopDataTableScrollPage)->Unit(benchmark::kMillisecond);

} // namespace
