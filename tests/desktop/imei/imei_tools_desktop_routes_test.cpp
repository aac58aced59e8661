// The desktop builds the batch sale page for every route asking for it by name.
#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "features/imei/presentation/batch_sale_page.h"
#include "support/widget_fixture.h"

using namespace Qt::StringLiterals;

// Declared by hand, so the signature has to match the definition for the test to link.
void registerImeiToolsDesktopRoutes(AppRouteRegistry &routes);

namespace {
namespace imei_tools_desktop_routes_test {

class Fixture : public WidgetFixture
{
};

} // namespace imei_tools_desktop_routes_test
} // namespace

using ImeiToolsDesktopRoutesTest = imei_tools_desktop_routes_test::Fixture;

TEST_F(ImeiToolsDesktopRoutesTest, TheBatchSaleRouteBuildsThePageWithItsQuery)
{
    storeBoss();
    AppRouteRegistry routes;
    registerImeiToolsDesktopRoutes(routes);
    const AppRouter router(nullptr, routes);
    // The query stays on the path given to the router, so finding the page depends on the lookup
    // matching a route that carries one.
    const AppRouteSpec spec = router.onGenerateRoute(AppRouteSettings{u"/pkg-tools/batch-sale/batch-sale?autoScan=1"_s, {}});
    EXPECT_EQ(spec.pageName, u"BatchSalePage"_s);
    // Built without a parent, so the pointer must own the page. A null result would fail the cast
    // below as well.
    std::unique_ptr<QWidget> built(spec.build(nullptr));
    ASSERT_NE(qobject_cast<BatchSalePage *>(built.get()), nullptr) << "the page itself, not the placeholder";
}
