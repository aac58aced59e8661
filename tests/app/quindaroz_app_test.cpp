// The root application: its first route, the one-shot stored route, the session-expiry flow and the start-up
// refresh and prefetch against a real HTTP backend.
#include "app/quindaroz_app.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/network/api_client.h"
#include "core/routing/desktop_module_request.h"
#include "core/routing/entry_success_navigation.h"
#include "core/routing/app_navigator.h"
#include "core/storage/storage_fixture.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_confirm_dialog.h"
#include "desktop/shell/desktop_root_shell.h"
#include "support/session_work.h"
#include "support/test_backend.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the real application object against a temporary store and an in-process HTTP backend, and
// checks it through its route stack, the stored values and the requests the backend recorded. The
// usual path of a test is to seed the store, build the app with start(), call handleFirstFrame()
// where the work behind the first frame matters, then wait for the outcome. Much of that work
// finishes later on the event loop, so expected changes are polled with waitUntil, while expected
// silence is given some time with pumpEvents before it is checked. ApiClient and
// SessionExpiryCoordinator are shared by the whole process, so each set-up points them at this
// test's backend and clears what an earlier test left.
class QuindarozAppTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        backend.start();
        // The account check runs on every navigation; here it always finds the session valid.
        backend.on("GET", "/api/check-user-status.php", TestBackend::json(R"({"success":true})"));
        // The backend is already started at this point, so the address handed over is one that
        // answers.
        ApiClient::instance().setBaseUrlForTesting(backend.baseUrl());
        ApiClient::instance().clearCache();
        SessionExpiryCoordinator::instance().reset();
    }
    void TearDown() override
    {
        // The app goes first, while the store and the backend it works with are still up. Session
        // work is then ended before the backend stops, so no request is left running against a
        // server that has gone.
        app.reset();
        EXPECT_TRUE(endSessionWork());
        backend.stop();
        StorageTest::TearDown();
    }

    // Signs in by writing the store directly, with no request sent. The user id 7 given here is
    // the one that comes back later in the query values, in the cache key and in store_user_7.
    void logIn()
    {
        runTask(AppStorage::saveAuth(QStringLiteral("tok-1"), jsonObject(R"({"id":"7","name":"Ada"})"), QStringLiteral("boss")));
        ASSERT_TRUE(AppStorage::isLoggedIn());
    }

    // Builds and attaches the app but does not report a first frame; a test that needs the work
    // behind it calls handleFirstFrame() itself. The new app is constructed before the assignment
    // destroys an old one, so a test that starts twice calls app.reset() in between to avoid two
    // living side by side.
    QuindarozApp &start(QuindarozApp::Options options = {})
    {
        app = std::make_unique<QuindarozApp>(options);
        app->attach();
        return *app;
    }

    // Lists the whole stack with the home route first, so comparing with a one-element list also
    // proves that nothing else is open.
    QStringList routeNames() const
    {
        QStringList names;
        for (const AppRoute *route : app->navigator()->routes())
            names << route->name();
        return names;
    }

    TestBackend backend;
    std::unique_ptr<QuindarozApp> app;
};

// Polls until a dialog frame is visible, since the dialog may open some event-loop turns after its
// cause. If the wait runs out, the result is null, which callers must check before using it.
AppDialogFrame *visibleAlert()
{
    AppDialogFrame *found = nullptr;
    waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *frame = qobject_cast<AppDialogFrame *>(w); frame && frame->isVisible())
                found = frame;
        }
        return found != nullptr;
    });
    return found;
}

} // namespace

TEST_F(QuindarozAppTest, AStoredSessionOpensTheHomeRouteElseTheSignInPage)
{
    start();
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/login/login")});
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("privacy_consent_accepted")), true);
    // The consent flag can be read straight after the start, but the version is written later,
    // hence the wait before its value is compared.
    ASSERT_TRUE(waitUntil([] { return AppStorage::getString(QStringLiteral("privacy_consent_version")).has_value(); }));
    EXPECT_EQ(AppStorage::getString(QStringLiteral("privacy_consent_version")), QStringLiteral("2026-07-09"));
    // The first app is gone before the session is written, so the second result comes from a start
    // on a stored session and not from a running app noticing the login.
    app.reset();

    logIn();
    start();
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/index/index")});
    EXPECT_EQ(app->navigator()->currentRoute()->pageName(), QStringLiteral("RootTabScaffold"));
    EXPECT_TRUE(app->window()->isVisible());
}

TEST_F(QuindarozAppTest, TheStoredInitialRouteIsUsedOnceThenRemoved)
{
    logIn();
    // The blanks around the path are deliberate: the route opened below carries the trimmed name.
    runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), QStringLiteral(" /pkg-tools/note-list/note-list ")));
    start();
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pkg-tools/note-list/note-list")});
    // The removal finishes after the route is already open. Restarting before it is done could let
    // the second start read the same value again.
    ASSERT_TRUE(waitUntil([] { return !AppStorage::getString(QStringLiteral("web_bridge_initial_route")).has_value(); }));
    app.reset();
    start();
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/index/index")});
    app.reset();

    // Blanks count as absent and stay in the store.
    runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), QStringLiteral("   ")));
    start();
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/index/index")});
    // Gives a removal the time to happen, so that finding the value still there means something.
    pumpEvents(20);
    EXPECT_EQ(AppStorage::getString(QStringLiteral("web_bridge_initial_route")), QStringLiteral("   "));
}

TEST_F(QuindarozAppTest, AStoredQuickActionIsTakenUpAfterTheFirstFrame)
{
    const QString key = QStringLiteral("pending_app_quick_action_type_v1");
    // Logged out: the sign-in page stays the only route and the shortcut waits for a signed-in start.
    runTask(AppStorage::setString(key, QStringLiteral("inventory")));
    start().handleFirstFrame();
    pumpEvents(20);
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/login/login")});
    EXPECT_EQ(AppStorage::getString(key), QStringLiteral("inventory"));
    app.reset();

    logIn();
    start().handleFirstFrame();
    ASSERT_TRUE(waitUntil([&] { return !AppStorage::getString(key).has_value(); }));
    // The stack starts again from the home route, whose main window then shows the shortcut's module.
    EXPECT_TRUE(waitUntil([&] {
        // The replaced home page goes as the main loop would take it (the test pumps events outside one).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The stack is read afresh in every round because it is being replaced meanwhile; a page
        // pointer kept from an earlier round could belong to a deleted widget. The null checks
        // cover the rounds in which there is no route or no shell yet.
        const QList<AppRoute *> routes = app->navigator()->routes();
        QWidget *home = routes.isEmpty() ? nullptr : routes.first()->page();
        auto *shell = home ? home->findChild<DesktopRootShell *>() : nullptr;
        return shell && shell->moduleId() == QLatin1String("inventory");
    }));
    EXPECT_EQ(routeNames().first(), QStringLiteral("/pages/index/index"));
}

TEST_F(QuindarozAppTest, AFinishedStockInClosesItsPageOrItsHostDialog)
{
    logIn();
    start();
    QSignalSpy requests(DesktopModuleRequest::slot(), &DesktopModuleRequestSlot::pendingModuleChanged);

    // Inside a desktop dialog: the dialog finishes accepted and no module is asked for.
    QDialog dialog(app->window());
    auto *embeddedPage = new QWidget(&dialog);
    dialog.open();
    openInventoryAfterEntry(embeddedPage, true);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(requests.isEmpty());

    // A page of its own: the inventory module is asked for and the page's route closes.
    app->navigator()->pushNamed(QStringLiteral("/pkg-tools/note-list/note-list"));
    ASSERT_EQ(routeNames().size(), 2);
    openInventoryAfterEntry(app->navigator()->currentRoute()->page());
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().first().toString(), QStringLiteral("inventory")); // the slot is emptied first
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/index/index")});
}

// No login comes first here, unlike in the one-shot test: a stored path replaces the default first
// route but does not get a logged-out user past the sign-in page.
TEST_F(QuindarozAppTest, AStoredRouteStillPassesTheGuards)
{
    runTask(AppStorage::setString(QStringLiteral("web_bridge_initial_route"), QStringLiteral("/pkg-tools/smart-entry/smart-entry")));
    start();
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/login/login")});
}

TEST_F(QuindarozAppTest, SessionExpiryShowsOneDialogThenLogsOutToTheSignInPage)
{
    logIn();
    start();
    app->navigator()->pushNamed(QStringLiteral("/pkg-tools/note-list/note-list"));
    SessionExpiryCoordinator::instance().notify(QStringLiteral("您的账号已在其他设备登录"), QStringLiteral("logged_in_elsewhere"));
    AppDialogFrame *dialog = visibleAlert();
    ASSERT_TRUE(dialog);
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    // The list is searched for whole label texts, so the longer message, which contains these same
    // characters, cannot stand in for the title.
    EXPECT_TRUE(texts.contains(QStringLiteral("其他设备登录"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("您的账号已在其他设备登录")));
    // A second report while the dialog is open changes nothing.
    SessionExpiryCoordinator::instance().notify(QStringLiteral("again"), QStringLiteral("session_expired"));
    pumpEvents(30);
    int open = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        open += qobject_cast<AppDialogFrame *>(w) && w->isVisible();
    EXPECT_EQ(open, 1);

    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("appDialogButton"));
    ASSERT_TRUE(button);
    button->click();
    ASSERT_TRUE(waitUntil([&] { return routeNames() == QStringList{QStringLiteral("/pages/login/login")}; }));
    EXPECT_FALSE(AppStorage::isLoggedIn());
    EXPECT_FALSE(AppStorage::token().has_value());
    // The sign-in page gets the message and reason of the first report; the "again" sent while the
    // dialog was open must not have replaced them.
    const QVariantMap arguments = app->navigator()->currentRoute()->arguments();
    EXPECT_EQ(arguments.value(QStringLiteral("sessionExpiredMessage")), QStringLiteral("您的账号已在其他设备登录"));
    EXPECT_EQ(arguments.value(QStringLiteral("sessionExpiredReason")), QStringLiteral("logged_in_elsewhere"));
    EXPECT_EQ(arguments.value(QStringLiteral("sessionExpiredAcknowledged")), true);
    EXPECT_FALSE(SessionExpiryCoordinator::instance().isPending());
}

TEST_F(QuindarozAppTest, ANewLoginWhileTheDialogIsOpenIsLeftAlone)
{
    logIn();
    start();
    SessionExpiryCoordinator::instance().notify(QStringLiteral("会话已失效，请重新登录"), QStringLiteral("session_expired"));
    AppDialogFrame *dialog = visibleAlert();
    ASSERT_TRUE(dialog);
    // A logout and a new login while the dialog waits make the expiry stale.
    SessionExpiryCoordinator::instance().reset();
    runTask(AppStorage::saveAuth(QStringLiteral("tok-2"), jsonObject(R"({"id":"8"})"), QStringLiteral("boss")));
    // The old dialog is still answered, and its handler has to notice that the session it was
    // opened for is no longer the current one. If it logged out regardless, tok-2 would be lost.
    dialog->findChild<QPushButton *>(QStringLiteral("appDialogButton"))->click();
    pumpEvents(50);
    EXPECT_EQ(AppStorage::token(), QStringLiteral("tok-2"));
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/pages/index/index")});
}

TEST_F(QuindarozAppTest, StartUpRefreshesTheUserRecordThenPrefetchesInOrder)
{
    // The record sits two data levels deep and its id and store_id differ from the values expected
    // in the store. Afterwards nick has been taken over, while id reads 7 and not 11, and store_id
    // reads store_user_7 and not other.
    backend.on("GET", "/api/get-user-info.php",
               TestBackend::json(R"({"success":true,"data":{"data":{"id":"11","boss_user_id":"7","store_id":"other","nick":"N"}}})"));
    backend.on("GET", "/api/get-finance-list.php",
               TestBackend::json(R"({"success":true,"data":{"list":[{"day":"2026-07-01"}],"has_more":true,"total":31}})"));
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(R"({"success":true,"data":{"list":[]}})"));
    logIn();
    QuindarozApp::Options options;
    options.prefetch.prefetch = std::chrono::milliseconds(150);
    options.prefetch.inventory = std::chrono::milliseconds(150);
    start(options);

    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") == 1; }));
    const auto userInfo = backend.requestsTo("/api/get-user-info.php").front();
    EXPECT_EQ(userInfo.queryValue("user_id"), "7");
    EXPECT_TRUE(userInfo.hasQuery("t"));
    // The backend counts a request before the client has handled its answer, so the new field is
    // waited for separately. Reading the store right after the count could still find the old
    // record.
    ASSERT_TRUE(waitUntil([] { return AppStorage::userInfo()->contains("nick"); }));
    const auto stored = *AppStorage::userInfo();
    EXPECT_EQ(valueText(stored.at("id")), QStringLiteral("7"));
    EXPECT_EQ(valueText(stored.at("store_id")), QStringLiteral("store_user_7"));

    // Nothing before the first frame and its delay.
    pumpEvents(200);
    EXPECT_EQ(backend.countTo("/api/get-finance-list.php"), 0);
    app->handleFirstFrame();
    // The inventory workbench preloads its own first page too; wait for the prefetch's read after the finance one.
    ASSERT_TRUE(waitUntil([&] {
        bool financeSeen = false;
        // An inventory read counts only once a finance read has been passed. With inventory,
        // finance, inventory recorded, the first is skipped and the third ends the wait.
        for (const auto &request : backend.requests()) {
            financeSeen = financeSeen || request.path == "/api/get-finance-list.php";
            if (financeSeen && request.path == "/api/get-inventory.php")
                return true;
        }
        return false;
    }));
    // The relative order of these reads; other start-up reads may come between them.
    std::vector<std::string> seen;
    for (const auto &request : backend.requests())
        seen.push_back(request.path);
    const std::vector<std::string> expected = {"/api/get-user-info.php", "/api/get-finance-list.php", "/api/get-inventory.php"};
    auto position = seen.begin();
    for (const std::string &path : expected) {
        // Looks for the paths as an ordered subsequence: each search begins just past the previous
        // match, so unrelated requests in between are skipped. The assertion stands before the
        // increment because the end iterator must not be advanced.
        position = std::find(position, seen.end(), path);
        ASSERT_NE(position, seen.end()) << path << " not after the reads before it";
        ++position;
    }
    const auto finance = backend.requestsTo("/api/get-finance-list.php").front();
    EXPECT_EQ(finance.queryValue("type"), "all");
    EXPECT_EQ(finance.queryValue("page"), "1");
    EXPECT_EQ(finance.queryValue("limit"), "20");
    // The prefetch's read is the first after the finance read (the workbench's own may come before or after).
    const auto requests = backend.requests();
    const auto financeRead = std::find_if(requests.begin(), requests.end(), [](const auto &request) {
        return request.path == "/api/get-finance-list.php";
    });
    const auto prefetched = std::find_if(financeRead, requests.end(), [](const auto &request) {
        return request.path == "/api/get-inventory.php";
    });
    ASSERT_NE(prefetched, requests.end());
    const auto &inventory = *prefetched;
    EXPECT_EQ(inventory.queryValue("status"), "available");
    // This is the store_id found in the refreshed user record above, not the "other" from the
    // reply.
    EXPECT_EQ(inventory.queryValue("store_id"), "store_user_7");

    ASSERT_TRUE(waitUntil([] { return AppStorage::getJson(QStringLiteral("cache_finance_list_v2")).has_value(); }));
    // The wait is on the plain key and the read on the one ending in the user id 7, so the entry
    // for the user has to be in place by the time the plain one appears.
    const auto cache = *AppStorage::getJson(QStringLiteral("cache_finance_list_v2_7"));
    // Page 1 was requested and 2 is stored, one past the page already held. The single list entry
    // of the reply becomes the single day group checked below.
    EXPECT_EQ(cache.at("page").to_number<int>(), 2);
    EXPECT_EQ(cache.at("has_more").as_bool(), true);
    EXPECT_EQ(cache.at("total").to_number<int>(), 31);
    EXPECT_EQ(cache.at("day_groups").as_array().size(), 1u);
    ASSERT_TRUE(waitUntil([] {
        return AppStorage::getString(QStringLiteral("finance_debug_last")).value_or(QString()).contains(QStringLiteral("app_prefetch_success"));
    }));
}

TEST_F(QuindarozAppTest, LoggedOutStartSendsNothing)
{
    QuindarozApp::Options options;
    options.prefetch.prefetch = std::chrono::milliseconds(20);
    options.prefetch.inventory = std::chrono::milliseconds(20);
    start(options);
    app->handleFirstFrame();
    // Ten times the 20 ms delays, so both prefetch steps would have had their turn. The list must
    // be wholly empty, which rules out the account check as well.
    pumpEvents(200);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(QuindarozAppTest, AnEmptyFinanceListKeepsTheCache)
{
    backend.on("GET", "/api/get-finance-list.php", TestBackend::json(R"({"success":true,"data":{"list":[]}})"));
    logIn();
    // The tab value serves as a marker: it survives only if the empty reply does not overwrite the
    // cached object.
    runTask(AppStorage::setJson(QStringLiteral("cache_finance_list_v2"), jsonObject(R"({"tab":"old"})")));
    // This local hides the fixture's app and is neither attached nor given a first frame; the
    // prefetch task is run directly. It is destroyed at the end of the test body, before TearDown
    // closes the backend and the store.
    QuindarozApp app(QuindarozApp::Options{});
    runTask(app.prefetch()->prefetchFinanceCache(QStringLiteral("7")));
    EXPECT_EQ(valueText(AppStorage::getJson(QStringLiteral("cache_finance_list_v2"))->at("tab")), QStringLiteral("old"));
    EXPECT_TRUE(AppStorage::getString(QStringLiteral("finance_debug_last"))->contains(QStringLiteral("app_prefetch_empty")));
}

TEST(StartupPrefetchRules, ReadersOfTheReply)
{
    // Five data levels are nested here. Unwrapping four of them reaches the object that holds both
    // id 5 and a further data with id 6; a fifth step would give 6.
    const auto nested = boost::json::parse(R"({"data":{"data":{"data":{"data":{"data":{"id":"6"},"id":"5"}}}}})").as_object();
    EXPECT_EQ(valueText(StartupPrefetch::extractMapLike(nested).at("id")), QStringLiteral("5")); // stops at the fourth
}

TEST_F(QuindarozAppTest, ASessionInvalidReplyEndsOnTheSignInPageWithAnEmptySession)
{
    // Takes the place of the success reply registered in SetUp, so it must be set before the app
    // starts and makes its first check.
    backend.on("GET", "/api/check-user-status.php",
               TestBackend::json(R"({"success":false,"message":"账号已在其他设备登录"})", 401));
    logIn();
    start();
    app->handleFirstFrame(); // the forced account check
    // Nothing calls notify() in this test: the dialog has to come from the 401 reply alone.
    AppDialogFrame *dialog = visibleAlert();
    ASSERT_TRUE(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("appDialogButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return routeNames() == QStringList{QStringLiteral("/pages/login/login")}; }));
    EXPECT_FALSE(AppStorage::isLoggedIn());
    // The reply has no reason field, only a message about a login on another device, so the reason
    // passed to the sign-in page is worked out by the client.
    EXPECT_EQ(app->navigator()->currentRoute()->arguments().value(QStringLiteral("sessionExpiredReason")),
              QStringLiteral("logged_in_elsewhere"));
}
