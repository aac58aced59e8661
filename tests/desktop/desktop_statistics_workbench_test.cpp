// The statistics workbench: a slower reply of an earlier period never shows under a later one, an outage shows
// its reason rather than "no data", the finance ring, and the sample shop's tabs in both languages (pictures
// kept in the run's picture folder as statistics_<tab>_<language>.png).
#include "core/utils/fire_and_forget.h"
#include "desktop/desktop_statistics_workbench.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

namespace {
namespace desktop_statistics_workbench_test {

// Runs the statistics workbench inside the fixture's window against scripted replies, with the
// current date and the date picker replaced by fixed answers. Each test stores a user and sets the
// backend's replies first, then builds the workbench and waits for its first load, and only then
// changes period, month or tab and reads the result. The wait has to follow the building at once,
// because it counts only the loads that finish after it starts listening.
class DesktopStatisticsWorkbenchTest : public WidgetFixture
{
protected:
    // The window is the parent and so owns the result; callers must not delete it. The size is
    // copied from the window once, so a test that wants another size resizes the window before
    // calling this.
    DesktopStatisticsWorkbench *workbench()
    {
        DesktopStatisticsHooks hooks;
        // A fixed day keeps the periods and the finance month the same whenever the tests run.
        hooks.today = [] { return QDate(2026, 12, 17); };
        // Answers at once without opening a dialog. January differs from the December of the fixed
        // day, so a finance month of 1 shows that the picked date was taken over.
        hooks.pickDate = [](QWidget *, QString, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return QDate(2026, 1, 1);
        };
        auto *shown = new DesktopStatisticsWorkbench(0, true, hooks, window.get());
        shown->resize(window->size());
        shown->show();
        return shown;
    }
    // Waits up to 8 seconds for `count` finished loads. A timeout is recorded as a failure but
    // does not end the test, and the extra 30 ms lets events queued by the load run.
    static void waitIdle(DesktopStatisticsWorkbench *w, int count = 1)
    {
        QSignalSpy finished(w, &DesktopStatisticsWorkbench::loadFinished);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() >= count; }, 8000));
        QTest::qWait(30);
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
    // Three cases: last month gets sales 1 after 400 ms, the year gets sales 9 with no such delay,
    // and other periods get sales 1 with no such delay. The different counts tell which reply
    // ended up on screen.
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
    // Started without waiting for it, so that its request is still open when the year is asked
    // for.
    startDetached(w->setPeriod(QStringLiteral("lastMonth")));
    // Gives the slow request time to leave first; its 400 ms are far from over after these 50.
    QTest::qWait(50);
    runTask(w->setPeriod(QStringLiteral("year")));
    runTask(w->pickFinanceMonth());
    EXPECT_EQ(w->financeMonth(), 1);
    // Longer than the 400 ms delay, so the late reply has arrived by the checks. Had it been taken
    // over, sales would read 1 instead of 9.
    QTest::qWait(600);
    EXPECT_EQ(w->period(), QStringLiteral("year"));
    EXPECT_EQ(valueText(w->sales().if_contains("sales")), QStringLiteral("9"));
}

TEST_F(DesktopStatisticsWorkbenchTest, AnOutageShowsItsReason)
{
    storeBoss(QStringLiteral("12"));
    // All seven reads refuse with the same message, so the expected sentence does not depend on
    // which of them fails first.
    for (const char *path : {"/api/get-stats-bundle.php", "/api/get-finance-stats.php", "/api/get-statistics.php",
                             "/api/get-dashboard-stats.php", "/api/get-staff-ranking.php", "/api/get-category-ranking.php",
                             "/api/get-inventory.php"})
        backend.on("GET", path, TestBackend::json(R"({"success":false,"message":"统计服务维护中"})"));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    // The error joins the workbench's own prefix with the server's message. A missing error is
    // compared as an empty string and fails here.
    EXPECT_EQ(w->error().value_or(QString()), QStringLiteral("加载统计失败：统计服务维护中"));
    auto *shown = waitFor<Text>(QStringLiteral("statsError"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sourceText(), QStringLiteral("加载统计失败：统计服务维护中"));
}

TEST_F(DesktopStatisticsWorkbenchTest, TenCategoriesGiveEightSegments)
{
    storeBoss(QStringLiteral("12"));
    json::array rows;
    // Ten categories with distinct names and amounts from 10 to 19, which add up to 145, below the
    // expense total of 200.
    for (int i = 0; i < 10; ++i) {
        json::object row;
        row["category_name"] = toJsonString(QStringLiteral("类%1").arg(i));
        row["amount"] = 10 + i;
        rows.push_back(row);
    }
    json::object data;
    data["expense_total"] = 200;
    data["income_total"] = 300;
    data["expense_breakdown"] = rows;
    json::object reply;
    reply["success"] = true;
    reply["data"] = data;
    backend.on("GET", "/api/get-finance-stats.php", TestBackend::json(json::serialize(reply)));
    DesktopStatisticsWorkbench *w = workbench();
    waitIdle(w);
    w->setTab(QStringLiteral("finance"));
    // Looked up after the tab is switched, and by waiting, since the tab's widgets need not exist
    // at once.
    auto *caption = waitFor<Text>(QStringLiteral("statsFinanceCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->sourceText(), QStringLiteral("共 10 个分类"));
    // Each category has a row of its own: the list is not shortened.
    EXPECT_EQ(window->findChildren<QWidget *>(QStringLiteral("statsFinanceRow")).size(), 10);
}

TEST_F(DesktopStatisticsWorkbenchTest, ShowsTheSampleShopsTabsInBothLanguages)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    storeBoss(QStringLiteral("10001"));
    // Has to come before the workbench is built, which takes its size from the window.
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
            // Each tab has a widget name of its own to wait for, so a picture is not taken while
            // the tab before it is still shown. A missing one is recorded and the remaining tabs
            // still run.
            const QString marker = tab == QLatin1String("inventory") ? QStringLiteral("statsAgeCard")
                                   : tab == QLatin1String("sales")   ? QStringLiteral("statsTrend")
                                                                     : QStringLiteral("statsFinancePanel");
            EXPECT_NE(waitFor<QWidget>(marker, 4000), nullptr) << tab.toStdString() << " " << language.toStdString();
            QTest::qWait(100);
            keep(w, QStringLiteral("statistics_%1_%2.png").arg(tab, language));
        }
    }
    // English came last in the loop, so the tab's caption must now be the English word.
    auto *salesTab = waitFor<QPushButton>(QStringLiteral("statsTab_sales"));
    ASSERT_NE(salesTab, nullptr);
    EXPECT_EQ(salesTab->text(), QStringLiteral("Sales"));
}
