// A fresh session store, a test backend and a main window whose navigation and dialogs are recorded instead
// of shown, for the tests of the desktop main window. Every module and tool is a placeholder the tests can
// watch, whatever the application registers.
#pragma once

#include "core/auth/session_expiry_coordinator.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "core/auth/staff_permission.h"
#include "core/routing/desktop_module_request.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/shell/placeholder_workbench.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

// Text that does not parse, or parses to something other than an object such as an array, fails
// the test without stopping it and gives an empty object, so callers can go on adding keys.
inline json::object shellJson(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

// Each round returns once nothing is pending or after about 20 ms, so this is no fixed delay.
// Several rounds give events posted by an earlier round their turn.
inline void pumpShellEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class DesktopShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        backend.start();
        // The default reply for a user refresh; storeStaff registers its own reply for the same
        // path.
        backend.on("GET", "/api/get-user-info.php",
                   TestBackend::json(R"({"success":true,"data":{"id":"77","boss_user_id":"12"}})"));
        // The client is one instance shared by all tests: it is pointed at this test's backend,
        // which must already be started to have an address, and its cached replies are dropped.
        ApiClient::instance().setBaseUrlForTesting(backend.baseUrl());
        ApiClient::instance().clearCache();
        resetStaffPermissionStateForTesting();
        SessionExpiryCoordinator::instance().reset();
        DesktopModuleRequest::resetForTesting();
    }
    void TearDown() override
    {
        // The window goes first, while the store, the backend and the recording lists its hooks
        // write to still exist. The pump then lets work it left behind run before the shared state
        // is reset.
        shell.reset();
        pumpShellEvents();
        DesktopModuleRequest::resetForTesting();
        AppStorage::resetForTesting();
        resetStaffPermissionStateForTesting();
    }

    // Fields in `extra` become part of the stored user, except that `id` is set afterwards and so
    // is "12" whatever the text says. Call it before makeShell when the window should start with
    // this session.
    void storeBoss(std::string_view extra = R"({"nickname":"王老板","phone":"13800000000","store_name":"城南店"})")
    {
        json::object user = shellJson(extra);
        user["id"] = "12";
        runTask(AppStorage::saveAuth(QStringLiteral("tok-boss"), user, QStringLiteral("boss")));
    }
    // The stored user keeps the boss's id "12" in both `id` and `boss_user_id`, with the staff
    // member in `staff_id` "77". Other fields, such as rights, come from `userExtra`.
    void storeStaff(std::string_view userExtra = "{}")
    {
        json::object user = shellJson(userExtra);
        user["id"] = "12";
        user["boss_user_id"] = "12";
        user["staff_id"] = "77";
        runTask(AppStorage::saveAuth(QStringLiteral("tok-staff"), user, QStringLiteral("staff")));
        runTask(AppStorage::upsertStaffInfo(shellJson(R"({"id":"77"})")));
        // The backend hands out the same rights when the window refreshes them.
        json::object fetched = user;
        // The reply is a copy of the stored user with one difference: its `id` is the staff
        // member's "77", not "12".
        fetched["id"] = "77";
        json::object data;
        data["user"] = fetched;
        json::object reply;
        reply["success"] = true;
        reply["data"] = data;
        backend.on("GET", "/api/get-user-info.php", TestBackend::json(toJsonBytes(reply).toStdString()));
    }

    // The recording hooks capture the fixture, so a window built with them must not outlive it.
    DesktopRootShell::Hooks hooks()
    {
        DesktopRootShell::Hooks h;
        h.pushRoute = [this](QString route) -> QCoro::Task<void> {
            // The route is recorded before `onPush` runs, so a callback can already find it in the
            // list.
            pushedRoutes << route;
            if (onPush)
                onPush(route);
            co_return;
        };
        h.replaceAllRoutes = [this](QString route) { replacedWith << route; };
        h.checkAccountStatus = []() -> QCoro::Task<void> { co_return; };
        h.cacheAvatar = [](QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        h.showSmartEntryDialog = [this](QWidget *, QString type) -> QCoro::Task<void> {
            smartEntryTypes << type;
            co_return;
        };
        // A fixed day keeps what the window shows independent of when the tests run.
        h.today = [] { return QDate(2026, 3, 7); };
        h.buildModulePage = [](const QString &id, QWidget *parent) -> QWidget * {
            return new PlaceholderWorkbench(id, id, id != QLatin1String("dashboard"), parent);
        };
        h.buildToolOverlay = [](const QString &id, std::function<void()> onClose, QWidget *parent) -> QWidget * {
            return new PlaceholderToolOverlay(id, id, std::move(onClose), parent);
        };
        return h;
    }

    // A shown main window, its first frame and start-up work done.
    DesktopRootShell *makeShell(int initialIndex = 0, QSize size = {1280, 800})
    {
        // A second call builds the new window before the old one is destroyed, and pointers from
        // the earlier call are then no longer valid. The fixture keeps ownership.
        shell = std::make_unique<DesktopRootShell>(initialIndex, nullptr, hooks());
        shell->resize(size);
        shell->show();
        pumpShellEvents();
        return shell.get();
    }

    // Needs makeShell to have run. Gives null when the module has no page or its page is not a
    // placeholder.
    PlaceholderWorkbench *page(const QString &id) const
    {
        return qobject_cast<PlaceholderWorkbench *>(shell->modulePage(id));
    }

    QTemporaryDir dir;
    TestBackend backend;
    std::unique_ptr<DesktopRootShell> shell;
    QStringList pushedRoutes;
    QStringList replacedWith;
    QStringList smartEntryTypes;
    std::function<void(const QString &)> onPush;
};
