// The ledger section of the bookkeeping workbench: the period, type and search toolbar with the export, add,
// debts and refresh actions, the summary bar of the period's totals, the category line, the records table and
// the paging footer. It shows the workbench's state and hands every action back to the workbench.
#pragma once

#include "core/utils/json_value.h"

#include <QList>

#include <memory>
#include <QWidget>

class DesktopDataTable;
class DesktopFinanceWorkbench;
class DesktopLoadFailureLine;
class DesktopMetricPill;
class DesktopRecordTableModel;
class DesktopSearchField;
class DesktopSecondaryButton;
class DesktopSpinner;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Text;

struct DesktopRecordColumn;

// The columns of the ledger table; the "删除" chip shows while `*canDelete` holds.
QList<DesktopRecordColumn> financeLedgerColumns(std::shared_ptr<const bool> canDelete);

class FinanceLedgerView : public QWidget
{
public:
    explicit FinanceLedgerView(DesktopFinanceWorkbench *workbench);

    void refresh();
    void setRows(const json::array &rows);
    void syncSearch(const QString &text);

    DesktopDataTable *table() const { return m_table; }
    DesktopRecordTableModel *model() const { return m_model; }

private:
    QWidget *buildToolbar();
    QWidget *buildBody();
    void showPeriodMenu();
    void showTypeMenu();
    void openRow(int row);

    DesktopFinanceWorkbench *m_wb;
    QToolButton *m_prev = nullptr;
    QToolButton *m_periodButton = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_typeButton = nullptr;
    DesktopSearchField *m_search = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    DesktopSecondaryButton *m_exportButton = nullptr;
    QToolButton *m_refresh = nullptr;
    Text *m_periodText = nullptr;
    Text *m_expenseLabel = nullptr;
    Text *m_expenseValue = nullptr;
    Text *m_incomeLabel = nullptr;
    Text *m_incomeValue = nullptr;
    DesktopSpinner *m_statsSpinner = nullptr;
    QWidget *m_categoryLine = nullptr;
    Text *m_categoryText = nullptr;
    QPushButton *m_clearCategory = nullptr;
    QStackedWidget *m_listStack = nullptr;
    DesktopSpinner *m_listSpinner = nullptr;
    Text *m_emptyText = nullptr;
    Text *m_errorText = nullptr;
    DesktopLoadFailureLine *m_copyLine = nullptr; // rows of the earlier copy of a failed read, with the retry
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
    Text *m_footerText = nullptr;
    QPushButton *m_loadMore = nullptr;
    int m_visibleCount = 0;
    std::shared_ptr<bool> m_canDelete = std::make_shared<bool>(false);
};
