// The statistics module of the desktop main window ("statistics"): the inventory report, the sales of a chosen
// period (with the staff and category rankings, the sales by product type and the 30-day trend) and, for users
// who may see costs, the income and expense of a chosen month with its category ring.
//
// One combined request (the stats bundle) and the month's finance read run side by side; blocks the bundle
// lacks fall back to the older endpoints, and the period's sold items are paged in when the sales reply has no
// breakdown by product type. Loads carry generations: a newer full load supersedes every figure of an older
// one, a sales-only load (a new period) only the sales figures, so a slow reply never shows under a newer
// choice. Every block shows what its own reads brought: a block whose read failed shows "--" and one failure
// line with its retry on its tab, never the figures of an earlier load or period, and never 0; a new period or
// month empties its tab until its figures come; figures the client answered from its earlier copy say so.
#pragma once

#include "core/lists/load_generation.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QDate>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

struct DesktopStatisticsHooks {
    std::function<QCoro::Task<std::optional<std::pair<QDate, QDate>>>(QWidget *parent, QString title, QDate start,
                                                                      QDate end, QDate min, QDate max)>
        pickRange;
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *parent, QString title, QDate initial, QDate min, QDate max)>
        pickDate;
    std::function<QDate()> today;
};

class DesktopStatisticsWorkbench : public QWidget, public DesktopModulePage
{
    Q_OBJECT
public:
    DesktopStatisticsWorkbench(int refreshToken, bool isActive, DesktopStatisticsHooks hooks = {},
                               QWidget *parent = nullptr);
    ~DesktopStatisticsWorkbench() override;

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    QCoro::Task<void> load();
    QCoro::Task<void> loadSalesOnly();
    QCoro::Task<void> setPeriod(QString key);
    QCoro::Task<void> pickFinanceMonth();
    void setTab(const QString &tab);
    void setFinanceView(const QString &view);

    QString tab() const { return m_tab; }
    QString period() const { return m_period; }
    std::optional<std::pair<QDate, QDate>> customRange() const { return m_customRange; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    const boost::json::object &inventory() const { return m_inventory; }
    const boost::json::object &sales() const { return m_sales; }
    const boost::json::object &finance() const { return m_finance; }
    const boost::json::array &staffRanking() const { return m_staffRanking; }
    const boost::json::array &categoryRanking() const { return m_categoryRanking; }
    const boost::json::object &salesTypes() const { return m_salesTypes; }
    const boost::json::array &soldItems() const { return m_soldItems; }
    int financeYear() const { return m_financeYear; }
    int financeMonth() const { return m_financeMonth; }

    static bool canViewCost();

    // What a tab shows besides its figures: the failure that left it without them, or the failure an earlier
    // copy of them stands in for; `pending` while a new period's or month's figures are on their way.
    struct TabState {
        std::optional<QString> failure;
        std::optional<QString> copyReason;
        bool pending = false;
    };
    const TabState &inventoryState() const { return m_inventoryState; }
    const TabState &salesState() const { return m_salesState; }
    const TabState &financeState() const { return m_financeState; }

Q_SIGNALS:
    // A load (full or sales-only) has applied its results or its failure.
    void loadFinished();
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // One read of a load: its reply or its failure, and whether the reply is the client's earlier copy.
    struct Read {
        boost::json::object reply;
        std::exception_ptr failure;
        std::optional<QString> copyReason;
    };
    // The parts of the sales tab whose reads failed: each shows "--" rather than a figure or "no data".
    struct SalesParts {
        bool figures = false;
        bool types = false;
        bool trend = false;
        bool staff = false;
        bool category = false;
    };
    struct SalesOutcome;
    // Static: it outlives the page. `owner` (the page) names the read, so that no retry goes out once it is gone;
    // a null owner (the page had gone before the read was asked) sends nothing and fails.
    static QCoro::Task<Read> safeGet(QObject *owner, QString endpoint, boost::json::object query);
    // A block of a usable bundle as the read it stands in for (an earlier copy of the bundle makes its blocks copies).
    static std::optional<Read> blockOf(const Read &bundle, std::string_view key);
    SalesOutcome salesOutcome(const Read &salesReply, const Read &staffReply, const Read &categoryReply,
                              const Read &soldRead, bool byType);
    void applySales(SalesOutcome outcome);
    void clearSales();
    // Every part of the sales tab failed with `sentence`.
    void failSales(const QString &sentence);
    // The period's sold items, page by page while `stillWanted` holds; a failed page fails the whole.
    QCoro::Task<Read> fetchAllSoldInventory(QString storeId, QString userId, std::function<bool()> stillWanted);
    boost::json::object periodQuery(const QString &userId, const QString &storeId) const;
    QDate today() const;

    void scheduleRebuild();
    void rebuild();
    void rebuildToolbar();
    QWidget *buildBody();
    QWidget *buildInventory(bool canViewCost);
    QWidget *buildSales(bool canViewCost);
    QWidget *buildFinance(bool canViewCost);
    QWidget *errorView();
    // The tab's failure or earlier-copy line with its retry; none when the tab's reads went through.
    QWidget *tabNotice(const TabState &state);
    // A panel of a block whose read failed: its title over the "--" mark.
    QWidget *unknownPanel(const QString &title, const QString &subtitle);
    // A ranking panel (the brands, the suppliers, the staff, the categories): its words, and the keys its rows
    // are read by, first key first.
    struct RankPanel {
        QString objectName; // none when empty
        QString title;
        QString subtitle;
        std::vector<std::string_view> nameKeys;
        std::vector<std::string_view> countKeys;
        std::vector<std::string_view> amountKeys;
        std::vector<std::string_view> profitKeys; // read only when the profit column is shown
        // The sentence of each row's count: its row and its Chinese form ("{count}单", "5 orders" in English).
        QString countRow;
        QString countPattern;
        QString emptyText; // when there are no rows
        bool showProfit = false;
    };
    // The panel of `rows`, or its "--" mark when its read failed. `expanded`: whether every row shows (else the
    // first eight and a toggle).
    QWidget *rankPanel(const RankPanel &panel, const boost::json::array &rows, bool *expanded, bool canViewCost,
                       bool failed = false);
    QWidget *rankList(const RankPanel &panel, const boost::json::array &rows, bool *expanded, bool canViewCost);
    int contentWidth() const;

    DesktopStatisticsHooks m_hooks;
    int m_refreshToken;
    bool m_isActive;
    bool m_argsReceived = false;

    QString m_tab = QStringLiteral("inventory");
    QString m_period = QStringLiteral("month");
    std::optional<std::pair<QDate, QDate>> m_customRange;
    bool m_loading = true;
    std::optional<QString> m_error;
    boost::json::object m_inventory;
    boost::json::object m_sales;
    boost::json::object m_salesDaily; // the sales reply or block, read for the daily trend
    boost::json::object m_finance;
    boost::json::array m_staffRanking;
    boost::json::array m_categoryRanking;
    boost::json::object m_salesTypes;
    boost::json::array m_soldItems;
    TabState m_inventoryState;
    TabState m_salesState;
    TabState m_financeState;
    SalesParts m_salesFailed;
    int m_financeYear;
    int m_financeMonth;
    QString m_financeView = QStringLiteral("expense");
    bool m_brandsExpanded = false;
    bool m_suppliersExpanded = false;
    bool m_staffExpanded = false;
    bool m_categoryExpanded = false;

    LoadGeneration m_fullGeneration;
    LoadGeneration m_salesGeneration;
    bool m_rebuildPending = false;
    int m_lastColumns = -1;

    QWidget *m_toolbarRow = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_body = nullptr;
};
