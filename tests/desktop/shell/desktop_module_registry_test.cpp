// The main window's module table: registered workbenches and tools, placeholders for the rest, and dialog
// openers that answer "nothing" while no area has registered them.
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/shell/placeholder_workbench.h"
#include "support/async_test.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The registry is one instance for the whole process. It is reset before each test, so that
// earlier registrations do not count, and after it, so that the factories added here do not reach
// other tests.
class DesktopModuleRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { registry.resetForTesting(); }
    void TearDown() override { registry.resetForTesting(); }

    DesktopModuleRegistry &registry = DesktopModuleRegistry::instance();
};

} // namespace

TEST_F(DesktopModuleRegistryTest, RegisteredFactoriesAnswerAndTheRestArePlaceholders)
{
    // The label's text carries the id the factory was given, so the checks below prove both which
    // factory ran and that the id was passed on to it.
    registry.addWorkbench(QStringLiteral("repairs"), [](const QString &id, QWidget *parent) -> QWidget * {
        return new QLabel(QStringLiteral("workbench ") + id, parent);
    });
    registry.addToolOverlay(QStringLiteral("warranty"), [](const QString &id, std::function<void()>, QWidget *parent) -> QWidget * {
        return new QLabel(QStringLiteral("tool ") + id, parent);
    });

    // Built without a parent, the widget has no other owner, so the unique_ptr deletes it.
    std::unique_ptr<QWidget> repairs(registry.buildWorkbench(QStringLiteral("repairs"), nullptr));
    ASSERT_TRUE(qobject_cast<QLabel *>(repairs.get()));
    EXPECT_EQ(qobject_cast<QLabel *>(repairs.get())->text(), QStringLiteral("workbench repairs"));
    std::unique_ptr<QWidget> warranty(registry.buildToolOverlay(QStringLiteral("warranty"), {}, nullptr));
    ASSERT_TRUE(qobject_cast<QLabel *>(warranty.get()));
    EXPECT_EQ(qobject_cast<QLabel *>(warranty.get())->text(), QStringLiteral("tool warranty"));

    // Nothing is registered for "staff", so a placeholder comes back instead of null, and it
    // remembers the id that was asked for.
    std::unique_ptr<QWidget> staff(registry.buildWorkbench(QStringLiteral("staff"), nullptr));
    auto *placeholder = qobject_cast<PlaceholderWorkbench *>(staff.get());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->moduleId(), QStringLiteral("staff"));
    bool closed = false;
    // The placeholder overlay must call the close callback it was given; the flag is read straight
    // after requestClose(), so the call has to happen at once and not on a later event.
    std::unique_ptr<QWidget> stocktake(registry.buildToolOverlay(QStringLiteral("stocktake"), [&] { closed = true; }, nullptr));
    auto *overlay = qobject_cast<PlaceholderToolOverlay *>(stocktake.get());
    ASSERT_TRUE(overlay);
    overlay->requestClose();
    EXPECT_TRUE(closed);
}

TEST_F(DesktopModuleRegistryTest, DialogsAnswerNothingUntilRegisteredAndHooksAskAtCallTime)
{
    // Starting from empty hooks, filling makes each of these callable even with no dialog
    // registered. The repair hook then answers false, the other two an empty optional.
    DesktopRootShellHooks hooks;
    registry.fillShellHooks(hooks);
    EXPECT_FALSE(runTask(hooks.showAddRepairDialog(nullptr)));
    EXPECT_FALSE(runTask(hooks.showAddRecycleDialog(nullptr)).has_value());
    EXPECT_FALSE(runTask(hooks.showStoreSettingsDialog(nullptr)).has_value());

    // Registered after the hooks were filled: the hooks still reach it.
    QStringList smartEntryTypes;
    registry.setSmartEntryDialog([&](QWidget *, QString type) -> QCoro::Task<void> {
        smartEntryTypes << type;
        co_return;
    });
    // The registered answers differ from the unregistered ones: true instead of false here, and
    // below an optional that holds false, which is not the same as an empty one.
    registry.setAddRepairDialog([](QWidget *) -> QCoro::Task<bool> { co_return true; });
    registry.setStoreSettingsDialog([](QWidget *) -> QCoro::Task<std::optional<bool>> { co_return false; });
    runTask(hooks.showSmartEntryDialog(nullptr, QStringLiteral("used")));
    EXPECT_EQ(smartEntryTypes, QStringList{QStringLiteral("used")});
    EXPECT_TRUE(runTask(hooks.showAddRepairDialog(nullptr)));
    EXPECT_EQ(runTask(hooks.showStoreSettingsDialog(nullptr)), std::optional<bool>(false));

    // A caller's own hook is kept.
    DesktopRootShellHooks own;
    // This hook answers false while the registered dialog answers true, so a false after filling
    // shows that the caller's hook was not overwritten.
    own.showAddRepairDialog = [](QWidget *) -> QCoro::Task<bool> { co_return false; };
    registry.fillShellHooks(own);
    EXPECT_FALSE(runTask(own.showAddRepairDialog(nullptr)));
}
