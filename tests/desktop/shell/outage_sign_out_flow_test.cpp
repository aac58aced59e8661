// Sales Stats and Me in the main window while every read fails (each read retried by the client): each
// statistics tab is shown and, on the sales tab, the period changed (the sales-only reload pages sold items on
// its own), the profile's figures fail, wait and are asked again, then the user logs out and the window goes as
// the application lets it go, with reads and retries still under way; then a second session meets the same
// outage. Under the sanitizers and the checking allocator a frame or a guard destroyed twice stops the
// test; the session ends with nothing left running.
#include "shell_fixture.h"

#include "desktop/dashboard/desktop_statistics_workbench.h"
#include "desktop/profile/desktop_profile_workbench.h"
#include "desktop/shell/desktop_module_registry.h"
#include "support/sign_out_steps.h"

#include <QSignalSpy>

void registerDashboardModules(DesktopModuleRegistry &modules);
void registerProfileModules(DesktopModuleRegistry &modules);

namespace {
namespace outage_sign_out_flow_test {

class OutageSignOutFlow : public DesktopShellFixture
{
protected:
    void SetUp() override
    {
        DesktopShellFixture::SetUp();
        DesktopModuleRegistry::instance().resetForTesting();
        registerDashboardModules(DesktopModuleRegistry::instance());
        registerProfileModules(DesktopModuleRegistry::instance());
        // Every read fails as a backend in trouble answers: a server error, the same for every endpoint.
        backend.clearRoutes();
        backend.onPrefix("*", "/", [](const TestBackend::Request &) {
            return TestBackend::json(R"({"success":false,"message":"服务暂不可用"})", 503);
        });
    }
    void TearDown() override
    {
        DesktopShellFixture::TearDown();
        DesktopModuleRegistry::instance().resetForTesting();
    }

    // The real workbenches of the two modules, placeholders for the rest.
    DesktopRootShell *makeFlowShell()
    {
        DesktopRootShell::Hooks h = hooks();
        h.buildModulePage = [](const QString &id, QWidget *parent) -> QWidget * {
            if (id == QLatin1String("statistics") || id == QLatin1String("profile"))
                return DesktopModuleRegistry::instance().buildWorkbench(id, parent);
            return new PlaceholderWorkbench(id, id, id != QLatin1String("dashboard"), parent);
        };
        shell = std::make_unique<DesktopRootShell>(0, nullptr, h);
        shell->resize(1280, 800);
        shell->show();
        pumpShellEvents();
        return shell.get();
    }

    // Whether the tab on show says its read failed.
    static bool tabFailed(const DesktopStatisticsWorkbench *stats)
    {
        const QString tab = stats->tab();
        const DesktopStatisticsWorkbench::TabState &state = tab == QLatin1String("sales")     ? stats->salesState()
                                                            : tab == QLatin1String("finance") ? stats->financeState()
                                                                                              : stats->inventoryState();
        return state.failure.has_value();
    }

    // Sales Stats: its first load fails with its reason shown, and every tab shows it; on the sales tab a period
    // change reloads the sales part, which fails too (and pages sold items while it is still wanted).
    void walkStatistics()
    {
        runTask(shell->switchModule(QStringLiteral("statistics")));
        auto *stats = qobject_cast<DesktopStatisticsWorkbench *>(shell->modulePage(QStringLiteral("statistics")));
        ASSERT_NE(stats, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !stats->isLoading() && tabFailed(stats); }));
        // It opens on the inventory tab; it comes back to it last.
        for (const QString &tab : {QStringLiteral("sales"), QStringLiteral("finance"), QStringLiteral("inventory")}) {
            SCOPED_TRACE(tab.toStdString());
            QSignalSpy rebuilt(stats, &DesktopStatisticsWorkbench::rebuilt);
            stats->setTab(tab);
            ASSERT_TRUE(waitUntil([&] { return rebuilt.count() > 0; }));
            EXPECT_EQ(stats->tab(), tab);
            EXPECT_TRUE(tabFailed(stats)) << "a failed read never reads as an empty shop";
            if (tab != QLatin1String("sales"))
                continue;
            QSignalSpy finished(stats, &DesktopStatisticsWorkbench::loadFinished);
            const int soldReads = backend.countTo("/api/get-inventory.php");
            runTask(stats->setPeriod(QStringLiteral("lastMonth")));
            ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
            EXPECT_EQ(stats->period(), QStringLiteral("lastMonth"));
            EXPECT_TRUE(tabFailed(stats));
            EXPECT_GT(backend.countTo("/api/get-inventory.php"), soldReads) << "the sold items were asked for";
        }
    }

    // Me: the figures fail, are asked again after their pause, and the page settles on the failure.
    void walkProfile()
    {
        runTask(shell->switchModule(QStringLiteral("profile")));
        auto *me = qobject_cast<DesktopProfileWorkbench *>(shell->modulePage(QStringLiteral("profile")));
        ASSERT_NE(me, nullptr);
        ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-customers.php") >= 2; }))
            << "a failed figure is asked for again";
        ASSERT_TRUE(waitUntil([&] { return !me->isLoading(); }));
    }

    // Back on Sales Stats, which reloads: the logout comes while its reads fail and are retried.
    void logOutWhileReading()
    {
        runTask(shell->switchModule(QStringLiteral("statistics")));
        ASSERT_TRUE(waitUntil([&] { return ApiClient::instance().runningRequests() > 0; }));
        ASSERT_NO_FATAL_FAILURE(signOutThroughAccountMenu(*shell, replacedWith));
        // The window goes with the routes it was replaced by; what it had under way ends without it.
        shell.reset();
        ASSERT_TRUE(waitUntil([&] { return ApiClient::instance().runningRequests() == 0 && backend.idle(); }));
        pumpShellEvents();
    }
};

} // namespace outage_sign_out_flow_test
using outage_sign_out_flow_test::OutageSignOutFlow;
} // namespace

TEST_F(OutageSignOutFlow, SalesStatsAndMeFailThenASignOutAndASecondSessionEndClean)
{
    storeBoss();
    makeFlowShell();
    ASSERT_NO_FATAL_FAILURE(walkStatistics());
    ASSERT_NO_FATAL_FAILURE(walkProfile());
    ASSERT_NO_FATAL_FAILURE(logOutWhileReading());

    // Signed in again: the new window's reads meet the same outage and end with the second logout.
    storeBoss();
    makeFlowShell();
    runTask(shell->switchModule(QStringLiteral("profile")));
    ASSERT_NO_FATAL_FAILURE(logOutWhileReading());
    EXPECT_EQ(replacedWith, QStringList({"/pages/login/login", "/pages/login/login"}));
}
