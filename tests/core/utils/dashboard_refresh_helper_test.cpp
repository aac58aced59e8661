// Marking the home data stale: the flag is set, the shared home copy and the named user's copy go, other
// users' copies stay.
#include "core/utils/dashboard_refresh_helper.h"

#include "core/storage/storage_fixture.h"
#include "core/utils/json_value.h"

#include <optional>

class DashboardRefreshHelperTest : public StorageTest
{
protected:
    void fillCaches()
    {
        for (const char *key : {"cache_dashboard_v1", "cache_dashboard_v1_7", "cache_dashboard_v1_9"})
            runTask(AppStorage::setJson(QString::fromLatin1(key), jsonObject(R"({"ts":1})")));
    }
    bool has(const char *key) { return AppStorage::getJson(QString::fromLatin1(key)).has_value(); }
};

TEST_F(DashboardRefreshHelperTest, MarkDirtyDropsTheHomeCopiesOfTheUser)
{
    runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObject(R"({"id":7})"), QStringLiteral("boss")));
    const struct {
        std::optional<QString> userId;
        bool seven; // whether user 7's copy is left
        bool nine;
    } cases[] = {
        {std::nullopt, false, true}, // the stored user
        {QStringLiteral(" 9 "), true, false},
        {QStringLiteral("  "), true, true}, // blank: only the shared copy
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userId.value_or(QStringLiteral("(stored)")).toStdString());
        fillCaches();
        runTask(DashboardRefreshHelper::clearPendingRefresh());
        ASSERT_FALSE(DashboardRefreshHelper::hasPendingRefresh());
        runTask(DashboardRefreshHelper::markDirty(c.userId));
        EXPECT_TRUE(DashboardRefreshHelper::hasPendingRefresh());
        EXPECT_FALSE(has("cache_dashboard_v1"));
        EXPECT_EQ(has("cache_dashboard_v1_7"), c.seven);
        EXPECT_EQ(has("cache_dashboard_v1_9"), c.nine);
    }
    runTask(DashboardRefreshHelper::clearPendingRefresh());
    EXPECT_FALSE(AppStorage::getBool(QStringLiteral("needRefreshHome")).has_value());
}
