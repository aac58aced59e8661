// The data table of the desktop workbenches: a white card with a heading row and a QTableView over the
// workbench's model. Rows are painted by one delegate (texts, and the row actions as chips), never by a widget
// per cell, so a table of thousands of rows stays cheap to build and to scroll.
//
// The model gives each cell's text (Qt::DisplayRole, translated when drawn like every Chinese text), optionally
// its colour (Qt::ForegroundRole), alignment (Qt::TextAlignmentRole) and font (Qt::FontRole). A cell whose
// DesktopDataTable::ActionsRole holds a QList<DesktopChipSpec> shows those actions as chips, centred vertically
// and aligned right unless the cell's alignment says left or centre; a press on one emits actionTriggered().
// Chips that do not fit the cell side by side are scaled down, never up, but never so far that their text falls
// below 11 px: the chips that still do not fit go, in order, into a menu behind a last chip "更多" (translated like
// every chip), whose entries report their chip as a press of it would (the texts of a long language stay
// readable; in Chinese a row's chips fit). The menu belongs to its row's record: a pick reports the row that
// record stands at when it is picked, and a reload (a reset) or the record's removal closes the menu.
// A cell whose ThumbnailRole holds a picture reference (a QString, "" for none) starts with a square thumbnail:
// pictures come through the image caches and are painted by the delegate, a grey box standing in while one
// loads or when there is none. Qt::BackgroundRole fills the whole row (a selected record, striped rows). A cell
// whose ShopTextRole is true shows the shop's own text (a name, a remark) as it stands, never translated.
//
// Paging: nearEnd() is emitted when the last rows come into view (within nearEndThreshold() rows of the end),
// once each time, again after rows were added or the view left the end; a screen connects it to
// PagedListLoader::loadMore. A first page too short to fill the view counts as being at the end.
#pragma once

#include "desktop/widgets/desktop_buttons.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class AppScopeBinding;
class QFont;
class DesktopSpinner;
class QAbstractItemModel;
class QModelIndex;
class ThumbnailImageLoader;
class QTableView;
class Text;

struct DesktopTableColumn {
    QString label;                          // the heading, a Chinese source text
    int flex = 1;                           // the column's share of the row width
    Qt::Alignment alignment = Qt::AlignLeft; // of the heading
    // Its cells are never cut (a code, a date and time, a status): the column is at least as wide as its widest
    // cell in the language shown, and the other columns share what is left by their flex.
    bool whole = false;
};

Q_DECLARE_METATYPE(DesktopChipSpec)

class DesktopDataTable : public QFrame
{
    Q_OBJECT
public:
    enum Role { ActionsRole = Qt::UserRole + 0x4D10, ThumbnailRole, ShopTextRole };
    enum class BodyState { rows, loading, empty };

    explicit DesktopDataTable(QList<DesktopTableColumn> columns, QWidget *parent = nullptr);
    ~DesktopDataTable() override;

    // The table does not own the model (give it a parent); the item count is the model's row count.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;
    QTableView *view() const { return m_view; }
    const QList<DesktopTableColumn> &columns() const { return m_columns; }

    // While loading, the body shows a spinner even when there are rows.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    // Shown when there are no rows; without one the table shows "暂无数据". The table takes ownership.
    void setEmptyPlaceholder(QWidget *placeholder);
    BodyState bodyState() const;

    void setRowHeight(int height);
    int rowHeight() const;

    // The text as drawn in the current language.
    QString translate(const QString &text) const;
    // A cell's text as drawn: translated, unless it is the shop's own (ShopTextRole).
    QString cellText(const QModelIndex &index) const;
    // The lines a cell of `width` shows of `text` (a line break starts a line), each elided to the width on
    // its own.
    static QStringList shownLines(const QString &text, const QFont &font, int width);
    // The width a cell's text gets in `column`: the column's width less its paddings.
    int contentWidth(int column) const;
    int hoveredRow() const { return m_hoverRow; }
    // Where the chip `actionId` of the cell `index` is drawn, in the view port's coordinates: a chip that went
    // behind "更多" gives the place of that chip instead, and sets `behindMore`. Empty when the cell has no such
    // chip.
    QRect chipPlace(const QModelIndex &index, const QString &actionId, bool *behindMore = nullptr) const;

    // How close (in rows) to the end the view must come for nearEnd(); 5 unless set.
    void setNearEndThreshold(int rows);
    int nearEndThreshold() const { return m_nearEndThreshold; }
    // The pictures of the thumbnail cells.
    ThumbnailImageLoader *thumbnails() const { return m_thumbnails; }
    // The side of a thumbnail in a row of the current height.
    int thumbnailSide() const;

    static constexpr int headerHeight = 40;
    static constexpr int sidePadding = 14;

Q_SIGNALS:
    void actionTriggered(int row, const QString &actionId);
    void rowClicked(int row);
    void nearEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();
    // fitColumns when a column is whole: its widest cell may have changed.
    void fitWholeColumns();
    // The width the widest cell of a whole column takes, its paddings included.
    int wholeWidth(int column) const;
    void refreshBody();
    void placeOverlay();
    void setHoverRow(int row);
    void rowsChanged();
    void checkNearEnd();

    QList<DesktopTableColumn> m_columns;
    QTableView *m_view = nullptr;
    QWidget *m_overlay = nullptr;
    DesktopSpinner *m_spinner = nullptr;
    Text *m_emptyText = nullptr;
    QWidget *m_placeholder = nullptr;
    QPointer<QAbstractItemModel> m_model;
    QAbstractItemModel *m_headingModel = nullptr;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_loading = false;
    int m_hoverRow = -1;
    int m_nearEndThreshold = 5;
    bool m_nearEndArmed = true;
    ThumbnailImageLoader *m_thumbnails = nullptr;
    AppScopeBinding *m_scopeBinding = nullptr;
};
