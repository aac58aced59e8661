// The customers module of the desktop main window ("客户管理"): a searchable, paged table of the store's active
// customers, a detail dialog with the purchases, the add and edit form, and deletion. The search asks the
// backend (after a pause in typing) and narrows the page locally as well.
#pragma once

#include "core/lists/load_generation.h"
#include "core/utils/json_value.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class Debouncer;
class DesktopDataTable;
class DesktopMetricPill;
class DesktopRecordTableModel;
class DesktopSearchField;
class QPushButton;
class QToolButton;
class Text;

class DesktopCustomerWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the shell, which hands the real arguments right after; the first load waits for
    // them.
    DesktopCustomerWorkbench(int refreshToken, bool isActive, QWidget *parent = nullptr, bool waitForArgs = false);

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    const json::array &customers() const { return m_customers; }
    QString selectedId() const { return m_selectedId; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    const std::optional<QString> &error() const { return m_error; }
    DesktopDataTable *table() const { return m_table; }

    QCoro::Task<void> load(bool reset, bool forceRefresh = false);
    // The search box's text; a reload follows after a pause in typing.
    void setSearchText(const QString &text);
    void select(const json::object &customer);
    QCoro::Task<void> openDetail(json::object customer);
    QCoro::Task<void> showEditor(std::optional<json::object> item = std::nullopt);
    QCoro::Task<void> deleteCustomer(json::object customer);

    static QString idOf(const json::object &customer);

Q_SIGNALS:
    void stateChanged();

private:
    void refresh();
    QString tr(const QString &zh) const;

    DesktopModuleArgs m_args;
    bool m_waitingForArgs = false;
    QString m_search;
    Debouncer *m_searchDebounce = nullptr;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_page = 1;
    LoadGeneration m_loadGeneration;
    std::optional<QString> m_error;
    json::array m_customers;
    QString m_selectedId;

    DesktopSearchField *m_searchField = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    QToolButton *m_refresh = nullptr;
    Text *m_errorText = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
    QPushButton *m_loadMore = nullptr;
};
