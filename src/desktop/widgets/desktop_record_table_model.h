// The rows of a desktop workbench list: backend records kept exactly as they came (boost::json::object), shown
// by DesktopDataTable through column readers. A column reads its cell from the record when the cell is
// painted, so a saved record replaces its row without any per-cell bookkeeping, and a page of the list is
// appended with one insertion.
//
//     DesktopRecordTableModel model({
//         {.title = QStringLiteral("客户"), .text = [](const json::object &r) { return firstNonEmptyText(r, {"name"}); },
//          .flex = 20},
//         {.title = QStringLiteral("操作"), .flex = 24, .alignment = Qt::AlignRight,
//          .chips = [](const json::object &) { return QList{DesktopChipSpec::edit("edit", "编辑")}; }},
//     });
//     DesktopDataTable table(model.tableColumns());
//     table.setModel(&model);
#pragma once

#include "core/utils/json_value.h"
#include "desktop/widgets/desktop_data_table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>

#include <functional>
#include <string_view>
#include <vector>

struct DesktopRecordColumn {
    QString title;                                       // the heading, a Chinese source text
    std::function<QString(const json::object &)> text;   // the cell's text (translated when drawn); none: empty
    bool shopText = false;                               // the text is the shop's own (a name): drawn as it stands
    // Shown instead of an empty text: the client's own word ("未命名客户"), translated however the column is marked.
    QString fallback;
    // Whether a record's text is the shop's, where that depends on the record (a category the shop made beside the
    // client's fixed ones); when set it decides instead of shopText.
    std::function<bool(const json::object &)> shopTextOf;
    int flex = 1;                                        // the column's share of the row width
    bool whole = false;                                  // never cut: as wide as its widest cell (DesktopTableColumn)
    Qt::Alignment alignment = Qt::AlignLeft;             // of the heading and the cell
    std::function<QColor(const json::object &)> color;   // the text colour; none or invalid: the table's
    int fontPixelSize = 0;                               // 0: the table's cell font
    QFont::Weight fontWeight = QFont::Normal;
    // The picture reference of a thumbnail drawn at the cell's start (a stored key or an address; "" draws the
    // empty picture box). A column with a thumbnail reader is a thumbnail column; its text follows the picture.
    std::function<QString(const json::object &)> thumbnail;
    // Chips drawn in the cell instead of the text (row actions, or a status pill with an empty id).
    std::function<QList<DesktopChipSpec>(const json::object &)> chips;
};

class DesktopRecordTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DesktopRecordTableModel(QList<DesktopRecordColumn> columns, QObject *parent = nullptr);

    const QList<DesktopRecordColumn> &columns() const { return m_columns; }
    // The headings DesktopDataTable is built with.
    QList<DesktopTableColumn> tableColumns() const;
    // A fill behind a whole row (a selected record, striped rows); an invalid colour leaves the row white.
    void setRowBackground(std::function<QColor(const json::object &record, int row)> reader);

    // Entries that are not objects are skipped, as a tolerant reader of backend lists does.
    void setRows(const json::array &rows);
    // The same for a list the caller gives up (a reply's list): the records are moved in, not copied.
    void setRows(json::array &&rows);
    void appendRows(const json::array &rows);
    void clear();

    int size() const { return int(m_records.size()); }
    // The record of a row; the empty object for a row that does not exist.
    const json::object &recordAt(int row) const;
    // The first row whose `idKey` member has the text of `id` (12 and "12" are one id); -1 when none has.
    int rowOf(std::string_view idKey, const QString &id) const;
    // Puts a saved record in place of a row; only that row repaints. False when the row does not exist.
    bool replaceRow(int row, json::object record);
    // Puts a saved record in place of the row with the same `idKey`; false (nothing changes) when the record
    // has no such id or no row has it.
    bool replaceRecord(std::string_view idKey, json::object record);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<DesktopRecordColumn> m_columns;
    std::function<QColor(const json::object &, int)> m_rowBackground;
    std::vector<json::object> m_records;
};
