// The inventory import and export page over a scripted backend: the live summary's waits, who may use the page,
// the export and its preview (the truncation limit, an empty spreadsheet), the category facets asked for, the
// import source and its texts, the files handed to the user, and the table picture.
#include "support/widget_fixture.h"

#include "core/lists/debouncer.h"
#include "core/share/file_dialogs.h"
#include "core/share/share_media_service.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "desktop/inventory_io/export_preview_nav.h"
#include "desktop/inventory_io/inventory_io_export_preview_page.h"
#include "desktop/inventory_io/inventory_io_page.h"
#include "desktop/inventory_io/inventory_io_table_image.h"
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "support/qstring_print.h"
#include "support/shown_texts.h"
#include "support/untranslated_texts.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <string_view>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace std::chrono_literals;

namespace {
namespace inventory_io_page_test {

// Answers each file dialog at once from a field the test sets beforehand, so no native dialog
// opens and the awaiting page code runs straight on. An unset saveAnswer plays a user who cancels
// the save.
class ScriptedDialogs : public FileDialogs
{
public:
    QCoro::Task<QStringList> chooseFilesToOpen(QWidget *, FileOpenOptions) override { co_return openAnswer; }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget *, FileSaveOptions options) override
    {
        // The options are recorded before the answer is given, so a cancelled save can be
        // inspected too.
        saved.push_back(options);
        co_return saveAnswer;
    }
    QStringList openAnswer;
    std::optional<QString> saveAnswer;
    std::vector<FileSaveOptions> saved;
};

// Takes the place of the system clipboard and folder window. Paths of successive copies pile up in
// one list, so a test that wants the newest one reads shared.last().
class RecordingDesktop : public ShareDesktopServices
{
public:
    void copyFiles(const QStringList &paths, const QString &) override { shared << paths; }
    bool revealFolder(const QString &) override { return true; }
    QStringList shared;
};

// Builds the backend's answer to a summary request. Only the count varies; the quantity and the
// retail sum are fixed, so tests that need other values register a whole reply of their own.
std::string summaryReply(int count)
{
    return R"({"success":true,"data":{"count":)" + std::to_string(count) +
           R"(,"summary":{"total_quantity":3,"total_retail":12.5}}})";
}

class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base runs first because the backend used below belongs to it. The reply of 4 rows is
        // a default: a test that registers the same method and path again replaces it for the
        // requests that follow.
        WidgetFixture::SetUp();
        FileDialogs::setSharedForTesting(dialogs);
        backend.on("POST", "/api/export-inventory.php", TestBackend::json(summaryReply(4)));
    }
    void TearDown() override
    {
        // The dialogs and the toast are reached through static functions, so they outlive a single
        // test. Left in place, a toast of this test could be read by the next one as its own.
        FileDialogs::setSharedForTesting(nullptr);
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }

    // The window owns the page through Qt's parent link, so tests hold a plain pointer and delete
    // nothing. The account must be stored before the call, as the tests do, because the page
    // decides by it whether it is blocked.
    InventoryIoPage *openPage()
    {
        InventoryIoPageOptions options;
        options.shareDesktop = desktop;
        auto *page = new InventoryIoPage(options, window.get());
        page->resize(1000, 700);
        page->show();
        return page;
    }
    // Opens the page of a signed-in owner and waits for its first summary.
    InventoryIoPage *openOwnersPage()
    {
        storeBoss();
        InventoryIoPage *page = openPage();
        // An EXPECT and not an ASSERT: the fatal form returns without a value, which a function
        // returning a pointer does not allow.
        EXPECT_TRUE(waitUntil([&] { return page->summaryReady(); }));
        // The first summary goes to the same path as an export. Forgetting it here lets exports()
        // start from 0, so a test counts just the requests it causes itself.
        backend.clearRequests();
        return page;
    }
    // Counts summaries and real exports alike, since both are posted to this path; the
    // summary_only field in the body tells them apart.
    int exports() const { return backend.countTo("/api/export-inventory.php"); }
    // With no toast on screen the text is empty, so a comparison fails with a readable message
    // instead of following a null pointer.
    static QString toastText() { return AppToast::visible() ? AppToast::visible()->text : QString(); }

    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
};

} // namespace inventory_io_page_test
} // namespace

using InventoryIoPageTest = inventory_io_page_test::Fixture;

TEST_F(InventoryIoPageTest, SummaryWaitsForTheLastChangeAndOnlyOneRequestGoesOut)
{
    InventoryIoPage *page = openOwnersPage();
    EXPECT_EQ(page->exportButtonText(), QStringLiteral("导出 4 条"));
    auto *keyword = page->findChild<QLineEdit *>(QStringLiteral("inventoryIoKeyword"));
    QElapsedTimer clock;
    // Started before the first key, so the measured time covers at least the whole pause after the
    // last one. The bound below is 320 * 9 / 10 = 288 ms.
    clock.start();
    QTest::keyClicks(keyword, QStringLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return exports() == 1; }));
    // A busy machine only makes the wait longer; its timer may fire a little early (coarse, whole milliseconds).
    EXPECT_GE(clock.elapsed(), 320 * 9 / 10);
    // The wait above ends with the first request. Letting the backend and the event queue run dry
    // before counting again exposes a second request that one of the three keystrokes might have
    // sent.
    ASSERT_TRUE(waitUntil([&] { return backend.idle(); }));
    settleEvents();
    ASSERT_EQ(exports(), 1);
    const json::object body = bodyOf(backend.requestsTo("/api/export-inventory.php").front());
    EXPECT_EQ(valueText(body.at("summary_only")), QStringLiteral("1"));
    EXPECT_EQ(valueText(body.at("q")), QStringLiteral("abc"));

    // The clear asks after the short pause, not the typing one (read from the wait itself: how long the summary
    // took to come says more about the machine than about the page).
    backend.clearRequests();
    // Restarted before the click, for the same reason as with the typing: the later bound of 120 *
    // 9 / 10 = 108 ms must include the full pause.
    clock.restart();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("inventoryIoKeywordClear")), Qt::LeftButton);
    auto *pause = page->findChild<Debouncer *>();
    ASSERT_NE(pause, nullptr);
    // Has to be read straight after the click, before anything runs the event loop again; once the
    // pause has fired, it is no longer pending.
    EXPECT_TRUE(pause->isPending());
    EXPECT_EQ(pause->delay(), std::chrono::milliseconds(120));
    ASSERT_TRUE(waitUntil([&] { return exports() == 1; }));
    EXPECT_GE(clock.elapsed(), 120 * 9 / 10);

    // "custom" without dates asks nothing and says what is missing.
    backend.clearRequests();
    page->setTimeRange(QStringLiteral("custom"));
    // Longer than both the 320 ms and the 120 ms pause, so a count of 0 afterwards means that no
    // request was sent, not that it was still waiting.
    pumpEvents(500);
    EXPECT_EQ(exports(), 0);
    EXPECT_EQ(page->summaryError(), QStringLiteral("请选择自定义起止日期"));
    // The 4 rows of the earlier summary must not stay on display for a range that was never asked
    // about.
    EXPECT_EQ(page->summary().count, 0);
    // Both ends are set without running events in between, so the one request awaited next can
    // carry the complete range. Its body shows the dates in year-month-day form.
    page->setCustomDate(true, QDate(2026, 1, 1));
    page->setCustomDate(false, QDate(2026, 1, 31));
    ASSERT_TRUE(waitUntil([&] { return exports() == 1; }));
    const json::object dated = bodyOf(backend.requestsTo("/api/export-inventory.php").front());
    EXPECT_EQ(valueText(dated.at("date_from")), QStringLiteral("2026-01-01"));
    EXPECT_EQ(valueText(dated.at("date_to")), QStringLiteral("2026-01-31"));
}

TEST_F(InventoryIoPageTest, StaffAndSignedOutUsersSeeOnlyTheNoticeAndNothingIsSent)
{
    storeStaff();
    InventoryIoPage *page = openPage();
    // Outlasts the 320 ms typing pause, so a summary request that was merely delayed would be
    // counted as well.
    pumpEvents(400);
    EXPECT_TRUE(page->blocked());
    EXPECT_EQ(exports(), 0);
    // Compared with the full list of the page's texts: a filter, button or heading left visible
    // beside the notice would fail here.
    EXPECT_EQ(textsOf(page), QStringList{QStringLiteral("库存导入导出仅店主可用")});
    EXPECT_EQ(toastText(), QStringLiteral("库存导入导出仅店主可用"));
}

TEST_F(InventoryIoPageTest, ZeroRowsDisableTheExport)
{
    // Registered before the page opens, so that its very first summary already reports 0 rows.
    backend.on("POST", "/api/export-inventory.php", TestBackend::json(inventory_io_page_test::summaryReply(0)));
    InventoryIoPage *page = openOwnersPage();
    auto *button = page->findChild<QPushButton *>(QStringLiteral("inventoryIoExport"));
    EXPECT_EQ(button->text(), QStringLiteral("导出 0 条"));
    EXPECT_FALSE(button->isEnabled());
    // Called directly, past the disabled button, to reach the check inside the method itself. It
    // answers with a toast and sends nothing.
    runTask(page->exportInventory());
    EXPECT_EQ(exports(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("当前筛选无数据可导出"));
}

TEST_F(InventoryIoPageTest, ExportWithOnlyAnExportLimitNamesItInTheToastAndTheBanner)
{
    InventoryIoPage *page = openOwnersPage();
    // Registered after the first summary has arrived, so the page goes from 4 rows to this reply.
    // The reply also writes success as the number 1 where others use true, and it must be accepted
    // just the same.
    backend.on("POST", "/api/export-inventory.php",
               TestBackend::json(R"({"success":1,"data":{"count":2000,"truncated":true,"export_limit":2000,
                   "content_base64":"UEsDBA==","filename":"库存.xlsx","columns":["品牌","型号"],"rows":[["Apple","iPhone 15"]],
                   "meta_lines":["导出范围：在库 · 按时间"],"summary":{"total_quantity":2000}}})"));
    // The chosen range is what the preview adds to the report's scope line: the backend's "按时间"
    // becomes "按时间：本月至今" further down.
    page->setTimeRange(QStringLiteral("month"));
    // The export stays unfinished until its preview is closed, so it runs detached; waiting for it
    // here would block before the test could look at the preview.
    startDetached(page->exportInventory());
    auto *preview = waitFor<InventoryIoExportPreviewPage>(QStringLiteral("inventoryIoExportPreviewPage"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(toastText(), QStringLiteral("已截断至前 2000 条（上限 2000）"));
    EXPECT_EQ(preview->findChild<Text *>(QStringLiteral("exportPreviewBanner"))->sourceText(),
              QStringLiteral("已截断至前 2000 条（上限 2000），完整数据请缩小筛选分批导出"));
    EXPECT_TRUE(textsOf(preview).contains(QStringLiteral("导出范围：在库 · 按时间：本月至今")));
    auto *table = preview->findChild<QTableWidget *>(QStringLiteral("exportPreviewTable"));
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("型号"));
    EXPECT_EQ(page->exportButtonText(), QStringLiteral("导出中…"));
    // The page takes the truncation from the export's reply into its summary, which is how it is
    // known outside the preview too.
    EXPECT_TRUE(page->summary().truncated);
    auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("exportPreviewDialog"));
    const QSize card = dialog->card()->size();
    EXPECT_EQ(card, QSize(1080, 768)); // the 1280 x 800 window less 32 in height
    // Closing the preview lets the waiting export run to its end. The button then leaves its busy
    // text and shows the new count of 2000 in place of the 4.
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return !page->exporting(); }));
    EXPECT_EQ(page->exportButtonText(), QStringLiteral("导出 2000 条"));
}

TEST_F(InventoryIoPageTest, AnEmptySpreadsheetFailsTheExportAndKeepsTheSummary)
{
    InventoryIoPage *page = openOwnersPage();
    // The reply claims success and a count of 9 but brings no file content. The count must not be
    // taken over before the content is checked, which is why the summary is expected to stay at 4.
    backend.on("POST", "/api/export-inventory.php",
               TestBackend::json(R"({"success":true,"data":{"count":9,"content_base64":""}})"));
    // Can be awaited directly, since this failure ends the export without opening a preview that
    // would have to be closed.
    runTask(page->exportInventory());
    EXPECT_EQ(toastText(), QStringLiteral("导出库存失败：导出内容为空"));
    EXPECT_EQ(page->summary().count, 4);
    EXPECT_FALSE(page->exporting());
}

TEST_F(InventoryIoPageTest, CategoryPickerAsksTheFacetsOfEveryTypeAsAvailableStock)
{
    storeBoss();
    // Each request is held until the three have arrived: asked one after another, the first would wait alone.
    struct Gate {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
        bool together = true;
    };
    // Shared with the handler by value, so the gate lives as long as a request still waiting in
    // it, even when the test body has ended early on a failed assertion.
    auto gate = std::make_shared<Gate>();
    backend.on("GET", "/api/get-inventory-category-facets.php", [gate](const TestBackend::Request &request) {
        {
            // The lock covers the counting and the waiting but is released before the reply is
            // built. While wait_for sleeps it gives the mutex up, which is what allows the other
            // requests to come in and count themselves.
            std::unique_lock lock(gate->mutex);
            ++gate->count;
            gate->arrived.notify_all();
            // The predicate makes the last arrival pass at once and ignores spurious wake-ups.
            // After three seconds the request is answered anyway, so facets asked in sequence make
            // the test fail instead of hang.
            if (!gate->arrived.wait_for(lock, std::chrono::seconds(3), [&] { return gate->count >= 3; }))
                gate->together = false;
        }
        // Only used goods have stock here, so whatever the picker lists comes from that one reply,
        // and the two empty ones must do no harm.
        if (request.queryValue("product_type") != "used")
            return TestBackend::json(R"({"success":true,"data":{"products":[]}})");
        return TestBackend::json(R"({"success":true,"data":{"products":[
            {"category_id":7,"category_name":"iPhone 15","parent_category_name":"苹果","stock_quantity":2},
            {"category_id":7,"category_name":"iPhone 15","parent_category_name":"苹果","stock_quantity":3}]}})");
    });
    InventoryIoPage *page = openPage();
    // The page's own status is set to "all" so that the "available" expected in each facet request
    // cannot have come from the filter.
    page->setStatus(QStringLiteral("all"));
    startDetached(page->openCategoryPicker());
    auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("inventoryIoCategoryDialog"));
    ASSERT_NE(dialog, nullptr);
    const auto facets = backend.requestsTo("/api/get-inventory-category-facets.php");
    ASSERT_EQ(facets.size(), 3u);
    QStringList types;
    for (const auto &request : facets) {
        EXPECT_EQ(request.queryValue("status"), "available");
        EXPECT_FALSE(request.queryValue("store_id").empty());
        types << QString::fromStdString(request.queryValue("product_type"));
    }
    // The three requests run side by side and may arrive in any order, so the types are sorted
    // before they are compared.
    types.sort();
    EXPECT_EQ(types, (QStringList{"accessory", "new", "used"}));
    EXPECT_TRUE(gate->together) << "the facet requests went out one after another";
    // Both entries fold into one model of 5; picking it narrows the export.
    const QList<QPushButton *> entries = dialog->findChildren<QPushButton *>(QStringLiteral("categorySheetEntry"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(textsOf(entries.front()).contains(QStringLiteral("5台")));
    QTest::mouseClick(entries.front(), Qt::LeftButton);
    // The dialog hands its choice back through the waiting picker task, so the filter may change a
    // little after the click.
    ASSERT_TRUE(waitUntil([&] { return page->filters().categoryId == 7; }));
    EXPECT_EQ(page->filters().categoryLabel, QStringLiteral("iPhone 15"));
}

TEST_F(InventoryIoPageTest, ImportSourceFileLimitsAndPastedText)
{
    InventoryIoPage *page = openOwnersPage();
    // Gives the sentence the user would read for a file of this size, or an empty string when the
    // file is taken. takeImportFile reports a refusal by throwing, and the action's name is put in
    // front of the reason.
    const auto refusal = [&](qsizetype size) -> QString {
        try {
            page->takeImportFile(QStringLiteral("a.csv"), QByteArray(size, 'x'));
            return {};
        } catch (const std::exception &error) {
            return userFacingActionErrorMessage(error, QStringLiteral("选择文件"));
        }
    };
    // The two refusals come first and the accepted size last, so the file is still the import
    // source in the lines below. The limit is inclusive: 6 * 1024 * 1024 = 6291456 bytes pass, and
    // one byte more does not.
    EXPECT_EQ(refusal(0), QStringLiteral("选择文件失败：读取文件失败"));
    EXPECT_EQ(refusal(6'291'457), QStringLiteral("选择文件失败：文件过大，请控制在 5MB 以内或拆分导入"));
    EXPECT_EQ(refusal(6'291'456), QString());
    EXPECT_EQ(page->pickedName(), QStringLiteral("a.csv"));
    EXPECT_EQ(valueText(page->importBody(QStringLiteral("preview"))->at("filename")), QStringLiteral("a.csv"));

    // Numbers and flags arrive partly as strings ("3", "true") and must be read like the plain
    // ones. The first row is marked ok yet lists errors; the second has none.
    backend.on("POST", "/api/import-inventory.php",
               TestBackend::json(R"({"success":true,"data":{"total":2,"valid":"3","invalid":"0",
                   "rows":[{"ok":"true","line":2,"name":"A","imei":"1","errors":["x","y"]},{"ok":true,"line":3}]}})"));
    runTask(page->runPreview());
    ASSERT_TRUE(page->importPreview().has_value());
    EXPECT_EQ(InventoryIoPage::failingRowLines(*page->importPreview()), QStringList{QStringLiteral("第2行 A 1：x；y")});
    // The number in the question comes from valid, which is 3, and not from total, which is 2 in
    // this reply.
    EXPECT_EQ(InventoryIoPage::commitConfirmation(*page->importPreview()),
              QStringLiteral("将新增 3 条在库商品（只新增，不覆盖已有 IMEI）。确定吗？"));

    // Typing replaces the file as the source and drops its preview.
    page->setPastedText(QStringLiteral("品牌,型号\nApple,iPhone 13"));
    EXPECT_FALSE(page->pickedName().has_value());
    EXPECT_FALSE(page->importPreview().has_value());
    EXPECT_EQ(valueText(page->importBody(QStringLiteral("preview"))->at("csv_text")),
              QStringLiteral("品牌,型号\nApple,iPhone 13"));
    // Blanks and line breaks alone count as no source at all. importBody then has no value, and
    // the commit stops at its hint instead of asking for confirmation.
    page->setPastedText(QStringLiteral("  \n "));
    EXPECT_FALSE(page->importBody(QStringLiteral("commit")).has_value());
    runTask(page->commit());
    EXPECT_EQ(toastText(), QStringLiteral("请先选择 Excel/CSV 文件"));
}

TEST_F(InventoryIoPageTest, ACleanPreviewCommitsAfterTheQuestionAndTheReportClearsTheSource)
{
    InventoryIoPage *page = openOwnersPage();
    // Preview and commit share one path, so the handler tells them apart by the quoted action word
    // in the body. The pasted text must therefore not contain that word in quotes.
    backend.on("POST", "/api/import-inventory.php", [](const TestBackend::Request &request) {
        if (request.body.find("\"commit\"") != std::string::npos)
            return TestBackend::json(R"({"success":true,"data":{"inserted_count":3,"created_categories":["荣耀"]}})");
        return TestBackend::json(R"({"success":true,"data":{"total":3,"valid":"3","invalid":"0"}})");
    });
    page->setPastedText(QStringLiteral("品牌,型号\na,1\nb,2\nc,3"));
    runTask(page->runPreview());
    EXPECT_EQ(toastText(), QStringLiteral("预览完成：有效 3 / 失败 0"));
    // The commit pauses twice for the user, at the question and at the report, so it runs detached
    // while the test presses the buttons.
    startDetached(page->commit());
    auto *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(textsOf(confirm->window()).contains(QStringLiteral("将新增 3 条在库商品（只新增，不覆盖已有 IMEI）。确定吗？")));
    confirm->click();
    // The report's button has another object name than the question's, so this wait cannot pick up
    // the dialog that was just confirmed.
    auto *done = waitFor<QPushButton>(QStringLiteral("appDialogButton"));
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(textsOf(done->window()).contains(QStringLiteral("成功新增 3 条，请回库存列表下拉刷新。\n新建分类：荣耀")));
    // The preview was posted to the same path earlier, so the commit is the last request and not
    // the first.
    const json::object body = bodyOf(backend.requestsTo("/api/import-inventory.php").back());
    EXPECT_EQ(valueText(body.at("action")), QStringLiteral("commit"));
    EXPECT_EQ(valueText(body.at("allow_partial")), QStringLiteral("0"));
    done->click();
    // Once the report is closed the commit finishes and empties the source. No body can be built
    // any more, so a second press cannot send the same rows again.
    ASSERT_TRUE(waitUntil([&] { return !page->importBody(QStringLiteral("commit")).has_value(); }));
    EXPECT_FALSE(page->importPreview().has_value());
}

TEST_F(InventoryIoPageTest, TheOpenerShowsThePreviewAndEndsWhenItCloses)
{
    for (const bool asDialog : {true, false}) {
        SCOPED_TRACE(asDialog);
        bool closed = false;
        // The coroutine reaches its captures through this lambda object, which therefore has to
        // live until the coroutine ends. That holds because the loop waits for closed before the
        // round's variables go out of scope.
        auto opener = [&]() -> QCoro::Task<void> {
            // The column names come under "headers" here and under "columns" in the export reply
            // of an earlier test; the preview reads both. As a local of the coroutine, the object
            // stays alive for as long as the preview is awaited.
            const auto dataText = jsonObj(R"({"headers":["品牌"],"rows":[["Apple"],["vivo"]]})");
            co_await openExportPreviewPage(window.get(), asDialog,
                                           dataText);
            // Reached only when the opener's task has ended, so this flag shows that the opener
            // waits for the preview and does not return as soon as it is on screen.
            closed = true;
        };
        startDetached(opener());
        auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("exportPreviewDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("desktopDialogCaption"))->sourceText(),
                  QStringLiteral("表格预览 · 下载 Excel 或导出图片"));
        // As a dialog the card keeps the size used after an export; otherwise it fills the window.
        // Both forms use the same dialog class and object name, which is why one lookup serves
        // both rounds.
        EXPECT_EQ(dialog->card()->size(), asDialog ? QSize(1080, 768) : window->size());
        EXPECT_EQ(dialog->findChild<QTableWidget *>(QStringLiteral("exportPreviewTable"))->rowCount(), 2);
        dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        // Gives the closed dialog's remaining events a moment before the next round looks for a
        // dialog of the same name.
        pumpEvents(5);
    }
}

TEST(InventoryIoImportTexts, CommitReportListsSixCreatedCategoriesAndTheCount)
{
    // Eight names are more than the report spells out: it gives the first six and then the full
    // number. The failure line appears because failed_count, here a string, is above zero.
    const json::object eight = jsonObj(R"({"inserted_count":5,"failed_count":"2",
        "created_categories":["a","b","c","d","e","f","g","h"]})");
    EXPECT_EQ(InventoryIoPage::commitReport(eight),
              QStringLiteral("成功新增 5 条，请回库存列表下拉刷新。\n新建分类：a、b、c、d、e、f 等8个\n失败 2 条"));
    // Seven entries, one of them empty. The empty one is dropped before counting, which leaves
    // exactly six, so no total is added. The missing inserted_count reads as 0, and without a
    // failed_count there is no failure line.
    const json::object six = jsonObj(R"({"created_categories":["a","","b","c","d","e","f"]})");
    EXPECT_EQ(InventoryIoPage::commitReport(six), QStringLiteral("成功新增 0 条，请回库存列表下拉刷新。\n新建分类：a、b、c、d、e、f"));
}

TEST_F(InventoryIoPageTest, TemplateAndExportFilesKeepTheirNamesInsideTheTemporaryFolder)
{
    InventoryIoPage *page = openOwnersPage();
    // Chosen without an extension on purpose: the saved file is expected at this path with ".xlsx"
    // added, and the toast must name that final path.
    const QString chosen = dir.filePath(QStringLiteral("kept"));
    dialogs->saveAnswer = chosen;
    backend.on("POST", "/api/import-inventory.php",
               TestBackend::json(R"({"success":true,"data":{"content_base64":"aGVsbG8=","filename":"a:b/c.xlsx"}})"));
    runTask(page->downloadTemplateAs(QStringLiteral("xlsx")));
    ASSERT_EQ(dialogs->saved.size(), 1u);
    // Both the colon and the slash of "a:b/c.xlsx" turn into underscores. Without that, the slash
    // would make the name point into a subfolder.
    EXPECT_EQ(dialogs->saved.front().suggestedName, QStringLiteral("a_b_c.xlsx"));
    EXPECT_EQ(dialogs->saved.front().title, QStringLiteral("保存文件"));
    EXPECT_EQ(dialogs->saved.front().extensions, QStringList{QStringLiteral("xlsx")});
    // The file is also written to the temporary folder under its cleaned name, whatever place the
    // user chose for the saved copy.
    EXPECT_TRUE(QFile::exists(QDir::temp().filePath(QStringLiteral("a_b_c.xlsx"))));
    QFile kept(chosen + QStringLiteral(".xlsx"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("hello"));
    EXPECT_EQ(toastText(), QStringLiteral("已保存：") + chosen + QStringLiteral(".xlsx"));

    // A cancelled save of "打开" shares the file and says so; a name of dots stays in the temporary folder.
    dialogs->saveAnswer.reset();
    // The name ".." would lead out of the temporary folder, so the fallback inventory_export.xlsx
    // is expected instead.
    auto *preview = new InventoryIoExportPreviewPage(
        jsonObj(R"({"content_base64":"aGVsbG8=","filename":"..","headers":["品牌"],"rows":[["Apple"]]})"), true,
        window.get());
    // Must be set before the first save, or the cancelled save would put its file on the real
    // clipboard.
    preview->setShareDesktopForTesting(desktop);
    runTask(preview->saveExcel());
    const QString temporary = QDir::temp().filePath(QStringLiteral("inventory_export.xlsx"));
    EXPECT_EQ(desktop->shared, QStringList{temporary});
    EXPECT_EQ(toastText(), QStringLiteral("文件已生成，可分享或用 Excel 打开"));
    runTask(preview->saveTableImage(true));
    EXPECT_EQ(toastText(), QStringLiteral("图片已可分享"));
    // The list still holds the spreadsheet shared before, so only its last entry is the picture.
    EXPECT_TRUE(desktop->shared.last().endsWith(QStringLiteral("_表格.png")));
    // The content is not valid base64 and there are neither headers nor rows, so each of the two
    // actions has to stop at its own message.
    auto *broken = new InventoryIoExportPreviewPage(jsonObj(R"({"content_base64":"%%%"})"), true, window.get());
    runTask(broken->saveExcel());
    EXPECT_EQ(toastText(), QStringLiteral("Excel 数据不可用"));
    runTask(broken->saveTableImage(false));
    EXPECT_EQ(toastText(), QStringLiteral("没有可生成的表格"));
}

// The report's own texts as the backend wrote them (a store called "现金", its scope line), the client's kind of
// list and time phrase in the user's language, and again after a switch of the open page.
TEST_F(InventoryIoPageTest, ThePreviewsOwnWordsFollowTheLanguageAndTheReportsStayAsWritten)
{
    storeBoss();
    auto *preview = new InventoryIoExportPreviewPage(
        jsonObj(R"({"store_name":"现金","meta_lines":["导出范围：在库 · 按时间"],"time_range":"month","headers":["品牌"],"rows":[["Apple"]]})"),
        true, window.get());
    preview->setGeometry(window->rect());
    preview->show();
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        // The same open preview is switched each time, so its texts have to be rebuilt in place; a
        // page made anew per language would not show that.
        runTask(languages->setLanguage(language));
        const QList<ShownText> texts = shownTexts(window.get());
        const auto shows = [&texts](const QString &text) {
            // The whole text must match, so the store's name and the translated words after it
            // have to stand in one label, in this order.
            return std::any_of(texts.begin(), texts.end(), [&](const ShownText &shown) { return shown.text == text; });
        };
        EXPECT_TRUE(shows(QStringLiteral("现金") + AppScope::literal(preview, QStringLiteral(" · 库存明细"))));
        // The line is cut at the time phrase: the part before it stays in the report's Chinese,
        // while the phrase itself is looked up in the current language.
        EXPECT_TRUE(shows(QStringLiteral("导出范围：在库 · ") + AppScope::literal(preview, QStringLiteral("按时间：本月至今"))));
        if (language != QLatin1String("zh")) {
            // Without this check a missing translation would go unnoticed, because the lookup
            // would return the Chinese phrase and the comparisons above would still match.
            EXPECT_NE(AppScope::literal(preview, QStringLiteral("按时间：本月至今")), QStringLiteral("按时间：本月至今"));
            // The listed pieces are data from the report and may stay Chinese; any other Chinese
            // left on screen would turn up in the result.
            EXPECT_EQ(untranslatedTexts(window.get(), {"现金", "导出范围：在库 · ", "品牌"}, ShopMarks::fromData), QStringList());
        }
    }
}

TEST_F(InventoryIoPageTest, FailuresOfThePreviewsFileActionsAreToldAsOneSentence)
{
    storeBoss();
    // Folders in the way of the temporary files make both writes fail.
    const QString stem = QStringLiteral("inventory_io_unwritable_%1").arg(QCoreApplication::applicationPid());
    QDir temp = QDir::temp();
    // A folder that already bears the file's name cannot be opened for writing. The process id in
    // the stem keeps test programs running at the same time out of each other's way.
    ASSERT_TRUE(temp.mkpath(stem + QStringLiteral(".xlsx")));
    ASSERT_TRUE(temp.mkpath(stem + QStringLiteral("_表格.png")));
    json::object data = jsonObj(R"({"content_base64":"aGVsbG8=","headers":["品牌"],"rows":[["Apple"]]})");
    // The picture's name is made from this one by replacing the ending with "_表格.png", so one stem
    // blocks both files.
    data["filename"] = toJsonString(stem + QStringLiteral(".xlsx"));
    auto *preview = new InventoryIoExportPreviewPage(data, true, window.get());
    preview->setShareDesktopForTesting(desktop);
    runTask(preview->saveExcel());
    EXPECT_EQ(toastText(), QStringLiteral("保存文件失败：写入临时文件失败"));
    runTask(preview->saveTableImage(false));
    EXPECT_EQ(toastText(), QStringLiteral("存图失败：写入临时文件失败"));
    // A failed write has to clear the busy flag too, or the page would go on as if a picture were
    // still being made.
    EXPECT_FALSE(preview->imageBusy());
    EXPECT_TRUE(desktop->shared.isEmpty());
    // Removes the obstacles from the shared temporary folder; rmdir takes only empty folders, so
    // it cannot delete anything else.
    temp.rmdir(stem + QStringLiteral(".xlsx"));
    temp.rmdir(stem + QStringLiteral("_表格.png"));
}

TEST(InventoryIoTableImage, PngKeepsEveryPixel)
{
    // Flat runs beside changing pixels over an odd width, and noise whose compressed form outgrows the writer's
    // output buffer: each decodes to exactly the picture it was made from, without an alpha channel.
    QImage bands(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.setPixel(x, y, x < 12 ? qRgb(0xFA, 0xFA, 0xFA) : qRgb((x * 37 + y * 11) & 0xFF, (x * 5) & 0xFF, (255 - y * 9) & 0xFF));
    // Sets the very last pixel apart from the pattern, which would give (38, 180, 57) there, so a
    // cut or shifted end of the final row is noticed.
    bands.setPixel(36, 22, qRgb(0, 0, 0));
    QImage noise(700, 500, QImage::Format_RGB32);
    // A fixed seed gives the same noise on each run. The unsigned 32-bit product wraps around by
    // definition, and qRgb keeps only the low eight bits of each shifted value.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(seed >> 24, seed >> 16, seed >> 8));
        }
    for (const QImage &image : {bands, noise}) {
        const QByteArray png = inventory_io::encodeTablePng(image);
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(png, "PNG")) << image.width();
        EXPECT_FALSE(decoded.hasAlphaChannel());
        // The decoder is free to choose its own pixel format, and images of different formats
        // never compare equal, so the result is converted back first.
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), image) << image.width();
    }
    // A null image yields no bytes at all, rather than a PNG without pixels.
    EXPECT_TRUE(inventory_io::encodeTablePng(QImage()).isEmpty());
}

TEST(InventoryIoTableImage, GeometryRowLimitAndClippedCells)
{
    json::array headers;
    for (const char *header : {"成色", "颜色", "型号", "状态"}) // 72 + 80 + 96 + 52 = 300
        headers.push_back(header);
    json::array rows;
    // One row more than the picture draws, which is the smallest table that needs the notice.
    for (int i = 0; i < 61; ++i)
        rows.push_back(json::array{"abcdefghij", "x\ny", "", "在库", "extra"});
    json::object data;
    data["headers"] = headers;
    data["rows"] = rows;
    data["count"] = 61;
    data["filename"] = "库存.xlsx";
    const ExportPreviewData preview(data);
    const TableImagePlan plan = inventory_io::planTableImage(preview);
    EXPECT_EQ(plan.tableWidth(), 300);
    // The picture stays 720 wide although the table takes only 300 of it. The pixel size is twice
    // that, 1440, so the plan's measures are in units of two pixels.
    EXPECT_EQ(plan.width, 720);
    EXPECT_EQ(plan.pixelSize.width(), 1440);
    ASSERT_EQ(plan.rows.size(), 60);
    // One row shows the cell rules: ten letters are cut to seven and an ellipsis to fit the column
    // of 72, a line break becomes a space, an empty cell stays empty, and the fifth cell is
    // dropped because there are four headers.
    EXPECT_EQ(plan.rows.front(), (QStringList{QStringLiteral("abcdefg…"), QStringLiteral("x y"), QString(), QStringLiteral("在库")}));
    EXPECT_EQ(plan.notice, QStringLiteral("图中显示前 60 行，共 61 条；完整数据请打开 Excel"));
    // The 61 here is the sixty drawn rows and the header row, not the 61 rows of data. With the
    // notice's 22 included the sum is 102 + 2074 + 82 + 28 = 2286.
    EXPECT_EQ(plan.height, 22 * 0 + 16 + 72 + 14 + 34 * 61 + (20 * 2 + 20 + 22) + 28);
    const QByteArray png = inventory_io::renderTablePng(preview);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), plan.pixelSize);
    // Kept with the other pictures of the run for a look.
    test_shots::keep(image, QStringLiteral("inventory_io_table_image"));

    // Sixty rows of sixty: the same rows drawn, no notice and no room for one.
    json::array sixty(rows.begin(), rows.begin() + 60);
    // Changing data now does not disturb the results above, which are already computed; the new
    // plan is made from a fresh preview object.
    data["rows"] = sixty;
    data["count"] = 60;
    const TableImagePlan whole = inventory_io::planTableImage(ExportPreviewData(data));
    EXPECT_TRUE(whole.notice.isEmpty());
    // The same sixty rows are drawn, so the only difference is the notice's 22: 2286 - 22 = 2264.
    EXPECT_EQ(whole.height, plan.height - 22);
}

// The guide's lines open with their dot: in Uyghur each is a right-to-left paragraph, so the dot stands on the
// right also where the line's first word is Latin or a number ("· 2. WPS / Excel ..."); in Chinese they stay as
// written.
TEST_F(InventoryIoPageTest, TheGuideLinesStartOnTheReadingSide)
{
    InventoryIoPage *page = openOwnersPage();
    for (const char *language : {"zh", "ug"}) {
        // Comparing through string_view looks at the characters; two plain char pointers would be
        // compared by address.
        const bool uyghur = language == std::string_view("ug");
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        window->setLayoutDirection(uyghur ? Qt::RightToLeft : Qt::LeftToRight);
        page->setTab(2);
        ASSERT_EQ(page->tab(), 2);
        QStringList lines;
        for (int card = 0; card < 4; ++card)
            for (Text *line : child<QWidget>(QStringLiteral("inventoryIoGuide%1").arg(card))->findChildren<Text *>())
                if (line->sourceText().startsWith(u'·'))
                    lines << line->text();
        // The exact number guards the loop below, which would pass without checking anything if no
        // line were found. Lines are recognised by their source text, so the same ones are
        // collected in each language.
        ASSERT_EQ(lines.size(), 17) << language;
        for (const QString &line : lines) {
            EXPECT_EQ(line.isRightToLeft(), uyghur) << line.toStdString();
            // U+200F is the invisible right-to-left mark that may stand before the dot. It is
            // taken out of a copy, since remove changes the string it is called on.
            EXPECT_TRUE(QString(line).remove(QChar(0x200F)).startsWith(u'·')) << line.toStdString();
        }
        test_shots::keep(page, QStringLiteral("inventory_io_guide_%1").arg(language));
    }
}

// Each of the guide's lines gets the height its wrapped text takes, so that no line is drawn over the next: the
// text measured as the label paints it (its font, its width, the page's direction), in every language, in the
// dialog the settings open over a 1280 x 800 window. The grab is kept as the user sees it, once the page has
// laid itself out again after the language and its direction changed.
TEST_F(InventoryIoPageTest, TheGuideLinesKeepToTheirOwnRows)
{
    storeBoss();
    // The dialog's task ends only when it is closed at the bottom of the test, so it cannot be
    // awaited here.
    startDetached(showDesktopInventoryIoDialog(window.get()));
    InventoryIoPage *page = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Searched again on each attempt, because the page does not have to exist yet when the
        // waiting starts; the pointer found last is the one used afterwards.
        const QList<InventoryIoPage *> pages = window->findChildren<InventoryIoPage *>();
        page = pages.isEmpty() ? nullptr : pages.first();
        return page && page->isVisible() && page->summaryReady();
    }));
    for (const char *language : {"zh", "en", "ug"}) {
        SCOPED_TRACE(language);
        const bool uyghur = language == std::string_view("ug");
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        // As the application does: the dialog is a window of its own, which a direction set on its parent misses.
        QApplication::setLayoutDirection(uyghur ? Qt::RightToLeft : Qt::LeftToRight);
        page->setTab(2);
        // The layouts the new texts and direction ask for are posted; the screen runs them before it paints.
        QCoreApplication::sendPostedEvents();
        // Delivering the first batch can make widgets ask for another layout. This second pass
        // runs those requests, so the positions read below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        int wrapped = 0;
        for (int card = 0; card < 4; ++card) {
            QList<Text *> lines;
            for (Text *line : page->findChild<QWidget *>(QStringLiteral("inventoryIoGuide%1").arg(card))->findChildren<Text *>())
                if (line->sourceText().startsWith(u'·'))
                    lines << line;
            // Without a line the checks below would pass unseen, so an empty card counts as a
            // failure.
            ASSERT_FALSE(lines.isEmpty());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                Text *line = lines.at(i);
                const QRect room = line->contentsRect();
                // Nothing is painted; the tiny image only gives the painter a device to measure
                // text on.
                QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&device);
                painter.setFont(line->font());
                painter.setLayoutDirection(line->layoutDirection());
                // The width is the label's own, while the height of 10000 leaves room for any
                // number of wrapped lines, so the result is the height the text really needs.
                const QRect needed = painter.boundingRect(QRect(0, 0, room.width(), 10000),
                                                          int(line->alignment()) | Qt::TextWordWrap, line->text());
                EXPECT_GE(room.height(), needed.height()) << line->text().toStdString();
                // One and a half line heights separate a single line from two or more, with some
                // tolerance for rounding.
                if (needed.height() > 1.5 * line->fontMetrics().height())
                    ++wrapped;
                if (i > 0) {
                    EXPECT_LE(lines.at(i - 1)->geometry().bottom(), line->geometry().top()) << line->text().toStdString();
                }
            }
        }
        // Shows that the height check has met the hard case at least once; the Chinese lines are
        // allowed to fit on one row each.
        if (language != std::string_view("zh")) {
            EXPECT_GT(wrapped, 0) << "some line is long enough to wrap";
        }
        test_shots::keep(test_shots::screenOf(window.get()), QStringLiteral("inventory_io_guide_dialog_%1").arg(language));
    }
    // The direction belongs to the whole application, so leaving it right-to-left would carry over
    // into the tests that run later.
    QApplication::setLayoutDirection(Qt::LeftToRight);
    auto *dialog = window->findChild<DesktopBarrierDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // Waits until the page has gone along with its dialog, so that neither is left when the
    // fixture takes the window down.
    EXPECT_TRUE(waitUntil([&] { return window->findChildren<InventoryIoPage *>().isEmpty(); }));
}
