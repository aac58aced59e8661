// The referral workbench over a scripted backend and over the sample shop: what the cache shows before the load,
// a failed load, the withdrawal flow and its request, the WeChat fallback, the withdrawal records, the layout at
// 980 px, the logout step, and the sample shop's figures in Chinese and English (pictures kept beside the test
// binary as referral_<language>.png and referral_records_<language>.png).
#include "core/auth/auth_session_cleanup.h"
#include "core/images/app_image_url.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/peer/desktop_referral_workbench.h"
#include "desktop/peer/referral_withdrawal_records.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/nothing_pending.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>

// Both overlay tests call this to fill the registry, which is one instance for the whole process,
// so each ends with resetForTesting() to keep its entries from reaching later tests.
void registerReferralModules(DesktopModuleRegistry &modules);

namespace {
namespace referral_workbench_test {

// Hosts a workbench inside the fixture's window, with replies scripted per address. Helpers that
// return a value check with EXPECT, because gtest's ASSERT macros only compile in functions
// returning void; callers assert on the returned pointer themselves.
class ReferralWorkbenchTest : public WidgetFixture
{
protected:
    // Clears the toast and the open dialogs while the window still exists, and only then runs the
    // base teardown. A test that stops at a failed ASSERT can leave a dialog open with a detached
    // task behind it; rejecting the dialog answers it.
    void TearDown() override
    {
        AppToast::dismiss();
        for (QDialog *dialog : window->findChildren<QDialog *>())
            dialog->reject();
        WidgetFixture::TearDown();
    }

    // Builds the workbench as a child of the window, which therefore owns it, at the window's
    // current size. A test that wants another size must resize the window first. Log in and script
    // the replies before calling, since the load starts from here; pass false when no load is
    // expected to finish.
    DesktopReferralWorkbench *workbench(bool waitForLoad = true)
    {
        auto *shown = new DesktopReferralWorkbench([this] { ++closed; }, window.get());
        shown->resize(window->size());
        shown->show();
        if (waitForLoad) {
            // The spy is attached after show(), so this relies on loadFinished arriving from the
            // event loop and not from inside show() itself.
            QSignalSpy finished(shown, &DesktopReferralWorkbench::loadFinished);
            EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
        }
        return shown;
    }
    // Scripts the four addresses a load uses. The earnings reply is the part the tests vary, the
    // list is empty unless given, and the status reply carries no pending withdrawal. The invite
    // code QD7 is what the share test later reads back from the clipboard. Submitting a withdrawal
    // and making a poster are not covered: tests that need them script those addresses themselves.
    void scriptReferral(const std::string &earnings, const std::string &list = R"({"success":true,"data":{"list":[]}})")
    {
        backend.on("POST", "/api/referral/generate-invite-code.php",
                   TestBackend::json(R"({"success":true,"data":{"invite_code":"QD7"}})"));
        backend.on("GET", "/api/referral/get-earnings.php", TestBackend::json(earnings));
        backend.on("GET", "/api/referral/get-referral-list.php", TestBackend::json(list));
        backend.on("GET", "/api/referral/get-withdraw-status.php", TestBackend::json(R"({"success":true,"data":{}})"));
    }
    // A missing card gives an empty list, so a contains() check fails with a message instead of
    // dereferencing null.
    QStringList metricTexts(const char *name) const
    {
        auto *card = window->findChild<DesktopMetricCard *>(QLatin1String(name));
        return card ? textsOf(card) : QStringList();
    }
    // The visible dialog of that name, waited for.
    QDialog *dialogNamed(const QString &name)
    {
        QDialog *found = nullptr;
        (void)QTest::qWaitFor([&] {
            // Hidden dialogs are skipped because a closed one can still be a child of the window
            // under the same name. The withdrawal test opens referralModal twice and must get the
            // second one.
            for (QDialog *dialog : window->findChildren<QDialog *>(name))
                if (dialog->isVisible())
                    return (found = dialog) != nullptr;
            return false;
        }, 20000);
        // Null after 20 seconds without a match, which is why callers assert on the result before
        // using it.
        return found;
    }
    void keep(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }

    int closed = 0;
};

} // namespace referral_workbench_test
using referral_workbench_test::ReferralWorkbenchTest;
} // namespace

// The cache has to be written before the workbench is constructed, because the state is read
// straight after the constructor, with no event loop run in between. The failing earnings reply
// must then leave every cached figure as it was.
TEST_F(ReferralWorkbenchTest, StartsWithTheCachedFiguresAndKeepsThemWhenALoadFailsTwice)
{
    storeBoss(QStringLiteral("12"));
    runTask(AppStorage::setJson(QStringLiteral("cache_referral_v3"),
                                jsonObj(R"({"total_earnings":66,"referral_count":2,"invite_code":"OLD1",
                                           "min_withdraw_amount":0})")));
    // This part of the load succeeds with a different code. The later check for OLD1 shows that a
    // load whose earnings fail is not taken over in part.
    backend.on("POST", "/api/referral/generate-invite-code.php", TestBackend::json(R"({"success":true,"data":{"invite_code":"NEW"}})"));
    backend.on("GET", "/api/referral/get-earnings.php", TestBackend::json(R"({"success":false,"message":"维护中"})"));
    backend.on("GET", "/api/referral/get-referral-list.php", TestBackend::json(R"({"success":true,"data":{"list":[]}})"));
    auto *w = new DesktopReferralWorkbench({}, window.get());
    // Before the first frame: the cache, not loading.
    EXPECT_FALSE(w->state().loading);
    // The cache holds a minimum of 0, yet the state reads 1: a zero minimum is not taken as it
    // stands.
    EXPECT_DOUBLE_EQ(w->state().minWithdrawAmount, 1);
    EXPECT_EQ(w->state().inviteCode, QStringLiteral("OLD1"));
    w->show();
    QSignalSpy finished(w, &DesktopReferralWorkbench::loadFinished);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
    EXPECT_FALSE(w->state().loading);
    EXPECT_EQ(w->state().inviteCode, QStringLiteral("OLD1"));
    EXPECT_DOUBLE_EQ(w->state().totalEarnings, 66);
    EXPECT_TRUE(metricTexts("referralRewards").contains(QStringLiteral("¥66")));
    // The withdrawal status is not asked for once the earnings have failed.
    EXPECT_EQ(backend.countTo("/api/referral/get-withdraw-status.php"), 0);
    // With cached figures on screen the failure stays silent.
    EXPECT_FALSE(AppToast::visible().has_value());
}

// Without a stored login no request leaves, and the state stays at loading. The test waits for the
// application to go idle rather than for loadFinished, so a late request would still be caught by
// the last check.
TEST_F(ReferralWorkbenchTest, NoLoginLoadsNothing)
{
    DesktopReferralWorkbench *w = workbench(false);
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_TRUE(w->state().loading);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ReferralWorkbenchTest, InsufficientEarningsOpenTheNoticeWithBothAmounts)
{
    storeBoss(QStringLiteral("12"));
    // 0.5 is below the minimum of 1, so the flow ends in a notice. The amounts also cover both
    // ways of writing money: a whole 1 reads ¥1, while 0.5 reads ¥0.50.
    scriptReferral(R"({"success":true,"data":{"pending_earnings":0.5,"min_withdraw_amount":1}})");
    DesktopReferralWorkbench *w = workbench();
    // The flow stays suspended while its dialog is open. Started detached, it lets the test go on
    // and answer the dialog.
    startDetached(w->withdrawEarnings());
    QDialog *dialog = dialogNamed(QStringLiteral("referralModal"));
    ASSERT_NE(dialog, nullptr);
    const QStringList texts = textsOf(dialog);
    EXPECT_TRUE(texts.contains(QStringLiteral("提现金额不足")));
    EXPECT_TRUE(texts.contains(QStringLiteral("最小提现金额为¥1，当前可提现金额为¥0.50。请继续推荐好友来增加返利金额。"))) << texts.join('|').toStdString();
    // The notice can only be acknowledged; a cancel button would belong to the confirmation form
    // of the same dialog.
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("referralModalCancel")), nullptr);
    dialog->reject();
}

// Runs the flow twice on one workbench: cancelled first, then confirmed. The request count after
// each run shows which answer sent something.
TEST_F(ReferralWorkbenchTest, ConfirmingPostsTheWholeAmountAndMarksItPending)
{
    storeBoss(QStringLiteral("12"));
    // The amounts come as JSON strings here, while other tests send numbers. The request must
    // still carry a number.
    scriptReferral(R"({"success":true,"data":{"pending_earnings":"20","min_withdraw_amount":"1"}})");
    backend.on("POST", "/api/referral/apply-withdraw.php", TestBackend::json(R"({"success":true,"message":"ok"})"));
    DesktopReferralWorkbench *w = workbench();
    EXPECT_EQ(window->findChild<DesktopPrimaryButton *>(QStringLiteral("referralWithdraw"))->labelText()->sourceText(),
              QStringLiteral("提现"));

    // Cancelling sends nothing.
    startDetached(w->withdrawEarnings());
    QDialog *dialog = dialogNamed(QStringLiteral("referralModal"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(textsOf(dialog).contains(QStringLiteral("本次提现：¥20\n审核通过后1-3个工作日到账")));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("referralModalCancel")), Qt::LeftButton);
    // Waits until nothing is running before counting, so a request sent late after the cancel
    // could not slip past the zero.
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo("/api/referral/apply-withdraw.php"), 0);

    startDetached(w->withdrawEarnings());
    dialog = dialogNamed(QStringLiteral("referralModal"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("referralModalConfirm")), Qt::LeftButton);
    // Both conditions are needed: the pending mark alone could be seen while a load is still
    // running, before the button and the cache have settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().hasPendingWithdraw && !w->state().loading; }, 20000));
    const auto sent = backend.requestsTo("/api/referral/apply-withdraw.php");
    ASSERT_EQ(sent.size(), 1u);
    const json::object body = bodyOf(sent[0]);
    EXPECT_EQ(valueText(member(body, "user_id")), QStringLiteral("12"));
    ASSERT_TRUE(member(body, "amount")->is_number());
    EXPECT_DOUBLE_EQ(member(body, "amount")->to_number<double>(), 20.0);
    // The raw text is searched because parsing hides the notation: 2E1 and 20.0 would both read
    // back as 20. The trailing comma rules out any decimals, and it also fixes that another field
    // follows the amount.
    EXPECT_NE(sent[0].body.find(R"("amount":20,)"), std::string::npos) << sent[0].body; // plain decimals on the wire
    EXPECT_EQ(valueText(member(body, "withdraw_type")), QStringLiteral("wechat"));
    EXPECT_EQ(toJsonText(*member(body, "account_info")), QStringLiteral(R"({"type":"wechat","note":"微信提现"})"));
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("提现申请已提交，请等待审核"));
    // The scripted status reply still reports nothing pending, so the mark in the cache comes from
    // the accepted application itself. A missing cache becomes an empty object here and fails the
    // check instead of crashing.
    EXPECT_TRUE(referral::toBool(member(AppStorage::getJson(QStringLiteral("cache_referral_v3")).value_or(json::object()),
                                        "has_pending_withdraw")));
    EXPECT_EQ(window->findChild<DesktopPrimaryButton *>(QStringLiteral("referralWithdraw"))->labelText()->sourceText(),
              QStringLiteral("提现申请审核中"));
}

// The 80 pending would be enough for a withdrawal, so it is the staff flag alone that stops the
// flow.
TEST_F(ReferralWorkbenchTest, AStaffAccountReadsTheRestriction)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"));
    scriptReferral(R"({"success":true,"data":{"pending_earnings":80,"is_staff":true}})");
    DesktopReferralWorkbench *w = workbench();
    auto *button = window->findChild<DesktopPrimaryButton *>(QStringLiteral("referralWithdraw"));
    EXPECT_EQ(button->labelText()->sourceText(), QStringLiteral("店员无法提现"));
    // A real click, not a direct call: a disabled button would swallow it, so this also shows that
    // the button stays enabled and explains the restriction.
    QTest::mouseClick(button, Qt::LeftButton);
    QDialog *dialog = dialogNamed(QStringLiteral("referralModal"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(textsOf(dialog).contains(QStringLiteral("提现限制")));
    dialog->reject();
    EXPECT_EQ(backend.countTo("/api/referral/apply-withdraw.php"), 0);
    EXPECT_TRUE(w->state().isStaff);
}

// The share text has four lines: title, invitation with the nickname, invite code, and a last line
// that only has to be non-empty. The task can be run to its end because this path opens no dialog.
TEST_F(ReferralWorkbenchTest, WithoutWechatTheShareTextIsCopied)
{
    storeBoss(QStringLiteral("12"), R"({"nickname":"老王"})");
    scriptReferral(R"({"success":true,"data":{"pending_earnings":1}})");
    DesktopReferralWorkbench *w = workbench();
    runTask(w->shareToWechat());
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Quindaroz邀请你一起赚钱"));
    EXPECT_EQ(lines[1], QStringLiteral("老王邀请您使用Quindaroz！"));
    EXPECT_EQ(lines[2], QStringLiteral("邀请码：QD7"));
    EXPECT_FALSE(lines[3].isEmpty());
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("微信分享不可用，已复制分享文案"));
    // The busy flag must fall on the fallback path too, or the poster and share actions would stay
    // blocked.
    EXPECT_FALSE(w->state().posterBusy);
}

// The reply says success but carries no address under a known key. That counts as a failure: a
// toast appears, the stored address stays empty and the busy flag is released.
TEST_F(ReferralWorkbenchTest, APosterReplyWithoutAnAddressChangesNothing)
{
    storeBoss(QStringLiteral("12"));
    scriptReferral(R"({"success":true,"data":{"pending_earnings":1}})");
    backend.on("POST", "/api/generate-referral-poster-final.php", TestBackend::json(R"({"success":true,"data":{"other":"x"}})"));
    DesktopReferralWorkbench *w = workbench();
    runTask(w->generateQrCode());
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("未获取到海报地址"));
    EXPECT_TRUE(w->state().qrcodeUrl.isEmpty());
    EXPECT_FALSE(w->state().posterBusy);
}

TEST_F(ReferralWorkbenchTest, RecordsUnderThreeDataLevelsShowTheirStatus)
{
    storeBoss(QStringLiteral("12"));
    // The rows sit under data.data.data and the panel has to unwrap all three levels. The second
    // row has neither amount nor date, so missing fields must not drop a row.
    backend.on("GET", "/api/referral/get-withdrawal-records.php",
               TestBackend::json(R"({"success":true,"data":{"data":{"data":[{"amount":"30","created_at":"2024-05-06",
                                    "status":"SUCCESS"},{"status":"rejected"}]}}})"));
    auto *panel = new ReferralWithdrawalRecordsPanel({}, window.get());
    panel->resize(600, 500);
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 20000));
    ASSERT_EQ(panel->records().size(), 2u);
    QStringList chips;
    for (Text *chip : panel->findChildren<Text *>(QStringLiteral("withdrawalStatus")))
        chips << chip->sourceText();
    // Status matching ignores case, so SUCCESS gets its caption, while a status without a caption
    // of its own is shown as it came.
    EXPECT_EQ(chips, QStringList({QStringLiteral("已到账"), QStringLiteral("rejected")}));
    const auto sent = backend.requestsTo("/api/referral/get-withdrawal-records.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("user_type"), "user");

    // The same address is scripted again with a failure, and load() is called directly to stand
    // for a refresh of a filled panel.
    backend.on("GET", "/api/referral/get-withdrawal-records.php", TestBackend::json(R"({"success":false,"message":"服务繁忙"})"));
    runTask(panel->load());
    EXPECT_EQ(panel->error().value_or(QString()), QStringLiteral("服务繁忙"));
    EXPECT_EQ(panel->records().size(), 2u); // the last rows stay under the notice
}

// Tests the two widths around the breakpoint, 979 and 980. The breakpoint applies to the body that
// holds the panels, not to the workbench, which is wider by its insets.
TEST_F(ReferralWorkbenchTest, ThePanelsStandSideBySideFrom980Pixels)
{
    storeBoss(QStringLiteral("12"));
    scriptReferral(R"({"success":true,"data":{"pending_earnings":1}})");
    DesktopReferralWorkbench *w = workbench();
    QWidget *rules = window->findChild<QWidget *>(QStringLiteral("referralRulesPanel"));
    QWidget *records = window->findChild<QWidget *>(QStringLiteral("referralRecordsPanel"));
    ASSERT_TRUE(rules && records);
    QWidget *body = rules->parentWidget();
    // The workspace adds its insets around the body: size the workbench so the body gets the width wanted.
    const int insets = w->width() - body->width();
    // With insets of 40, for example, the workbench would be resized to 1019 and then to 1020.
    for (int bodyWidth : {979, 980}) {
        w->resize(bodyWidth + insets, 760);
        // The resize only reaches the panels once the layout events have run; measuring earlier
        // would read the previous geometry.
        settleEvents();
        ASSERT_EQ(body->width(), bodyWidth);
        const bool wide = bodyWidth >= 980;
        EXPECT_EQ(w->isWideLayout(), wide);
        if (wide) {
            // In the wide layout the rules panel keeps a width of 360 and shares its top edge with
            // the records; in the narrow one it ends above them.
            EXPECT_EQ(rules->width(), 360);
            EXPECT_EQ(rules->y(), records->y());
        } else {
            EXPECT_LT(rules->geometry().bottom(), records->y());
            keep(w, QStringLiteral("referral_narrow_zh.png"));
        }
    }
}

// Builds the overlay through the registry, as a caller knowing only the name "referral" would. The
// cast shows which widget was registered, and the counter that the close callback reached its back
// button.
TEST_F(ReferralWorkbenchTest, TheToolOverlayIsTheWorkbenchAndItsBackChipClosesIt)
{
    registerReferralModules(DesktopModuleRegistry::instance());
    int closes = 0;
    QWidget *overlay = DesktopModuleRegistry::instance().buildToolOverlay(QStringLiteral("referral"), [&closes] { ++closes; },
                                                                         window.get());
    ASSERT_NE(qobject_cast<DesktopReferralWorkbench *>(overlay), nullptr);
    overlay->resize(window->size());
    overlay->show();
    auto *back = overlay->findChild<QPushButton *>(QStringLiteral("desktopToolBack"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    DesktopModuleRegistry::instance().resetForTesting();
}

TEST_F(ReferralWorkbenchTest, LogoutRemovesTheCachedFigures)
{
    registerReferralModules(DesktopModuleRegistry::instance());
    EXPECT_TRUE(DesktopModuleRegistry::instance().hasToolOverlay(QStringLiteral("referral")));
    storeBoss(QStringLiteral("12"));
    runTask(AppStorage::setJson(QStringLiteral("cache_referral_v3"), jsonObj(R"({"total_earnings":9,"invite_code":"A"})")));
    runTask(AuthSessionCleanup::performLocalLogout(false));
    // The entry itself must be gone, not merely emptied, so the next login cannot start with the
    // previous account's figures.
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("cache_referral_v3")).has_value());
    DesktopModuleRegistry::instance().resetForTesting();
}

// One long walk over a single workbench: figures, poster twice, records, then a language switch
// while it is open. Each dialog is rejected before the next step so that its detached task can
// end.
TEST_F(ReferralWorkbenchTest, ShowsTheSampleShopsReferralsInBothLanguages)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    installSampleShop(shop, backend);
    // A static setting that outlives the fixture, so the last line of the test sets it back.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    for (const SampleAccount &account : shop.accounts())
        if (!account.isStaff())
            runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
    // The loop saves each non-staff account in turn and the last one stays signed in. This pins
    // which one that is, because the figures below belong to it.
    ASSERT_EQ(AppStorage::userId(), QStringLiteral("10001"));
    // Must come before workbench(), which copies the window's size.
    window->resize(1360, 820);
    DesktopReferralWorkbench *w = workbench();
    EXPECT_EQ(w->state().inviteCode, QStringLiteral("QDZ10001"));
    EXPECT_TRUE(metricTexts("referralRewards").contains(QStringLiteral("¥128.50")));
    EXPECT_TRUE(metricTexts("referralWithdrawn").contains(QStringLiteral("¥300")));
    EXPECT_TRUE(metricTexts("referralCount").contains(QStringLiteral("4")));
    auto *table = window->findChild<DesktopDataTable *>(QStringLiteral("referralTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->model()->rowCount(), 4);
    EXPECT_EQ(table->model()->index(3, 0).data().toString(), QStringLiteral("新用户"));
    // Pictures arrive after the load has finished; without this wait the kept image could show
    // empty places.
    test_shots::waitForPictures(w);
    keep(w, QStringLiteral("referral_zh.png"));

    // The sample poster lives on this backend, not on the poster host: every press makes it again.
    startDetached(w->generateQrCode());
    QDialog *poster = dialogNamed(QStringLiteral("referralPosterDialog"));
    ASSERT_NE(poster, nullptr);
    EXPECT_TRUE(textsOf(poster).contains(QStringLiteral("长按识别二维码，加入Quindaroz")));
    EXPECT_TRUE(w->state().qrcodeUrl.endsWith(QStringLiteral("/images/referral/poster.png")));
    test_shots::waitForPictures(poster);
    keep(poster, QStringLiteral("referral_poster_zh.png"));
    poster->reject();
    // The first press is over only when the flag falls, which happens after its dialog has closed.
    // Pressing earlier would test a busy workbench.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->state().posterBusy; }, 20000));
    startDetached(w->generateQrCode());
    QDialog *again = dialogNamed(QStringLiteral("referralPosterDialog"));
    ASSERT_NE(again, nullptr);
    again->reject();
    EXPECT_EQ(backend.countTo("/api/generate-referral-poster-final.php"), 2);

    startDetached(w->openWithdrawalRecordsDialog());
    QDialog *records = dialogNamed(QStringLiteral("withdrawalRecordsDialog"));
    ASSERT_NE(records, nullptr);
    auto *panel = records->findChild<ReferralWithdrawalRecordsPanel *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 20000));
    EXPECT_EQ(panel->records().size(), 3u);
    keep(records, QStringLiteral("referral_records_zh.png"));
    records->reject();

    runTask(languages->setLanguage(QStringLiteral("en")));
    // The open workbench has to change its texts in place. The card's texts include its caption,
    // so the English word appearing there marks the end of the switch.
    EXPECT_TRUE(waitUntil([&] { return metricTexts("referralCount").contains(QStringLiteral("Referrals")); }));
    EXPECT_EQ(window->findChild<DesktopPrimaryButton *>(QStringLiteral("referralWithdraw"))->labelText()->sourceText(),
              QStringLiteral("Withdraw"));
    keep(w, QStringLiteral("referral_en.png"));
    startDetached(w->openWithdrawalRecordsDialog());
    records = dialogNamed(QStringLiteral("withdrawalRecordsDialog"));
    ASSERT_NE(records, nullptr);
    // The dialog is built anew for each opening, so the panel pointer from the Chinese run must
    // not be used again.
    panel = records->findChild<ReferralWithdrawalRecordsPanel *>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isLoading(); }, 20000));
    keep(records, QStringLiteral("referral_records_en.png"));
    records->reject();
    AppImageUrl::setImageHostForTesting(QString());
}
