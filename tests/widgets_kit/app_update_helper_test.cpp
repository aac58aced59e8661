/*
 * Pins down how AppUpdateHelper compares versions, what its silent check reports and when its
 * cached hint can be read. Asynchronous calls are driven to their end by runTask, so the
 * expectations see finished results. The last test fills AppStorage, reads it back through the
 * helper and resets it at the end.
 */
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/app_update_helper.h"
#include "support/async_test.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AppUpdateHelper, ComparesVersionsPartByPartAsNumbers)
{
    // Missing parts count as 0, so 1.2 equals 1.2.0 and an empty text equals 0; the -beta2 suffix
    // does not change the 80 before it.
    const struct {
        const char *a;
        const char *b;
        int expected;
    } cases[] = {
        {"1.1.80", "1.1.8", 1}, {"1.2", "1.2.0", 0}, {"v1.10", "1.9", 1}, {"1.1.80-beta2", "1.1.80", 0},
        {"1.9", "1.10", -1},   {"", "0", 0},         {"1.99999999999999999999", "1.0", 0}, // too long: 0
        {"2", "10", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AppUpdateHelper::compareVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(AppUpdateHelper, ReportsTheInstalledVersionAndNeverAnUpdate)
{
    EXPECT_EQ(runTask(AppUpdateHelper::readInstalledVersion()), "1.1.80");
    for (bool userAsked : {true, false}) {
        const AppUpdateCheckResult result = runTask(AppUpdateHelper::checkSilently("1.1.80", userAsked));
        EXPECT_EQ(result.currentVersion, "1.1.80");
        EXPECT_TRUE(result.latestVersion.isEmpty());
        EXPECT_FALSE(result.hasUpdate);
    }
    EXPECT_EQ(AppUpdateHelper::resolveStoreUrl("  https://example.test/dl ", "https://fallback.test"),
              "https://example.test/dl");
    EXPECT_EQ(AppUpdateHelper::resolveStoreUrl("   ", "https://fallback.test"), "https://fallback.test");
}

TEST(AppUpdateHelper, ReadsTheCachedHintOnlyWhenItIsAnObject)
{
    QTemporaryDir dir;
    runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
    EXPECT_FALSE(AppUpdateHelper::readUpdateHintCache());
    // Valid JSON, but an array: the hint must stay empty although the key now holds a value.
    runTask(AppStorage::setString("cache_profile_update_hint_v2", "[1,2]"));
    EXPECT_FALSE(AppUpdateHelper::readUpdateHintCache());
    runTask(AppStorage::setJson("cache_profile_update_hint_v2", {{"latest_version", "1.2.0"}}));
    const auto hint = AppUpdateHelper::readUpdateHintCache();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->at("latest_version").as_string(), "1.2.0");
    AppStorage::resetForTesting();
}
