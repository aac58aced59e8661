// The home page on screen: the staff layout, the guest's shortcuts, the tools' order, the refresh triggers, the
// recent lists' generations, the banner of an unreachable backend and the sample shop's home in both languages,
// alone and inside the main window at its start size (pictures kept in the run's picture folder as
// dashboard_home_<language>.png and dashboard_main_window_<language>.png).
#include "core/images/app_image_url.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_observer.h"
#include "core/routing/desktop_module_request.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/dashboard/desktop_dashboard_page.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/shell/placeholder_workbench.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "support/cut_labels.h"
#include "support/nothing_pending.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QSet>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {
namespace desktop_dashboard_page_test {

class DesktopDashboardPageTest : public WidgetFixture
{
protected:
    DesktopDashboardPage *page(bool start = true)
    {
        DesktopDashboardOptions options;
        options.autoStart = start;
        options.load.watchdog = 5000ms;
        options.load.silentRetry = 60000ms;
        options.hooks.pushRoute = [this](QWidget *, QString route) -> QCoro::Task<void> {
            pushed << route;
            co_return;
        };
        options.hooks.showAiAssistant = [this](QWidget *) -> QCoro::Task<void> {
            ++assistantOpened;
            co_return;
        };
        auto *shown = new DesktopDashboardPage(0, options, window.get());
        shown->resize(window->size());
        shown->show();
        return shown;
    }
    static QStringList valuesOf(QWidget *panel)
    {
        QStringList values;
        for (Text *text : panel->findChildren<Text *>(QStringLiteral("dashboardValue")))
            values << text->sourceText();
        return values;
    }
    void keep(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }

    // The main window's frame around a home page built with `options`: the rail, the top bar and the other
    // modules as placeholders; its navigation and start-up work are recorded, not run.
    DesktopRootShell *shellWithHome(DesktopDashboardOptions options, QWidget *parent)
    {
        DesktopRootShell::Hooks hooks;
        hooks.pushRoute = [this](QString route) -> QCoro::Task<void> {
            pushed << route;
            co_return;
        };
        hooks.replaceAllRoutes = [](QString) {};
        hooks.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
        hooks.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        hooks.buildModulePage = [options](const QString &id, QWidget *parentPage) -> QWidget * {
            if (id == QLatin1String("dashboard"))
                return new DesktopDashboardPage(0, options, parentPage);
            return new PlaceholderWorkbench(id, id, true, parentPage);
        };
        hooks.buildToolOverlay = [](const QString &id, std::function<void()> onClose, QWidget *parentPage) -> QWidget * {
            return new PlaceholderToolOverlay(id, id, std::move(onClose), parentPage);
        };
        return new DesktopRootShell(0, parent, hooks);
    }
    static DesktopDashboardPage *homeOf(DesktopRootShell *shell)
    {
        return qobject_cast<DesktopDashboardPage *>(shell->modulePage(QStringLiteral("dashboard")));
    }
    // Each metric value whose text is wider than the room its label has on screen.
    static QStringList cutValues(QWidget *root)
    {
        QStringList cut;
        for (DesktopMetricCard *card : root->findChildren<DesktopMetricCard *>()) {
            if (!card->isVisible())
                continue;
            auto *value = card->findChild<Text *>(QStringLiteral("desktopMetricValue"));
            const int needed = QFontMetrics(value->font()).horizontalAdvance(value->text());
            if (needed > value->contentsRect().width())
                cut << QStringLiteral("%1 \"%2\" %3>%4").arg(card->objectName(), value->text()).arg(needed)
                           .arg(value->contentsRect().width());
        }
        return cut;
    }

    QStringList pushed;
    int assistantOpened = 0;
};

} // namespace desktop_dashboard_page_test
using desktop_dashboard_page_test::DesktopDashboardPageTest;
} // namespace

TEST_F(DesktopDashboardPageTest, StaffWithoutTheCostRightSeeFewerCardsAndNoCosts)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"can_view_cost":0})");
    backend.on("GET", "/api/get-dashboard-stats.php",
               TestBackend::json(R"({"success":true,"batch":1,"data":{"today":{"sales":2,"amount":500,"debtAmount":300,
                   "profit":80,"inventoryCount":9},"month":{"sales":5,"inventoryCount":9}}})"));
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"样店"}})"));
    DesktopDashboardPage *home = page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->loadCycle()->parts().hasMainPayload(); }, 20000));
    QStringList cards;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            cards.clear();
            for (DesktopMetricCard *card : home->findChildren<DesktopMetricCard *>())
                if (card->isVisible())
                    cards << card->objectName();
            return cards.size() == 7;
        },
        20000));
    EXPECT_EQ(cards.size(), 7) << cards.join(',').toStdString();
    EXPECT_FALSE(cards.contains(QStringLiteral("metricProfit")));
    EXPECT_EQ(waitFor<QWidget>(QStringLiteral("dashboardStoreSettings"), 50), nullptr);
    auto *inventory = waitFor<QWidget>(QStringLiteral("panelInventory"));
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(valuesOf(inventory).mid(2), (QStringList{"无权限", "--", "无权限"}));
    EXPECT_EQ(valuesOf(waitFor<QWidget>(QStringLiteral("panelSales"))).at(3), QStringLiteral("无权限"));
    EXPECT_NE(waitFor<QWidget>(QStringLiteral("panelReminder")), nullptr);
    auto *amount = waitFor<DesktopMetricCard>(QStringLiteral("metricSalesAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(textsOf(amount).contains(QStringLiteral("今日"))) << "no debt hint in the staff layout";
    // The recent lists' reads are over before the test ends (none may reach the next test's backend).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home->isBusy(); }, 20000));
}

TEST_F(DesktopDashboardPageTest, AGuestIsSentToTheSignInPageByEveryShortcut)
{
    DesktopDashboardPage *home = page(false);
    DesktopModuleRequest::take();
    for (const QString &id : home->shownMenuIds())
        runTask(home->openHomeMenu(id));
    home->openDesktopModule(QStringLiteral("statistics"));
    EXPECT_TRUE(waitUntil([&] { return pushed.size() >= 8; }));
    EXPECT_EQ(pushed, QStringList(8, QStringLiteral("/pages/login/login")));
    EXPECT_EQ(assistantOpened, 0);
    EXPECT_TRUE(DesktopModuleRequest::pendingModule().isEmpty());
    // With a session, a tool opens its module or dialog.
    storeBoss(QStringLiteral("12"));
    runTask(home->openHomeMenu(QStringLiteral("warrantyQuery")));
    EXPECT_EQ(DesktopModuleRequest::take(), QStringLiteral("warranty"));
    runTask(home->openHomeMenu(QStringLiteral("aiAssistant")));
    EXPECT_EQ(assistantOpened, 1);
    runTask(home->openHomeMenu(QStringLiteral("imeiTrace")));
    EXPECT_EQ(pushed.last(), QStringLiteral("/pkg-tools/imei-trace/imei-trace"));
}

TEST_F(DesktopDashboardPageTest, TheStoredOrderArrangesTheTools)
{
    storeBoss(QStringLiteral("12"));
    runTask(AppStorage::setJson(QStringLiteral("dashboard_home_menu_order_v1_12_store_user_12_boss"),
                                jsonObj(R"({"order":["warrantyQuery","myShop","bogus","myShop",""]})")));
    DesktopDashboardPage *home = page(false);
    EXPECT_EQ(home->shownMenuIds(), (QStringList{"warrantyQuery", "myShop", "community", "recycleQuote", "stocktake",
                                                 "imeiTrace", "aiAssistant"}));
}

TEST_F(DesktopDashboardPageTest, ShowsTheSampleShopInBothLanguages)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    // The thumbnails come from the sample shop's pictures, and are all in before the test ends.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    storeBoss(QStringLiteral("10001"));
    window->resize(1440, 1000);
    DesktopDashboardPage *home = page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->recentSales().empty() && !home->isBusy(); }, 20000));
    settleEvents();
    auto *name = waitFor<Text>(QStringLiteral("dashboardStoreName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->sourceText(), QStringLiteral("Quindaroz 演示店"));
    EXPECT_EQ(waitFor<QWidget>(QStringLiteral("dashboardLoadBanner"), 50), nullptr);
    EXPECT_FALSE(valuesOf(waitFor<QWidget>(QStringLiteral("panelInventory"))).contains(QStringLiteral("--")));
    keep(home, QStringLiteral("dashboard_home_zh.png"));

    const int rebuilds = home->rebuildCount();
    runTask(languages->setLanguage(QStringLiteral("en")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return home->rebuildCount() > rebuilds; }, 20000));
    QStringList shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown.clear();
            if (auto *tools = waitFor<QWidget>(QStringLiteral("dashboardTools"), 10))
                for (QLabel *label : tools->findChildren<QLabel *>())
                    shown << label->text();
            return shown.contains(QStringLiteral("Common Tools"));
        },
        20000))
        << shown.join('|').toStdString();
    EXPECT_NE(waitFor<DesktopMetricCard>(QStringLiteral("metricSalesCount"), 20000), nullptr);
    test_shots::waitForPictures(home);
    keep(home, QStringLiteral("dashboard_home_en.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home->isBusy(); }, 20000));
    AppImageUrl::setImageHostForTesting({});
}

// The toolbar's subtitle is the client's own words: at the width the main window leaves the page at 1280 px, it
// reads whole in every language (the toolbar takes two rows where one would cut it).
TEST_F(DesktopDashboardPageTest, TheToolbarsSubtitleReadsWholeInEachLanguage)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    // The thumbnails come from the sample shop's pictures, and are all in before the test ends.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    storeBoss(QStringLiteral("10001"));
    window->resize(1072, 800);
    DesktopDashboardPage *home = page();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->recentSales().empty() && !home->isBusy(); }, 20000));
    const auto readsWhole = [&](const char *language) {
        // The toolbar is rebuilt with the page, so the subtitle is looked up again each time it is read.
        const auto subtitle = [&] { return waitFor<Text>(QStringLiteral("dashboardSubtitle"), 10); };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            Text *shown = subtitle();
            return shown && shown->isVisible() && shown->width() > 24;
        }, 20000)) << language;
        settleEvents();
        Text *shown = subtitle();
        ASSERT_NE(shown, nullptr) << language;
        EXPECT_GE(shown->width(), shown->sizeHint().width()) << language << ": " << shown->text().toStdString();
    };
    readsWhole("zh");
    for (const char *language : {"en", "ug"}) {
        const int rebuilds = home->rebuildCount();
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->rebuildCount() > rebuilds; }, 20000)) << language;
        readsWhole(language);
    }
    const int rebuilds = home->rebuildCount();
    runTask(languages->setLanguage(QStringLiteral("zh")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return home->rebuildCount() > rebuilds; }, 20000));
    test_shots::waitForPictures(home);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home->isBusy(); }, 20000));
    AppImageUrl::setImageHostForTesting({});
}

TEST_F(DesktopDashboardPageTest, ThePosterGetsTheStoresFactsAndThePeerTokenOnlyForPeers)
{
    storeBoss(QStringLiteral("12"), R"({"name":"老板","phone":"13800000000"})");
    QList<json::object> posters;
    DesktopDashboardOptions options;
    options.autoStart = false;
    options.hooks.showPoster = [&](QWidget *, json::object arguments) -> QCoro::Task<void> {
        posters.append(std::move(arguments));
        co_return;
    };
    options.hooks.resolveShareToken = [](QString userId) -> QCoro::Task<QString> {
        co_return userId == QLatin1String("12") ? QStringLiteral("peer-token") : QString();
    };
    options.hooks.pushRoute = [this](QWidget *, QString route) -> QCoro::Task<void> {
        pushed << route;
        co_return;
    };
    auto *home = new DesktopDashboardPage(0, options, window.get());
    runTask(home->generateShopPoster(QStringLiteral("customer"), QStringLiteral("我的手机店"), QStringLiteral("12")));
    runTask(home->generateShopPoster(QStringLiteral("peer"), QStringLiteral("我的手机店"), QStringLiteral("12")));
    ASSERT_EQ(posters.size(), 2);
    EXPECT_FALSE(posters.at(0).contains("share_token"));
    EXPECT_EQ(valueText(posters.at(0).at("share_type")), QStringLiteral("customer"));
    EXPECT_EQ(valueText(posters.at(1).at("share_token")), QStringLiteral("peer-token"));
    EXPECT_EQ(valueText(posters.at(1).at("owner_name")), QStringLiteral("老板"));
    EXPECT_EQ(valueText(posters.at(1).at("phone")), QStringLiteral("13800000000"));
    EXPECT_EQ(valueText(posters.at(1).at("store_info").at("name")), QStringLiteral("我的手机店"));

    runTask(home->openStoreSettings());
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/pkg-tools/store/store")});
    storeStaff(QStringLiteral("12"), QStringLiteral("77"));
    runTask(home->openStoreSettings());
    EXPECT_EQ(pushed.size(), 1) << "staff get the toast and nothing opens";
}

TEST_F(DesktopDashboardPageTest, ThePosterTypeDialogKeepsClearOfTheWindowEdgesAndClosesOnATapOutside)
{
    storeBoss(QStringLiteral("12"));
    QList<json::object> posters;
    DesktopDashboardOptions options;
    options.autoStart = false;
    options.hooks.showPoster = [&](QWidget *, json::object arguments) -> QCoro::Task<void> {
        posters.append(std::move(arguments));
        co_return;
    };
    options.hooks.resolveShareToken = [](QString) -> QCoro::Task<QString> { co_return QString(); };
    auto *home = new DesktopDashboardPage(0, options, window.get());
    home->resize(window->size());
    home->show();

    struct Case {
        QSize window;
        QRect card; // where the card may lie: 36 from the sides (at most 460 wide), 28 from top and bottom
    };
    for (const Case &shown : {Case{{1200, 800}, {370, 28, 460, 744}}, Case{{400, 260}, {36, 28, 328, 204}}}) {
        window->resize(shown.window);
        QCoro::Task<void> running = home->showQrCode();
        auto *dialog = waitFor<QDialog>(QStringLiteral("posterTypeDialog"));
        ASSERT_NE(dialog, nullptr);
        QWidget *card = dialog->findChild<QWidget *>(QStringLiteral("posterTypeCard"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return card->isVisible(); }, 20000));
        EXPECT_EQ(card->width(), shown.card.width());
        EXPECT_EQ(card->x(), shown.card.x());
        EXPECT_TRUE(shown.card.contains(card->geometry())) << card->y() << ' ' << card->height();
        EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("posterTypeClose"))->toolTip(), QStringLiteral("关闭"));
        // A press on the dimmed window closes it and opens no poster.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.isReady(); }, 20000));
        EXPECT_TRUE(posters.isEmpty());
    }

    window->resize(1200, 800);
    QCoro::Task<void> running = home->showQrCode();
    auto *dialog = waitFor<QDialog>(QStringLiteral("posterTypeDialog"));
    ASSERT_NE(dialog, nullptr);
    settleEvents();
    keep(dialog, QStringLiteral("dashboard_poster_type_zh.png"));
    QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("posterPeer")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.isReady(); }, 20000));
    ASSERT_EQ(posters.size(), 1);
    EXPECT_EQ(valueText(posters.at(0).at("share_type")), QStringLiteral("peer"));

    runTask(languages->setLanguage(QStringLiteral("en")));
    QCoro::Task<void> english = home->showQrCode();
    dialog = waitFor<QDialog>(QStringLiteral("posterTypeDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("posterTypeSubtitle"))->text(),
              QStringLiteral("Choose Poster Type"));
    settleEvents();
    keep(dialog, QStringLiteral("dashboard_poster_type_en.png"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return english.isReady(); }, 20000));
    EXPECT_EQ(posters.size(), 1);
}

// The three triggers of a refresh each make one forced, silent load: the module chosen again (while on show and
// after another one), a page above the home closed, and the client back in front; two at once make one. The
// last two load nothing while another module is on show, nor does a page closed onto another page.
TEST_F(DesktopDashboardPageTest, EveryRefreshTriggerLoadsOnce)
{
    storeBoss(QStringLiteral("12"));
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"样店"}})"));
    backend.on("GET", "/api/get-dashboard-stats.php",
               TestBackend::json(R"({"success":true,"batch":1,"data":{"today":{"sales":1},"month":{"sales":2}}})"));
    DesktopDashboardOptions options;
    options.load.watchdog = 5000ms;
    options.load.silentRetry = 60000ms;
    // The main window is the navigator's first route, as in the client; "/above" is any page pushed over it.
    auto *navigator = new AppNavigator(
        [&](const AppRouteSettings &settings) {
            AppRouteSpec spec;
            spec.settings = settings;
            spec.pageName = settings.name;
            if (settings.name == QLatin1String("/"))
                spec.build = [&](AppRoute *) -> QWidget * { return shellWithHome(options, nullptr); };
            else
                spec.build = [](AppRoute *) -> QWidget * { return new QWidget; };
            return spec;
        },
        window.get());
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(navigator->host());
    appRouteObserver().observe(navigator);
    navigator->pushNamed(QStringLiteral("/"));
    DesktopRootShell *shell = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (shell = qobject_cast<DesktopRootShell *>(navigator->currentRoute()->page())) != nullptr; }, 20000));
    DesktopDashboardPage *home = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (home = homeOf(shell)) != nullptr && home->isVisible(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !home->isBusy(); }, 20000));
    auto loads = [&] { return backend.countTo("/api/get-store-simple.php"); };

    struct Trigger {
        const char *what;
        std::function<void()> fire;
    };
    const std::vector<Trigger> triggers{
        {"the module chosen again", [&] { runTask(shell->switchModule(QStringLiteral("dashboard"))); }},
        {"the module chosen after another",
         [&] {
             runTask(shell->switchModule(QStringLiteral("inventory")));
             runTask(shell->switchModule(QStringLiteral("dashboard")));
         }},
        {"a page above closed",
         [&] {
             navigator->pushNamed(QStringLiteral("/above"));
             settleEvents();
             navigator->pop();
         }},
        {"the client back in front", [&] { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); }},
        {"two triggers at once",
         [&] {
             Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
             runTask(shell->switchModule(QStringLiteral("dashboard")));
         }},
    };
    for (const Trigger &trigger : triggers) {
        const int before = loads();
        trigger.fire();
        EXPECT_TRUE(QTest::qWaitFor([&] { return loads() > before; }, 20000)) << trigger.what;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !home->loadCycle()->isRefreshOnShowRunning() && !home->isBusy(); }, 20000))
            << trigger.what;
        EXPECT_EQ(loads() - before, 1) << trigger.what;
    }

    // A page closed onto another page above the home loads nothing (the home does not show again); closing that
    // one then loads once.
    navigator->pushNamed(QStringLiteral("/above"));
    settleEvents();
    navigator->pushNamed(QStringLiteral("/above"));
    settleEvents();
    const int beforeNested = loads();
    navigator->pop();
    EXPECT_FALSE(home->loadCycle()->isRefreshOnShowRunning());
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(loads(), beforeNested);
    navigator->pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return loads() > beforeNested && !home->loadCycle()->isRefreshOnShowRunning() && !home->isBusy(); }, 20000));
    EXPECT_EQ(loads() - beforeNested, 1);

    // Behind another module the same events load nothing; choosing the home module again then loads once.
    runTask(shell->switchModule(QStringLiteral("inventory")));
    ASSERT_FALSE(home->isVisible());
    const std::vector<Trigger> behind{
        {"a page above closed behind another module",
         [&] {
             navigator->pushNamed(QStringLiteral("/above"));
             settleEvents();
             navigator->pop();
         }},
        {"the client back in front behind another module",
         [&] { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); }},
    };
    for (const Trigger &trigger : behind) {
        const int before = loads();
        trigger.fire();
        // A refresh, once started, runs until its load has answered.
        EXPECT_FALSE(home->loadCycle()->isRefreshOnShowRunning()) << trigger.what;
        settleEvents();
        EXPECT_EQ(loads(), before) << trigger.what;
    }
    const int before = loads();
    runTask(shell->switchModule(QStringLiteral("dashboard")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return loads() > before && !home->loadCycle()->isRefreshOnShowRunning() && !home->isBusy(); }, 20000));
    EXPECT_EQ(loads() - before, 1);
    appRouteObserver().observe(nullptr);
}

// Two forced recent loads overlap: whichever answers last, the rows are the newer load's, and the page is busy
// exactly as long as the newer load runs.
TEST_F(DesktopDashboardPageTest, OnlyTheNewestRecentLoadAppliesAndBusyFollowsIt)
{
    storeBoss(QStringLiteral("12"));
    for (const bool olderAnswersLast : {true, false}) {
        std::promise<void> gate;
        std::shared_future<void> opened = gate.get_future().share();
        std::atomic<int> calls{0};
        backend.on("GET", "/api/get-inventory.php", [opened, &calls, olderAnswersLast](const TestBackend::Request &) {
            const bool older = calls++ < 2; // each load reads "sold" and "available"
            if (older == olderAnswersLast)
                opened.wait();
            return TestBackend::json(older ? R"({"success":true,"data":{"list":[{"name":"旧机"}]}})"
                                           : R"({"success":true,"data":{"list":[{"name":"新机"}]}})");
        });
        DesktopDashboardPage *home = page(false);
        auto rows = [&] {
            return home->recentSales().empty() ? QString() : valueText(home->recentSales().at(0).as_object().if_contains("name"));
        };
        QCoro::Task<void> older = home->loadRecentLists(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 2; }, 20000));
        QCoro::Task<void> newer = home->loadRecentLists(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 4; }, 20000));
        QCoro::Task<void> &first = olderAnswersLast ? newer : older;
        QCoro::Task<void> &last = olderAnswersLast ? older : newer;
        const char *order = olderAnswersLast ? "older last" : "newer last";
        EXPECT_TRUE(QTest::qWaitFor([&] { return first.isReady(); }, 20000)) << order;
        EXPECT_EQ(rows(), olderAnswersLast ? QStringLiteral("新机") : QString()) << order;
        EXPECT_EQ(home->isRecentLoading(), !olderAnswersLast) << order;
        gate.set_value();
        EXPECT_TRUE(QTest::qWaitFor([&] { return last.isReady(); }, 20000)) << order;
        pumpEvents(5);
        EXPECT_EQ(rows(), QStringLiteral("新机")) << order;
        EXPECT_FALSE(home->isRecentLoading()) << order;
        EXPECT_FALSE(home->isBusy() && home->isRecentLoading()) << order;
    }
}

// Signed in with a cached home while the backend refuses every connection: the banner says the shown figures
// are the last ones and names the parts; its retry loads again.
TEST_F(DesktopDashboardPageTest, ARefusingBackendShowsTheStaleDataBannerAndItsRetryReloads)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"can_view_cost":0})");
    runTask(AppStorage::setJson(QStringLiteral("cache_dashboard_v1_12"),
                                jsonObj(R"({"store":{"name":"缓存店"},"today":{"sales":3},"month":{"sales":9},"repair":{}})")));
    backend.stop();
    DesktopDashboardOptions options;
    options.load.watchdog = 12000ms;
    options.load.silentRetry = 60000ms;
    // Inside the main window's frame, which becomes the active window at start as in the client.
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    DesktopRootShell *shell = shellWithHome(options, window.get());
    layout->addWidget(shell);
    shell->show();
    DesktopDashboardPage *shown = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (shown = homeOf(shell)) != nullptr; }, 20000));
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    auto *banner = waitFor<Text>(QStringLiteral("dashboardLoadError"), 20000);
    ASSERT_NE(banner, nullptr) << "no banner within the watchdog's time";
    EXPECT_TRUE(banner->sourceText().startsWith(QStringLiteral("首页数据更新失败，当前显示上次数据。")))
        << banner->sourceText().toStdString();
    // A refused connection is the network's failure, never "the server sent bad data".
    EXPECT_TRUE(banner->sourceText().contains(QStringLiteral("网络连接失败，请检查网络后重试")))
        << banner->sourceText().toStdString();
    EXPECT_EQ(waitFor<Text>(QStringLiteral("dashboardStoreName"))->sourceText(), QStringLiteral("缓存店"));
    auto *retry = waitFor<QAbstractButton>(QStringLiteral("dashboardRetry"));
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return retry->isEnabled(); }, 20000));
    const quint64 generation = shown->loadCycle()->generation();
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_GT(shown->loadCycle()->generation(), generation) << "the retry starts a load";
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown->loadCycle()->isLoading(); }, 20000))
        << "a load with the busy indicator";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown->loadCycle()->isLoading(); }, 20000));
    EXPECT_TRUE(shown->loadCycle()->loadError().value_or(QString()).startsWith(QStringLiteral("首页数据更新失败")));
}

// At the main window's start size (also its smallest), inside its frame, no metric card cuts its value, its label
// or its hint, in Chinese, English and Uyghur, on the sample shop.
TEST_F(DesktopDashboardPageTest, MetricValuesAreWholeInTheMainWindowAtItsStartSize)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    storeBoss(QStringLiteral("10001"));
    DesktopDashboardOptions options;
    options.load.watchdog = 5000ms;
    options.load.silentRetry = 60000ms;
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    DesktopRootShell *shell = shellWithHome(options, window.get());
    layout->addWidget(shell);
    window->resize(1280, 800);
    shell->show();
    DesktopDashboardPage *home = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (home = homeOf(shell)) != nullptr; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->loadCycle()->parts().hasMainPayload() && !home->isBusy(); }, 20000));
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        runTask(languages->setLanguage(language));
        // Settled: the rebuilds of the switch are over and their layouts done.
        for (int rebuilds = -1; rebuilds != home->rebuildCount();) {
            rebuilds = home->rebuildCount();
            settleEvents();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !home->isBusy(); }, 20000));
        settleEvents();
        const QList<DesktopMetricCard *> cards = home->findChildren<DesktopMetricCard *>();
        int shownCards = 0;
        for (DesktopMetricCard *card : cards)
            shownCards += card->isVisible() ? 1 : 0;
        EXPECT_EQ(shownCards, 9) << language.toStdString();
        EXPECT_EQ(cutValues(home), QStringList()) << language.toStdString();
        // Nor its label or hint ("Total In Stock" when five cards share a row).
        for (DesktopMetricCard *card : cards) {
            if (card->isVisible()) {
                EXPECT_EQ(cutLabels(card), QStringList()) << language.toStdString();
            }
        }
        keep(window.get(), QStringLiteral("dashboard_main_window_%1.png").arg(language));

        // This month: the strip's four cards stand in one row as in Chinese, a long caption ("Stocked In This
        // Month") taking a second line rather than a row of its own.
        const int monthRebuilds = home->rebuildCount();
        home->setPeriod(QStringLiteral("month"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->rebuildCount() > monthRebuilds; }, 20000));
        settleEvents();
        QSet<int> rows;
        for (const char *name : {"metricSalesCount", "metricSalesAmount", "metricProfit", "metricInbound"}) {
            auto *card = home->findChild<DesktopMetricCard *>(QString::fromLatin1(name));
            ASSERT_NE(card, nullptr) << name;
            rows.insert(card->mapTo(home, QPoint(0, 0)).y());
            EXPECT_EQ(cutLabels(card), QStringList()) << language.toStdString();
        }
        EXPECT_EQ(rows.size(), 1) << language.toStdString();
        keep(window.get(), QStringLiteral("dashboard_this_month_%1.png").arg(language));
        home->setPeriod(QStringLiteral("today"));
        settleEvents();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !home->isBusy(); }, 20000));
    AppImageUrl::setImageHostForTesting({});
}
