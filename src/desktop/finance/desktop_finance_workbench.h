// The bookkeeping module of the desktop main window: one screen with two sections sharing one state. The ledger
// ("记账本") lists the income and expense records of a period, filtered by type and category and searched
// locally, with the period's totals from the finance statistics, pages further records in, exports the ledger
// and opens the record editor; the debts ("欠款") list the store's debts by status with their counters. The
// shell builds one instance per module id ("finance", "debts"), each with its own state, and keeps it alive.
//
//   auto *ledger = new DesktopFinanceWorkbench(DesktopFinanceMode::finance, token, true, openAdd);
//   ledger->updateModuleArgs({.refreshToken = token + 1, .isActive = true}); // re-selected: reload past caches
#pragma once

#include "core/lists/load_generation.h"
#include "core/images/upload_image_pipeline.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/finance/finance_rules.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class AppScopeBinding;
class Debouncer;
class DesktopDataTable;
class DesktopRecordTableModel;
class FinanceLedgerView;
class FinanceDebtView;
class QStackedWidget;

enum class DesktopFinanceMode { finance, debt };
enum class FinanceSection { detail, debt };

// What the workbench asks of the world; unset members use the real clock, gallery and export preview.
struct DesktopFinanceHooks {
    std::function<QDateTime()> now;
    // Up to `limit` gallery images for a debt's proof photos; empty when the user picks none.
    std::function<QCoro::Task<QList<AppPickedImage>>(QWidget *parent, int limit)> pickImages;
    std::function<QCoro::Task<void>(QWidget *parent, bool asDialog, json::object data)> openExportPreview;
    // Built by the shell, which hands the real arguments right after: the start waits for them.
    bool startWithFirstArgs = false;
};

class DesktopFinanceWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    DesktopFinanceWorkbench(DesktopFinanceMode mode, int refreshToken, bool isActive, bool openAddOnStart,
                            DesktopFinanceHooks hooks = {}, QWidget *parent = nullptr);
    ~DesktopFinanceWorkbench() override;

    // The shell's arguments; `openAdd` is the one-shot request for the record editor.
    void updateModuleArgs(const DesktopModuleArgs &args) override;

    // ---- state, for the screen and for tests ---------------------------------------------------------------
    DesktopFinanceMode mode() const { return m_mode; }
    FinanceSection section() const { return m_section; }
    const QString &type() const { return m_type; }
    const QString &category() const { return m_category; }
    const QString &categoryName() const { return m_categoryName; }
    const finance::Period &period() const { return m_period; }
    const json::array &items() const { return m_items; }
    // The rows that pass the search text.
    json::array visibleItems() const;
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    std::optional<int> totalCount() const { return m_totalCount; }
    const std::optional<QString> &error() const { return m_error; }
    // The failed read's sentence while the rows shown (ledger or debts) are the client's earlier copy.
    const std::optional<QString> &copyReason() const { return m_copyReason; }
    double incomeTotal() const { return m_incomeTotal; }
    double expenseTotal() const { return m_expenseTotal; }
    // Whether the period totals are figures a load brought; false from a reset until its first page lands, so a
    // failed or running load shows no totals rather than zeros.
    bool totalsLoaded() const { return m_totalsLoaded; }
    bool isStatsLoading() const { return m_statsLoading; }
    bool isExporting() const { return m_exporting; }
    int unpaidCount() const { return m_unpaidCount; }
    int paidCount() const { return m_paidCount; }
    const QString &unpaidAmount() const { return m_unpaidAmount; }
    QString searchText() const;
    QString periodLabel() const;

    // ---- operations ----------------------------------------------------------------------------------------
    QCoro::Task<void> load(bool reset, bool force = false);
    QCoro::Task<void> switchSection(FinanceSection section);
    QCoro::Task<void> setPeriodMode(QString mode);
    QCoro::Task<void> pickCustomRange();
    QCoro::Task<void> shiftPeriod(int step);
    QCoro::Task<void> chooseType(QString type);   // the ledger's type menu
    QCoro::Task<void> chooseDebtTab(QString tab); // "all", "unpaid", "paid"
    QCoro::Task<void> clearCategory();
    void setSearchText(const QString &text);      // applied after the search pause
    QCoro::Task<void> exportLedger();
    QCoro::Task<void> showAddFinanceDialog(std::optional<json::object> initial = std::nullopt);
    QCoro::Task<void> showDetail(json::object record);
    QCoro::Task<void> deleteRecord(json::object record);
    QCoro::Task<void> toggleDebtStatus(json::object record);
    QCoro::Task<void> deleteDebtRecord(json::object record);
    QCoro::Task<void> showAddDebtDialog(std::optional<json::object> initial = std::nullopt);

    // The workbench's toast: the text in the user's language, only while the workbench exists.
    void toast(const QString &chinese);
    QString tr(const QString &chinese) const;
    QDateTime now() const;

Q_SIGNALS:
    void stateChanged();

private:
    friend class FinanceLedgerView;
    friend class FinanceDebtView;

    void start();
    void applyPendingFinanceQuery();
    QCoro::Task<void> loadFinance(bool force, quint64 generation, bool reset, QString userId);
    QCoro::Task<void> loadMonthStats(QString userId);
    QCoro::Task<void> loadDebts(QString storeId, bool force, quint64 generation);
    void setItems(json::array items);
    void changed();      // flags, totals, labels
    void rowsChanged();  // the rows or the search text
    void run(QCoro::Task<void> task, const char *what);

    DesktopFinanceMode m_mode;
    DesktopFinanceHooks m_hooks;
    DesktopModuleArgs m_args;
    bool m_openAddOnStart = false;
    bool m_waitingForArgs = false;

    QString m_search;
    Debouncer *m_searchDebounce = nullptr;
    QString m_type = QStringLiteral("all");
    QString m_category;
    QString m_categoryName;
    bool m_loading = true;
    bool m_loadingMore = false;
    bool m_hasMore = true;
    int m_page = 1;
    LoadGeneration m_loadGeneration;
    LoadGeneration m_statsGeneration;
    std::optional<int> m_totalCount;
    std::optional<QString> m_error;
    std::optional<QString> m_copyReason;
    finance::Period m_period;
    json::array m_items;
    QStringList m_searchTexts; // one prepared search text per row of m_items
    double m_incomeTotal = 0;
    double m_expenseTotal = 0;
    bool m_totalsLoaded = false;
    bool m_statsLoading = false;
    FinanceSection m_section = FinanceSection::detail;
    bool m_exporting = false;
    int m_unpaidCount = 0;
    QString m_unpaidAmount = QStringLiteral("0.00");
    int m_paidCount = 0;

    QStackedWidget *m_stack = nullptr;
    FinanceLedgerView *m_ledgerView = nullptr;
    FinanceDebtView *m_debtView = nullptr;
    AppScopeBinding *m_scopeBinding = nullptr;
};
