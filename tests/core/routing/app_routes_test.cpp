// Reading route names, the manifest route form and the AI assistant's allow-list.
#include "core/routing/app_routes.h"
#include "core/routing/miniapp_route_manifest.h"

#include <QSet>
#include <gtest/gtest.h>

// Pins three things down: how a requested name splits into path and query, which routes the AI
// assistant may open, and what order the mini-app manifest keeps. The leading slash differs
// between them: locate and fromMiniRoute add a missing one, the AI functions refuse a route
// without it, and the manifest lookup refuses a route with it. Most checks run over tables whose
// rows are independent, and a failure prints the row's input. The tests share no state, so their
// order does not matter.
TEST(AppRoutesLocate, PathAndQueryOfRequestedNames)
{
    struct Case {
        const char *name;
        const char *path;
        RouteQuery query;
    };
    // Blanks around the path go, but those inside a query value stay, so "type= Debt " keeps both
    // of its own. Scheme, host and fragment are dropped, and a name with only a query gets the
    // path "/". In "name=%E5%BA%97+one&k=1&k=2&flag" the plus becomes a space, the later k
    // replaces the earlier one, and flag is present with an empty value.
    const Case cases[] = {
        {"/pages/index/index", "/pages/index/index", {}},
        {"pages/index/index", "/pages/index/index", {}},
        {"  /pages/index/index  ", "/pages/index/index", {}},
        {"?a=1", "/", {{"a", "1"}}},
        {"", "/", {}},
        {"https://shop.example.com/pages/x?y=1#frag", "/pages/x", {{"y", "1"}}},
        {"/pkg-finance/finance-list/finance-list?type= Debt ", "/pkg-finance/finance-list/finance-list", {{"type", " Debt "}}},
        {"/p?name=%E5%BA%97+one&k=1&k=2&flag", "/p", {{"name", QStringLiteral("店 one")}, {"k", "2"}, {"flag", ""}}},
        // A malformed escape is no address: the whole name is the path, and nothing of the query is read.
        {"/x?y=%zz", "/x?y=%zz", {}},
    };
    for (const Case &c : cases) {
        const RouteLocation location = AppRoutes::locate(QString::fromUtf8(c.name));
        EXPECT_EQ(location.path, QString::fromUtf8(c.path)) << c.name;
        EXPECT_EQ(location.query, c.query) << c.name;
    }
}

TEST(AppRoutesLocate, FirstPresentKeyWinsEvenWhenEmpty)
{
    // The absent targetUserId is passed over, and userId ends the search although it is empty, so
    // the 7 under user_id is not reached. QString treats null and empty as equal, so these
    // comparisons hold for either.
    const RouteQuery query{{"userId", ""}, {"user_id", "7"}};
    EXPECT_EQ(AppRoutes::firstPresent(query, {"targetUserId", "userId", "user_id"}), QString());
    EXPECT_EQ(AppRoutes::firstPresent(query, {"user_id"}), QStringLiteral("7"));
    EXPECT_EQ(AppRoutes::firstPresent(query, {"missing"}), QString());
}

TEST(AppRoutesMini, FromMiniRoute)
{
    EXPECT_EQ(AppRoutes::fromMiniRoute(QStringLiteral("pages/login/login")), QStringLiteral("/pages/login/login"));
    // A blank route falls back to the index page instead of giving a bare slash.
    EXPECT_EQ(AppRoutes::fromMiniRoute(QStringLiteral("   ")), QStringLiteral("/pages/index/index"));
    EXPECT_EQ(AppRoutes::fromMiniRoute(QStringLiteral(" /pages/a ")), QStringLiteral("/pages/a"));
}

TEST(AppRoutesAi, NormalizesOrRejectsActionRoutes)
{
    struct Case {
        const char *route;
        const char *expected; // "" = rejected
    };
    // Each route has its own query rule: product-detail needs id, sale-detail needs saleRecordId,
    // add-sale may carry productId but not an empty one, and inventory refuses even a bare
    // question mark. Ids are plain decimals from 1 to 2147483647 without leading zeros. Escapes
    // are decoded before the check, so %31%32 passes as 12, while 1%0A fails because a line feed
    // follows the digit.
    const Case cases[] = {
        {"/pages/product-detail/product-detail?id=123", "/pages/product-detail/product-detail?id=123"},
        {"  /pages/product-detail/product-detail?id=123  ", "/pages/product-detail/product-detail?id=123"},
        {"/pages/product-detail/product-detail?id=2147483647", "/pages/product-detail/product-detail?id=2147483647"},
        {"/pages/product-detail/product-detail", ""},
        {"/pages/product-detail/product-detail?id=0", ""},
        {"/pages/product-detail/product-detail?id=0123", ""},
        {"/pages/product-detail/product-detail?id=12345678901", ""},
        {"/pages/product-detail/product-detail?id=2147483648", ""},
        {"/pages/product-detail/product-detail?id=1&x=2", ""},
        {"/pages/product-detail/product-detail?id=1;x=2", ""},
        {"/pages/product-detail/product-detail?id=1=2", ""},
        {"/pages/product-detail/product-detail?=1", ""},
        {"/pages/product-detail/product-detail?id=%31%32", "/pages/product-detail/product-detail?id=12"},
        {"/pages/product-detail/product-detail?id=1%0A", ""},
        {"/pages/product-detail/product-detail?%69d=5", "/pages/product-detail/product-detail?id=5"},
        {"/pkg-tools/sale-detail/sale-detail?saleRecordId=5", "/pkg-tools/sale-detail/sale-detail?saleRecordId=5"},
        {"/pkg-tools/sale-detail/sale-detail?id=5", ""},
        {"/pages/add-sale/add-sale", "/pages/add-sale/add-sale"},
        {"/pages/add-sale/add-sale?productId=9", "/pages/add-sale/add-sale?productId=9"},
        {"/pages/add-sale/add-sale?productId=", ""},
        {"/pages/inventory/inventory", "/pages/inventory/inventory"},
        {"/pages/inventory/inventory?", ""},
        {"/pages/inventory/inventory?tab=1", ""},
        {"//pages/inventory/inventory", ""},
        {"/pages/inventory/inventory#x", ""},
        {"/pages\\inventory/inventory", ""},
        {"/pages/inventory/ inventory", ""},
        {"/pages/inventory/\tinventory", ""},
        {"/pages/product-detail/product-detail?id=%zz", ""},
        {"/pages/unknown/unknown", ""},
        {"pages/inventory/inventory", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppRoutes::normalizeAiAssistantActionRoute(QString::fromUtf8(c.route)), QString::fromUtf8(c.expected))
            << c.route;
}

TEST(AppRoutesAi, SupportedOnlyInCanonicalForm)
{
    EXPECT_TRUE(AppRoutes::isAiAssistantActionSupported(QStringLiteral("/pages/product-detail/product-detail?id=123")));
    // Outer blanks are forgiven here, so the normal form is compared with the trimmed route and
    // not with the raw one.
    EXPECT_TRUE(AppRoutes::isAiAssistantActionSupported(QStringLiteral(" /pages/inventory/inventory ")));
    EXPECT_FALSE(AppRoutes::isAiAssistantActionSupported(QStringLiteral("/pages/product-detail/product-detail?id=0")));
    EXPECT_FALSE(
        AppRoutes::isAiAssistantActionSupported(QStringLiteral("/pages/product-detail/product-detail?id=2147483648")));
    // The escaped digit normalises to the plain one, so the escaped form is not canonical.
    EXPECT_FALSE(AppRoutes::isAiAssistantActionSupported(QStringLiteral("/pages/product-detail/product-detail?id=%31")));
    // A blank route trims to the same empty string that marks a rejection, so comparing the two
    // forms would not be enough to refuse it.
    EXPECT_FALSE(AppRoutes::isAiAssistantActionSupported(QStringLiteral("  ")));
}

TEST(MiniappManifest, OrderedUniqueAndLookedUpExactly)
{
    const auto &manifest = miniappRouteManifest();
    // Stops the test on a wrong size, because first() and last() need a list that is not empty.
    // Adding or removing a route means changing this count.
    ASSERT_EQ(manifest.size(), 59);
    EXPECT_EQ(manifest.first().route, QStringLiteral("pages/inventory/inventory"));
    EXPECT_EQ(manifest.first().sourceJs, QStringLiteral("pages/inventory/inventory.js"));
    EXPECT_EQ(manifest.last().route, QStringLiteral("pages/tonghangquan/tonghangquan"));
    QSet<QString> seen;
    for (qsizetype i = 0; i < manifest.size(); ++i) {
        EXPECT_FALSE(seen.contains(manifest[i].route)) << manifest[i].route.toStdString();
        seen.insert(manifest[i].route);
        // Comparing neighbours is enough to prove the whole list runs from most lines to fewest;
        // equal counts may stand side by side.
        if (i > 0) {
            EXPECT_GE(manifest[i - 1].lineCount, manifest[i].lineCount);
        }
    }
    EXPECT_TRUE(findMiniappRoute(QStringLiteral("pkg-tools/receipt-print/receipt-print")));
    EXPECT_FALSE(findMiniappRoute(QStringLiteral("/pkg-tools/receipt-print/receipt-print")));
}
