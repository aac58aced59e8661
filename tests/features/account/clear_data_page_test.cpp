// Clearing store data and the factory reset, over the sample shop signed in as its owner.
#include "core/network/api_exception.h"
#include "core/storage/app_storage_keys.h"
#include "features/account/presentation/account_page_kit.h"
#include "features/account/presentation/clear_data_page.h"
#include "features/account/account_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
namespace clear_data_page_test {

// Opens the clearing page over canned or sample answers, then compares what it shows with what the
// backend received. Opening the page as the owner already sends a dry-run estimate, so the tests
// sign in and install their overrides before open(), and wait for that estimate before acting. The
// page reports its end through a callback that sets the shared closed flag.
class ClearDataPageTest : public AccountFixture
{
protected:
    // The window owns the returned page, so a test may leave it to teardown or delete it earlier.
    ClearDataTargetPage *open(const QString &mode = QStringLiteral("partial"))
    {
        auto *page = new ClearDataTargetPage(mode, true, [this] { closed = true; }, window.get(), 5);
        page->resize(820, 700);
        page->show();
        return page;
    }
    // Empty when the tile or its line is missing and also when the line is hidden, so an empty
    // result means that no estimate is shown.
    QString tileEstimate(ClearDataTargetPage *page, const QString &key)
    {
        auto *tile = page->findChild<QPushButton *>(QStringLiteral("clearTarget_") + key);
        auto *line = tile ? tile->findChild<QLabel *>(QStringLiteral("clearTargetEstimate")) : nullptr;
        return line && line->isVisibleTo(page) ? line->text() : QString();
    }
    // Set by the page's callback and not reset by open(); a test that opens several pages has to
    // clear it itself.
    bool closed = false;
};

} // namespace clear_data_page_test
} // namespace

using clear_data_page_test::ClearDataPageTest;

TEST_F(ClearDataPageTest, OpeningEstimatesAllSixTargetsAndReadsTheLooseFigures)
{
    signIn();
    // Mixes the shapes the page must accept: a total sent as a string, a fractional file count
    // (3.6 reads as 4), a target as an object with a count, as a bare number and as an empty
    // object, which reads as 0.
    backend.on("POST", "/api/clear-store-data.php",
               TestBackend::json(R"({"success":true,"data":{"estimated_total":"12","files":3.6,)"
                                 R"("estimated_targets":{"inventory":{"count":5},"finance":7,"repairs":{}}}})"));
    ClearDataTargetPage *page = open();
    // The count alone is not enough: a request is counted while its reply may still be on the way.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/clear-store-data.php") == 1 && !page->isEstimating(); }));
    const json::object body = bodyOf(backend.requestsTo("/api/clear-store-data.php").front());
    // Comparing the serialized text pins the order of the keys and of the targets as well as their
    // values.
    EXPECT_EQ(json::serialize(body),
              R"({"dry_run":true,"targets":["inventory","customers","finance","repairs","recycles","stocktake"]})");
    EXPECT_EQ(page->estimatedTotal(), 12);
    EXPECT_EQ(page->estimatedFiles(), 4);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("clearDataRecords"))->text(), QStringLiteral("12"));
    EXPECT_EQ(tileEstimate(page, QStringLiteral("inventory")), QStringLiteral("约 5 条"));
    EXPECT_EQ(tileEstimate(page, QStringLiteral("finance")), QStringLiteral("约 7 条"));
    EXPECT_EQ(tileEstimate(page, QStringLiteral("repairs")), QStringLiteral("约 0 条"));
    // The reply does not mention customers, so that tile shows no line at all, unlike repairs with
    // its explicit empty object.
    EXPECT_EQ(tileEstimate(page, QStringLiteral("customers")), QString());
    saveShot(page, QStringLiteral("clear_data_partial_zh"));
}

TEST_F(ClearDataPageTest, OnlyTheNewestEstimateSetsTheFigures)
{
    signIn();
    int calls = 0;
    backend.on("POST", "/api/clear-store-data.php", [&calls](const TestBackend::Request &) {
        // The first estimate (all six targets) answers last.
        TestBackend::Response response = ++calls == 1
            ? TestBackend::json(R"({"success":true,"data":{"estimated_total":999}})")
            : TestBackend::json(R"({"success":true,"data":{"estimated_total":3}})");
        // Holding back the first reply by 400 ms lets the second, sent later, overtake it.
        response.delayMs = calls == 1 ? 400 : 0;
        return response;
    });
    ClearDataTargetPage *page = open();
    // The first request must have arrived before the toggle, or the call counter could not tell
    // which estimate gets the slow answer.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/clear-store-data.php") == 1; }));
    page->toggleTarget(QStringLiteral("inventory"));
    ASSERT_TRUE(waitUntil([&] { return page->estimatedTotal() == 3 && !page->isEstimating(); }));
    // The older reply lands now; the page is read once the client is done with it.
    ASSERT_TRUE(waitUntil([&] {
        // Without this wait the final checks would pass before the late 999 had arrived and prove
        // nothing.
        return backend.answeredTo("/api/clear-store-data.php") == 2 && ApiClient::instance().runningRequests() == 0;
    }));
    settleEvents();
    EXPECT_EQ(page->estimatedTotal(), 3);
    EXPECT_FALSE(page->isEstimating());
}

TEST_F(ClearDataPageTest, StaffMayNotClearAndNothingIsSent)
{
    signIn(true);
    open();
    auto *dialog = waitFor<QWidget>(QStringLiteral("appDialogCard"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(textsOf(dialog).contains(QStringLiteral("无法清理")));
    QTest::mouseClick(child<QPushButton>(QStringLiteral("appDialogButton")), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    // Checked after the page has closed, so an estimate sent at opening or while the dialog was up
    // would be counted.
    EXPECT_EQ(backend.countTo("/api/clear-store-data.php"), 0);
}

TEST_F(ClearDataPageTest, FactoryResetMarksStaffStaleAndAClearDoesNot)
{
    for (const bool factory : {false, true}) {
        // Both flags persist in storage; left from the pass before, they would satisfy or spoil
        // the checks at the end of this one.
        runTask(AppStorage::remove(QString(StorageKeys::needRefreshStaff)));
        runTask(AppStorage::remove(QString(StorageKeys::needRefreshHome)));
        signIn();
        // Still true from the previous pass otherwise, which would end the wait for closing at
        // once.
        closed = false;
        ClearDataTargetPage *page = open(factory ? QStringLiteral("factory") : QStringLiteral("partial"));
        // Each mode estimates on its own endpoint, so the count of 1 holds in both passes without
        // clearing the request log.
        const std::string estimate = factory ? "/api/factory-reset-store.php" : "/api/clear-store-data.php";
        ASSERT_TRUE(waitUntil([&] { return backend.countTo(estimate) == 1 && !page->isEstimating(); }));
        if (factory) {
            QTest::mouseClick(child<QWidget>(QStringLiteral("factoryAckBlank")), Qt::LeftButton);
            QTest::mouseClick(child<QWidget>(QStringLiteral("factoryAckIrreversible")), Qt::LeftButton);
            page->findChild<QLineEdit *>(QStringLiteral("clearDataPhrase"))->setText(QStringLiteral("恢复 初始"));
        }
        page->smsBlock()->codeField()->setText(QStringLiteral("123456"));
        if (factory) {
            EXPECT_FALSE(page->canSubmit()); // a space inside the phrase
            // Outer spaces are tolerated: the page becomes submittable, and the body checked at
            // the end carries the phrase without them.
            page->findChild<QLineEdit *>(QStringLiteral("clearDataPhrase"))->setText(QStringLiteral(" 恢复初始 "));
        }
        ASSERT_TRUE(page->canSubmit());
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("clearDataSubmit")), Qt::LeftButton);
        QPushButton *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
        ASSERT_NE(confirm, nullptr);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QPushButton *done = waitFor<QPushButton>(QStringLiteral("appDialogButton"));
        ASSERT_NE(done, nullptr);
        EXPECT_TRUE(textsOf(done->window()).contains(factory ? QStringLiteral("恢复完成") : QStringLiteral("清理完成")));
        QTest::mouseClick(done, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshHome)), std::optional<bool>(true));
        // A flag that was never written counts as false, which is what a partial clear must leave;
        // the factory pass expects true.
        EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshStaff)).value_or(false), factory);
        // Closing only runs the callback here, so the page is deleted by hand to keep its widgets
        // out of the next pass's lookups.
        delete page;
    }
    const auto resets = backend.requestsTo("/api/factory-reset-store.php");
    ASSERT_FALSE(resets.empty());
    // The estimate went to this same path first, so the last request is the real reset.
    EXPECT_EQ(json::serialize(bodyOf(resets.back())), R"({"confirm_text":"恢复初始","sms_code":"123456"})");
}

TEST_F(ClearDataPageTest, FailuresReadAsOneSentence)
{
    const struct {
        ApiException error;
        const char *sentence;
    } cases[] = {
        {ApiException(QStringLiteral("Unauthorized"), 401), "token过期需要登录，请重新登录后再操作"},
        {ApiException(QStringLiteral("请求失败"), 429), "操作过于频繁，请稍后再试"},
        {ApiException(QStringLiteral("操作太频繁"), 400), "操作过于频繁，请稍后再试"},
    };
    // A 429 is recognised by its status despite its general message, while the 400 is recognised
    // by its wording. The fallback sentence passed here must not come back in any of these cases.
    for (const auto &c : cases)
        EXPECT_EQ(ClearDataTargetPage::friendlyError(std::make_exception_ptr(c.error), QStringLiteral("清理失败")),
                  QString::fromUtf8(c.sentence));
    EXPECT_EQ(ClearDataTargetPage::parseInt(nullptr), 0);
    const json::value half(2.5);
    // A half rounds up, 2.5 to 3, where a plain integer cast would give 2.
    EXPECT_EQ(ClearDataTargetPage::parseInt(&half), 3);
}
