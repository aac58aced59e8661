// The home page around the main window: the back action.
#include "core/images/app_image_url.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/widgets/app_toast.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/shell/root_tab_scaffold.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "support/async_test.h"

namespace {

// The main window inside the scaffold reads the stored session: give each test an empty store of its own.
class RootTabScaffoldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes the test body be skipped, so no test goes on with a
        // store in a folder that could not be created.
        ASSERT_TRUE(m_dir.isValid());
        runTask(AppStorage::initForTesting(m_dir.path(), std::make_unique<MemorySecretStore>()));
    }
    void TearDown() override { AppStorage::resetForTesting(); }

private:
    QTemporaryDir m_dir;
};

} // namespace

// The captured clock moves only when the test adds to it. The second press comes 2500 ms after the
// first, so it only starts a new wait. The third is 4000 ms after the first but 1500 ms after the
// second, and it leaves: the time counts from the latest press.
TEST_F(RootTabScaffoldTest, BackTwiceWithinTwoSecondsLeaves)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1000000, Qt::UTC);
    int leaves = 0;
    // The hooks are filled by position, the clock first and the leave action second. Both capture
    // locals by reference, so those locals must be declared before the scaffold and outlive it.
    RootTabScaffold scaffold(0, nullptr, {[&] { return now; }, [&] { ++leaves; }});
    scaffold.show();

    scaffold.handleRootBack();
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("再按一次退出应用"));
    now = now.addMSecs(2500);
    scaffold.handleRootBack(); // too late: the toast again
    EXPECT_EQ(leaves, 0);
    now = now.addMSecs(1500);
    scaffold.handleRootBack();
    EXPECT_EQ(leaves, 1);
    // The toast is reached through static calls, not through the scaffold, so it is taken down
    // here rather than left to the scaffold's end.
    AppToast::dismiss();
}

TEST_F(RootTabScaffoldTest, BackOnAnotherTabReturnsHome)
{
    int leaves = 0;
    RootTabScaffold scaffold(3, nullptr, {{}, [&] { ++leaves; }});
    EXPECT_EQ(scaffold.shell()->moduleId(), QStringLiteral("profile"));
    scaffold.handleRootBack();
    EXPECT_EQ(scaffold.currentIndex(), 0);
    EXPECT_TRUE(scaffold.loadedTabs().contains(0));
    EXPECT_EQ(leaves, 0);
}

TEST_F(RootTabScaffoldTest, AvatarWarmUpCachesTheAddressTheShellShows)
{
    const QString source = QStringLiteral("https://img.quindaroz.com/avatars/u12.png");
    // The session has to be stored before the scaffold is built, since the avatar address comes
    // from it.
    runTask(AppStorage::saveAuth(QStringLiteral("tok"), {{"id", "12"}, {"avatar", "https://img.quindaroz.com/avatars/u12.png"}},
                                 QStringLiteral("boss")));
    QStringList asked; // key, url, version
    RootTabScaffold::Hooks hooks;
    hooks.cacheAvatar = [&](QString key, QString url, QString version) -> QCoro::Task<QString> {
        asked = {key, url, version};
        co_return QString();
    };
    RootTabScaffold scaffold(0, nullptr, hooks);
    // The warm-up runs on the event loop after construction, so the test waits for the hook to be
    // called before it compares the arguments.
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }));
    const QString display = AppImageUrl::displayUrl(source);
    EXPECT_NE(display, source); // a CDN picture is shown in its styled form
    EXPECT_EQ(asked, (QStringList{source, display, display}));
}
