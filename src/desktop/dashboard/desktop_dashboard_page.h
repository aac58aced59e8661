// The home module of the desktop main window ("dashboard"): the store's figures of today or the month, the
// inventory overview, the month's bookkeeping (or a reminder for staff), the tools strip, the stock-age and
// brand distributions and the latest sales and stock-ins. Every figure is a shortcut into the module where it
// lives; a guest sees "--" and is sent to the sign-in page.
//
// The data and its load cycle live in DashboardLoadCycle; this page draws what the cycle holds and rebuilds on
// every change. It refreshes (forced, silent) on a new refresh token, when it is chosen again while on show,
// when a page above it is closed and when the application comes back to the foreground; those triggers and the
// banner's retry also restart the quiet retries, which pause while the page is hidden. The module's is-active
// flag is ignored.
#pragma once

#include "core/lists/load_generation.h"
#include "desktop/dashboard/dashboard_load_cycle.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

class QScrollArea;
class QVBoxLayout;
class AppRoute;

// What the page asks of the world around it. Unset hooks use the real navigator, dialogs and services.
struct DesktopDashboardHooks {
    // Pushes a named route on the navigator that holds the page; completes when it is closed.
    std::function<QCoro::Task<void>(QWidget *context, QString route)> pushRoute;
    std::function<QCoro::Task<void>(QWidget *context)> showAiAssistant;
    std::function<QCoro::Task<void>(QWidget *context, boost::json::object arguments)> showPoster;
    std::function<QCoro::Task<QString>(QString userId)> resolveShareToken;
};

struct DesktopDashboardOptions {
    DashboardLoadOptions load;
    DesktopDashboardHooks hooks;
    // Start the first load after the first frame (tests may start it themselves).
    bool autoStart = true;
};

class DesktopDashboardPage : public QWidget, public DesktopModulePage
{
    Q_OBJECT
    // True until the first load, its recent lists and their thumbnails have come in (the window capture of the
    // launch hooks waits for it).
    Q_PROPERTY(bool qnzBusy READ isBusy)
public:
    explicit DesktopDashboardPage(int refreshToken = 0, DesktopDashboardOptions options = {},
                                  QWidget *parent = nullptr);
    ~DesktopDashboardPage() override;

    void updateModuleArgs(const DesktopModuleArgs &args) override;

    DashboardLoadCycle *loadCycle() const { return m_cycle; }
    QString period() const { return m_period; }
    void setPeriod(const QString &period);
    const boost::json::array &recentSales() const { return m_recentSales; }
    const boost::json::array &recentInbound() const { return m_recentInbound; }
    bool isRecentLoading() const { return m_recentLoading; }
    QStringList homeMenuOrderIds() const { return m_homeMenuOrderIds; }
    // The tiles' ids in the order shown.
    QStringList shownMenuIds() const;
    int rebuildCount() const { return m_rebuildCount; }

    // Actions, public for the shortcuts and the tests.
    void openDesktopModule(const QString &key);
    QCoro::Task<void> openHomeMenu(QString id);
    QCoro::Task<void> showQrCode();
    QCoro::Task<void> generateShopPoster(QString shareType, QString shopName, QString userId);
    QCoro::Task<void> openStoreSettings();
    QCoro::Task<void> openRecentList(bool isSale);
    QCoro::Task<void> loadRecentLists(bool forceRefresh);
    void restoreHomeMenuOrder();

    static bool isLoggedInSession();
    bool isBusy() const;

Q_SIGNALS:
    void rebuilt();
    void recentListsLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> openLoginForGuest();
    QCoro::Task<void> pushRoute(QString route);
    QCoro::Task<void> showPosterTypeSelector(QString shopName, QString userId);
    void markRecentImageInvalid(const QString &url);
    void scheduleRebuild();
    void rebuild();
    QString layoutSignature() const;
    int contentWidth() const;

    QWidget *buildBanner();
    QWidget *buildToolbar(bool isStaff);
    QWidget *buildMetricStrip(const QList<QWidget *> &cards, int asked, int minColumns, int maxColumns);
    QWidget *buildToolsStrip();
    QWidget *buildPanels(bool canViewCost, bool isStaff);
    QWidget *buildChartsSection();
    QWidget *buildRecentSection(bool canViewCost, bool vertical);
    QWidget *buildRecentPanel(bool canViewCost, bool isSale);
    QWidget *buildRecentRow(bool canViewCost, bool isSale, const boost::json::object &row, bool divider);
    QString storeName() const;

    DesktopDashboardHooks m_hooks;
    DashboardLoadCycle *m_cycle = nullptr;
    int m_refreshToken;
    bool m_started = false;
    bool m_bootstrapDone = false;
    bool m_recentPending = false;
    bool m_autoStart;
    QString m_period = QStringLiteral("today");
    bool m_showProfit = true;
    bool m_showCost = true;
    bool m_showInventoryTotal = true;
    QStringList m_homeMenuOrderIds;
    boost::json::array m_recentSales;
    boost::json::array m_recentInbound;
    bool m_recentLoading = false;
    LoadGeneration m_recentGeneration;
    bool m_shellConnected = false;
    std::optional<QString> m_recentError;
    QSet<QString> m_invalidRecentImages;
    int m_rebuildCount = 0;
    bool m_rebuildPending = false;
    QString m_lastLayout;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_blocks = nullptr;
    QWidget *m_loadingBar = nullptr;
};
