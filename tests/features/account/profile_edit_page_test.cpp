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
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") == 1; }));
    pumpEvents(50);

    navigator->pushNamed(QStringLiteral("/pkg-account/forgot-password/forgot-password"));
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-user-info.php") == 2; }));
    pumpEvents(50);

    runTask(AppStorage::clearAuth());
    navigator->pushNamed(QStringLiteral("/pkg-account/forgot-password/forgot-password"));
    navigator->pop();
    pumpEvents(100);
    EXPECT_EQ(backend.countTo("/api/get-user-info.php"), 2);
}
