// A fresh preferences store, a test backend and the process-wide API client pointed at it, for the tests of
// the session services (rights, acting user, account checks, login, profile). Helpers store a boss or a
// staff session the way a login leaves it.
#pragma once

#include "core/auth/session_expiry_coordinator.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "core/auth/staff_permission.h"
#include "support/async_test.h"
#include "support/session_work.h"
#include "support/test_backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

inline json::object jsonObj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

class SessionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        backend.start();
        ApiClient::instance().setBaseUrlForTesting(backend.baseUrl());
        ApiClient::instance().clearCache();
        resetStaffPermissionStateForTesting();
        SessionExpiryCoordinator::instance().reset();
    }
    void TearDown() override
    {
        // What the test left queued on the event loop (a store write after an answer) runs in its session;
        // then the session's reads and downloads end, and what their ends queued runs against this store too.
        settleEvents();
        EXPECT_TRUE(endSessionWork());
        SessionGeneration::resetForTesting();
        AppStorage::resetForTesting();
        resetStaffPermissionStateForTesting();
    }

    void storeBoss(const QString &id = QStringLiteral("12"), std::string_view extra = "{}")
    {
        json::object user = jsonObj(extra);
        user["id"] = toJsonString(id);
        runTask(AppStorage::saveAuth(QStringLiteral("tok-boss"), user, QStringLiteral("boss")));
    }
    // A staff member `staffId` of boss `bossId`; `staffRecord` becomes the stored staff record.
    void storeStaff(const QString &bossId = QStringLiteral("12"), const QString &staffId = QStringLiteral("77"),
                    std::string_view staffRecord = "{}", std::string_view userExtra = "{}")
    {
        json::object user = jsonObj(userExtra);
        user["id"] = toJsonString(bossId);
        user["boss_user_id"] = toJsonString(bossId);
        user["staff_id"] = toJsonString(staffId);
        runTask(AppStorage::saveAuth(QStringLiteral("tok-staff"), user, QStringLiteral("staff")));
        json::object staff = jsonObj(staffRecord);
        staff["id"] = toJsonString(staffId);
        runTask(AppStorage::upsertStaffInfo(staff));
    }

    QTemporaryDir dir;
    TestBackend backend;
};
