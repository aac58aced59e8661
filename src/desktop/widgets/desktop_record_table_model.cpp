/*
 * Serves JSON records as table rows, computing each cell on demand with the functions in its
 * column's description, so no cell text or colour is cached. A row number is a position in
 * m_records, which can differ from the position in the array passed in because entries that are
 * not objects are dropped. Changes to the records are wrapped in the matching reset, insert or
 * dataChanged notice, which is what keeps attached views in step.
 */
#include "desktop/widgets/desktop_record_table_model.h"

#include <QBrush>

namespace desktop_record_table_model {

// One shared empty record, so that recordAt can return a reference even for a row that does not
// exist.
const json::object &emptyRecord()
{
    static const json::object empty;
    return empty;
}

// A record without the key gives an empty text. Ids are compared trimmed, here and in rowOf, so
// spaces around them do not matter.
QString idText(const json::object &record, std::string_view idKey)
{
    const auto found = record.find(idKey);
    return found == record.end() ? QString() : valueText(found->value()).trimmed();
}

} // namespace desktop_record_table_model

DesktopRecordTableModel::DesktopRecordTableModel(QList<DesktopRecordColumn> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

QList<DesktopTableColumn> DesktopRecordTableModel::tableColumns() const
{
    QList<DesktopTableColumn> headings;
    headings.reserve(m_columns.size());
    for (const DesktopRecordColumn &column : m_columns)
        headings.append({column.title, column.flex, column.alignment, column.whole});
    return headings;
}

void DesktopRecordTableModel::setRowBackground(std::function<QColor(const json::object &, int)> reader)
{
    m_rowBackground = std::move(reader);
    // With no rows there is no last index to report. Naming the one role tells views that only
    // backgrounds changed.
    if (!m_records.empty())
        Q_EMIT dataChanged(index(0, 0), index(size() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void DesktopRecordTableModel::setRows(const json::array &rows)
{
    beginResetModel();
    m_records.clear();
    m_records.reserve(rows.size());
    for (const json::value &row : rows)
        if (row.is_object())
            m_records.push_back(row.get_object());
    endResetModel();
}

// Moves each object out instead of copying it, so the caller's array must not be read for its
// records afterwards.
void DesktopRecordTableModel::setRows(json::array &&rows)
{
    beginResetModel();
    m_records.clear();
    m_records.reserve(rows.size());
    for (json::value &row : rows)
        if (row.is_object())
            m_records.push_back(std::move(row.get_object()));
    endResetModel();
}

void DesktopRecordTableModel::appendRows(const json::array &rows)
{
    // Counted first because beginInsertRows must be told the exact range: with 3 rows held and 4
    // entries passed, one of them not an object, it announces rows 3 to 5. A page without objects
    // sends no notice.
    const qsizetype added = std::count_if(rows.begin(), rows.end(), [](const json::value &row) { return row.is_object(); });
    if (added == 0)
        return;
    const int first = size();
    beginInsertRows({}, first, first + int(added) - 1);
    // No reserve of the exact new size here: the vector grows geometrically, so a page appended to a long list
    // does not move every record held before it.
    for (const json::value &row : rows)
        if (row.is_object())
            m_records.push_back(row.get_object());
    endInsertRows();
}

void DesktopRecordTableModel::clear()
{
    if (m_records.empty())
        return;
    beginResetModel();
    m_records.clear();
    endResetModel();
}

// The reference points into the vector, so it holds only until the rows next change.
const json::object &DesktopRecordTableModel::recordAt(int row) const
{
    return row >= 0 && row < size() ? m_records[size_t(row)] : desktop_record_table_model::emptyRecord();
}

// Scans from the top and returns the first match when ids repeat. A blank id finds nothing, which
// keeps it from matching the first record that lacks the key.
int DesktopRecordTableModel::rowOf(std::string_view idKey, const QString &id) const
{
    const QString wanted = id.trimmed();
    if (wanted.isEmpty())
        return -1;
    for (int row = 0; row < size(); ++row)
        if (desktop_record_table_model::idText(m_records[size_t(row)], idKey) == wanted)
            return row;
    return -1;
}

bool DesktopRecordTableModel::replaceRow(int row, json::object record)
{
    if (row < 0 || row >= size())
        return false;
    m_records[size_t(row)] = std::move(record);
    // No roles are listed, which means all of them: text, colours and chips may each depend on the
    // record.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

bool DesktopRecordTableModel::replaceRecord(std::string_view idKey, json::object record)
{
    // The row must be found before the record is moved away, since its id is read from it. A
    // record whose id is blank or unknown is not added; the result is false.
    const int row = rowOf(idKey, desktop_record_table_model::idText(record, idKey));
    return row >= 0 && replaceRow(row, std::move(record));
}

int DesktopRecordTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no rows beneath a cell, so a valid parent gets 0.
    return parent.isValid() ? 0 : size();
}

int DesktopRecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DesktopRecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= size() || index.column() >= m_columns.size())
        return {};
    const json::object &record = m_records[size_t(index.row())];
    const DesktopRecordColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        // A column without a text reader behaves like one whose text is empty: both show the
        // fallback.
        const QString text = column.text ? column.text(record) : QString();
        return text.isEmpty() ? column.fallback : text;
    }
    case Qt::ForegroundRole:
        if (column.color) {
            const QColor color = column.color(record);
            // An invalid colour means no opinion, and the empty answer leaves the choice to the
            // view; row backgrounds work the same way.
            if (color.isValid())
                return QBrush(color);
        }
        return {};
    case Qt::TextAlignmentRole:
        return int(column.alignment);
    case Qt::FontRole: {
        // A column that sets neither size nor weight leaves the font to the view. Setting only a
        // weight still needs a size, and takes 13 px.
        if (column.fontPixelSize <= 0 && column.fontWeight == QFont::Normal)
            return {};
        QFont font;
        font.setPixelSize(column.fontPixelSize > 0 ? column.fontPixelSize : 13);
        font.setWeight(column.fontWeight);
        return font;
    }
    case Qt::BackgroundRole:
        if (m_rowBackground) {
            const QColor color = m_rowBackground(record, index.row());
            if (color.isValid())
                return color;
        }
        return {};
    case DesktopDataTable::ActionsRole:
        return column.chips ? QVariant::fromValue(column.chips(record)) : QVariant();
    case DesktopDataTable::ThumbnailRole:
        return column.thumbnail ? QVariant(column.thumbnail(record)) : QVariant();
    case DesktopDataTable::ShopTextRole: {
        // A cell showing its fallback is not marked as shop text, because the fallback did not
        // come from the record.
        if (!column.fallback.isEmpty() && (!column.text || column.text(record).isEmpty()))
            return {};
        // A reader set per record overrides the column's fixed flag.
        const bool shops = column.shopTextOf ? column.shopTextOf(record) : column.shopText;
        return shops ? QVariant(true) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DesktopRecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return {};
}
