// The route generator: normalising, guards, the table's rows and their arguments, module requests and the
// manifest fallback, decided against a real preferences store.
#include "app/app_registrations.h"
#include "core/network/api_client.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "core/routing/miniapp_route_manifest.h"
#include "core/storage/storage_fixture.h"
#include "core/routing/desktop_module_request.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Runs the router against stored login data. The pending module request is static and would
// otherwise carry over between tests, so it is reset on both sides of each one.
class AppRouterTest : public StorageTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the storage is in place
        // around the test's own steps.
        StorageTest::SetUp();
        DesktopModuleRequest::resetForTesting();
    }
    void TearDown() override
    {
        DesktopModuleRequest::resetForTesting();
        StorageTest::TearDown();
    }

    void logInAsBoss() { runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(R"({"id":"7"})"), QStringLiteral("boss"))); }
    // The rights are spliced unquoted into the user's JSON, so they must be a complete JSON value:
    // {"can_delete":true} becomes "permissions":{"can_delete":true}.
    void logInAsStaff(std::string_view rights)
    {
        const std::string user = std::string(R"({"id":"11","boss_user_id":"7","staff_id":"3","user_type":"staff","permissions":)")
                                 + std::string(rights) + "}";
        runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(user), QStringLiteral("staff")));
        // A failed ASSERT inside a helper returns from the helper only; the calling test goes on,
        // with the failure recorded.
        ASSERT_TRUE(AppStorage::isLoggedIn());
        ASSERT_TRUE(AppStorage::isStaff());
    }

    // Runs the guards and the row without a navigator. The spec comes back with its builder not
    // yet called here, so page name, kind and arguments can be checked without making the page.
    AppRouteSpec route(const QString &name, const QVariant &arguments = {})
    {
        return router.onGenerateRoute(AppRouteSettings{name, arguments});
    }

    // Searches the whole tree below the widget, at any depth, but not the widget itself.
    QStringList labelTexts(QWidget *page)
    {
        QStringList texts;
        for (const QLabel *label : page->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }

    // Static because it runs in a member initializer, before the fixture is fully constructed.
    static AppRouteRegistry appRoutes()
    {
        AppRouteRegistry routes;
        registerAppRoutes(routes);
        return routes;
    }

    // Must stay above the router: members are initialized in declaration order, and the router is
    // given this registry.
    AppRouteRegistry routes = appRoutes();
    AppRouter router{nullptr, routes};
};

} // namespace

TEST_F(AppRouterTest, LoggedOutRoutesGoToTheSignInPageUnlessPublic)
{
    // The last field is the name left in the resulting settings. A redirect replaces it with the
    // target's path, while a route that passes the guard keeps its full name, query included.
    struct Case {
        QString name;
        QString pageName;
        QString routeName;
    };
    // Product detail shows the public rule best: targetUserId=7 opens it without a login, while a
    // missing or empty targetUserId does not, even with user_id=7 beside it. The universal link
    // leads to the home page with or without more path and query after it.
    const Case cases[] = {
        {QStringLiteral("/pkg-tools/smart-entry/smart-entry"), QStringLiteral("DesktopAuthPage"), QStringLiteral("/pages/login/login")},
        {QStringLiteral("/pages/login"), QStringLiteral("DesktopAuthPage"), QStringLiteral("/pages/login/login")},
        {QStringLiteral("/pkg-account/mini-intro/mini-intro"), QStringLiteral("DesktopAuthPage"), QStringLiteral("/pages/login/login")},
        // The login guard comes before the edit guard.
        {QStringLiteral("/pages/product-edit/product-edit?id=5"), QStringLiteral("DesktopAuthPage"), QStringLiteral("/pages/login/login")},
        {QStringLiteral("/pages/product-detail/product-detail?id=5"), QStringLiteral("DesktopAuthPage"), QStringLiteral("/pages/login/login")},
        {QStringLiteral("/pages/product-detail/product-detail?targetUserId=&user_id=7&id=5"), QStringLiteral("DesktopAuthPage"), QStringLiteral("/pages/login/login")},
        // Public routes.
        {QStringLiteral("/pages/product-detail/product-detail?targetUserId=7&id=5"), QStringLiteral("InventoryOperationPage"),
         QStringLiteral("/pages/product-detail/product-detail?targetUserId=7&id=5")},
        {QStringLiteral("/pages/inventory/inventory"), QStringLiteral("ModuleSwitch"), QStringLiteral("/pages/inventory/inventory")},
        {QStringLiteral("/route-catalog"), QStringLiteral("RouteCatalogPage"), QStringLiteral("/route-catalog")},
        {QString(), QStringLiteral("RootTabScaffold"), QStringLiteral("/pages/index/index")},
        {QStringLiteral("/app/wechat-universal-link/x?y=1"), QStringLiteral("RootTabScaffold"), QStringLiteral("/pages/index/index")},
        {QStringLiteral("/app/wechat-universal-link"), QStringLiteral("RootTabScaffold"), QStringLiteral("/pages/index/index")},
    };
    for (const Case &c : cases) {
        // Arguments are passed in all cases, to show that they do not change which page a path
        // leads to.
        const AppRouteSpec spec = route(c.name, QVariantMap{{QStringLiteral("x"), 1}});
        EXPECT_EQ(spec.pageName, c.pageName) << c.name.toStdString();
        EXPECT_EQ(spec.settings.name, c.routeName) << c.name.toStdString();
    }
    // The smart-entry redirect drops the request's arguments.
    EXPECT_FALSE(route(QStringLiteral("/pkg-tools/smart-entry/smart-entry"), QVariantMap{{QStringLiteral("x"), 1}})
                     .settings.arguments.isValid());
}

TEST_F(AppRouterTest, HomeAliasesAndLoginWhileLoggedIn)
{
    logInAsBoss();
    // The spellings cover a missing leading slash, surrounding spaces, a query with no path, an
    // alias and a cut-off path; all of them must end on the first tab.
    for (const QString &name : {QStringLiteral("pages/index/index"), QStringLiteral("  /pages/index/index "),
                                QStringLiteral("?only=query"), QStringLiteral("/root-tabs"), QStringLiteral("/pages/")}) {
        const AppRouteSpec spec = route(name);
        EXPECT_EQ(spec.pageName, QStringLiteral("RootTabScaffold")) << name.toStdString();
        EXPECT_EQ(spec.kind, AppRouteKind::instant);
        EXPECT_EQ(spec.pageArguments.value(QStringLiteral("initialIndex")), 0);
    }
    // With a login stored, the sign-in path leads home and the route takes the home page's name.
    const AppRouteSpec login = route(QStringLiteral("/pages/login/login"));
    EXPECT_EQ(login.pageName, QStringLiteral("RootTabScaffold"));
    EXPECT_EQ(login.settings.name, QStringLiteral("/pages/index/index"));
    // The long and the short register paths are checked apart: the first by the mode handed to its
    // page, the second by the page's name.
    EXPECT_EQ(route(QStringLiteral("/pages/register/register")).pageArguments.value(QStringLiteral("mode")),
              QStringLiteral("register"));
    EXPECT_EQ(route(QStringLiteral("/pages/register")).pageName, QStringLiteral("RegisterPage"));
}

TEST_F(AppRouterTest, UnknownRouteShowsTheRequestedNameAsPlainText)
{
    logInAsBoss();
    // The navigator takes any callable as its generator; this lambda makes its pushes pass through
    // the fixture's router and so through the guards.
    AppNavigator navigator([this](const AppRouteSettings &s) { return router.onGenerateRoute(s); });
    // The name shown to the user is the one requested, with its query, not the normalised path.
    AppRoute *unknown = navigator.pushNamed(QStringLiteral("/x?y=1"));
    EXPECT_EQ(unknown->pageName(), QStringLiteral("RouteNotFoundPage"));
    EXPECT_TRUE(labelTexts(unknown->page()).contains(QStringLiteral("Route not found: /x?y=1")));
    EXPECT_TRUE(labelTexts(unknown->page()).contains(QStringLiteral("Unknown Route")));
    // The route name is text from outside and ends up in a label. Under automatic detection Qt
    // would render the tags as rich text, so the labels must be set to plain text.
    AppRoute *markup = navigator.pushNamed(QStringLiteral("/<b>x</b>"));
    for (const QLabel *label : markup->page()->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(AppRouterTest, EditGuardNeedsTheDeleteRight)
{
    logInAsStaff(R"({"can_delete":false})");
    AppNavigator navigator([this](const AppRouteSettings &s) { return router.onGenerateRoute(s); });
    // Gives the denied page a route below it, so the navigator puts it in a frame with a bar; the
    // title is then found from the frame, not from the page.
    navigator.pushNamed(QStringLiteral("/pages/index/index"));
    AppRoute *denied = navigator.pushNamed(QStringLiteral("/pages/product-edit/product-edit?id=5"));
    EXPECT_EQ(denied->pageName(), QStringLiteral("PermissionDeniedPage"));
    // A denial is not a redirect: the route keeps the name that was asked for, unlike the login
    // guard, which renames it to the sign-in path.
    EXPECT_EQ(denied->name(), QStringLiteral("/pages/product-edit/product-edit?id=5"));
    const QStringList texts = labelTexts(denied->frame()); // the title sits in the navigator's bar
    EXPECT_TRUE(texts.contains(QStringLiteral("无操作权限")));
    EXPECT_TRUE(texts.contains(QStringLiteral("您没有修改删除权限，请联系店主开通。")));

    // The guard turns on a non-empty id. No id, or "id=" with nothing after it, passes without the
    // right; "id=9" is denied.
    EXPECT_EQ(route(QStringLiteral("/pages/accessory-entry/accessory-entry")).pageName, QStringLiteral("InventoryOperationPage"));
    EXPECT_EQ(route(QStringLiteral("/pages/accessory-entry/accessory-entry?id=")).pageName, QStringLiteral("InventoryOperationPage"));
    EXPECT_EQ(route(QStringLiteral("/pages/accessory-entry/accessory-entry?id=9")).pageName, QStringLiteral("PermissionDeniedPage"));

    // "返回库存" clears the stack and switches the main window to the inventory module.
    auto *button = denied->page()->findChild<QPushButton *>(QStringLiteral("routePageButton"));
    ASSERT_TRUE(button);
    // The click removes the denied route along with the others, so neither its page nor the button
    // is used after this.
    button->click();
    ASSERT_EQ(navigator.routes().size(), 1);
    EXPECT_EQ(navigator.currentRoute()->name(), QStringLiteral("/pages/inventory/inventory"));
    EXPECT_TRUE(navigator.currentRoute()->isOpaque()); // nothing below: it shows the main window itself
}

// The same path and the same staff member as in the denied case; only the right differs, so the
// result hangs on can_delete alone.
TEST_F(AppRouterTest, StaffWithTheDeleteRightMayEdit)
{
    logInAsStaff(R"({"can_delete":true})");
    EXPECT_EQ(route(QStringLiteral("/pages/product-edit/product-edit?id=5")).pageName, QStringLiteral("InventoryOperationPage"));
}

// These routes act while they are generated: the module request is already pending when the spec
// comes back, before a page is built.
TEST_F(AppRouterTest, ModuleAndToolRoutesPostTheirRequests)
{
    logInAsBoss();
    struct Case {
        QString name;
        QString module;
        QString pageName;
    };
    // Sub-pages map onto the module or tool that contains them: the language page opens
    // "settings", and withdrawal records open "referral". The page name tells a module from a
    // tool, while the kind is the same for both.
    const Case cases[] = {
        {QStringLiteral("/pages/statistics"), QStringLiteral("statistics"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-account/language/language"), QStringLiteral("settings"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-customer/customer-detail/customer-detail?id=4"), QStringLiteral("customers"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-supplier/add-supplier/add-supplier"), QStringLiteral("suppliers"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-repair/repair-detail/repair-detail"), QStringLiteral("repairs"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-staff/add-staff/add-staff"), QStringLiteral("staff"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-recycle/add-recycle/add-recycle"), QStringLiteral("recycles"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pages/tonghangquan/tonghangquan"), QStringLiteral("community"), QStringLiteral("ModuleSwitch")},
        {QStringLiteral("/pkg-recycle/recycle-price/recycle-price"), QStringLiteral("recycle_price"), QStringLiteral("ToolSwitch")},
        {QStringLiteral("/pages/shop-display/shop-display"), QStringLiteral("shop"), QStringLiteral("ToolSwitch")},
        {QStringLiteral("/pkg-account/withdrawal-records/withdrawal-records"), QStringLiteral("referral"), QStringLiteral("ToolSwitch")},
        {QStringLiteral("/pkg-stocktake/stocktake/stocktake"), QStringLiteral("stocktake"), QStringLiteral("ToolSwitch")},
        {QStringLiteral("/pkg-tools/warranty-query/warranty-query"), QStringLiteral("warranty"), QStringLiteral("ToolSwitch")},
    };
    for (const Case &c : cases) {
        // Clears the request of the previous case, which could otherwise satisfy the check when a
        // route posts nothing.
        DesktopModuleRequest::resetForTesting();
        const AppRouteSpec spec = route(c.name);
        EXPECT_EQ(spec.kind, AppRouteKind::moduleSwitch) << c.name.toStdString();
        EXPECT_EQ(spec.pageName, c.pageName) << c.name.toStdString();
        EXPECT_EQ(DesktopModuleRequest::pendingModule(), c.module) << c.name.toStdString();
        // Only finance routes carry a query; here even a path with "?id=4" must leave none
        // pending.
        EXPECT_FALSE(DesktopModuleRequest::pendingFinanceQuery()) << c.name.toStdString();
    }
}

TEST_F(AppRouterTest, FinanceRoutesChooseTheirModuleAndStoreTheQuery)
{
    logInAsBoss();
    // A case gives both sources of parameters, the query in the name and the arguments beside it,
    // then the module and the merged query expected from them.
    struct Case {
        QString name;
        QVariant arguments;
        QString module;
        FinanceQuery query;
    };
    // "type= Debt " is trimmed and lower-cased to "debt" and selects the debts module.
    // "open_add=TRUE" selects finance_add but is stored as written. "openAdd=yes" on the reports
    // path stays with finance. Arguments win over the query, so month=3 with an argument of 4 is
    // stored as "4", and a null argument becomes the text "null".
    const Case cases[] = {
        {QStringLiteral("/pkg-finance/finance-list/finance-list?type= Debt "), {}, QStringLiteral("debts"),
         {{QStringLiteral("type"), QStringLiteral("debt")}}},
        {QStringLiteral("/pkg-finance/finance-list/finance-list?open_add=TRUE"), {}, QStringLiteral("finance_add"),
         {{QStringLiteral("open_add"), QStringLiteral("TRUE")}}},
        {QStringLiteral("/pkg-finance/reports/reports?openAdd=yes"), {}, QStringLiteral("finance"),
         {{QStringLiteral("openAdd"), QStringLiteral("yes")}}},
        {QStringLiteral("/pkg-finance/finance-list/finance-list?type=debt"),
         QVariantMap{{QStringLiteral("start_date"), QStringLiteral("2026-01-01")}, {QStringLiteral("note"), QVariant()}},
         QStringLiteral("debts"),
         {{QStringLiteral("type"), QStringLiteral("debt")}, {QStringLiteral("start_date"), QStringLiteral("2026-01-01")},
          {QStringLiteral("note"), QStringLiteral("null")}}},
        {QStringLiteral("/pkg-finance/finance-stats/finance-stats?month=3"),
         QVariantMap{{QStringLiteral("month"), 4}}, QStringLiteral("finance"),
         {{QStringLiteral("month"), QStringLiteral("4")}}},
    };
    for (const Case &c : cases) {
        DesktopModuleRequest::resetForTesting();
        // The returned spec is ignored on purpose: what counts here is the request left pending by
        // the call.
        route(c.name, c.arguments);
        EXPECT_EQ(DesktopModuleRequest::pendingModule(), c.module) << c.name.toStdString();
        // Asserted, not just expected, because the next line dereferences it; a failure ends the
        // test and the remaining cases do not run.
        ASSERT_TRUE(DesktopModuleRequest::pendingFinanceQuery()) << c.name.toStdString();
        EXPECT_EQ(*DesktopModuleRequest::pendingFinanceQuery(), c.query) << c.name.toStdString();
    }
}

TEST_F(AppRouterTest, RowsReadTheirArguments)
{
    logInAsBoss();
    auto arg = [](const AppRouteSpec &spec, const char *key) { return spec.pageArguments.value(QLatin1String(key)); };

    const QString logDetail = QStringLiteral("/pkg-account/deletion-log-detail/deletion-log-detail");
    // The id is accepted from three places and always arrives as text: the number 42 under log_id
    // gives "42", a bare string "  17 " is trimmed to "17", and "?id=9" gives "9". A further path
    // segment is not read as an id.
    EXPECT_EQ(arg(route(logDetail, QVariantMap{{QStringLiteral("log_id"), 42}}), "id"), QStringLiteral("42"));
    EXPECT_EQ(arg(route(logDetail, QStringLiteral("  17 ")), "id"), QStringLiteral("17"));
    EXPECT_EQ(arg(route(logDetail + QStringLiteral("?id=9")), "id"), QStringLiteral("9"));
    EXPECT_EQ(arg(route(logDetail + QStringLiteral("/extra")), "id"), QString());

    const QString clearData = QStringLiteral("/pkg-account/clear-data/clear-data");
    // The mode is compared with its case: "Factory" is not "factory" and falls back to "partial".
    EXPECT_EQ(arg(route(clearData, QVariantMap{{QStringLiteral("mode"), QStringLiteral("Factory")}}), "initialMode"),
              QStringLiteral("partial"));
    EXPECT_EQ(arg(route(clearData + QStringLiteral("?mode=factory")), "initialMode"), QStringLiteral("factory"));
    // The argument is chosen over the query before its value is judged. The unknown "x" therefore
    // gives "partial", and the valid "factory" in the query is not tried as a second choice.
    EXPECT_EQ(arg(route(clearData + QStringLiteral("?mode=factory"), QVariantMap{{QStringLiteral("mode"), QStringLiteral("x")}}),
                  "initialMode"),
              QStringLiteral("partial"));
    // This path implies the mode by itself, with no query or argument.
    EXPECT_EQ(arg(route(QStringLiteral("/pkg-account/factory-reset/factory-reset")), "initialMode"), QStringLiteral("factory"));

    const AppRouteSpec poster = route(QStringLiteral("/pkg-tools/shop-poster/shop-poster?shareType=a&k=1"),
                                      QVariantMap{{QStringLiteral("shareType"), QStringLiteral("b")}});
    // Query and arguments are merged into one map, with the argument winning on a shared key:
    // shareType is "b", not "a", and k=1 survives from the query as the text "1".
    const QVariantMap merged = arg(poster, "arguments").toMap();
    EXPECT_EQ(merged.value(QStringLiteral("shareType")), QStringLiteral("b"));
    EXPECT_EQ(merged.value(QStringLiteral("k")), QStringLiteral("1"));
    EXPECT_EQ(arg(poster, "dialog"), false);

    // keyword is preferred to code even though code comes first in the query, and its spaces are
    // trimmed.
    EXPECT_EQ(arg(route(QStringLiteral("/pkg-tools/imei-trace/imei-trace?code=3&keyword= 86 ")), "keyword"), QStringLiteral("86"));
    EXPECT_EQ(arg(route(QStringLiteral("/pkg-tools/imei-trace/imei-trace")), "keyword"), QString());

    const AppRouteSpec receipt = route(QStringLiteral("/pkg-tools/receipt-print/receipt-print?saleRecordId=5"),
                                       QVariantMap{{QStringLiteral("productId"), 1}});
    EXPECT_EQ(receipt.kind, AppRouteKind::dialogHost);
    // The whole map is compared, which proves that productId was not passed on beside the
    // saleRecordId taken from the query.
    EXPECT_EQ(receipt.pageArguments, (QVariantMap{{QStringLiteral("saleRecordId"), QStringLiteral("5")}}));

    const AppRouteSpec operation = route(QStringLiteral("/pages/add-sale/add-sale?productId=3"));
    // The page gets the path and the query as separate values; the path is the bare one, without
    // "?productId=3".
    EXPECT_EQ(arg(operation, "path"), QStringLiteral("/pages/add-sale/add-sale"));
    EXPECT_EQ(arg(operation, "query").toMap().value(QStringLiteral("productId")), QStringLiteral("3"));
}

TEST_F(AppRouterTest, AccountRowsRepeatTheLoginTest)
{
    logInAsBoss();
    EXPECT_EQ(route(QStringLiteral("/pkg-account/profile-edit/profile-edit")).pageName, QStringLiteral("ProfileEditPage"));
    EXPECT_EQ(route(QStringLiteral("/pkg-account/delete-account/delete-account")).pageName,
              QStringLiteral("DesktopDeleteAccountRouteHost"));
    // The same router is asked again after the logout, so the test fails if it remembers the login
    // from an earlier call instead of reading it anew.
    runTask(AppStorage::clearAuth());
    const AppRouteSpec spec = route(QStringLiteral("/pkg-account/delete-account/delete-account"));
    EXPECT_EQ(spec.pageName, QStringLiteral("DesktopAuthPage"));
    EXPECT_EQ(spec.settings.name, QStringLiteral("/pages/login/login"));
}

TEST_F(AppRouterTest, RegisteredRowsBuildTheirRealPages)
{
    logInAsBoss();
    // Each class name is used twice: against the page name in the spec and against the class of
    // the widget really built, so the two have to agree. Two paths may share a page, as the xianyu
    // ones do.
    const struct {
        const char *route;
        const char *className; // of the page the row builds
    } cases[] = {
        {"/pages/batch-entry/mock-inventory", "MockInventoryPage"},
        {"/route-catalog", "RouteCatalogPage"},
        {"/pages/register", "RegisterPage"},
        {"/pkg-account/profile-edit/profile-edit", "ProfileEditPage"},
        {"/pkg-account/deletion-logs/deletion-logs", "DeletionLogsPage"},
        {"/pkg-account/deletion-log-detail/deletion-log-detail?id=9", "DeletionLogDetailPage"},
        {"/pkg-account/xianyu/xianyu", "XianyuPage"},
        {"/pkg-account/xianyu-list/xianyu-list", "XianyuPage"},
        {"/pkg-tools/note-list/note-list?type=note", "ToolNoteListPage"},
        {"/pkg-tools/new-phone-specs/new-phone-specs", "ToolNewPhoneSpecsPage"},
        {"/pkg-tools/product-share/product-share", "ToolProductSharePage"},
        {"/pkg-tools/poster-template/poster-template", "ToolPosterTemplatePage"},
    };
    for (const auto &c : cases) {
        const AppRouteSpec spec = route(QString::fromLatin1(c.route));
        EXPECT_EQ(spec.pageName, QString::fromLatin1(c.className)) << c.route;
        // Checked before the builder is called, as a row could return a spec without one.
        ASSERT_TRUE(spec.build) << c.route;
        // The page is destroyed at the end of each pass, so the pages are built one at a time and
        // do not meet.
        std::unique_ptr<QWidget> page(spec.build(nullptr));
        ASSERT_TRUE(page) << c.route;
        // The name comes from Qt's meta-object, so a page class without Q_OBJECT would report its
        // base class and fail here.
        EXPECT_STREQ(page->metaObject()->className(), c.className) << c.route;
        // The registry answers with this placeholder when no real page is registered, so its name
        // must not appear after registerAppRoutes.
        EXPECT_NE(page->objectName(), QStringLiteral("unregisteredRoutePage")) << c.route;
    }
    // The pages started their reads as they were built; those reads and their retries end here, not in a
    // later test.
    EXPECT_TRUE(waitUntil([] { return ApiClient::instance().runningRequests() == 0; }));
}

TEST_F(AppRouterTest, EveryManifestRouteHasARowOfItsOwn)
{
    // The login is needed for the checks to mean anything: logged out, guarded paths would yield
    // the sign-in page, whose name passes all three of them.
    logInAsBoss();
    for (const MiniappRouteSpec &entry : miniappRouteManifest()) {
        // Manifest entries have no leading slash, so one is added to form the path. The three
        // names excluded below are general pages that would show a path has no row of its own.
        const AppRouteSpec spec = route(QLatin1Char('/') + entry.route);
        EXPECT_NE(spec.pageName, QStringLiteral("RouteNotFoundPage")) << entry.route.toStdString();
        EXPECT_NE(spec.pageName, QStringLiteral("ParityPage")) << entry.route.toStdString();
        EXPECT_NE(spec.pageName, QStringLiteral("ToolsHubPage")) << entry.route.toStdString();
    }
}
