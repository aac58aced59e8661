// The statistics workbench: a slower reply of an earlier period never shows under a later one, an outage shows
// its reason rather than "no data", the finance ring, the masked figures without the cost right, the bundle's
// blocks and their fallbacks, the paging of sold items, and the sample shop's tabs in both languages (pictures
// kept in the run's picture folder as statistics_<tab>_<language>.png).
#include "core/network/api_client.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/dashboard/desktop_statistics_workbench.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <future>
#include <map>

namespace {
namespace desktop_statistics_workbench_test {

class DesktopStatisticsWorkbenchTest : public WidgetFixture
{
protected:
    DesktopStatisticsWorkbench *workbench()
    {
        DesktopStatisticsHooks hooks;
        hooks.today = [] { return QDate(2026, 12, 17); };
        hooks.pickDate = [](QWidget *, QString, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return QDate(2026, 1, 1);
        };
        auto *shown = new DesktopStatisticsWorkbench(0, true, hooks, window.get());
        shown->resize(window->size());
        shown->show();
        return shown;
    }
    static void waitIdle(DesktopStatisticsWorkbench *w, int count = 1)
    {
        QSignalSpy finished(w, &DesktopStatisticsWorkbench::loadFinished);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() >= count; }, 20000));
        settleEvents();
    }
    void keep(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
};

} // namespace desktop_statistics_workbench_test
using desktop_statistics_workbench_test::DesktopStatisticsWorkbenchTest;
} // namespace

TEST_F(DesktopStatisticsWorkbenchTest, TheLaterPeriodWinsOverASlowerEarlierReply)
{
    storeBoss(QStringLiteral("12"));
    backend.on("GET", "/api/get-dashboard-stats.php", [](const TestBackend::Request &request) {
        TestBackend::Response reply = TestBackend::json(R"({"success":true,"data":{"sales":1,"amount":100,
            "sales_by_type":{"new":{"count":1}}}})");
        if (request.queryValue("period") == "lastMonth")
            reply.delayMs = 400;
        if (request.queryValue("period") == "year")
            reply = TestBackend::json(R"({"success":true,"data":{"sales":9,"amount":900,"sales_by_type":{"new":{"count":9}}}})");
        return reply;
    });
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    startDetached(w->setPeriod(QStringLiteral("lastMonth")));
    const auto asked = [&](const char *period) {
        for (const TestBackend::Request &request : backend.requestsTo("/api/get-dashboard-stats.php"))
            if (request.queryValue("period") == period)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return asked("lastMonth"); }));
    runTask(w->setPeriod(QStringLiteral("year")));
    runTask(w->pickFinanceMonth());
    EXPECT_EQ(w->financeMonth(), 1);
    // The slow reply of the earlier period has come back meanwhile.
    ASSERT_TRUE(waitUntil([&] {
        return backend.answeredTo("/api/get-dashboard-stats.php") == backend.countTo("/api/get-dashboard-stats.php");
    }));
    settleEvents();
    EXPECT_EQ(w->period(), QStringLiteral("year"));
    EXPECT_EQ(valueText(w->sales().if_contains("sales")), QStringLiteral("9"));
}

TEST_F(DesktopStatisticsWorkbenchTest, AnOutageShowsItsReason)
{
    storeBoss(QStringLiteral("12"));
    for (const char *path : {"/api/get-stats-bundle.php", "/api/get-finance-stats.php", "/api/get-statistics.php",
                             "/api/get-dashboard-stats.php", "/api/get-staff-ranking.php", "/api/get-category-ranking.php",
                             "/api/get-inventory.php"})
        backend.on("GET", path, TestBackend::json(R"({"success":false,"message":"统计服务维护中"})"));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    // Each tab says its own failure, with the backend's reason.
    EXPECT_EQ(w->inventoryState().failure.value_or(QString()), QStringLiteral("加载统计失败：统计服务维护中"));
    EXPECT_EQ(w->salesState().failure.value_or(QString()), QStringLiteral("加载销售统计失败：统计服务维护中"));
    EXPECT_EQ(w->financeState().failure.value_or(QString()), QStringLiteral("加载统计失败：统计服务维护中"));
    auto *shown = waitFor<Text>(QStringLiteral("statsTabError"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sourceText(), QStringLiteral("加载统计失败：统计服务维护中"));
}

// The line drops after the sample shop's first load: the reload is answered from the client's earlier copy, whose
// figures stay with one line saying they are the last ones and why.
TEST_F(DesktopStatisticsWorkbenchTest, FiguresOfTheEarlierCopySaySo)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    storeBoss(QStringLiteral("10001"));
    qint64 offset = 0;
    ApiClient::instance().setClockForTesting([&offset] { return QDateTime::currentMSecsSinceEpoch() + offset; });
    struct ClockBack {
        ~ClockBack() { ApiClient::instance().setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch(); }); }
    } clockBack;
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    auto *count = waitFor<DesktopMetricCard>(QStringLiteral("statsKpi_在库总数"));
    ASSERT_NE(count, nullptr);
    const QString loaded = count->value();
    backend.stop();
    offset = 60'000; // past the reads' cache time, well within the copies' age
    runTask(w->load());
    settleEvents();
    EXPECT_FALSE(w->inventoryState().failure.has_value());
    EXPECT_EQ(w->inventoryState().copyReason.value_or(QString()), QStringLiteral("网络连接失败，请检查网络后重试"));
    auto *line = waitFor<Text>(QStringLiteral("statsTabError"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->sourceText(), QStringLiteral("更新失败，当前显示上次数据：网络连接失败，请检查网络后重试"));
    count = waitFor<DesktopMetricCard>(QStringLiteral("statsKpi_在库总数"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->value(), loaded);
}

TEST_F(DesktopStatisticsWorkbenchTest, TenCategoriesGiveEightSegmentsAndTheBalanceKeepsItsSignAfterTheYuan)
{
    storeBoss(QStringLiteral("12"));
    json::array rows;
    for (int i = 0; i < 10; ++i) {
        json::object row;
        row["category_name"] = toJsonString(QStringLiteral("类%1").arg(i));
        row["amount"] = 10 + i;
        rows.push_back(row);
    }
    json::object data;
    data["expense_total"] = 3686;
    data["income_total"] = 300;
    data["balance"] = -3386;
    data["expense_breakdown"] = rows;
    json::object reply;
    reply["success"] = true;
    reply["data"] = data;
    backend.on("GET", "/api/get-finance-stats.php", TestBackend::json(json::serialize(reply)));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    w->setTab(QStringLiteral("finance"));
    auto *caption = waitFor<Text>(QStringLiteral("statsFinanceCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->sourceText(), QStringLiteral("共 10 个分类"));
    EXPECT_EQ(window->findChildren<QWidget *>(QStringLiteral("statsFinanceRow")).size(), 10);
    // The statistics figures keep their minus after the "¥".
    auto *balance = waitFor<DesktopMetricCard>(QStringLiteral("statsKpi_结余"));
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->value(), QStringLiteral("¥-3386"));
}

TEST_F(DesktopStatisticsWorkbenchTest, ShowsTheSampleShopsTabsInBothLanguages)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    storeBoss(QStringLiteral("10001"));
    window->resize(1400, 1000);
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    EXPECT_FALSE(w->inventory().empty());
    EXPECT_FALSE(w->finance().empty());
    runTask(w->setPeriod(QStringLiteral("year")));
    runTask(w->pickFinanceMonth());
    EXPECT_EQ(w->financeMonth(), 1);
    EXPECT_FALSE(w->sales().empty());
    EXPECT_FALSE(w->staffRanking().empty());
    EXPECT_FALSE(w->categoryRanking().empty());
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en")}) {
        runTask(languages->setLanguage(language));
        for (const QString &tab : {QStringLiteral("inventory"), QStringLiteral("sales"), QStringLiteral("finance")}) {
            w->setTab(tab);
            const QString marker = tab == QLatin1String("inventory") ? QStringLiteral("statsAgeCard")
                                   : tab == QLatin1String("sales")   ? QStringLiteral("statsTrend")
                                                                     : QStringLiteral("statsFinancePanel");
            EXPECT_NE(waitFor<QWidget>(marker, 20000), nullptr) << tab.toStdString() << " " << language.toStdString();
            settleEvents();
            keep(w, QStringLiteral("statistics_%1_%2.png").arg(tab, language));
        }
    }
    auto *salesTab = waitFor<QPushButton>(QStringLiteral("statsTab_sales"));
    ASSERT_NE(salesTab, nullptr);
    EXPECT_EQ(salesTab->text(), QStringLiteral("Sales"));
}

namespace {
namespace desktop_statistics_workbench_test {

const char *fullBundle = R"({"success":true,"bundle":true,"data":{
    "inventory":{"inventory":{"totalCount":5,"totalCost":1000,"totalRetail":1500,"expectedProfit":500},
                 "productTypes":{"new":{"count":2,"cost":600},"used":{"count":3,"cost":400}}},
    "sales":{"sales":2,"amount":1000,"profit":250,"profitRate":"25","inbound":3,"inboundAmount":800,
             "sales_by_type":{"new":{"count":2,"amount":1000}}},
    "staff_ranking":{"list":[{"staff_name":"小王","sales_count":2,"total_amount":1000,"total_profit":250}]},
    "category_ranking":{"list":[{"category_name":"手机","total_quantity":2,"total_amount":1000,"total_profit":250}]}}})";

// The endpoints a load read, with how often.
std::map<std::string, int> readsOf(const TestBackend &backend)
{
    std::map<std::string, int> reads;
    for (const TestBackend::Request &request : backend.requests())
        ++reads[request.path];
    return reads;
}

// `text` with its first `from` replaced by `to`.
std::string swapped(std::string text, const std::string &from, const std::string &to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace desktop_statistics_workbench_test
} // namespace
using desktop_statistics_workbench_test::fullBundle;
using desktop_statistics_workbench_test::readsOf;
using desktop_statistics_workbench_test::swapped;

// A staff member without the cost right: no "收支" tab, every cost and profit figure "***" with the hint
// "无查看权限", and the profit column of the rankings masked.
TEST_F(DesktopStatisticsWorkbenchTest, WithoutTheCostRightCostsAndProfitsAreMasked)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"can_view_cost":0})");
    backend.on("GET", "/api/get-stats-bundle.php", TestBackend::json(fullBundle));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    ASSERT_FALSE(w->sales().empty());
    EXPECT_NE(waitFor<QPushButton>(QStringLiteral("statsTab_sales")), nullptr);
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("statsTab_finance"), 50), nullptr);
    struct Card {
        const char *tab;
        const char *label;
        const char *value;
        const char *hint; // none: the card's own hint stays
    };
    const Card cards[] = {
        {"inventory", "总成本", "***", "无查看权限"},
        {"inventory", "预估毛利", "***", "无查看权限"},
        {"inventory", "总售价", "¥1500", nullptr},
        {"sales", "毛利", "***", "无查看权限"},
        {"sales", "毛利率", "***", nullptr},
        {"sales", "入库成本", "***", "无查看权限"},
        {"sales", "销售额", "¥1000", nullptr},
    };
    for (const Card &card : cards) {
        w->setTab(QString::fromLatin1(card.tab));
        auto *shown = waitFor<DesktopMetricCard>(QStringLiteral("statsKpi_") + QString::fromUtf8(card.label));
        ASSERT_NE(shown, nullptr) << card.label;
        EXPECT_EQ(shown->value(), QString::fromUtf8(card.value)) << card.label;
        EXPECT_EQ(textsOf(shown).contains(QStringLiteral("无查看权限")), card.hint != nullptr) << card.label;
    }
    w->setTab(QStringLiteral("sales"));
    auto *staff = waitFor<QWidget>(QStringLiteral("statsStaffRanking"));
    ASSERT_NE(staff, nullptr);
    const QStringList texts = textsOf(staff);
    EXPECT_TRUE(texts.contains(QStringLiteral("***"))) << texts.join('|').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("¥250"))) << texts.join('|').toStdString();
}

// A ranking row's count and its unit read as one phrase in the language of the moment, a count of one in the
// singular in English; the figure itself is the backend's.
TEST_F(DesktopStatisticsWorkbenchTest, RankingCountsReadAsOnePhraseInEachLanguage)
{
    storeBoss(QStringLiteral("12"));
    window->resize(1280, 800);
    backend.on("GET", "/api/get-stats-bundle.php",
               TestBackend::json(swapped(fullBundle, R"("sales_count":2)", R"("sales_count":1)")));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    w->setTab(QStringLiteral("sales"));
    struct Case {
        const char *language;
        const char *staff;    // the staff member's count of sales
        const char *category; // the category's count of items
    };
    const Case cases[] = {
        {"en", "1 order", "2 pcs"},
        {"ug", "1 زاكاز", "2 دانە"},
        {"zh", "1单", "2件"},
    };
    for (const Case &c : cases) {
        runTask(languages->setLanguage(QString::fromLatin1(c.language)));
        settleEvents();
        const std::pair<const char *, const char *> rows[] = {{"statsStaffRanking", c.staff},
                                                              {"statsCategoryRanking", c.category}};
        for (const auto &[panel, expected] : rows) {
            auto *shown = waitFor<QWidget>(QString::fromLatin1(panel));
            ASSERT_NE(shown, nullptr) << panel;
            keep(shown, QStringLiteral("%1_%2.png").arg(QLatin1String(panel), QLatin1String(c.language)));
            auto *count = shown->findChild<QLabel *>(QStringLiteral("statsRankCount"));
            ASSERT_NE(count, nullptr) << panel;
            EXPECT_EQ(count->text(), QString::fromUtf8(expected)) << c.language << " " << panel;
        }
    }
}

// The stats bundle: what each load asks for in `include`, and which blocks fall back to their own endpoints.
TEST_F(DesktopStatisticsWorkbenchTest, TheBundleAsksForItsBlocksAndOnlyMissingBlocksFallBack)
{
    storeBoss(QStringLiteral("12"));
    const std::string everyFallback = "/api/get-statistics.php,/api/get-dashboard-stats.php,/api/get-staff-ranking.php,"
                                      "/api/get-category-ranking.php";
    struct Case {
        const char *what;
        std::string bundle;
        std::string fallbacks; // the endpoints read besides the bundle and the finance read, comma-separated
    };
    const std::string withoutSales = swapped(fullBundle, R"("sales":{)", R"("sales":[],"unused":{)");
    const std::string textOne = swapped(fullBundle, R"("bundle":true)", R"("bundle":"1")");
    const std::string upperTrue = swapped(fullBundle, R"("bundle":true)", R"("bundle":"TRUE")");
    const std::string failed = swapped(fullBundle, R"("success":true)", R"("success":false)");
    const std::vector<Case> cases{
        {"every block", fullBundle, ""},
        {"bundle given as the text TRUE", upperTrue, ""},
        {"the sales block a list", withoutSales, "/api/get-dashboard-stats.php"},
        {"bundle given as the text 1", textOne, everyFallback},
        {"success false", failed, everyFallback},
        {"no bundle at all", "{}", everyFallback},
    };
    for (const Case &c : cases) {
        ApiClient::instance().clearCache();
        backend.clearRequests();
        backend.on("GET", "/api/get-stats-bundle.php", TestBackend::json(c.bundle));
        DesktopStatisticsWorkbench *w = workbench();
        waitIdle(w);
        const std::vector<TestBackend::Request> bundles = backend.requestsTo("/api/get-stats-bundle.php");
        ASSERT_EQ(bundles.size(), 1u) << c.what;
        EXPECT_EQ(bundles.at(0).queryValue("include"), "inventory,sales,staff_ranking,category_ranking") << c.what;
        EXPECT_EQ(bundles.at(0).queryValue("include_sales_by_type"), "1") << c.what;
        const QStringList every = QString::fromStdString(everyFallback).split(',');
        QStringList fallbacks;
        for (const auto &[path, count] : readsOf(backend))
            if (every.contains(QString::fromStdString(path)))
                fallbacks << QString::fromStdString(path);
        QStringList expected = QString::fromStdString(c.fallbacks).split(',', Qt::SkipEmptyParts);
        expected.sort();
        EXPECT_EQ(fallbacks, expected) << c.what;
        for (const TestBackend::Request &fallback : backend.requestsTo("/api/get-dashboard-stats.php"))
            if (fallback.queryValue("period") != "all") { // the all-time inventory read asks for no sales
                EXPECT_EQ(fallback.queryValue("include_sales_by_type"), "1") << c.what;
            }
        delete w;
    }

    // A new period reloads the sales tab alone: its bundle asks for the sales blocks only, and neither the
    // inventory nor the finance is read again.
    ApiClient::instance().clearCache();
    backend.on("GET", "/api/get-stats-bundle.php", TestBackend::json(fullBundle));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    backend.clearRequests();
    runTask(w->setPeriod(QStringLiteral("year")));
    const std::vector<TestBackend::Request> bundles = backend.requestsTo("/api/get-stats-bundle.php");
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_EQ(bundles.at(0).queryValue("include"), "sales,staff_ranking,category_ranking");
    EXPECT_EQ(bundles.at(0).queryValue("period"), "year");
    EXPECT_EQ(bundles.at(0).queryValue("start_date"), "2026-01-01");
    const std::map<std::string, int> reads = readsOf(backend);
    EXPECT_EQ(reads.count("/api/get-finance-stats.php") + reads.count("/api/get-statistics.php"), 0u)
        << "no finance or inventory read";
}

// Sold items are paged in when the sales figures have no breakdown by type: 100 a page, until a page does not
// say there is more or brings no rows; and a load that a newer one superseded asks for no further page.
TEST_F(DesktopStatisticsWorkbenchTest, SoldItemsArePagedUntilThereIsNoMoreAndStopWhenSuperseded)
{
    storeBoss(QStringLiteral("12"));
    const std::string noTypes = swapped(fullBundle, R"("sales_by_type")", R"("unused_by_type")");
    backend.on("GET", "/api/get-stats-bundle.php", TestBackend::json(noTypes));
    struct Case {
        const char *what;
        std::vector<const char *> pages; // the replies of pages 1, 2, ...
        int asked;
        int rows;
    };
    const char *more = R"({"success":true,"data":{"list":[{"id":1},{"id":2}],"has_more":true}})";
    const char *last = R"({"success":true,"data":{"list":[{"id":3}],"has_more":false}})";
    const char *silent = R"({"success":true,"data":{"list":[{"id":3}]}})";
    const char *emptyMore = R"({"success":true,"data":{"list":[],"has_more":true}})";
    const std::vector<Case> cases{
        {"three pages", {more, more, last}, 3, 5},
        {"a page that does not say", {more, silent, more}, 2, 3},
        {"a page without rows", {more, emptyMore, more}, 2, 2},
        {"never a last page", {more}, 50, 100},
    };
    for (const Case &c : cases) {
        ApiClient::instance().clearCache();
        backend.clearRequests();
        std::vector<TestBackend::Response> replies;
        for (const char *page : c.pages)
            replies.push_back(TestBackend::json(page));
        backend.onSequence("GET", "/api/get-inventory.php", replies);
        DesktopStatisticsWorkbench *w = workbench();
        waitIdle(w);
        const std::vector<TestBackend::Request> pages = backend.requestsTo("/api/get-inventory.php");
        ASSERT_EQ(int(pages.size()), c.asked) << c.what;
        for (int i = 0; i < c.asked; ++i) {
            const TestBackend::Request &page = pages.at(std::size_t(i));
            EXPECT_EQ(page.queryValue("page"), std::to_string(i + 1)) << c.what;
            EXPECT_EQ(page.queryValue("limit"), "100");
            EXPECT_EQ(page.queryValue("status"), "sold");
            EXPECT_EQ(page.queryValue("fields"), "list");
            EXPECT_EQ(page.queryValue("include_summary"), "0");
            EXPECT_EQ(page.queryValue("start_date"), "2026-12-01");
            EXPECT_EQ(page.queryValue("end_date"), "2026-12-17");
            EXPECT_FALSE(page.hasQuery("period"));
        }
        EXPECT_EQ(int(w->soldItems().size()), c.rows) << c.what;
        delete w;
    }

    // Superseded while its first page is out: the month's load asks for no second page; the year's load pages
    // on its own.
    ApiClient::instance().clearCache();
    backend.clearRequests();
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    backend.on("GET", "/api/get-inventory.php", [opened](const TestBackend::Request &request) {
        if (request.queryValue("start_date") == "2026-12-01") {
            opened.wait();
            return TestBackend::json(R"({"success":true,"data":{"list":[{"id":1}],"has_more":true}})");
        }
        return TestBackend::json(R"({"success":true,"data":{"list":[{"id":9}],"has_more":false}})");
    });
    DesktopStatisticsWorkbench *w = workbench();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/get-inventory.php") == 1; }, 20000));
    runTask(w->setPeriod(QStringLiteral("year")));
    QSignalSpy finished(w, &DesktopStatisticsWorkbench::loadFinished);
    gate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() >= 1; }, 20000));
    // The held page of the month has landed and the client is done with it (a further page it asked for would
    // be running) before the pages are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return backend.answeredTo("/api/get-inventory.php") == backend.countTo("/api/get-inventory.php")
            && backend.answeredTo("/api/get-inventory.php") >= 2 && ApiClient::instance().runningRequests() == 0;
    }, 20000));
    settleEvents();
    // Every page reads the period chosen at the time it is asked for, so a further page of the superseded load
    // would go out with the year's dates: count every page, not only the month's.
    const std::vector<TestBackend::Request> pages = backend.requestsTo("/api/get-inventory.php");
    EXPECT_EQ(pages.size(), 2u) << "the superseded load asked for another page";
    for (const TestBackend::Request &page : pages)
        EXPECT_EQ(page.queryValue("page"), "1");
    EXPECT_EQ(w->period(), QStringLiteral("year"));
    ASSERT_EQ(w->soldItems().size(), 1u);
    EXPECT_EQ(valueText(w->soldItems().at(0).as_object().if_contains("id")), QStringLiteral("9"));
}
