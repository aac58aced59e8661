// The frame the partner workbench (customers or suppliers) stands in: a toolbar of search field, count pill,
// add button and refresh, over an error line and the record table; the row actions "detail", "edit" and
// "delete" and a double click are handed to the workbench. The workbench keeps its loading, its records and its
// texts; the frame only builds and wires the widgets.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>

#include <functional>

class DesktopDataTable;
class DesktopMetricPill;
class DesktopRecordTableModel;
class DesktopSearchField;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class Text;
class DesktopLoadFailureLine;
struct DesktopRecordColumn;

struct PartnerListTexts {
    QString objectPrefix;  // "customer" -> customerSearch, customerAdd, customerRefresh, customerError, customerTable
    QString search;        // the search field's placeholder
    QString countLabel;    // the count pill's label
    QString addCaption;    // the add button's caption
    QString addIcon;       // its icon name
    QString empty;         // the table's empty text
    QString title;         // the scaffold's title and subtitle
    QString subtitle;
    int errorWeight = 600; // the error line's font weight
};

struct PartnerListActions {
    std::function<void()> add;
    std::function<void()> refresh;
    std::function<void(const json::object &)> select;
    std::function<void(const json::object &)> detail;
    std::function<void(const json::object &)> edit;
    std::function<void(const json::object &)> remove;
    // The id of the selected record, to tint its row; the records' id reader.
    std::function<QString()> selectedId;
    std::function<QString(const json::object &)> idOf;
};

struct PartnerListFrame {
    DesktopSearchField *searchField = nullptr;
    DesktopMetricPill *countPill = nullptr;
    QToolButton *refresh = nullptr;
    Text *errorText = nullptr;          // the sentence of `failure`
    DesktopLoadFailureLine *failure = nullptr; // the failure and its retry (the refresh action)
    Text *emptyText = nullptr;          // "no records", inside the table's placeholder
    DesktopDataTable *table = nullptr;
    DesktopRecordTableModel *model = nullptr;
    QVBoxLayout *body = nullptr; // the column under the toolbar, for what a workbench adds below the table

    // Builds the frame into `owner` (which gets a layout holding the scaffold) and wires the actions.
    static PartnerListFrame build(QWidget *owner, const PartnerListTexts &texts, QList<DesktopRecordColumn> columns,
                                  PartnerListActions actions);
};
