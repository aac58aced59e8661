// The profile module over the sample shop: when it loads, its figures and version, its shortcuts for owner
// and staff, the signed-out state, and how the figure cards read the replies and failure markers.
#include "desktop/profile/desktop_profile_workbench.h"

#include "core/storage/app_storage.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/test_shots.h"
#include "support/nothing_pending.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>

namespace {
namespace desktop_profile_workbench_test {

// Stands in for the shell around the profile page: each hook writes down what the page asked for
// instead of opening anything. A test builds a page over the sample shop, drives it by arguments,
// clicks or stored sign-in, then compares the recorded requests with the counts of calls the
// backend received. The hooks capture the fixture, so a page must not outlive it.
class Fixture : public SampleShopWidgetFixture
{
protected:
    DesktopProfileHooks recordingHooks()
    {
        DesktopProfileHooks hooks;
        hooks.openModule = [this](const QString &id) { requested << id; };
        // Answers at once with the installed version it was given, an empty string and false. The
        // hint test still expects "1.2.0" as the latest, so that value has to come from the cached
        // hint and not from this answer.
        hooks.checkUpdate = [this](QString installed, bool userAsked) -> QCoro::Task<AppUpdateCheckResult> {
            checks << qMakePair(installed, userAsked);
            co_return AppUpdateCheckResult{installed, QString(), false};
        };
        // The dialog hooks record a phrase instead of a module id, so a shortcut wrongly sent
        // through openModule would show up as a different entry.
        hooks.openStoreSettings = [this](QWidget *) -> QCoro::Task<std::optional<bool>> {
            requested << QStringLiteral("store settings dialog");
            co_return std::nullopt;
        };
        hooks.openAiAssistant = [this](QWidget *) -> QCoro::Task<void> {
            requested << QStringLiteral("ai dialog");
            co_return;
        };
        // Returns without storing any account, as when the user closes the sign-in page; the
        // signed-out test depends on that.
        hooks.pushLogin = [this](QWidget *) -> QCoro::Task<void> {
            requested << QStringLiteral("sign-in");
            co_return;
        };
        return hooks;
    }
    // With waitForArgs true the page loads nothing until updateModuleArgs is called; with false it
    // starts by itself. The window is its parent and deletes it, unless a test does so earlier.
    DesktopProfileWorkbench *build(bool waitForArgs)
    {
        auto *page = new DesktopProfileWorkbench(0, false, recordingHooks(), window.get(), waitForArgs);
        page->setGeometry(window->rect());
        page->show();
        return page;
    }
    // Changes only the stored sign-in and leaves an existing page in place, which lets a test
    // check that the page's shortcuts follow the account.
    void signInAsStaff()
    {
        for (const SampleAccount &account : shop->accounts())
            if (account.isStaff())
                runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("staff")));
    }
    static void shot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
    // Rebuilds leave the replaced widgets hidden until they are deleted: only a shown one counts.
    template<typename T>
    static T *shownChild(QWidget *root, const QString &name)
    {
        // isVisible is true only when the parents are shown too, so a widget just added can still
        // give null here; callers let the event loop run first.
        for (T *candidate : root->findChildren<T *>(name))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    // One full load reads each of these four endpoints once, so the sum grows by four per load
    // that really reaches the backend.
    int figureReads() const
    {
        return backend.countTo("/api/get-dashboard-stats.php") + backend.countTo("/api/get-customers.php") +
               backend.countTo("/api/get-staff-list-v3-with-boss.php") + backend.countTo("/api/get-inventory-status.php");
    }

    // Kept in the order of the calls, which the shortcut test compares as a whole list.
    QStringList requested;
    // The installed version handed to each update check, and whether the user asked for it.
    QList<QPair<QString, bool>> checks;
};

// The marker a part carries in place of a reply when its load failed; the sentence ends up as the
// error of that part's card.
json::object failure(const char *sentence)
{
    return json::object{{"__load_failed", true}, {"__load_error", sentence}};
}

} // namespace desktop_profile_workbench_test
} // namespace

using ProfileWorkbench = desktop_profile_workbench_test::Fixture;

TEST_F(ProfileWorkbench, TheFirstArgumentsLoadAndANewTokenWhileShownReloadsPastTheCaches)
{
    DesktopProfileWorkbench *page = build(true);
    // The zero below means something only once any request the page might have started has had
    // time to arrive.
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 0) << "nothing before the shell's first arguments";

    // The spy must exist before the arguments are passed, or a quick finish could be missed.
    QSignalSpy loaded(page, &DesktopProfileWorkbench::loadFinished);
    page->updateModuleArgs({1, true});
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }, 20000));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 1);
    EXPECT_EQ(figureReads(), 4);
    QStringList values;
    for (const ProfileFigure &figure : page->figures())
        values << figure.part + u'=' + figure.value;
    ASSERT_EQ(values.size(), 4);
    EXPECT_TRUE(values[0].startsWith(QStringLiteral("dashboard=¥"))) << values.join(u' ').toStdString();
    EXPECT_EQ(values[2], QStringLiteral("staff=3"));
    for (const ProfileFigure &figure : page->figures())
        EXPECT_NE(figure.value, QStringLiteral("--")) << figure.part.toStdString();
    // Exactly one check, and with false: loading the page looks for an update without the user
    // asking.
    EXPECT_EQ(checks, (QList<QPair<QString, bool>>{{QStringLiteral("1.1.80"), false}}));
    EXPECT_EQ(page->installedVersion(), QStringLiteral("1.1.80"));
    settleEvents();
    shot(page, QStringLiteral("profile_zh"));

    struct Step {
        int token;
        bool active;
        int userReads; // after the step
    };
    // The token starts at 1 from the first load. Repeating 1 reads nothing, 2 reads nothing
    // because the page is not active, and 3 while active brings the second read.
    const Step steps[] = {{1, true, 1}, {2, false, 1}, {3, true, 2}};
    for (const Step &step : steps) {
        page->updateModuleArgs({step.token, step.active});
        // Where no reload is expected there is no signal to wait for, so the step waits for quiet
        // and then counts.
        if (step.userReads > 1)
            ASSERT_TRUE(waitUntil([&] { return loaded.count() == 2; }, 20000));
        else
            ASSERT_TRUE(waitUntilNothingPending());
        EXPECT_EQ(backend.countTo("/api/get-user-info.php"), step.userReads) << step.token;
    }
    // Four reads from the first load and four from the reload; figures served from a cache would
    // leave the sum at 4.
    EXPECT_EQ(figureReads(), 8) << "a reload asks past the 20 s caches";

    setEnglish(true);
    QStringList texts;
    // The texts are gathered afresh on every poll, so the loop below checks the labels of the last
    // one, after the switch to English.
    EXPECT_TRUE(waitUntil([&] {
        texts.clear();
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisible())
                texts << label->text();
        return texts.contains(QStringLiteral("Current version"));
    }));
    for (const char *english : {"Sales this month", "Customers", "Staff", "Stock", "Shortcuts", "Current version"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(english))) << english;
    shot(page, QStringLiteral("profile_en"));
}

TEST_F(ProfileWorkbench, ShortcutsRequestTheirModulesAndStaffSeeOnlyWhatTheRailOffersThem)
{
    DesktopProfileWorkbench *page = build(false);
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading() && !page->installedVersion().isEmpty(); }, 20000));
    // Widgets added to a shown page show on a later turn of the loop.
    ASSERT_TRUE(waitUntil([page] { return shownChild<QPushButton>(page, QStringLiteral("profileShortcut_ai")) != nullptr; }));
    EXPECT_EQ(page->shortcutIds(), (QStringList{QStringLiteral("settings"), QStringLiteral("deletion"), QStringLiteral("staff"),
                                                QStringLiteral("statistics"), QStringLiteral("store_settings"), QStringLiteral("ai")}));
    for (const QString &id : page->shortcutIds()) {
        auto *tile = shownChild<QPushButton>(page, QStringLiteral("profileShortcut_") + id);
        ASSERT_NE(tile, nullptr) << id.toStdString();
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    // Four tiles pass their id to openModule; store_settings and ai go to their own dialog hooks,
    // hence the two phrases at the end.
    EXPECT_TRUE(waitUntil([&] { return requested.size() == 6; }));
    EXPECT_EQ(requested, (QStringList{QStringLiteral("settings"), QStringLiteral("deletion"), QStringLiteral("staff"),
                                      QStringLiteral("statistics"), QStringLiteral("store settings dialog"), QStringLiteral("ai dialog")}));

    signInAsStaff();
    EXPECT_EQ(page->shortcutIds(), (QStringList{QStringLiteral("settings"), QStringLiteral("statistics"), QStringLiteral("ai")}));
    requested.clear();
    // Staff have no such tile to click, so the shortcut is triggered by id to show that the page
    // itself refuses it.
    runTask(page->triggerShortcut(QStringLiteral("staff")));
    EXPECT_TRUE(requested.isEmpty()) << "a hidden shortcut does nothing";
}

TEST_F(ProfileWorkbench, SignedOutItOffersTheSignInAndLoadsNothing)
{
    runTask(AppStorage::clearAuth());
    // A baseline instead of zero, so requests made before the page was built do not count.
    const std::size_t before = backend.requests().size();
    DesktopProfileWorkbench *page = build(false);
    settleEvents();
    EXPECT_EQ(backend.requests().size(), before);
    EXPECT_TRUE(page->shortcutIds().isEmpty());
    auto *signIn = shownChild<QPushButton>(page, QStringLiteral("profileSignIn"));
    ASSERT_NE(signIn, nullptr);
    shot(page, QStringLiteral("profile_signed_out_zh"));
    QTest::mouseClick(signIn, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return requested == QStringList{QStringLiteral("sign-in")}; }));
    settleEvents();
    EXPECT_EQ(backend.requests().size(), before) << "still signed out after the sign-in page closed";
}

TEST_F(ProfileWorkbench, TheCachedHintNamesTheLatestVersionAndOnlyANewerOneGetsTheBadge)
{
    struct Case {
        const char *hint;
        const char *latest;
        bool badge;
    };
    // The installed version is 1.1.80. 1.2.0 is newer; 1.1.8 is older, since 8 is less than 80,
    // yet latestVersion still returns it while badge and label stay away; a hint without the key
    // gives an empty version.
    const Case cases[] = {{R"({"latest_version":"1.2.0"})", "1.2.0", true},
                          {R"({"latest_version":"1.1.8"})", "1.1.8", false},
                          {R"({"other":"x"})", "", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hint);
        // Stored before the page is built, because the page reads the hint while loading.
        runTask(AppStorage::setJson(QStringLiteral("cache_profile_update_hint_v2"), json::parse(c.hint).as_object()));
        DesktopProfileWorkbench *page = build(false);
        ASSERT_TRUE(waitUntil([page] { return !page->isLoading() && !page->installedVersion().isEmpty(); }, 20000));
        settleEvents();
        EXPECT_EQ(page->latestVersion(), QString::fromLatin1(c.latest));
        EXPECT_EQ(shownChild<QLabel>(page, QStringLiteral("profileUpdateBadge")) != nullptr, c.badge);
        // Only a version at least as new as this build is shown as the latest.
        EXPECT_EQ(shownChild<QLabel>(page, QStringLiteral("profileLatestVersion")) != nullptr, c.badge);
        // The window would otherwise keep the page alive beside the next case's.
        delete page;
    }
}

TEST(ProfileFigures, CardsReadTotalsListsAndFailureMarkers)
{
    using desktop_profile_workbench_test::failure;
    // One part per way of reading: the text amount "1234.5" becomes ¥1234.50, two customers
    // without a total count as 2, the failed part shows "--" with its sentence, and total_count
    // gives 61.
    const json::object stats{
        {"dashboard", json::parse(R"({"success":true,"data":{"sales":3,"amount":"1234.5"}})")},
        {"customers", json::parse(R"({"success":true,"data":{"customers":[{"id":1},{"id":2}]}})")},
        {"staff", failure("个人中心数据暂时未返回，请重试")},
        {"inventory_status", json::parse(R"({"success":true,"data":{"total_count":61}})")},
    };
    const QList<ProfileFigure> cards = ProfileFigures::read(stats);
    const QList<ProfileFigure> expected{
        {QStringLiteral("dashboard"), QStringLiteral("本月销售"), QStringLiteral("¥1234.50"), QString()},
        {QStringLiteral("customers"), QStringLiteral("客户"), QStringLiteral("2"), QString()},
        {QStringLiteral("staff"), QStringLiteral("店员"), QStringLiteral("--"), QStringLiteral("个人中心数据暂时未返回，请重试")},
        {QStringLiteral("inventory_status"), QStringLiteral("库存"), QStringLiteral("61"), QString()},
    };
    EXPECT_EQ(cards, expected);
    // Cards with an empty error add nothing, so one sentence remains out of four cards.
    EXPECT_EQ(ProfileFigures::errors(cards), QStringList{QStringLiteral("个人中心数据暂时未返回，请重试")});

    // A customers reply naming its total wins over the length of the page it carries; a missing part is unknown.
    const QList<ProfileFigure> totals = ProfileFigures::read(
        json::object{{"customers", json::parse(R"({"data":{"customers":[{"id":1}],"total":40}})")}});
    // The cards keep their places when parts are missing: customers is still at index 1, and the
    // absent dashboard at 0 reads "--".
    EXPECT_EQ(totals[1].value, QStringLiteral("40"));
    EXPECT_EQ(totals[0].value, QStringLiteral("--"));
}
