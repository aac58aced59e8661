// The inventory module of the desktop main window: the goods in stock or the sales of the store, 20 records a
// page, with the filter bar (status, type, category, staff, time, payment, search), the table with its summary
// pills and row actions, the side panel of the selected row, and the sale, detail and stock-in dialogs.
// The workbench holds the page frame, the filters, the list and the table, and wires its parts: the filter bar
// (inventory_filter_bar), the side panel (inventory_side_panel) and the row actions (inventory_row_actions).
//
// It loads its first page as soon as it is built (shown or not); a new refresh token while the module is
// current reloads bypassing the list cache, after refreshing a staff member's rights. Rows are the backend's
// records, normalised, with the new phones of one model grouped into one row (desktop/inventory/inventory_rows).
#pragma once

#include "core/utils/json_value.h"
#include "desktop/inventory/inventory_filters.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppScopeBinding;
class DesktopDataTable;
class DesktopRecordTableModel;
class Debouncer;
class InventoryFilterBar;
class InventoryRowActions;
class PagedListLoader;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class Text;

// What the workbench asks of the world around it; unset members use the real navigator and dialogs.
struct DesktopInventoryHooks {
    std::function<QCoro::Task<void>(QString route)> pushRoute;
    std::function<QDate()> today;
};

class DesktopInventoryWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    DesktopInventoryWorkbench(int refreshToken, bool isActive, DesktopInventoryHooks hooks = {}, QWidget *parent = nullptr);
    ~DesktopInventoryWorkbench() override;

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    // ---- state, for tests ----------------------------------------------------------------------------------
    const json::array &rows() const { return m_rows; }
    std::optional<json::object> selectedRow() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const;
    QString loadErrorText() const { return m_loadErrorText; }
    bool needsLogin() const { return m_needsLogin; }
    QString statusFilter() const { return m_filters.status; }
    QString typeFilter() const { return m_filters.type; }
    QString searchKeyword() const { return m_filters.searchKeyword; }
    QString timeFilterLabel() const { return m_filters.timeLabel; }
    QString categoryFilterId() const { return m_filters.categoryId; }
    QString categoryFilterIds() const { return m_filters.categoryIds; }
    QString summaryCountText() const { return m_summaryCount; }
    QString summaryValueText() const { return m_summaryValue; }
    std::pair<QString, QString> dateTexts() const;
    bool sidePanelShown() const;
    DesktopDataTable *table() const { return m_table; }
    QLineEdit *searchField() const;
    // The action chips of a row as shown ("详细", "推广", "出库", ...).
    QStringList rowActionLabels(const json::object &row) const;
    QStringList actionLabelsFor(const json::object &row, bool mayDelete, bool maySell) const;
    // The labels of the table's columns.
    QStringList columnLabels() const;

    // ---- operations (the controls call these; tests may too) ----------------------------------------------
    QCoro::Task<void> load(bool reset, bool forceRefresh = false);
    void setStatus(const QString &status);
    void setProductType(const QString &type);
    void setCustomRange(const InventoryDateRange &range);
    void setTimeFilter(const QString &filter, const QString &label);
    void setCreditFilter(const QString &filter);
    void setCategoryFilter(const QString &id, const QString &ids, const QString &label);
    void setStaffFilter(const QString &id, const QString &label);
    void clearAllFilters();
    void onSearchChanged(const QString &text);
    void selectRow(int row);
    QCoro::Task<void> runRowAction(json::object row, QString actionId, QRect anchor = {});
    QCoro::Task<void> openSmartEntry();
    QCoro::Task<void> loadCategories();
    QCoro::Task<void> loadStaffs();
    const json::array &categoryOptions() const { return m_categoryOptions; }
    const json::array &categoryParents() const { return m_categoryParents; }
    const json::array &staffOptions() const { return m_staffOptions; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct AuthContext {
        QString error;
        bool hasError = false;
        bool needsLogin = false;
        QString storeId;
        QString userId;
    };

    void buildUi();
    QWidget *buildFilterBar();
    void rebuildFilterBar();
    void rebuildTableIfNeeded();
    void applyRows();
    // Brings the model to m_rows: appends a further page, else loads the rows afresh (`sameModel` false: the
    // table was just rebuilt).
    void syncModelRows(bool sameModel);
    void refreshPills();
    void refreshBanner();
    void refreshFooter();
    // The texts the workbench sets itself (the status segments, the filter chips, the pills, the search hint,
    // the retry and footer lines) in the language of its scope: when it comes under a scope and at a switch.
    void retranslate();
    void refreshDetailPanel();
    void refreshSplit();
    void takePendingScanKeyword();
    QCoro::Task<AuthContext> resolveAuthContext();
    QCoro::Task<void> syncPermissionsAndReload(bool forceRefresh);
    QCoro::Task<json::object> fetchPage(int page, int limit, bool forceRefresh);
    void startLoad(bool reset, bool forceRefresh = false);
    void applyFiltersAndReload();
    QDate today() const;

    QCoro::Task<void> openSelectedDetail();
    // A deleted product's rows leave the list (and the selection) at once, before the reload.
    void dropProductRows(const QString &productId);
    QCoro::Task<void> showAnchoredFilterMenu(QPushButton *anchor, QString which);
    QCoro::Task<void> showCategoryPicker();
    QCoro::Task<void> pickCustomRange();
    QCoro::Task<void> bootstrapFilters();

    DesktopInventoryHooks m_hooks;
    int m_refreshToken = 0;
    bool m_isActive = false;
    bool m_started = false;
    bool m_shellConnected = false;
    bool m_paintMayDelete = false;
    bool m_paintMaySell = false;

    // Filters.
    InventoryFilters m_filters;
    json::array m_staffOptions;
    json::array m_categoryOptions;
    json::array m_categoryParents;
    bool m_filtersBootstrapped = false;

    // List.
    PagedListLoader *m_loader = nullptr;
    quint64 m_loadGeneration = 0;
    bool m_loading = true;
    bool m_loadingMore = false;
    QString m_loadErrorText;
    bool m_needsLogin = false;
    bool m_pendingForce = false;
    AuthContext m_context;
    json::object m_lastReply;
    json::array m_rows;
    // False after m_rows was replaced or filtered: the model is then loaded afresh. While true, the model holds
    // the leading rows of m_rows unchanged, so a further page is only appended to it.
    bool m_modelFollowsRows = false;
    std::optional<json::object> m_selected;
    QString m_rowsKey; // the filter the rows on show were loaded under (InventoryFilters::listKey)
    QString m_summaryCount = QStringLiteral("--");
    QString m_summaryValue = QStringLiteral("--");
    QString m_soldCount = QStringLiteral("--");
    QString m_soldAmount = QStringLiteral("--");

    // Screen.
    QVBoxLayout *m_pageLayout = nullptr;
    InventoryFilterBar *m_filterBar = nullptr;
    InventoryRowActions *m_actions = nullptr;
    QWidget *m_banner = nullptr;
    Text *m_bannerText = nullptr;
    QPushButton *m_bannerRetry = nullptr;
    AppScopeBinding *m_scopeBinding = nullptr;
    QWidget *m_split = nullptr;
    QHBoxLayout *m_splitLayout = nullptr;
    QWidget *m_tablePanel = nullptr;
    QVBoxLayout *m_tablePanelLayout = nullptr;
    QLabel *m_pillCount = nullptr;
    QLabel *m_pillValue = nullptr;
    DesktopRecordTableModel *m_model = nullptr;
    DesktopDataTable *m_table = nullptr;
    QString m_tableSignature;
    QWidget *m_emptyState = nullptr;
    Text *m_emptyText = nullptr;
    QPushButton *m_emptyRetry = nullptr;
    QLabel *m_footer = nullptr;
    QWidget *m_detailPanel = nullptr;
    QVBoxLayout *m_detailLayout = nullptr;
    Debouncer *m_searchDebounce = nullptr;
};
