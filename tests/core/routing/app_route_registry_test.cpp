// The route table: default rows, rows an area registers over them, prefix rows, and the pages core needs from
// the layers above while none is registered.
#include "app/app_registrations.h"
#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "core/storage/storage_fixture.h"
#include "features/inventory/demo/mock_inventory_page.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the request a row would get for a bare path: no arguments, and the requested name equal
// to the path. It keeps a pointer to the registry, which must outlive it.
AppRouteRequest requestFor(const AppRouteRegistry &routes, const QString &path)
{
    AppRouteRequest request;
    request.settings = AppRouteSettings{path, {}};
    request.requestedName = path;
    request.path = path;
    request.routes = &routes;
    return request;
}

// Looks a path up and runs its row. A missing row is recorded as a failure and yields a default
// spec, so the caller's own check fails instead of a null row being called; ASSERT_TRUE cannot be
// used in a function that returns a value.
AppRouteSpec answer(const AppRouteRegistry &routes, const QString &path)
{
    const AppRouteRegistry::Row *row = routes.find(path);
    EXPECT_TRUE(row) << path.toStdString();
    return row ? (*row)(requestFor(routes, path)) : AppRouteSpec();
}

AppRouteSpec namedPage(const QString &pageName, const QString &text)
{
    AppRouteSpec spec;
    spec.pageName = pageName;
    // The text is captured by value because the builder runs after this function has returned.
    spec.build = [text](AppRoute *) -> QWidget * { return new QLabel(text); };
    return spec;
}

} // namespace

TEST(AppRouteRegistry, AnAreaRowReplacesTheDefaultUnderTheSamePageName)
{
    AppRouteRegistry routes;
    const QString path = QStringLiteral("/pkg-tools/store/store");
    EXPECT_EQ(answer(routes, path).pageName, QStringLiteral("StorePage"));

    routes.add(path, [](const AppRouteRequest &) { return namedPage(QStringLiteral("StorePage"), QStringLiteral("store")); });
    const AppRouteSpec spec = answer(routes, path);
    EXPECT_EQ(spec.pageName, QStringLiteral("StorePage"));
    // Both rows answer with the same page name, so only the built page shows which one ran. It has
    // no parent, and the unique_ptr owns it.
    std::unique_ptr<QWidget> page(spec.build(nullptr));
    auto *label = qobject_cast<QLabel *>(page.get());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("store"));
}

TEST(AppRouteRegistry, ExactRowsComeBeforePrefixRowsAndUnknownPathsHaveNone)
{
    AppRouteRegistry routes;
    // The prefix row is added first, yet the exact row must win for its own path; a longer path
    // such as "/pkg-demo/exact/more" falls to the prefix.
    routes.addPrefix(QStringLiteral("/pkg-demo/"), [](const AppRouteRequest &) { return namedPage("Prefix", {}); });
    routes.add(QStringLiteral("/pkg-demo/exact"), [](const AppRouteRequest &) { return namedPage("Exact", {}); });
    EXPECT_EQ(answer(routes, QStringLiteral("/pkg-demo/exact")).pageName, QStringLiteral("Exact"));
    EXPECT_EQ(answer(routes, QStringLiteral("/pkg-demo/exact/more")).pageName, QStringLiteral("Prefix"));
    EXPECT_FALSE(routes.find(QStringLiteral("/pkg-other/x")));
    // The prefix includes its trailing slash, so the bare "/pkg-demo" does not match it.
    EXPECT_FALSE(routes.find(QStringLiteral("/pkg-demo")));
}

TEST(AppRouteRegistry, PagesOfTheLayersAboveFallBackToAnEmptyPageWhileUnregistered)
{
    AppRouteRegistry routes;
    // The three specs are copied into the initializer list, which lives as long as the loop, so
    // the references stay valid.
    for (const AppRouteSpec &spec :
         {routes.rootShellRoute(AppRouteKind::instant, AppRouteSettings{QStringLiteral("/"), {}}, 0),
          routes.signInRoute(AppRouteSettings{QStringLiteral("/pages/login/login"), {}}, QStringLiteral("login"), nullptr),
          routes.pendingPageRoute(AppRouteSettings{QStringLiteral("/pkg-tools/store/store"), {}}, QStringLiteral("StorePage"),
                                  {}, QStringLiteral("/pkg-tools/store/store"))}) {
        std::unique_ptr<QWidget> page(spec.build(nullptr));
        ASSERT_TRUE(page) << spec.pageName.toStdString();
        EXPECT_EQ(page->objectName(), QStringLiteral("unregisteredRoutePage")) << spec.pageName.toStdString();
    }
}

class AppRoutesRegisteredTest : public StorageTest
{
};

TEST_F(AppRoutesRegisteredTest, TheInventoryAreaBuildsTheMockInventoryPage)
{
    // The router's login guard runs before the table's row; logged out, this path could end on the
    // sign-in page instead.
    runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(R"({"id":"7"})"), QStringLiteral("boss")));
    AppRouteRegistry routes;
    registerAppRoutes(routes);
    AppRouter router(nullptr, routes);
    const AppRouteSpec spec = router.onGenerateRoute(AppRouteSettings{QStringLiteral("/pages/batch-entry/mock-inventory"), {}});
    EXPECT_EQ(spec.pageName, QStringLiteral("MockInventoryPage"));
    std::unique_ptr<QWidget> page(spec.build(nullptr));
    EXPECT_TRUE(qobject_cast<MockInventoryPage *>(page.get()));
}

namespace {
namespace app_route_registry_test {

// A message handler is a plain function with no context argument, so the list and the handler to
// chain to have to be reachable from outside it.
QStringList *routeWarnings = nullptr;
QtMessageHandler previousHandler = nullptr;

// Keeps only warnings of the registry's category and passes each message on to the earlier
// handler, so other output is not swallowed. qstrcmp accepts a null category.
void keepRouteWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (routeWarnings && type == QtWarningMsg && qstrcmp(context.category, "qnz.routing.registry") == 0)
        routeWarnings->append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace app_route_registry_test
} // namespace

TEST_F(AppRoutesRegisteredTest, EveryAreaPathIsRegisteredOnce)
{
    // A path claimed by two registration files is logged, and the later file (by name) silently wins.
    QStringList warnings;
    // Set before the handler is installed, and cleared only after the old handler is back: the
    // list is a local and must not be reached once the test returns.
    app_route_registry_test::routeWarnings = &warnings;
    app_route_registry_test::previousHandler = qInstallMessageHandler(app_route_registry_test::keepRouteWarning);
    AppRouteRegistry routes;
    registerAppRoutes(routes);
    qInstallMessageHandler(app_route_registry_test::previousHandler);
    app_route_registry_test::routeWarnings = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}
