// Every account screen over the sample shop, filled, in Chinese, English and Uyghur: each must show the shop's
// data, its tip lists start on the reading side, and its picture is kept (account_shots/ in the run's picture
// folder) for looking at the layout.
#include "features/account/presentation/clear_data_page.h"
#include "features/account/presentation/delete_account_page.h"
#include "features/account/presentation/deletion_log_detail_page.h"
#include "features/account/presentation/deletion_logs_page.h"
#include "features/account/presentation/profile_edit_page.h"
#include "features/account/presentation/xianyu_page.h"
#include "features/auth/data/auth_service.h"
#include "features/auth/presentation/register_page.h"
#include "features/account/account_fixture.h"
#include "core/widgets/app_tip_line.h"

#include <string_view>

#include <QLineEdit>

namespace {
namespace account_screens_test {

// Runs one table of pages through three languages: each row builds a page, polls a predicate until
// the page holds its data, then checks labels and tip lines and keeps a picture. The class adds
// nothing to AccountFixture, which supplies the window, the shop's answers and the sign-in.
// Session and user info are stored once, ahead of the loops, so all passes share them. The
// language and the window's direction are set before a pass builds its pages.
class AccountScreensTest : public AccountFixture
{
};

} // namespace account_screens_test
} // namespace

using account_screens_test::AccountScreensTest;

TEST_F(AccountScreensTest, EachScreenShowsTheShopInEveryLanguage)
{
    // The register row's builder captures this by reference, so it has to outlive the pages; each
    // page is destroyed at the end of its own loop turn.
    AuthService auth;
    const struct {
        const char *name;
        QSize size;
        std::function<QWidget *()> build;
        // Polled until true. The static_casts in a row are valid only because build in the same
        // row made that type. Rows answering true at once rely on the later event pump alone to
        // settle.
        std::function<bool(QWidget *)> filled;
        // Must equal a label's whole text, since the list lookup below does not match substrings.
        const char *englishText; // a label of the filled screen, in English
    } screens[] = {
        {"clear_data_factory", {820, 760}, [] { return new ClearDataTargetPage(QStringLiteral("factory"), true); },
         [](QWidget *w) { return !static_cast<ClearDataTargetPage *>(w)->isEstimating()
                                 && static_cast<ClearDataTargetPage *>(w)->estimatedTotal() > 0; },
         "Estimated Impact"},
        {"clear_data_partial", {820, 760}, [] { return new ClearDataTargetPage(QStringLiteral("partial"), true); },
         [](QWidget *w) { return static_cast<ClearDataTargetPage *>(w)->estimatedTotal() > 0; }, "Choose What to Clear"},
        {"delete_account", {720, 720}, [] { return new DeleteAccountPage(true); }, [](QWidget *) { return true; },
         "Deletion cannot be undone"},
        {"deletion_logs", {900, 760}, [] { return new DeletionLogsPage; },
         [](QWidget *w) { return static_cast<DeletionLogsPage *>(w)->records().size() >= 20u; },
         "Recently Deleted"},
        {"deletion_log_detail", {900, 760}, [] { return new DeletionLogDetailPage(QStringLiteral("9001")); },
         [](QWidget *w) { return static_cast<DeletionLogDetailPage *>(w)->detail().has_value(); }, "Deleted Snapshot"},
        {"profile_edit", {720, 900}, [] { return new ProfileEditPage; },
         [](QWidget *w) { return !w->findChild<QLineEdit *>(QStringLiteral("profileNickname"))->text().isEmpty(); },
         "Security"},
        {"register", {900, 800}, [&auth] { return new RegisterPage(&auth); }, [](QWidget *) { return true; },
         "Welcome! Start managing your shop digitally"},
        {"xianyu", {720, 760}, [] { return new XianyuPage; },
         [](QWidget *w) { return static_cast<XianyuPage *>(w)->isBound(); }, "Xianyu Account Bound"},
    };
    signIn();
    runTask(AppStorage::upsertUserInfo(json::object{{"phone", "13912345678"}}));
    for (const char *language : {"zh", "en", "ug"}) {
        // The string_view makes this compare characters; two plain char pointers would compare
        // addresses.
        const bool english = language == std::string_view("en");
        const bool uyghur = language == std::string_view("ug");
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        // As the client's theme does for Uyghur: the window mirrors.
        window->setLayoutDirection(uyghur ? Qt::RightToLeft : Qt::LeftToRight);
        pumpEvents(5);
        for (const auto &screen : screens) {
            SCOPED_TRACE(screen.name);
            // Owns the page although the window becomes its parent: a deleted QWidget leaves its
            // parent's child list, so it is not deleted twice.
            std::unique_ptr<QWidget> page(screen.build());
            // Parenting lets the page inherit the window's layout direction. It also leaves the
            // page hidden, so show() has to follow.
            page->setParent(window.get());
            page->resize(screen.size);
            page->show();
            ASSERT_TRUE(waitUntil([&] { return screen.filled(page.get()); }));
            pumpEvents(300); // pictures and the layout settle
            if (english) {
                QStringList shown;
                for (QLabel *label : page->findChildren<QLabel *>())
                    if (label->isVisibleTo(page.get()))
                        shown << label->text();
                EXPECT_TRUE(shown.contains(QString::fromUtf8(screen.englishText))) << shown.join('|').toStdString();
            }
            // The tip lists' bullets stand at the start of their lines: on the right when mirrored.
            for (AppTipLine *tip : page->findChildren<AppTipLine *>()) {
                if (!tip->isVisibleTo(page.get()))
                    continue;
                // With the bullet centred at 10 and the label at 200, 10 > 200 is false, as
                // expected for zh and en; mirrored, the bullet has the larger x.
                EXPECT_EQ(tip->bullet()->geometry().center().x() > tip->label()->geometry().center().x(), uyghur)
                    << language << " " << tip->label()->text().toStdString();
                // Also catches a tip left untranslated, because Chinese or English text does not
                // read right to left.
                EXPECT_EQ(tip->label()->text().isRightToLeft(), uyghur) << language;
            }
            saveShot(page.get(), QString::fromLatin1(screen.name) + u'_' + QString::fromLatin1(language));
        }
    }
}
