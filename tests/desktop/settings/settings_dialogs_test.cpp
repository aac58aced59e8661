// The settings workbench's variants, the about dialog's size and update check, the account tool dialog's sizes,
// and the profile edit dialog's phone and avatar rules, against a fresh session store and the test backend.
#include "support/widget_fixture.h"

#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "desktop/settings/desktop_about_dialog.h"
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/desktop_change_password_dialog.h"
#include "desktop/settings/desktop_profile_edit_dialog.h"
#include "desktop/settings/desktop_settings_workbench.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/i18n_text.h"
#include "core/utils/fire_and_forget.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>

namespace {

// Window, language controller, backend and session helpers all come from the base fixture; what is
// added here is only the reading of section titles off a page.
class SettingsFixture : public WidgetFixture
{
protected:
    // Returns source texts, so the comparison with Chinese titles does not depend on the current
    // language. isVisibleTo() asks whether a title would show if the window did, which leaves out
    // titles hidden by themselves or by a parent below the window. The list follows the object
    // tree, so comparing it also pins the order of the sections.
    QStringList sectionTitles(QWidget *root) const
    {
        QStringList titles;
        for (Text *text : root->findChildren<Text *>(QStringLiteral("settingsSectionTitle")))
            if (text->isVisibleTo(window.get()))
                titles << text->sourceText();
        return titles;
    }
};

} // namespace

TEST_F(SettingsFixture, WorkbenchShowsOnlyWhatTheSessionAllows)
{
    {
        auto *page = new DesktopSettingsWorkbench(0, true, {}, window.get());
        page->show();
        EXPECT_EQ(sectionTitles(page), QStringList{QStringLiteral("偏好")});
        EXPECT_EQ(page->findChild<Text *>(QStringLiteral("settingsCaption"))->sourceText(),
                  QStringLiteral("语言与关于可在未登录时使用"));
        EXPECT_EQ(page->findChild<Text *>(QStringLiteral("settingsRoleChip"))->sourceText(), QStringLiteral("访客"));
        // The window is the page's parent and would keep it until TearDown; deleting it here
        // leaves the staff page below as the only workbench in the window.
        delete page;
    }
    // The session is stored before the second page is built, so its sections are those of a page
    // that starts out signed in, not of one that changes under a login.
    storeStaff();
    auto *page = new DesktopSettingsWorkbench(0, true, {}, window.get());
    page->show();
    EXPECT_EQ(sectionTitles(page), (QStringList{QStringLiteral("账号与门店"), QStringLiteral("偏好"),
                                                QStringLiteral("账号安全"), QStringLiteral("会话")}));
    // findChild() also finds hidden widgets, so the boss's rows must not exist at all for staff:
    // hiding them would fail here.
    for (const char *absent : {"rowStoreSettings", "rowInventoryIo", "rowClearData"})
        EXPECT_EQ(page->findChild<QPushButton *>(QString::fromLatin1(absent)), nullptr) << absent;
    for (const char *present : {"rowProfile", "rowChangePassword", "rowAbout", "rowDeleteAccount", "rowLogout"})
        EXPECT_NE(page->findChild<QPushButton *>(QString::fromLatin1(present)), nullptr) << present;
    EXPECT_EQ(page->findChild<Text *>(QStringLiteral("settingsRoleChip"))->sourceText(), QStringLiteral("店员"));
}

TEST_F(SettingsFixture, StaffRuleReadsTheRecordFirstThenTheStoredType)
{
    // The first case shows that the record's type is compared without regard to case, "Staff"
    // winning over a stored "boss"; the third that the key "type" counts as well as "user_type".
    // The last has no type in the record, so the stored "boss" decides and the answer is false.
    const struct {
        const char *record;
        const char *userType;
        bool staff;
    } cases[] = {
        {R"({"id":"12","user_type":"Staff"})", "boss", true},
        {R"({"id":"12","user_type":"boss"})", "employee", true}, // the record is not "staff": the stored type decides
        {R"({"id":"12","type":"staff"})", "boss", true},
        {R"({"id":"12","user_type":"boss"})", "boss", false},
        {R"({"id":"12"})", "boss", false},
    };
    for (const auto &c : cases) {
        runTask(AppStorage::saveAuth(QStringLiteral("tok"), jsonObj(c.record), QString::fromLatin1(c.userType)));
        // The store takes the record's type on saving; set the stored type apart, as an older session may hold it.
        runTask(AppStorage::setString(QString(StorageKeys::userType), QString::fromLatin1(c.userType)));
        EXPECT_EQ(DesktopSettingsWorkbench::isStaffAccount(), c.staff) << c.record << " / " << c.userType;
    }
}

TEST_F(SettingsFixture, AvatarAddressRules)
{
    // A plain http address is raised to https and one without a scheme gets https, while a path
    // without a host and the word "NULL" count as no avatar. The version joins with "&" when the
    // address already has a query, as in "?s=1&v=7", and with "?" otherwise.
    const struct {
        const char *record;
        const char *expected;
    } cases[] = {
        {R"({"avatar":"http://a.cn/x.png"})", "https://a.cn/x.png"},
        {R"({"avatar":"//a.cn/x.png"})", "https://a.cn/x.png"},
        {R"({"avatar":"/uploads/x.png"})", ""},
        {R"({"avatar":"NULL"})", ""},
        {R"({"avatar":"https://a.cn/x.png?s=1","avatar_version":7})", "https://a.cn/x.png?s=1&v=7"},
        {R"({"avatar":"https://a.cn/x.png","avatar_version":7})", "https://a.cn/x.png?v=7"},
    };
    for (const auto &c : cases) {
        // avatarUrl() takes no argument and works from the stored session, so each record is
        // stored before the call.
        storeBoss(QStringLiteral("12"), c.record);
        EXPECT_EQ(DesktopSettingsWorkbench::avatarUrl(), QString::fromUtf8(c.expected)) << c.record;
    }
}

TEST_F(SettingsFixture, LanguageSwitchRetranslatesTheWindowInPlace)
{
    // This text stands outside the settings page, so its change shows that the switch reaches the
    // whole window and not just the page that started it.
    auto *other = new Text(QStringLiteral("关于我们"), window.get());
    auto *page = new DesktopSettingsWorkbench(0, true, {}, window.get());
    page->setGeometry(window->rect()); // laid out as the shell's page stack would
    page->show();
    // Each rebuild replaces the rows; the old ones linger hidden until deleted.
    const auto shownChip = [page](const QString &code) -> QPushButton * {
        for (QPushButton *chip : page->findChildren<QPushButton *>(QStringLiteral("languageChip_") + code))
            if (chip->isVisible() && !chip->size().isEmpty())
                return chip;
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownChip(QStringLiteral("en")) != nullptr; }, 20000));
    QTest::mouseClick(shownChip(QStringLiteral("en")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return languages->language() == QLatin1String("en"); }, 20000));
    // The expected text comes from the translation lookup, so a reworded translation does not
    // break the test. The second check is needed because a lookup that fell back to the source
    // text would satisfy the first one.
    EXPECT_EQ(other->text(), AppScope::of(window.get()).i18n().literal(QStringLiteral("关于我们")));
    EXPECT_NE(other->text(), QStringLiteral("关于我们"));
    // The controller may report the new language while the page is still busy with its switch, so
    // the checked states are read only after the page has finished and a chip is on show again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isSwitchingLanguage(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownChip(QStringLiteral("en")) != nullptr; }, 20000));
    EXPECT_TRUE(shownChip(QStringLiteral("en"))->isChecked());
    EXPECT_FALSE(shownChip(QStringLiteral("zh"))->isChecked());

    // Dialogs opened afterwards caption their buttons in the new language too.
    storeBoss();
    // Started detached, as the test has to go on and look into the dialog while the task that
    // shows it is still pending.
    startDetached(showDesktopChangePasswordDialog(window.get()));
    auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopChangePasswordDialog"));
    ASSERT_NE(dialog, nullptr);
    const QString submit = dialog->findChild<QPushButton *>(QStringLiteral("changePasswordSubmit"))->text();
    EXPECT_EQ(submit, AppScope::literal(window.get(), QStringLiteral("确认修改")));
    EXPECT_NE(submit, QStringLiteral("确认修改"));
    dialog->reject();
}

TEST_F(SettingsFixture, AboutDialogSizeAndUpToDateCheck)
{
    // The large window gives the full 780 by 560. The small one gives its own size less a margin,
    // 700 - 40 = 660 and 600 - 36 = 564, so the dialog there is narrower but slightly taller.
    EXPECT_EQ(desktopAboutDialogSize({1280, 800}), QSize(780, 560));
    EXPECT_EQ(desktopAboutDialogSize({700, 600}), QSize(660, 564));
    bool closed = false;
    // A coroutine lambda reaches its captures through the lambda object, so the object must
    // outlive the suspended task. Keeping it in a named local does that; a temporary called in
    // place would be gone by the first resume.
    auto opener = [&]() -> QCoro::Task<void> {
        co_await showDesktopAboutDialog(window.get());
        closed = true;
    };
    startDetached(opener());
    auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopAboutDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->card()->size(), QSize(780, 560));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("aboutVersionUpdate")), Qt::LeftButton);
    AppDialogFrame *alert = nullptr;
    // findChild() gives null until the alert is created, and the && keeps isVisible() from being
    // called on it. The pointer stored by the last poll is the one used below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = window->findChild<AppDialogFrame *>()) && alert->isVisible(); }, 20000));
    QStringList texts;
    for (QLabel *label : alert->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("已是最新版"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("当前 v1.1.80"))) << texts.join(QLatin1Char('|')).toStdString();
    // The alert is answered before the dialog under it is rejected; the flag then shows that the
    // awaited dialog task returns to its caller.
    QTest::mouseClick(alert->findChild<QPushButton *>(QStringLiteral("appDialogButton")), Qt::LeftButton);
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
}

TEST(AccountToolDialogSize, ShrinksOnlyInSmallWindows)
{
    // Both wanted sizes exceed the small window, so each is cut to 800 - 40 = 760 by 600 - 36 =
    // 564. In the last case the window is 48 larger than the wanted size each way, 1080 + 48 and
    // 820 + 48, and the size is kept whole.
    EXPECT_EQ(desktopAccountToolDialogSize({800, 600}, {1080, 820}), QSize(760, 564));
    EXPECT_EQ(desktopAccountToolDialogSize({800, 600}, {820, 760}), QSize(760, 564));
    EXPECT_EQ(desktopAccountToolDialogSize({1200, 900}, {1080, 820}), QSize(1080, 820));
    EXPECT_EQ(desktopAccountToolDialogSize({1128, 868}, {1080, 820}), QSize(1080, 820));
}

TEST_F(SettingsFixture, ProfilePhonePasteAndAvatarWithoutAddress)
{
    // The dialog shows the avatar: it lives on the test backend, never on a host outside this machine.
    const std::string avatar = backend.baseUrl().toStdString() + "/old.png";
    storeBoss(QStringLiteral("12"), R"({"nickname":"张三","phone":"13800000000","avatar":")" + avatar + R"("})");
    QTemporaryFile picture(QDir::tempPath() + QStringLiteral("/avatarXXXXXX.png"));
    ASSERT_TRUE(picture.open());
    QImage(8, 8, QImage::Format_RGB32).save(&picture, "PNG");
    // Closing writes the image out but leaves the file in place: QTemporaryFile removes it when
    // the object is destroyed, so the picker below can still hand out its name.
    picture.close();
    // The reply repeats the stored phone and avatar, so loading the fresh record changes neither
    // of the values checked further down.
    backend.on("GET", "/api/get-user-info.php",
               TestBackend::json(R"({"success":true,"data":{"id":"12","nickname":"张三","phone":"13800000000","avatar":")" + avatar
                                 + R"("}})"));
    bool uploaded = false;
    std::optional<AppImagePickerSource> pickedFrom;
    DesktopProfileEditOptions options;
    // The three steps of the avatar change are replaced: picking notes the source and returns the
    // temporary file, cropping passes the path through, and uploading needs no server.
    options.avatarRoad.pickImage = [&](QWidget *, AppImagePickerSource source) -> QCoro::Task<std::optional<QString>> {
        pickedFrom = source;
        co_return picture.fileName();
    };
    options.avatarRoad.cropImage = [&](QWidget *, QString path) -> QCoro::Task<std::optional<QString>> { co_return path; };
    options.avatarRoad.upload = [&](PreparedUploadImage, boost::json::object) -> QCoro::Task<AppImageUploadResult> {
        uploaded = true;
        // The upload succeeds by status and by flag, but its data holds no address, which is the
        // case the dialog has to refuse.
        co_return AppImageUploadResult(200, jsonObj(R"({"success":true,"data":{}})"));
    };
    startDetached(showDesktopProfileEditDialog(window.get(), options));
    auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopProfileEditDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *save = dialog->findChild<QPushButton *>(QStringLiteral("profileSave"));
    ASSERT_TRUE(QTest::qWaitFor([save] { return save->isEnabled(); }, 20000)); // the fresh record has loaded
    auto *phone = dialog->findChild<QLineEdit *>(QStringLiteral("profilePhone"));
    EXPECT_EQ(phone->text(), QStringLiteral("13800000000"));
    // The field drops the plus sign and keeps the first eleven of the thirteen digits:
    // 8613800138000 becomes 86138001380. The country code is not taken off, so the number has full
    // length and is still refused on saving.
    phone->setText(QStringLiteral("+8613800138000"));
    EXPECT_EQ(phone->text(), QStringLiteral("86138001380"));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return AppToast::visible().has_value(); }, 20000));
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("请输入正确手机号"));

    AppToast::dismiss();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("profileAvatarPick")), Qt::LeftButton);
    // Dismissing the source question picks from the album.
    AppDialogFrame *source = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (source = window->findChild<AppDialogFrame *>(QStringLiteral("profileAvatarSource"))); }, 20000));
    source->reject();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppToast::visible() && AppToast::visible()->text.contains(
                                                 QStringLiteral("服务器未返回头像地址，请重试")); }, 20000))
        << (AppToast::visible() ? AppToast::visible()->text.toStdString() : std::string("no toast"));
    // Shows that the message came after a completed upload and not from an earlier failure in
    // picking or cropping.
    EXPECT_TRUE(uploaded);
    EXPECT_EQ(pickedFrom, AppImagePickerSource::gallery);
    // The stored record must still hold the old address, with no local picture marked as pending,
    // or a failed change would look like a saved one.
    const auto user = AppStorage::userInfo().value_or(boost::json::object());
    EXPECT_EQ(valueText(user.if_contains("avatar")), QString::fromStdString(avatar));
    EXPECT_EQ(valueText(user.if_contains("avatar_local_pending")), QStringLiteral("false"));
    dialog->reject();
}

TEST_F(SettingsFixture, EnglishWorkbenchShowsNoChineseButTheUsersOwnWords)
{
    storeBoss(QStringLiteral("12"), R"({"nickname":"张三","phone":"13800000000"})");
    // The language is set before the page exists, so this covers building in English, where the
    // switch test above covers changing a page already shown.
    runTask(languages->setLanguage(QStringLiteral("en")));
    auto *page = new DesktopSettingsWorkbench(0, true, {}, window.get());
    page->setGeometry(window->rect());
    page->show();
    pumpEvents(5);
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    QStringList chinese;
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->isVisibleTo(page) && han.match(label->text()).hasMatch())
            chinese << label->text();
    // Buttons draw their own text and are not labels, so they need a walk of their own. One Han
    // character is enough to list a text.
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(page) && han.match(button->text()).hasMatch())
            chinese << button->text();
    // removeAll() drops entries equal to the given text, so a longer sentence that merely contains
    // the nickname would still be reported.
    chinese.removeAll(QStringLiteral("张三"));   // the user's nickname
    chinese.removeAll(QStringLiteral("张"));     // and its initial on the avatar
    chinese.removeAll(QStringLiteral("中文"));   // the Chinese chip names its language in that language
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('|')).toStdString();
}
