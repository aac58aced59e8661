// Every desktop module ended while its work is under way. Each module is opened over the sample shop behind a line
// that breaks: replies that never come (they run into the client's time-out) or connections closed as the reads go
// out (the client pauses and asks again). Then the module is ended the two ways a user ends it: signed out from
// the main window (account menu, 退出登录, 退出, and the window goes), and the page closed alone. It is ended while
// its reads are out, with more queued behind the six a host takes at a time, or while they pause before their
// next try; then the test runs past every pause and time-out. A frame resumed into a page or a service that has
// gone stops the test under the sanitizers (a freed read) or the checking allocator (a double free); a Qt warning
// in the session fails it. Then the counter's flow twenty times: the line dropped, Sales Stats, then Me, and a
// sign-out at once. Then every page of the route manifest, pushed through the application's own navigator and
// ended the same ways: the session's end replacing every route, or the page popped.
#include "app/area_registrations.h"
#include "app/quindaroz_app.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/auth/session_generation.h"
#include "core/images/app_image_url.h"
#include "core/routing/app_navigator.h"
#include "core/routing/desktop_module_request.h"
#include "core/routing/miniapp_route_manifest.h"
#include "features/auth/data/auth_service.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/shell/desktop_root_shell.h"
#include "support/line_proxy.h"
#include "support/nothing_pending.h"
#include "support/sign_out_steps.h"
#include "support/qt_warnings.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"

#include <QSet>

#include <memory>
#include <optional>

namespace {
namespace mid_flight_test {

// The modules of the walk over failed loads.
const QStringList modules{QStringLiteral("dashboard"), QStringLiteral("statistics"), QStringLiteral("inventory"),
                          QStringLiteral("finance"),   QStringLiteral("debts"),      QStringLiteral("customers"),
                          QStringLiteral("suppliers"), QStringLiteral("repairs"),    QStringLiteral("recycles"),
                          QStringLiteral("staff"),     QStringLiteral("deletion"),   QStringLiteral("profile")};

enum class Fault { timeOut, closedLine };
enum class Ending { signOut, pageClosed };
// When the module is ended: as its first read meets the line, or once reads of a second endpoint have gone out
// (a page whose later reads wait for its first ones: the profile's figures after its user record), or, on a
// page of one endpoint, once that read has been asked again or has ended.
enum class Moment { firstRead, laterReads };

class MidFlight : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerAreaModules(DesktopModuleRegistry::instance());
        installSampleShop(shop, backend);
        line = std::make_unique<LineProxy>(backend.port());
        ApiClient::instance().setBaseUrlForTesting(line->baseUrl());
        // Short exchanges and pauses, so that every time-out and retry of a case is over within a second, yet
        // pauses longer than a sign-out takes: the page goes while its reads wait in them, as at a counter.
        limitsBefore = ApiClient::instance().limits();
        ApiClientLimits limits = limitsBefore;
        limits.request = std::chrono::milliseconds(300);
        limits.transfer = std::chrono::milliseconds(400); // past the exchange's limit, as in the application
        limits.retryStep = std::chrono::milliseconds(150);
        ApiClient::instance().setLimits(limits);
        qtWarnings.emplace();
    }
    void TearDown() override
    {
        shell.reset();
        page.reset();
        EXPECT_TRUE(waitUntilNothingPending());
        if (qtWarnings) {
            EXPECT_TRUE(qtWarnings->warnings().isEmpty()) << qtWarnings->text();
        }
        qtWarnings.reset();
        ApiClient::instance().setLimits(limitsBefore);
        WidgetFixture::TearDown();
        line.reset();
    }

    // The main window with the real module pages, shown on `module`.
    void openInWindow(const QString &module)
    {
        DesktopRootShell::Hooks hooks;
        hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
        hooks.replaceAllRoutes = [this](QString route) { replacedWith << route; };
        hooks.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
        hooks.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        hooks.showSmartEntryDialog = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
        hooks.buildModulePage = [](const QString &id, QWidget *parent) -> QWidget * {
            return DesktopModuleRegistry::instance().buildWorkbench(id, parent);
        };
        shell = std::make_unique<DesktopRootShell>(0, window.get(), hooks);
        shell->resize(window->size());
        shell->show();
        if (module != QLatin1String("dashboard"))
            runTask(shell->switchModule(module));
    }

    // The page alone over the window, as the main window builds it (its first arguments, shown).
    void openAlone(const QString &module)
    {
        page.reset(DesktopModuleRegistry::instance().buildWorkbench(module, window.get()));
        ASSERT_TRUE(page);
        page->setGeometry(window->rect());
        page->show();
        if (auto *modulePage = dynamic_cast<DesktopModulePage *>(page.get()))
            modulePage->updateModuleArgs(DesktopModuleArgs{0, true, false});
    }

    // Account menu, 退出登录, 退出: the session ends, then the window goes as the routes replace it.
    void signOut()
    {
        ASSERT_NO_FATAL_FAILURE(signOutThroughAccountMenu(*shell, replacedWith));
        shell.reset();
    }

    // One case: the module opened with the line broken by `fault`, ended by `ending` as soon as the line has
    // met a read (a reply held, or a connection closed: the read then pauses before it is asked again), then
    // run past every pause and time-out.
    void endMidFlight(const QString &module, Fault fault, Ending ending, Moment moment)
    {
        storeBoss(QStringLiteral("10001"));
        ApiClient::instance().clearCache();
        line->setMode(fault == Fault::timeOut ? LineProxy::Mode::hold : LineProxy::Mode::drop);
        const int seen = line->requestsSeen();
        const int dropped = line->dropped();
        if (ending == Ending::signOut)
            ASSERT_NO_FATAL_FAILURE(openInWindow(module));
        else
            ASSERT_NO_FATAL_FAILURE(openAlone(module));
        const auto endpointsSeen = [&] {
            const QStringList since = line->paths().mid(seen);
            return int(QSet<QString>(since.cbegin(), since.cend()).size());
        };
        ASSERT_TRUE(waitUntil([&] {
            if (moment == Moment::laterReads)
                return endpointsSeen() >= 2 || line->requestsSeen() - seen >= 3
                       || (line->requestsSeen() > seen && ApiClient::instance().runningRequests() == 0);
            return fault == Fault::timeOut ? line->requestsSeen() > seen : line->dropped() > dropped;
        })) << "no read reached the line";
        if (ending == Ending::signOut)
            ASSERT_NO_FATAL_FAILURE(signOut());
        else
            page.reset();
        EXPECT_TRUE(waitUntilNothingPending()) << "reads still under way after the page went";
        settleEvents();
        line->setMode(LineProxy::Mode::pass);
    }

    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    std::unique_ptr<LineProxy> line;
    ApiClientLimits limitsBefore;
    std::unique_ptr<DesktopRootShell> shell;
    std::unique_ptr<QWidget> page;
    QStringList replacedWith;
    std::optional<QtWarningRecorder> qtWarnings;
};


// The pages of the route manifest, pushed through the application's own navigator over a quiet page of its own
// (the home page reloads its figures whenever a page above it closes).
class MidFlightRoutes : public SessionFixture
{
protected:
    static QString quietRoute() { return QStringLiteral("/pkg-tools/note-list/note-list"); }
    static QString signInRoute() { return QStringLiteral("/pages/login/login"); }

    void SetUp() override
    {
        SessionFixture::SetUp();
        DesktopModuleRequest::resetForTesting();
        installSampleShop(shop, backend);
        line = std::make_unique<LineProxy>(backend.port());
        ApiClient::instance().setBaseUrlForTesting(line->baseUrl());
        // Pictures come straight from the shop: the line breaks the client's reads, not the picture cache's.
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
        limitsBefore = ApiClient::instance().limits();
        ASSERT_NO_FATAL_FAILURE(signIn());
        runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), quietRoute()));
        // Short limits, given as the application is configured: the modules' pauses, and an exchange long enough
        // for a request to reach the line before the client gives up on it while a stock-in page lays itself out
        // under the sanitizers on a busy machine (with the modules' 300 ms, a closed line there became time-outs
        // the line never saw).
        QuindarozApp::Options options;
        options.network.request = std::chrono::milliseconds(1000);
        options.network.transfer = std::chrono::milliseconds(1200);
        options.network.retryStep = std::chrono::milliseconds(150);
        app = std::make_unique<QuindarozApp>(options);
        app->attach();
        ASSERT_EQ(navigator()->currentRoute()->name(), quietRoute());
        ASSERT_TRUE(waitUntilNothingPending());
        qtWarnings.emplace();
    }
    void TearDown() override
    {
        app.reset();
        EXPECT_TRUE(waitUntilNothingPending());
        if (qtWarnings) {
            EXPECT_TRUE(qtWarnings->warnings().isEmpty()) << qtWarnings->text();
        }
        qtWarnings.reset();
        ApiClient::instance().setLimits(limitsBefore);
        SessionFixture::TearDown();
        line.reset();
        AppImageUrl::setImageHostForTesting(QString());
        DesktopModuleRequest::resetForTesting();
    }

    AppNavigator *navigator() const { return app->navigator(); }

    // The sample owner signed in through the client's own sign-in, over a passing line.
    void signIn()
    {
        line->setMode(LineProxy::Mode::pass);
        const SampleAccount &owner = shop.accounts().front();
        AuthService auth;
        const AuthResult result = runTask(auth.loginByPassword(QString::fromStdString(owner.phone), QString::fromStdString(owner.password)));
        ASSERT_TRUE(result.success) << result.message.toStdString();
    }

    // Signed in, and the quiet page the only route.
    void standOnQuietPage()
    {
        line->setMode(LineProxy::Mode::pass);
        if (!AppStorage::isLoggedIn()) {
            ASSERT_NO_FATAL_FAILURE(signIn());
        }
        const QList<AppRoute *> routes = navigator()->routes();
        if (routes.size() != 1 || routes.first()->name() != quietRoute())
            navigator()->pushNamedAndRemoveUntil(quietRoute(), nullptr);
        ASSERT_TRUE(waitUntilNothingPending());
        ApiClient::instance().clearCache();
    }

    // One case: `route` pushed over the quiet page with the line broken by `fault`, ended by `ending` at `moment`
    // (the session's end replacing every route with the sign-in page, as a sign-out or an expiry does, or the
    // page popped), then run past every pause and time-out. `queued`: more than six of its reads were out when
    // it ended. `reached`: a read of the page reached the line; on a starved machine the client may give up on
    // every read before the line has taken one, and the page is then ended after its reads.
    void endRouteMidFlight(const QString &route, Fault fault, Ending ending, Moment moment, bool &queued, bool &reached)
    {
        ASSERT_NO_FATAL_FAILURE(standOnQuietPage());
        line->setMode(fault == Fault::timeOut ? LineProxy::Mode::hold : LineProxy::Mode::drop);
        const qsizetype seen = line->paths().size();
        const int dropped = line->dropped();
        QPointer<AppRoute> opened = navigator()->pushNamed(route);
        ASSERT_TRUE(opened);
        const QPointer<QWidget> shown = opened->page();
        const auto endpointsSeen = [&] {
            const QStringList since = pageReadsSince(seen);
            return int(QSet<QString>(since.cbegin(), since.cend()).size());
        };
        bool started = false;
        ASSERT_TRUE(waitUntil([&] {
            const qsizetype reads = pageReadsSince(seen).size();
            const int running = ApiClient::instance().runningRequests();
            started = started || running > 0;
            if (reads == 0 && started && running == 0)
                return true; // given up on before the line saw them
            if (moment == Moment::laterReads)
                return endpointsSeen() >= 2 || reads >= 3 || (reads > 0 && running == 0);
            return fault == Fault::timeOut ? reads > 0 : reads > 0 && line->dropped() > dropped;
        })) << "no read reached the line, and none ended";
        reached = !pageReadsSince(seen).isEmpty();
        queued = ApiClient::instance().runningRequests() > 6;
        if (ending == Ending::signOut) {
            EXPECT_TRUE(runTask(AuthSessionCleanup::performLocalLogout()));
            navigator()->pushNamedAndRemoveUntil(signInRoute(), nullptr);
            EXPECT_EQ(navigator()->routes().size(), 1);
        } else if (opened && opened->isActive()) {
            EXPECT_TRUE(navigator()->currentRoute() == opened ? navigator()->pop() : navigator()->closeRoute(opened));
        }
        EXPECT_TRUE(waitUntilGoneAndNothingPending()) << "reads still under way after the page went";
        EXPECT_FALSE(shown) << "the page outlived its route";
        settleEvents();
        line->setMode(LineProxy::Mode::pass);
    }

    // Until nothing is pending, the loop turned as the application's own turns it: what is posted first, then the
    // deferred deletions. A closed route's page goes that way once its transition is over; the test's waits,
    // outside a loop of their own, would keep it alive, and its reads going, until they ended.
    static bool waitUntilGoneAndNothingPending()
    {
        return waitUntil([] {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return ApiClient::instance().runningRequests() == 0 && settleUntilIdle()
                   && ApiClient::instance().runningRequests() == 0;
        });
    }

    // The reads the client sent through the line since `from`, the account check left out (it goes with every
    // navigation, whatever the page).
    QStringList pageReadsSince(qsizetype from) const
    {
        QStringList reads;
        for (const QString &path : line->paths().mid(from))
            if (path != QLatin1String("/api/check-user-status.php"))
                reads << path;
        return reads;
    }

    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    std::unique_ptr<LineProxy> line;
    ApiClientLimits limitsBefore;
    std::unique_ptr<QuindarozApp> app;
    std::optional<QtWarningRecorder> qtWarnings;
};

} // namespace mid_flight_test
using mid_flight_test::MidFlight;
using mid_flight_test::MidFlightRoutes;
} // namespace

TEST_F(MidFlight, EveryModuleEndedWhileItsReadsAreOutOrPausingLeavesNothingToResume)
{
    using namespace mid_flight_test;
    for (const QString &module : modules) {
        for (const Fault fault : {Fault::timeOut, Fault::closedLine}) {
            for (const Ending ending : {Ending::signOut, Ending::pageClosed}) {
                for (const Moment moment : {Moment::firstRead, Moment::laterReads}) {
                    SCOPED_TRACE((module + (fault == Fault::timeOut ? QStringLiteral(" time-out") : QStringLiteral(" closed line"))
                                  + (ending == Ending::signOut ? QStringLiteral(" sign-out") : QStringLiteral(" page closed"))
                                  + (moment == Moment::firstRead ? QStringLiteral(", first read") : QStringLiteral(", later reads")))
                                     .toStdString());
                    ASSERT_NO_FATAL_FAILURE(endMidFlight(module, fault, ending, moment));
                }
            }
        }
    }
    EXPECT_EQ(replacedWith.size(), modules.size() * 4) << "each sign-out led to the sign-in page";
}

// At the counter: the line drops, the owner opens Sales Stats, then Me, and signs out at once; twenty times.
TEST_F(MidFlight, LineDroppedSalesStatsThenMeAndASignOutAtOnceTwentyTimes)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        storeBoss(QStringLiteral("10001"));
        ApiClient::instance().clearCache();
        line->setMode(LineProxy::Mode::pass);
        ASSERT_NO_FATAL_FAILURE(openInWindow(QStringLiteral("dashboard")));
        line->setMode(LineProxy::Mode::drop);
        runTask(shell->switchModule(QStringLiteral("statistics")));
        runTask(shell->switchModule(QStringLiteral("profile")));
        ASSERT_NE(shell->modulePage(QStringLiteral("profile")), nullptr);
        // Me's figures are asked for once its user record has failed; the sign-out comes as they fail.
        ASSERT_TRUE(waitUntil([&] { return line->paths().contains(QStringLiteral("/api/get-customers.php")); }));
        ASSERT_NO_FATAL_FAILURE(signOut());
        EXPECT_TRUE(waitUntilNothingPending());
        settleEvents();
    }
    EXPECT_EQ(replacedWith.size(), 20);
}

// Every page of the route manifest ended mid-flight, the same eight ways, through the application's navigator.
// A route that sends no read of its own when opened gets no fault case, as no case could wait for a read that
// never comes: the module switches (their page is a module of the main window, ended above; over the quiet page
// they only post their request), the pages that read only once used or given a record (the product, sale and
// stock-in pages opened without one, the notes, the sharing and new-phone attribute pages, the password reset), and the dialogs
// of the receipt settings and the web introduction. Each is opened once over a passing line and closed (a dialog
// going with its page must end the coroutine that waits for it), and the list of them is checked, so a route
// that starts to read, or stops, is seen. The sign-in and sign-up routes open the home route while signed in
// (they replace the stack with it), whose own cases cover that page. Of the routes, only the home route has more
// than six reads out at once: its cases end it with reads queued behind the six a host takes.
TEST_F(MidFlightRoutes, EveryRouteEndedWhileItsReadsAreOutOrPausingLeavesNothingToResume)
{
    using namespace mid_flight_test;
    const QStringList openHomeWhenSignedIn{QStringLiteral("/pages/login/login"), QStringLiteral("/pages/register/register")};
    QStringList silent;
    int endedWithReadsQueued = 0;
    for (const MiniappRouteSpec &spec : miniappRouteManifest()) {
        const QString route = u'/' + spec.route;
        if (openHomeWhenSignedIn.contains(route))
            continue;
        SCOPED_TRACE(route.toStdString());
        ASSERT_NO_FATAL_FAILURE(standOnQuietPage());
        const qsizetype before = line->paths().size();
        QPointer<AppRoute> opened = navigator()->pushNamed(route);
        ASSERT_TRUE(waitUntilNothingPending());
        const bool reads = !pageReadsSince(before).isEmpty();
        if (opened && opened->isActive())
            navigator()->closeRoute(opened);
        ASSERT_TRUE(waitUntilGoneAndNothingPending());
        DesktopModuleRequest::resetForTesting(); // a module switch's request, with no main window to take it
        if (!reads) {
            silent << spec.route;
            continue;
        }
        int reachedTheLine = 0;
        for (const Fault fault : {Fault::timeOut, Fault::closedLine}) {
            for (const Ending ending : {Ending::signOut, Ending::pageClosed}) {
                for (const Moment moment : {Moment::firstRead, Moment::laterReads}) {
                    SCOPED_TRACE(QStringLiteral("%1%2%3")
                                     .arg(fault == Fault::timeOut ? QStringLiteral("time-out") : QStringLiteral("closed line"),
                                          ending == Ending::signOut ? QStringLiteral(" sign-out") : QStringLiteral(" page closed"),
                                          moment == Moment::firstRead ? QStringLiteral(", first read") : QStringLiteral(", later reads"))
                                     .toStdString());
                    bool queued = false;
                    bool reached = false;
                    ASSERT_NO_FATAL_FAILURE(endRouteMidFlight(route, fault, ending, moment, queued, reached));
                    endedWithReadsQueued += queued ? 1 : 0;
                    reachedTheLine += reached ? 1 : 0;
                }
            }
        }
        EXPECT_GT(reachedTheLine, 0) << "no case of the route ended it with its reads on the line";
    }
    EXPECT_EQ(silent, QStringList({
                          QStringLiteral("pages/inventory/inventory"),
                          QStringLiteral("pkg-tools/receipt-print/receipt-print"),
                          QStringLiteral("pkg-tools/shop-display/shop-display"),
                          QStringLiteral("pages/profile/profile"),
                          QStringLiteral("pkg-account/tonghangquan/tonghangquan"),
                          QStringLiteral("pages/product-edit/product-edit"),
                          QStringLiteral("pages/product-detail/product-detail"),
                          QStringLiteral("pkg-tools/sale-detail/sale-detail"),
                          QStringLiteral("pkg-finance/finance-list/finance-list"),
                          QStringLiteral("pkg-account/referral/referral"),
                          QStringLiteral("pages/add-sale/add-sale"),
                          QStringLiteral("pages/statistics/statistics"),
                          QStringLiteral("pkg-tools/product-share/product-share"),
                          QStringLiteral("pkg-repair/repair-list/repair-list"),
                          QStringLiteral("pkg-recycle/add-recycle/add-recycle"),
                          QStringLiteral("pkg-customer/customer-detail/customer-detail"),
                          QStringLiteral("pkg-repair/repair-detail/repair-detail"),
                          QStringLiteral("pkg-repair/repair-print/repair-print"),
                          QStringLiteral("pkg-finance/reports/reports"),
                          QStringLiteral("pkg-customer/customer-list/customer-list"),
                          QStringLiteral("pages/customer-select/customer-select"),
                          QStringLiteral("pkg-staff/add-staff/add-staff"),
                          QStringLiteral("pkg-customer/add-debt/add-debt"),
                          QStringLiteral("pkg-customer/debt-detail/debt-detail"),
                          QStringLiteral("pkg-repair/add-repair/add-repair"),
                          QStringLiteral("pkg-tools/new-phone-specs/new-phone-specs"),
                          QStringLiteral("pkg-recycle/recycle-detail/recycle-detail"),
                          QStringLiteral("pkg-supplier/suppliers/suppliers"),
                          QStringLiteral("pkg-tools/note-list/note-list"),
                          QStringLiteral("pkg-staff/staff-management/staff-management"),
                          QStringLiteral("pkg-account/forgot-password/forgot-password"),
                          QStringLiteral("pkg-recycle/recycle-register/recycle-register"),
                          QStringLiteral("pkg-staff/staff-detail/staff-detail"),
                          QStringLiteral("pkg-supplier/supplier-list/supplier-list"),
                          QStringLiteral("pkg-finance/finance-stats/finance-stats"),
                          QStringLiteral("pages/batch-entry/mock-inventory"),
                          QStringLiteral("pkg-supplier/supplier-detail/supplier-detail"),
                          QStringLiteral("pkg-recycle/recycle-price/recycle-price"),
                          QStringLiteral("pkg-account/referral-records/referral-records"),
                          QStringLiteral("pkg-account/withdrawal-records/withdrawal-records"),
                          QStringLiteral("pkg-finance/finance-detail/finance-detail"),
                          QStringLiteral("pkg-account/language/language"),
                          QStringLiteral("pages/entry-select/entry-select"),
                          QStringLiteral("pkg-account/web-intro/web-intro"),
                          QStringLiteral("pages/tonghangquan/tonghangquan"),
                      }));
    EXPECT_GT(endedWithReadsQueued, 0) << "no route was ended with reads queued behind the six";
}
