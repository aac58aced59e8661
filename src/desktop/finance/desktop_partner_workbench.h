// The customers ("客户管理") and suppliers ("供应商") modules of the desktop main window: one workbench over the
// store's partners of one kind, in the shared partner frame: a searchable table, a detail dialog, the add and
// edit form, and deletion.
// Customers come page by page: the search is asked of the backend after a pause in typing, each page is narrowed
// locally as well, and "加载更多" below the table asks for the next page. Suppliers come as one list that the
// search narrows locally, and deleting one takes the delete right. Everything else that differs between the two
// (texts, keys, endpoints, columns, the customer's purchases in its detail) is the kind's description, in the
// .cpp.
#pragma once

#include "core/lists/load_generation.h"
#include "core/utils/json_value.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class DesktopLoadFailureLine;
class Debouncer;
class DesktopDataTable;
class DesktopMetricPill;
class DesktopRecordTableModel;
class DesktopSearchField;
class QPushButton;
class QToolButton;
class Text;
struct PartnerWorkbenchSpec;

enum class PartnerKind { customer, supplier };

class DesktopPartnerWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    // `waitForArgs`: built by the shell, which hands the real arguments right after; the first load waits for
    // them.
    DesktopPartnerWorkbench(PartnerKind kind, int refreshToken, bool isActive, QWidget *parent = nullptr,
                            bool waitForArgs = false);

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    PartnerKind kind() const { return m_kind; }
    // The records held: for customers the pages loaded so far (each narrowed by the search it was asked with),
    // for suppliers the whole list.
    const json::array &records() const { return m_records; }
    // The rows the table shows: the supplier list narrowed by the search text; the customers as held.
    json::array visibleRecords() const;
    QString selectedId() const { return m_selectedId; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    // Whether a further page may follow (never for suppliers).
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    const std::optional<QString> &error() const { return m_error; }
    DesktopDataTable *table() const { return m_table; }

    // `reset`: from the first page, else the next one (suppliers always load whole); `forceRefresh`: past the
    // read cache.
    QCoro::Task<void> load(bool reset = true, bool forceRefresh = false);
    // The search box's text; after a pause in typing the customers reload, the suppliers narrow.
    void setSearchText(const QString &text);
    void select(const json::object &record);
    QCoro::Task<void> openDetail(json::object record);
    QCoro::Task<void> showEditor(std::optional<json::object> item = std::nullopt);
    QCoro::Task<void> remove(json::object record);

    QString idOf(const json::object &record) const;

Q_SIGNALS:
    void stateChanged();

private:
    void refresh();
    void showRows();
    QString tr(const QString &zh) const;

    PartnerKind m_kind;
    const PartnerWorkbenchSpec &m_spec;
    DesktopModuleArgs m_args;
    bool m_waitingForArgs = false;
    QString m_search;
    Debouncer *m_searchDebounce = nullptr;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    int m_page = 1;
    // Overlapping loads (a refresh or a search while one runs): only the newest one lands.
    LoadGeneration m_loadGeneration;
    std::optional<QString> m_error;
    // Set when the list on show is the client's earlier copy because its read failed: that failure's sentence.
    std::optional<QString> m_copyReason;
    json::array m_records;
    QString m_recordsSearch; // the search a page of records was asked with
    QString m_selectedId;

    DesktopSearchField *m_searchField = nullptr;
    DesktopMetricPill *m_countPill = nullptr;
    QToolButton *m_refresh = nullptr;
    Text *m_errorText = nullptr;
    DesktopLoadFailureLine *m_failure = nullptr;
    Text *m_emptyText = nullptr;
    DesktopDataTable *m_table = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
    QPushButton *m_loadMore = nullptr; // customers only
};
