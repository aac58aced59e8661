// The profile edit dialog: the phone change (code to the old number, then the save that carries it), the
// identity every write carries for an owner and a staff member, the avatar the refresh keeps, and the avatar
// element the dialog shows.
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_network_image.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/desktop_profile_edit_dialog.h"
#include "support/widget_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {
namespace profile_edit_dialog_test {

constexpr const char *infoPath = "/api/get-user-info.php";
constexpr const char *smsPath = "/api/send-sms.php";
constexpr const char *savePath = "/api/update-profile.php";

// Each test stores a session and sets the replies first, because open() lets the dialog read the
// one and fetch the other before it returns. The remaining helpers work on the `dialog` that
// open() found.
class ProfileEditFixture : public WidgetFixture
{
protected:
    // Opens the dialog and waits until its refresh has run.
    DesktopBarrierDialog *open()
    {
        // Both are cleared for tests that open the dialog once per case; an old value would look
        // like the new dialog's end.
        result.reset();
        finished = false;
        startDetached(runDialog());
        // The save button is disabled until the refresh is over, so waiting for it to be enabled
        // means that the form and the stored record no longer change under the test.
        dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopProfileEditDialog"));
        if (dialog)
            (void)waitUntil([this] { return button("profileSave")->isEnabled(); });
        return dialog;
    }
    // A member, not a lambda: the coroutine outlives the call that starts it.
    QCoro::Task<void> runDialog()
    {
        // `result` is set before `finished`, so a test that has seen `finished` can read the
        // result.
        result = co_await showDesktopProfileEditDialog(window.get());
        finished = true;
    }
    QLineEdit *edit(const char *name) const { return dialog->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    QPushButton *button(const char *name) const { return dialog->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void type(const char *name, const QString &text)
    {
        edit(name)->clear();
        QTest::keyClicks(edit(name), text);
    }
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // There may be no toast yet, so its presence is tested first; that makes the call usable
    // inside a wait.
    bool toastIs(const QString &text) const { return AppToast::visible() && AppToast::visible()->text == text; }
    // `text` with "@host@" turned to the test backend's host: the dialog shows the avatar, which never comes
    // from a host outside this machine.
    std::string onBackend(const char *text) const
    {
        // authority() is the host with its port and without the scheme, so a record can put http
        // or https in front of the mark. Text without the mark comes back unchanged.
        return QString::fromUtf8(text).replace(QStringLiteral("@host@"), QUrl(backend.baseUrl()).authority()).toStdString();
    }

    DesktopBarrierDialog *dialog = nullptr;
    // True after a save and false after the cancel button. Empty means either still open or
    // dismissed, which is why `finished` is needed beside it.
    std::optional<bool> result;
    bool finished = false;
};

} // namespace profile_edit_dialog_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using profile_edit_dialog_test::ProfileEditFixture;
} // namespace

TEST_F(ProfileEditFixture, ChangedPhoneNeedsTheCodeSentToTheOldNumber)
{
    storeBoss(QStringLiteral("12"), R"({"nickname":"张三","phone":"13800000000"})");
    // The server returns the same number as the stored record, so the refresh leaves the original
    // number as it was.
    backend.on("GET", profile_edit_dialog_test::infoPath, TestBackend::json(R"({"success":true,"data":{"id":"12","nickname":"张三","phone":"13800000000"}})"));
    // The success value is a string in capitals with a space after it, and still has to count as
    // yes. With no masked number in the reply, the dialog masks the old one itself for the toast
    // below.
    backend.on("POST", profile_edit_dialog_test::smsPath, TestBackend::json(R"({"success":"TRUE ","masked_phone":null})"));
    backend.on("POST", profile_edit_dialog_test::savePath, TestBackend::json(R"({"success":true})"));
    ASSERT_NE(open(), nullptr);
    // The note stands for the whole code row: it shows only while the typed number differs from
    // the original.
    auto *block = dialog->findChild<Text *>(QStringLiteral("profilePhoneNote"));
    EXPECT_FALSE(block->isVisibleTo(dialog));

    type("profilePhone", QStringLiteral("13900000000"));
    ASSERT_TRUE(block->isVisibleTo(dialog));
    // The mask keeps the first three and the last four digits: 13800000000 becomes 138****0000.
    EXPECT_EQ(block->sourceText(), QStringLiteral("更换手机号需先验证原手机号 138****0000，验证通过后才会保存"));
    click("profileSave");
    EXPECT_TRUE(waitUntil([this] { return toastIs(QStringLiteral("请输入原手机号收到的6位验证码")); }));
    // Without a code the save stops in the dialog and no request goes out.
    EXPECT_EQ(backend.countTo(profile_edit_dialog_test::savePath), 0);

    // Going back to the old number hides the code row and forgets the code.
    type("profileCode", QStringLiteral("123456"));
    type("profilePhone", QStringLiteral("13800000000"));
    EXPECT_FALSE(block->isVisibleTo(dialog));
    EXPECT_TRUE(edit("profileCode")->text().isEmpty());

    // The new number has to be typed again, because going back to the old one hid the row with the
    // send button.
    type("profilePhone", QStringLiteral("13900000000"));
    click("profileSendCode");
    ASSERT_TRUE(waitUntil([this] { return toastIs(QStringLiteral("验证码已发送至138****0000")); }));
    const json::object sms = bodyOf(backend.requestsTo(profile_edit_dialog_test::smsPath).front());
    EXPECT_EQ(sms.at("phone"), "13800000000"); // the old number, not the new one
    EXPECT_EQ(sms.at("type"), "change_phone");
    // Read right after the toast, while the countdown still shows its first value.
    EXPECT_EQ(button("profileSendCode")->text(), QStringLiteral("60秒"));
    EXPECT_FALSE(button("profileSendCode")->isEnabled());

    // Not the code typed earlier, so the request below also shows that the forgotten one did not
    // come back.
    type("profileCode", QStringLiteral("654321"));
    click("profileSave");
    ASSERT_TRUE(waitUntil([this] { return finished; }));
    EXPECT_EQ(result, std::optional<bool>(true));
    const json::object body = bodyOf(backend.requestsTo(profile_edit_dialog_test::savePath).front());
    EXPECT_EQ(body.at("token"), "tok-boss");
    EXPECT_EQ(body.at("user_id"), "12");
    EXPECT_EQ(body.at("user_type"), "boss");
    // An owner's write names the store and no staff member; the staff test below expects a
    // `staff_id`.
    EXPECT_TRUE(body.contains("store_id"));
    EXPECT_FALSE(body.contains("staff_id"));
    EXPECT_EQ(body.at("nickname"), "张三");
    EXPECT_EQ(body.at("phone"), "13900000000");
    EXPECT_EQ(body.at("sms_code"), "654321");
    // The stored record takes the new number after the save, without another fetch.
    EXPECT_EQ(valueText(AppStorage::userInfo()->if_contains("phone")), QStringLiteral("13900000000"));
}

TEST_F(ProfileEditFixture, SendRefusalsAndOriginalNumberProblems)
{
    storeBoss(QStringLiteral("12"), R"({"nickname":"张三","phone":"0991123456"})");
    // The server's record is empty, so the refresh has no number to offer and the stored
    // 0991123456 stays the original.
    backend.on("GET", profile_edit_dialog_test::infoPath, TestBackend::json(R"({"success":true,"data":{}})"));
    ASSERT_NE(open(), nullptr);
    type("profilePhone", QStringLiteral("13900000000"));
    // No masked number to show when the original is not a mainland mobile number.
    EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("profilePhoneNote"))->sourceText(),
              QStringLiteral("更换手机号需先验证原手机号，验证通过后才会保存"));
    click("profileSendCode");
    EXPECT_TRUE(waitUntil([this] { return toastIs(QStringLiteral("当前账号未绑定有效手机号")); }));
    // There is no mobile number to send a code to, so the dialog says so and makes no request.
    EXPECT_EQ(backend.countTo(profile_edit_dialog_test::smsPath), 0);
    // An empty phone is saved as such, without a code.
    backend.on("POST", profile_edit_dialog_test::savePath, TestBackend::json(R"({"success":true})"));
    // An empty number differs from the original too, but it is the one change that needs no code.
    edit("profilePhone")->clear();
    click("profileSave");
    ASSERT_TRUE(waitUntil([this] { return finished; }));
    const json::object body = bodyOf(backend.requestsTo(profile_edit_dialog_test::savePath).front());
    EXPECT_EQ(body.at("phone"), "");
    EXPECT_FALSE(body.contains("sms_code"));
}

TEST_F(ProfileEditFixture, StaffEditsTheirNameAndWritesCarryTheBossAndStaffIds)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"name":"小王"})",
               R"({"name":"小王","nickname":"店长的店","phone":"13800000000"})");
    backend.on("GET", profile_edit_dialog_test::infoPath, TestBackend::json(R"({"success":true,"data":{"name":"小王","phone":"13800000000"}})"));
    backend.on("POST", profile_edit_dialog_test::savePath, TestBackend::json(R"({"success":true})"));
    ASSERT_NE(open(), nullptr);
    // The user record also has the nickname "店长的店". For a staff member the field must show the
    // person's `name` and not that.
    EXPECT_EQ(edit("profileNickname")->text(), QStringLiteral("小王"));
    edit("profileNickname")->setText(QStringLiteral("王五")); // keyClicks takes ASCII only
    click("profileSave");
    ASSERT_TRUE(waitUntil([this] { return finished; }));
    const json::object body = bodyOf(backend.requestsTo(profile_edit_dialog_test::savePath).front());
    EXPECT_EQ(body.at("user_id"), "12");
    // A staff member's write carries the boss's id 12 under both `user_id` and `boss_user_id`, and
    // their own id 77 as `staff_id`.
    EXPECT_EQ(body.at("boss_user_id"), "12");
    EXPECT_EQ(body.at("staff_id"), "77");
    EXPECT_EQ(body.at("user_type"), "staff");
    // The new name must reach both stored records, the user's and the staff member's, or the two
    // would disagree after the save.
    EXPECT_EQ(valueText(AppStorage::userInfo()->if_contains("name")), QStringLiteral("王五"));
    EXPECT_EQ(valueText(AppStorage::staffInfo()->if_contains("name")), QStringLiteral("王五"));
}

TEST_F(ProfileEditFixture, RefreshKeepsAPendingOrOnlyLocalAvatar)
{
    // A local picture marked as pending wins over the server's. With the mark off, the server's
    // wins. When the server has none, the local one stays even without a mark.
    const struct {
        const char *record;
        const char *server;
        const char *avatar;
    } cases[] = {
        {R"({"avatar":"https://@host@/local.png","avatar_local_pending":true})", R"({"avatar":"https://@host@/server.png"})",
         "https://@host@/local.png"},
        {R"({"avatar":"https://@host@/local.png","avatar_local_pending":false})", R"({"avatar":"https://@host@/server.png"})",
         "https://@host@/server.png"},
        {R"({"avatar":"https://@host@/local.png"})", R"({"avatar":"","nickname":"李四"})", "https://@host@/local.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        storeBoss(QStringLiteral("12"), onBackend(c.record));
        // Wraps the row's record in a successful reply; each round replaces the reply of the one
        // before.
        backend.on("GET", profile_edit_dialog_test::infoPath,
                   TestBackend::json(std::string(R"({"success":true,"data":)") + onBackend(c.server) + "}"));
        ASSERT_NE(open(), nullptr);
        // open() returns after the refresh, so storage already holds the merged record.
        EXPECT_EQ(valueText(AppStorage::userInfo()->if_contains("avatar")), QString::fromStdString(onBackend(c.avatar)));
        click("profileCancel");
        ASSERT_TRUE(waitUntil([this] { return finished; }));
        // The cancel button answers false, while a dismissed dialog leaves the result empty.
        EXPECT_EQ(result, std::optional<bool>(false));
        pumpEvents(5);
    }
}

TEST_F(ProfileEditFixture, AvatarShowsTheRemotePictureUnderItsVersionElseTheInitial)
{
    const struct {
        const char *record;
        // The key is made of a fixed start, the picture's address and its version. In the first
        // row http has become https and the version 5 stands at the end, so a new version gives a
        // new key.
        const char *cacheKey; // "" = no remote picture
        // The letter is the last character of the nickname, so "张三" gives "三". A nickname of
        // spaces counts as none and gives "头"; with a picture there is no letter.
        const char *initial;
    } cases[] = {
        {R"({"nickname":"张三","avatar":"http://@host@/x.png","avatar_version":"5"})",
         "desktop-profile-avatar-https://@host@/x.png-5", ""},
        {R"({"nickname":"张三"})", "", "三"},
        {R"({"nickname":"  "})", "", "头"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        runTask(AppStorage::saveAuth(QString(), jsonObj(onBackend(c.record)), QStringLiteral("boss"))); // no token: no refresh
        ASSERT_NE(open(), nullptr);
        auto *remote = dialog->findChild<AppNetworkImage *>(QStringLiteral("profileAvatarRemote"));
        ASSERT_NE(remote, nullptr);
        // The picture element is there in every case and only its visibility changes, so finding
        // it proves nothing by itself.
        EXPECT_EQ(remote->isVisibleTo(dialog), *c.cacheKey != '\0');
        if (*c.cacheKey) {
            EXPECT_EQ(remote->options().cacheKey, QString::fromStdString(onBackend(c.cacheKey)));
        }
        EXPECT_EQ(button("profileAvatar")->text(), QString::fromUtf8(c.initial));
        EXPECT_EQ(backend.countTo(profile_edit_dialog_test::infoPath), 0);
        dialog->reject();
        // A dismissal leaves `result` empty, so only `finished` can tell that the dialog has
        // ended.
        ASSERT_TRUE(waitUntil([this] { return finished; }));
        EXPECT_FALSE(result.has_value()); // dismissed, not closed with a button
        pumpEvents(5);
    }
}
