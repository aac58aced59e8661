// Pending quick actions: which stored types count, the routes they open, and the shop route built from the
// stored user record.
#include "core/auth/session_fixture.h"
#include "core/quick_actions/app_quick_actions.h"
#include "core/storage/app_storage_keys.h"

namespace {

// Each test writes through AppStorage, then asks the shared AppQuickActions instance for a route.
// Reading the same key back shows whether consuming removed the pending value or left it in place.
class AppQuickActionsTest : public SessionFixture
{
protected:
    void storePending(const QString &type)
    {
        runTask(AppStorage::setString(QString(StorageKeys::pendingQuickActionType), type));
    }
    std::optional<QString> stored() const
    {
        return AppStorage::getString(QString(StorageKeys::pendingQuickActionType));
    }
    std::optional<QString> consume() { return runTask(actions.consumePendingRoute()); }

    AppQuickActions &actions = AppQuickActions::instance();
};

} // namespace

TEST_F(AppQuickActionsTest, ConsumesASupportedTypeIntoItsRoute)
{
    // No user record is stored in this test, and the route expected for my_shop carries no query.
    const struct {
        const char *stored;
        const char *route;
    } cases[] = {
        {" inventory ", "/pages/inventory/inventory"},
        {"scan_entry", "/pages/entry-select/entry-select"},
        {"finance_book", "/pkg-finance/finance-list/finance-list"},
        {"my_shop", "/pkg-tools/shop-display/shop-display"},
    };
    for (const auto &c : cases) {
        storePending(QString::fromUtf8(c.stored));
        // pendingType must be checked before consume, which clears the key. For " inventory " it
        // gives "inventory", so surrounding spaces do not stop a match.
        EXPECT_EQ(actions.pendingType(), QString::fromUtf8(c.stored).trimmed());
        EXPECT_EQ(consume(), QString::fromUtf8(c.route)) << c.stored;
        EXPECT_FALSE(stored().has_value()) << c.stored;
        // A second consume finds nothing, so one stored action opens its route only once.
        EXPECT_FALSE(consume().has_value());
    }
}

TEST_F(AppQuickActionsTest, LeavesAnUnsupportedTypeStored)
{
    // Matching is case-sensitive: "inventory" has a route, "Inventory" has none.
    storePending(QStringLiteral("Inventory"));
    EXPECT_FALSE(actions.pendingType().has_value());
    EXPECT_FALSE(consume().has_value());
    EXPECT_EQ(stored(), QStringLiteral("Inventory"));
    EXPECT_FALSE(actions.routeForType(QStringLiteral("settings")).has_value());
}

TEST_F(AppQuickActionsTest, BuildsTheShopRouteFromTheStoredUser)
{
    storeBoss(QStringLiteral("12"), R"({"name":"老板"})");
    // The name mixes characters that encode differently: the space becomes %20, & becomes %26 so
    // that it cannot end the parameter, and the ASCII parentheses stay as they are.
    runTask(AppStorage::setString(QString(StorageKeys::storeName), QStringLiteral("小米 & 手机(旗舰)")));
    EXPECT_EQ(actions.routeForType(QStringLiteral("my_shop")),
              QStringLiteral("/pkg-tools/shop-display/shop-display?userId=12&shopName="
                             "%E5%B0%8F%E7%B1%B3%20%26%20%E6%89%8B%E6%9C%BA(%E6%97%97%E8%88%B0)"));

    // Without a stored shop name, the name in the user record, 老板, takes its place.
    runTask(AppStorage::remove(QString(StorageKeys::storeName)));
    EXPECT_EQ(actions.routeForType(QStringLiteral("my_shop")),
              QStringLiteral("/pkg-tools/shop-display/shop-display?userId=12&shopName=%E8%80%81%E6%9D%BF"));
}

TEST_F(AppQuickActionsTest, ANullIdFallsThroughToTheNextName)
{
    // A stored record written by an older build: the id is the text "null".
    runTask(AppStorage::setJson(QString(StorageKeys::userInfo), jsonObj(R"({"id":"null","user_id":"31"})")));
    // An absent route becomes an empty string, so the checks below fail instead of reading an
    // empty optional.
    const QString route = actions.routeForType(QStringLiteral("my_shop")).value_or(QString());
    EXPECT_TRUE(route.startsWith(QStringLiteral("/pkg-tools/shop-display/shop-display?userId=31&shopName=")));
    // The record has no name and no shop name is stored here; the suffix is 我的小店 percent-encoded
    // as UTF-8.
    EXPECT_TRUE(route.endsWith(QStringLiteral("%E6%88%91%E7%9A%84%E5%B0%8F%E5%BA%97"))) << route.toStdString();
}
