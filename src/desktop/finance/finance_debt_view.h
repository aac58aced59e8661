// The debt section of the bookkeeping workbench: the counters, the add, back-to-ledger and refresh actions,
// the status tabs with the search, and the debts table. It shows the workbench's state and hands every action
// back to the workbench.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QWidget>

class DesktopDataTable;
class DesktopLoadFailureLine;
class DesktopFinanceWorkbench;
class DesktopMetricPill;
class DesktopRecordTableModel;
class DesktopSearchField;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Text;

class FinanceDebtView : public QWidget
{
public:
    explicit FinanceDebtView(DesktopFinanceWorkbench *workbench);

    void refresh();
    void setRows(const json::array &rows);
    void syncSearch(const QString &text);

    DesktopDataTable *table() const { return m_table; }
    DesktopRecordTableModel *model() const { return m_model; }

private:
    DesktopFinanceWorkbench *m_wb;
    Text *m_unpaidCount = nullptr;
    Text *m_unpaidAmount = nullptr;
    Text *m_paidCount = nullptr;
    QList<QPushButton *> m_tabs;
    DesktopSearchField *m_search = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    QToolButton *m_refresh = nullptr;
    QStackedWidget *m_listStack = nullptr;
    Text *m_errorText = nullptr;
    DesktopLoadFailureLine *m_failure = nullptr;
    Text *m_emptyText = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
    int m_visibleCount = 0;
};
