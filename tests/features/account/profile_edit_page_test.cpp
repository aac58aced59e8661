// The profile page over the sample shop: the phone change needs the old phone's code, a staff save writes both
// names, a failed avatar upload puts the previous avatar back, and a page closed above re-reads the record.
#include "core/images/avatar_cache_helper.h"
#include "core/routing/app_route_observer.h"
#include "features/account/presentation/profile_edit_page.h"
#include "features/profile/data/profile_mutation.h"
#include "features/account/account_fixture.h"

#include "core/widgets/app_toast.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace profile_edit_page_test {

class ProfileEditPageTest : public AccountFixture
{
protected:
    ProfileEditPage *open(ProfileEditPage::Options options = {})
    {
        options.closeDelayMs = 10;
        auto *page = new ProfileEditPage(options, window.get());
        page->resize(720, 900);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") >= 1 && !page->isLoading(); }));
        return page;
    }
    QString lastToast() const
    {
        const auto toast = AppToast::visible();
        return toast ? toast->text : QString();
    }
};

} // namespace profile_edit_page_test
} // namespace

using profile_edit_page_test::ProfileEditPageTest;

TEST_F(ProfileEditPageTest, ANewPhoneNeedsTheOldPhonesCodeAndTheBoundOneNone)
{
    signIn();
    ProfileEditPage *page = open();
    auto *phone = page->findChild<QLineEdit *>(QStringLiteral("profilePhone"));
    const QString bound = phone->text();
    ASSERT_FALSE(bound.isEmpty());
    saveShot(page, QStringLiteral("profile_edit_zh"));

    QTest::keyClicks(phone, QString()); // focus
    phone->clear();
    QTest::keyClicks(phone, QStringLiteral("13712345678"));
    EXPECT_TRUE(page->phoneChanged());
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("profileChangeBlock"))->isVisible());
    page->findChild<QLineEdit *>(QStringLiteral("profileCode"))->setText(QStringLiteral("12345"));
    runTask(page->saveProfile());
    EXPECT_EQ(lastToast(), QStringLiteral("请输入原手机号收到的6位验证码"));
    EXPECT_EQ(backend.countTo("/api/update-profile.php"), 0);

    // Typing the bound number again hides the block and drops the code.
    phone->clear();
    QTest::keyClicks(phone, bound);
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("profileChangeBlock"))->isVisible());
    runTask(page->saveProfile());
    ASSERT_EQ(backend.countTo("/api/update-profile.php"), 1);
    const json::object body = bodyOf(backend.requestsTo("/api/update-profile.php").front());
    EXPECT_FALSE(body.contains("sms_code"));
    EXPECT_EQ(firstNonEmptyText(body, {"phone"}), bound);
}

TEST_F(ProfileEditPageTest, AStaffSaveWritesBothNamesAndNamesTheOwnerAndTheStaffMember)
{
    signIn(true);
    ProfileEditPage *page = open();
    page->findChild<QLineEdit *>(QStringLiteral("profileNickname"))->setText(QStringLiteral("小李"));
    runTask(page->saveProfile());
    ASSERT_EQ(backend.countTo("/api/update-profile.php"), 1);
    const json::object body = bodyOf(backend.requestsTo("/api/update-profile.php").front());
    EXPECT_FALSE(firstNonEmptyText(body, {"boss_user_id"}).isEmpty());
    EXPECT_FALSE(firstNonEmptyText(body, {"staff_id"}).isEmpty());
    EXPECT_EQ(firstNonEmptyText(body, {"nickname"}), QStringLiteral("小李"));
    const json::object stored = AppStorage::userInfo().value_or(json::object());
    EXPECT_EQ(firstNonEmptyText(stored, {"name"}), QStringLiteral("小李"));
    EXPECT_EQ(firstNonEmptyText(stored, {"nickname"}), QStringLiteral("小李"));
}

TEST_F(ProfileEditPageTest, AFailedAvatarUploadPutsThePreviousAvatarBackAndDropsItsPreview)
{
    signIn();
    runTask(AppStorage::upsertUserInfo(json::object{{"avatar", "https://img.example.com/old.png"},
                                                    {"avatar_version", "111"}}));
    const QString crop = QDir::temp().filePath(QStringLiteral("wt32-avatar-crop.png"));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(crop));

    ProfileAvatarAttempt attempt;
    attempt.file = crop;
    attempt.userId = AppStorage::userId();
    attempt.storeId = AppStorage::resolveStoreIdByUserId(attempt.userId);
    attempt.current = AppStorage::userInfo().value_or(json::object());
    QString pendingPreview;
    attempt.upload = [&pendingPreview](PreparedUploadImage, json::object) -> QCoro::Task<AppImageUploadResult> {
        pendingPreview = firstNonEmptyText(AppStorage::userInfo().value_or(json::object()), {"avatar_local_path"});
        co_return AppImageUploadResult{};
    };
    EXPECT_THROW(runTask(uploadProfileAvatar(attempt)), AppImageUploadException);
    ASSERT_FALSE(pendingPreview.isEmpty());
    EXPECT_FALSE(QFile::exists(pendingPreview)); // the attempt's own preview copy is gone
    const json::object stored = AppStorage::userInfo().value_or(json::object());
    EXPECT_EQ(firstNonEmptyText(stored, {"avatar"}), QStringLiteral("https://img.example.com/old.png"));
    EXPECT_EQ(firstNonEmptyText(stored, {"avatar_version"}), QStringLiteral("111"));
    EXPECT_EQ(firstNonEmptyText(stored, {"avatar_local_path"}), QString());
    EXPECT_EQ(firstNonEmptyText(stored, {"avatar_local_pending"}), QStringLiteral("false"));
    QFile::remove(crop);
}

TEST_F(ProfileEditPageTest, ClosingAPageAboveReloadsOnlyWhileSignedIn)
{
    signIn();
    AppNavigator *navigator = makeNavigator([](const QString &name) -> QWidget * {
        return name == QLatin1String("/profile") ? new ProfileEditPage : nullptr;
    });
    appRouteObserver().observe(navigator);
    navigator->pushNamed(QStringLiteral("/home"));
    navigator->pushNamed(QStringLiteral("/profile"));
    // A load counts as done once the client has its answer (a reload it started would count as running).
    const auto loadsDone = [&] { return backend.idle() && ApiClient::instance().runningRequests() == 0; };
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") == 1 && loadsDone(); }));
    settleEvents();

    navigator->pushNamed(QStringLiteral("/pkg-account/forgot-password/forgot-password"));
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") == 2 && loadsDone(); }));
    settleEvents();

    runTask(AppStorage::clearAuth());
    navigator->pushNamed(QStringLiteral("/pkg-account/forgot-password/forgot-password"));
    navigator->pop();
    settleEvents();
    ASSERT_TRUE(waitUntil(loadsDone));
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 2);
}

TEST(ProfileRecordMerge, APendingPreviewOutlivesAReloadAndOtherwiseTheServerAvatarWins)
{
    const QString preview = QDir::temp().filePath(QStringLiteral("profile-merge-preview.jpg"));
    QImage(8, 8, QImage::Format_RGB32).save(preview);
    const QString gone = QDir::temp().filePath(QStringLiteral("profile-merge-gone.jpg"));
    QFile::remove(gone);
    const auto local = [](const QString &path, bool pending) {
        return json::object{{"name", "店主"},          {"avatar", "https://img/old.png"},    {"avatar_local_path", toJsonString(path)},
                            {"avatarLocalPath", toJsonString(path)}, {"avatar_local_pending", pending},
                            {"avatarLocalPending", pending},  {"avatar_updated_at", "100"}, {"avatar_version", "100"},
                            {"avatarVersion", "100"}};
    };
    struct Case {
        const char *what;
        json::object local;
        json::object server;
        QString avatar;
        QString path;
        bool pending;
        QString version;
    };
    const json::object newAvatar{{"avatar", "https://img/new.png"}, {"avatar_version", "200"}, {"name", "新名"}};
    const QList<Case> cases{
        {"pending preview on disk", local(preview, true), newAvatar, "https://img/old.png", preview, true, "100"},
        {"pending preview gone", local(gone, true), newAvatar, "https://img/new.png", "", false, "200"},
        {"no avatar key in the reply", local(preview, false), json::object{{"name", "新名"}}, "https://img/old.png", "",
         false, "100"},
        {"the same address without a version", local(preview, false), json::object{{"avatar", "https://img/old.png"}},
         "https://img/old.png", "", false, "100"},
        {"an empty address in the reply", local(gone, false), json::object{{"avatar", ""}, {"avatar_version", "300"}},
         "https://img/old.png", "", false, "300"},
    };
    for (const Case &c : cases) {
        const json::object merged = ProfileMutation::mergeServerRecord(c.local, c.server);
        EXPECT_EQ(firstNonEmptyText(merged, {"avatar"}), c.avatar) << c.what;
        EXPECT_EQ(firstNonEmptyText(merged, {"avatar_local_path"}), c.path) << c.what;
        EXPECT_EQ(firstNonEmptyText(merged, {"avatarLocalPath"}), c.path) << c.what;
        EXPECT_EQ(merged.at("avatar_local_pending").as_bool(), c.pending) << c.what;
        EXPECT_EQ(merged.at("avatarLocalPending").as_bool(), c.pending) << c.what;
        for (const char *key : {"avatar_updated_at", "avatar_version", "avatarVersion"})
            EXPECT_EQ(firstNonEmptyText(merged, {key}), c.version) << c.what << ' ' << key;
        EXPECT_EQ(firstNonEmptyText(merged, {"name"}),
                  c.server.contains("name") ? valueText(c.server.at("name")) : QStringLiteral("店主"))
            << c.what;
    }
    // A record without any avatar keeps none, and its preview keys end cleared.
    const json::object bare = ProfileMutation::mergeServerRecord(json::object{{"name", "a"}}, json::object{{"name", "b"}});
    EXPECT_FALSE(bare.contains("avatar"));
    EXPECT_EQ(bare.at("avatar_local_pending").as_bool(), false);
    EXPECT_EQ(ProfileMutation::mergeServerRecord(local(preview, true), {}), local(preview, true));
    QFile::remove(preview);
}

TEST_F(ProfileEditPageTest, AFaintVeilLiesOverTheFormWhileTheRecordLoadsAndLetsTapsThrough)
{
    signIn();
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"nickname":"慢店主","phone":"13800000000"}})");
    slow.delayMs = 400;
    backend.on("GET", "/api/get-user-info.php", slow);
    auto *page = new ProfileEditPage(ProfileEditPage::Options{}, window.get());
    page->resize(720, 900);
    page->show();
    auto *veil = page->findChild<QWidget *>(QStringLiteral("profileFormVeil"));
    ASSERT_NE(veil, nullptr);
    ASSERT_TRUE(waitUntil([&] { return page->isLoading(); }));
    EXPECT_TRUE(veil->isVisible());
    EXPECT_TRUE(veil->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(veil->size(), veil->parentWidget()->size());
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }));
    EXPECT_FALSE(veil->isVisible());
    EXPECT_EQ(firstNonEmptyText(page->userInfo(), {"nickname"}), QStringLiteral("慢店主"));
}
