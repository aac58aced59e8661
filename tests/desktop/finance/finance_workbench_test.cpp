// The bookkeeping workbench against a scripted backend: loading the ledger and its totals, the record editor,
// the export, the debts and their actions.
#include "core/network/image_upload_client.h"
#include "core/routing/desktop_module_request.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/finance/desktop_partner_workbench.h"
#include "desktop/inventory_io/export_preview_nav.h"
#include "desktop/shell/desktop_module_registry.h"
#include "support/popup_menus.h"
#include "support/qstring_print.h"
#include "support/test_gate.h"
#include "support/visible_widgets.h"
#include "support/widget_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

// Declared at global scope on purpose: inside the unnamed namespace below, the same line would
// declare a different function and the call would not link.
void registerFinanceModules(DesktopModuleRegistry &modules);

namespace {
namespace finance_workbench_test {

// Wraps the data in a successful reply with status 200. The text is pasted in as it is, so it has
// to be valid JSON itself, such as "[]" or "{}".
TestBackend::Response ok(std::string_view data)
{
    return {200, R"({"success":true,"message":"ok","data":)" + std::string(data) + "}"};
}

// A test scripts the backend's routes, creates a workbench with make() and then acts on it through
// its methods or its widgets. Registering a route again replaces the earlier answer, which is how
// tests change the backend halfway.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The pending query lives outside the workbenches; one left by an earlier test would be
        // taken over by the first workbench created here.
        DesktopModuleRequest::resetForTesting();
        // This id comes back as user_id in the body of a delete request.
        storeBoss("12");
        // Successful but empty answers to the reads a workbench starts with, so a test scripts
        // only the routes it is about.
        backend.on("GET", "/api/get-finance-list.php", ok(R"({"days":[]})"));
        backend.on("GET", "/api/get-finance-stats.php", ok(R"({"total_income":0,"total_expense":0})"));
        backend.on("GET", "/api/get-debts-simple.php", ok("[]"));
    }
    void TearDown() override
    {
        // The upload road is set through a static call and would carry over into later tests if it
        // were not taken out here.
        AppImageUploadClient::setRoadForTesting({});
        WidgetFixture::TearDown();
    }

    // Creates a workbench, shows it over the whole window and waits until its list has loaded. The
    // totals are not awaited, so a test that reads them has to wait for isStatsLoading() itself.
    DesktopFinanceWorkbench *make(DesktopFinanceMode mode, DesktopFinanceHooks hooks = {})
    {
        // Unless the test brings its own clock, the time is fixed: the current month is February
        // 2024, and a new record is dated 2024-02-10.
        if (!hooks.now)
            hooks.now = [] { return QDateTime(QDate(2024, 2, 10), QTime(9, 30)); };
        auto *workbench = new DesktopFinanceWorkbench(mode, 1, true, false, hooks, window.get());
        workbench->setGeometry(window->rect());
        workbench->show();
        // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(waitUntil([&] { return !workbench->isLoading(); }));
        return workbench;
    }

    // Confirms the open question dialog and returns its message.
    QString confirm()
    {
        QString message;
        // The dialog belongs to a task that is already running, so its button is looked for among
        // all widgets until it shows.
        EXPECT_TRUE(waitUntil([&] {
            for (auto *button : QApplication::allWidgets())
                if (button->objectName() == QLatin1String("appDialogConfirm") && button->isVisible()) {
                    // Read before the click, which may take the dialog and its labels away.
                    for (auto *label : button->window()->findChildren<QLabel *>(QStringLiteral("appDialogMessage")))
                        message = label->text();
                    static_cast<QPushButton *>(button)->click();
                    return true;
                }
            return false;
        }));
        return message;
    }

    // Whether the toast `text` shows within the wait (toasts vanish by themselves, so watch from the action on).
    static bool toastShown(const QString &text)
    {
        // Remembers each different text while polling, so that a failed wait can print which
        // toasts came up instead of the expected one.
        QStringList seen;
        const bool shown = waitUntil([&] {
            if (AppToast::visible() && !seen.contains(AppToast::visible()->text))
                seen << AppToast::visible()->text;
            return seen.contains(text);
        });
        if (!shown)
            qWarning() << "toasts seen:" << seen;
        return shown;
    }
};

} // namespace finance_workbench_test
} // namespace

using FinanceWorkbench = finance_workbench_test::Fixture;

TEST_F(FinanceWorkbench, LedgerLoadsAMonthPagesInNewRecordsAndTakesTheStatisticsTotals)
{
    json::array days;
    // 30 groups make a full page, and their records add up to 30 x 10 = 300, a sum that differs
    // from the statistics on purpose.
    for (int i = 0; i < 30; ++i)
        days.push_back(json::object{{"date", "2024-02-01"},
                                    {"records", json::array{json::object{{"id", i}, {"type", "income"}, {"amount", 10}}}}});
    backend.on("GET", "/api/get-finance-list.php", finance_workbench_test::ok(toJsonBytes(json::object{{"days", days}}).toStdString()));
    backend.on("GET", "/api/get-finance-stats.php", finance_workbench_test::ok(R"({"total_income":"1,200.50","total_expense":-300})"));
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    // Waits for the value as well as the flag: the figure has to move from the page's 300 to the
    // 1200.5 of the statistics.
    ASSERT_TRUE(waitUntil([&] { return !workbench->isStatsLoading() && workbench->incomeTotal() == 1200.5; }));
    // The period totals read "¥" and the amount's own text, its sign included.
    EXPECT_EQ(workbench->findChild<QLabel *>("financeExpenseTotal")->text(), "¥-300");
    const auto stats = backend.requestsTo("/api/get-finance-stats.php");
    // The period "all" has no range of its own, so the statistics are asked for with the widest
    // dates.
    EXPECT_EQ(stats.front().queryValue("start_date"), "1000-01-01");
    EXPECT_EQ(stats.front().queryValue("end_date"), "9999-12-31");
    EXPECT_EQ(workbench->findChild<QLabel *>("financeIncomeTotal")->text(), "¥1200.50");
    EXPECT_TRUE(workbench->hasMore());
    // One full page has been read, so the counter stands at the next one.
    EXPECT_EQ(workbench->page(), 2);

    // Forgets the requests of the first load, so that the month's single list request can be
    // counted.
    backend.clearRequests();
    runTask(workbench->setPeriodMode("month"));
    const auto lists = backend.requestsTo("/api/get-finance-list.php");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].queryValue("limit"), "100");
    EXPECT_EQ(lists[0].queryValue("start_date"), "2024-02-01");
    EXPECT_EQ(lists[0].queryValue("end_date"), "2024-02-29");
    EXPECT_EQ(workbench->periodLabel(), "2024年02月");

    // A further page that repeats ids adds only the new ones; 29 groups end the paging.
    json::array more;
    // Ids 25 to 53 make 29 groups. Five of them, 25 to 29, are already in the list and 24 are new,
    // so the ledger ends with 30 + 24 = 54 records.
    for (int i = 25; i < 54; ++i)
        more.push_back(json::object{{"date", "2024-02-02"},
                                    {"records", json::array{json::object{{"id", i}, {"type", "expense"}, {"amount", 1}}}}});
    backend.on("GET", "/api/get-finance-list.php", finance_workbench_test::ok(toJsonBytes(json::object{{"days", more}}).toStdString()));
    // With false the load goes on to the next page and keeps the rows already there.
    runTask(workbench->load(false));
    EXPECT_EQ(workbench->items().size(), 54u);
    EXPECT_FALSE(workbench->hasMore());
}

// The statistics of the first load are still on their way when a reload replaces them and then
// fails. Their late reply has to be dropped, yet the spinner must not wait for it for ever.
TEST_F(FinanceWorkbench, StatisticsSpinnerStopsWhenTheReloadThatSupersededItFails)
{
    backend.on("GET", "/api/get-finance-list.php", finance_workbench_test::ok(R"({"days":[{"date":"2024-02-01","records":[{"id":1,"amount":5}]}]})"));
    // This reply is held back, so the list finishes first and the test can act while the
    // statistics are still loading.
    backend.on("GET", "/api/get-finance-stats.php",
               TestBackend::Response{200, R"({"success":true,"data":{"total_income":1}})", "application/json", {}, 600});
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    ASSERT_TRUE(waitUntil([&] { return workbench->isStatsLoading(); }));
    // From here on the list fails, while the slow statistics request is still open.
    backend.on("GET", "/api/get-finance-list.php", TestBackend::Response{500, R"({"success":false,"message":"坏了"})"});
    ApiClient::instance().clearCache(QStringLiteral("/api/get-finance-list.php")); // no stale copy to fall back on
    runTask(workbench->load(true, true));
    EXPECT_TRUE(workbench->error().has_value());
    // The superseded statistics reply arrives and is dropped.
    ASSERT_TRUE(waitUntil([&] { return backend.answeredTo("/api/get-finance-stats.php") == backend.countTo("/api/get-finance-stats.php") && backend.idle(); }));
    settleEvents();
    EXPECT_FALSE(workbench->isStatsLoading());
    // The failed reload also leaves no rows of the load before it.
    EXPECT_EQ(workbench->items().size(), 0u);
}

TEST_F(FinanceWorkbench, AFailedFirstPageIsSaidOnceWithItsRetryAndShowsNoTotals)
{
    backend.on("GET", "/api/get-finance-list.php", TestBackend::Response{500, R"({"success":false,"message":"坏了"})"});
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    ASSERT_TRUE(workbench->error().has_value());
    settleEvents();
    auto *error = workbench->findChild<QLabel *>("financeListError");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisible());
    // The list shows the same text that error() holds, and the footer stays blank, so the failure
    // is told in one place.
    EXPECT_EQ(error->text(), *workbench->error());
    EXPECT_EQ(workbench->findChild<QLabel *>("financeFooter")->text(), "");
    // The button that otherwise loads more serves as the retry.
    auto *retry = workbench->findChild<QPushButton *>("financeLoadMore");
    EXPECT_TRUE(retry->isVisible() && retry->isEnabled());
    // Dashes mean that the totals are not known. A known total of zero reads "¥0", as the end of
    // this test shows.
    for (const char *total : {"financeExpenseTotal", "financeIncomeTotal"})
        EXPECT_EQ(workbench->findChild<QLabel *>(total)->text(), "--") << total;

    // The retry that succeeds brings the figures.
    backend.on("GET", "/api/get-finance-list.php",
               finance_workbench_test::ok(R"({"days":[{"date":"2024-02-01","records":[{"id":1,"type":"income","amount":5}]}]})"));
    retry->click();
    // The totals follow the list on a request of their own, so both have to finish before the
    // figures are read.
    ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && !workbench->isStatsLoading() && !workbench->error(); }));
    settleEvents();
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(workbench->findChild<QLabel *>("financeExpenseTotal")->text(), "¥0");
}

// A pending query waits until a workbench that can use it takes it. The ledger passes over a debt
// query, and the debts workbench consumes it.
TEST_F(FinanceWorkbench, QueryTakeOverLeavesADebtQueryForTheDebtsAndShowsTheCategory)
{
    DesktopModuleRequest::setPendingFinanceQuery({{"type", "debt"}});
    DesktopFinanceWorkbench *ledger = make(DesktopFinanceMode::finance);
    // The ledger ignores the debt query and opens with its default period.
    EXPECT_EQ(ledger->period().mode, "all");
    EXPECT_TRUE(DesktopModuleRequest::pendingFinanceQuery().has_value());
    DesktopFinanceWorkbench *debts = make(DesktopFinanceMode::debt);
    EXPECT_EQ(debts->section(), FinanceSection::debt);
    EXPECT_FALSE(DesktopModuleRequest::pendingFinanceQuery().has_value());

    // The ledger is already open this time. The new refresh token in the next call makes it look
    // at the pending query.
    DesktopModuleRequest::setPendingFinanceQuery({{"category", "other_expense"}});
    ledger->updateModuleArgs({.refreshToken = 2, .isActive = true});
    ASSERT_TRUE(waitUntil([&] { return !ledger->isLoading(); }));
    // The query names a category but no dates, so the period becomes the clock's current month.
    EXPECT_EQ(ledger->period().mode, "month");
    EXPECT_EQ(ledger->period().month, 2);
    // The query brought only the code, so the line shows the category's own name. It also says
    // that the totals above cover the whole period and not just this category.
    EXPECT_EQ(ledger->findChild<QLabel *>("financeCategoryLine")->text(), "当前分类：其他支出 · 上方为所选期间的全部收支汇总");
    EXPECT_EQ(backend.requestsTo("/api/get-finance-list.php").back().queryValue("category"), "other_expense");
}

TEST_F(FinanceWorkbench, RecordEditorSavesTwoDecimalsAndTrimmedNotes)
{
    // With a single expense category the editor needs no click on a tile: the first one is chosen
    // by itself, and the body below has to carry it.
    backend.on("GET", "/api/get-finance-categories.php", finance_workbench_test::ok(R"({"expense":[{"code":"rent","name":"房租"}]})"));
    backend.on("POST", "/api/add-finance-record.php", finance_workbench_test::ok("{}"));
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    startDetached(workbench->showAddFinanceDialog());
    auto *amount = waitForVisibleWidget<QLineEdit>("financeEditorAmount");
    ASSERT_NE(amount, nullptr);
    // The categories arrive with a reply of their own; saving is tried only once there is one to
    // choose.
    ASSERT_NE(waitForVisibleWidget<QPushButton>("financeCategory_rent"), nullptr);
    QTest::keyClicks(amount, "5");
    // A note of nothing but blanks has to be sent as an empty text.
    waitForVisibleWidget<QPlainTextEdit>("financeEditorNotes")->setPlainText("   ");
    auto *save = waitForVisibleWidget<QPushButton>("financeEditorSave");
    ASSERT_TRUE(save->isEnabled());
    save->click();
    EXPECT_TRUE(toastShown("添加成功"));
    ASSERT_EQ(backend.countTo("/api/add-finance-record.php"), 1);
    const json::object body = bodyOf(backend.requestsTo("/api/add-finance-record.php").front());
    // The amount is sent as text with two decimals, so a typed "5" becomes "5.00".
    EXPECT_EQ(valueText(body.at("amount")), "5.00");
    EXPECT_EQ(valueText(body.at("notes")), "");
    EXPECT_EQ(valueText(body.at("type")), "expense");
    EXPECT_EQ(valueText(body.at("category")), "rent");
    // The date is the one the fixed clock gives.
    EXPECT_EQ(valueText(body.at("record_date")), "2024-02-10");
}

TEST_F(FinanceWorkbench, ExportSendsOnlyTheFiltersInForceAndWarnsOfATruncatedFile)
{
    backend.on("POST", "/api/export-finance.php", finance_workbench_test::ok(R"({"content_base64":"UEsDBA==","truncated":true})"));
    QString toastAtPreview;
    DesktopFinanceHooks hooks;
    // Takes the place of the preview and notes the toast on show at the moment it opens, which
    // proves that the warning comes before the preview. The captured locals stay valid because
    // runTask() waits for the export to end.
    hooks.openExportPreview = [&](QWidget *, bool asDialog, json::object data) -> QCoro::Task<void> {
        EXPECT_TRUE(asDialog);
        EXPECT_EQ(valueText(data.at("content_base64")), "UEsDBA==");
        toastAtPreview = AppToast::visible() ? AppToast::visible()->text : QString();
        co_return;
    };
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance, hooks);
    runTask(workbench->exportLedger());
    const json::object body = bodyOf(backend.requestsTo("/api/export-finance.php").front());
    // No filter is set, so only the five fixed members are sent: type, format, as_json, limit and
    // preview_limit.
    EXPECT_EQ(body.size(), 5u);
    // The reply gives no row count, so the text names 0 rows.
    EXPECT_EQ(toastAtPreview, "已截断至前 0 条（上限 3000）");
    EXPECT_FALSE(workbench->isExporting());

    // Without a file the preview does not open.
    backend.on("POST", "/api/export-finance.php", finance_workbench_test::ok(R"({"content_base64":""})"));
    // A marker that the hook would overwrite; if it is still there afterwards, the preview was not
    // opened.
    toastAtPreview = "none";
    runTask(workbench->exportLedger());
    EXPECT_EQ(toastAtPreview, "none");
    EXPECT_TRUE(AppToast::visible()->text.contains("导出内容为空"));
}

TEST_F(FinanceWorkbench, DebtsCountStatusesAndMarkingAPaidDebtSendsPending)
{
    // Only " paid " counts as paid, since the status is trimmed but its case matters. The three
    // others are owed: "PAID" has no amount and adds 0, so the sum is 300 + 12.5 = 312.50.
    backend.on("GET", "/api/get-debts-simple.php", finance_workbench_test::ok(R"([{"id":1,"status":" paid ","amount":5},{"id":2,"status":"PAID"},
        {"id":3,"status":"pending","amount":"¥300"},{"id":4,"amount":"12.5"}])"));
    backend.on("POST", "/api/debt-update-simple.php", finance_workbench_test::ok("{}"));
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::debt);
    EXPECT_EQ(workbench->paidCount(), 1);
    EXPECT_EQ(workbench->unpaidCount(), 3);
    EXPECT_EQ(workbench->unpaidAmount(), "312.50");
    EXPECT_EQ(workbench->findChild<QLabel *>("debtUnpaidAmount")->text(), "¥312.50");

    // The first row is the paid one, so the question asks about marking it as not paid and the
    // request carries "pending".
    startDetached(workbench->toggleDebtStatus(workbench->items().front().as_object()));
    EXPECT_EQ(confirm(), "确定要标记为\"未还清\"吗？");
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/debt-update-simple.php") == 1; }));
    const json::object body = bodyOf(backend.requestsTo("/api/debt-update-simple.php").front());
    EXPECT_EQ(valueText(body.at("status")), "pending");
    EXPECT_EQ(valueText(body.at("id")), "1");
    // The second list request is the reload that follows the update.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-debts-simple.php") == 2; }));
}

TEST_F(FinanceWorkbench, DebtEditorUploadsPhotosAndSavesTheRoundedAmount)
{
    QTemporaryDir files;
    // The picker hook below hands over these two files, and the upload road tells them apart by
    // name.
    for (const char *name : {"good.png", "bad.png"}) {
        QFile file(files.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    // The photos live on the test backend (a scheme-less address, as the upload service may answer, becomes
    // HTTPS): no picture goes to a host outside this machine.
    const std::string host = QUrl(backend.baseUrl()).authority().toStdString();
    // Replaces the upload itself. The refused file is answered with status 200 and success false,
    // so the editor has to judge the reply's content and not only its status.
    AppImageUploadClient::setRoadForTesting([host](PreparedUploadImage image, json::object, int) -> QCoro::Task<AppImageUploadResult> {
        if (image.filename.contains("bad"))
            co_return AppImageUploadResult(200, json::object{{"success", false}, {"message", "拒绝"}});
        co_return AppImageUploadResult(
            200, json::object{{"success", true}, {"data", json::object{{"url", "//" + host + "/new.png"}}}});
    });
    backend.on("POST", "/api/update-debt.php", finance_workbench_test::ok("{}"));
    int pickLimit = 0;
    DesktopFinanceHooks hooks;
    hooks.pickImages = [&](QWidget *, int limit) -> QCoro::Task<QList<AppPickedImage>> {
        pickLimit = limit;
        co_return QList<AppPickedImage>{{{files.filePath("good.png"), "good.png"}}, {{files.filePath("bad.png"), "bad.png"}}};
    };
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::debt, hooks);
    // The four photos the debt already has are given as one text with commas, one of the forms in
    // which photos are stored.
    std::string images;
    for (const char *name : {"1", "2", "3", "4"})
        images += (images.empty() ? "" : ",") + backend.baseUrl().toStdString() + "/" + name + ".png";
    const json::object debt{{"id", 9},          {"name", "张三"},    {"phone", "13912345678"},
                            {"amount", "12.3456"}, {"images", images}};
    startDetached(workbench->showAddDebtDialog(debt));
    auto *add = waitForVisibleWidget<QPushButton>("debtEditorAddPhoto");
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_TRUE(toastShown("已上传1张，失败1张"));
    // Four photos leave room for two more, so the picker has to be told 2 and not the editor's
    // full limit of 6.
    EXPECT_EQ(pickLimit, 2);
    auto *editor = waitForVisibleWidget<QWidget>("debtEditor");
    // Only the accepted file is added: 4 + 1 = 5.
    EXPECT_EQ(editor->findChildren<QWidget *>("debtEditorPhoto").size(), 5);
    waitForVisibleWidget<QPushButton>("debtEditorSave")->click();
    EXPECT_TRUE(toastShown("更新成功"));
    ASSERT_EQ(backend.countTo("/api/update-debt.php"), 1);
    const json::object body = bodyOf(backend.requestsTo("/api/update-debt.php").front());
    // The amount goes out as a number, with 12.3456 rounded to two decimals.
    EXPECT_DOUBLE_EQ(body.at("amount").to_number<double>(), 12.35);
    EXPECT_EQ(body.at("images").as_array().size(), 5u);
    // The new photo comes last, and its address without a scheme has become https.
    EXPECT_EQ(valueText(body.at("images").as_array().back()), QString::fromStdString("https://" + host + "/new.png"));
}

TEST_F(FinanceWorkbench, TheShellBuildsEachModeOnceAndStartsItWithTheFirstArguments)
{
    // The registry is shared by the whole process, so it is emptied before and after the test to
    // keep the registrations apart.
    DesktopModuleRegistry::instance().resetForTesting();
    registerFinanceModules(DesktopModuleRegistry::instance());
    QWidget *page = DesktopModuleRegistry::instance().buildWorkbench("debts", window.get());
    auto *debts = qobject_cast<DesktopFinanceWorkbench *>(page);
    ASSERT_NE(debts, nullptr);
    EXPECT_EQ(debts->mode(), DesktopFinanceMode::debt);
    // Gives a request that is sent too early the time to show up. A workbench built by the shell
    // must not load before it gets its first arguments.
    pumpEvents(50);
    EXPECT_EQ(backend.countTo("/api/get-debts-simple.php"), 0);
    debts->updateModuleArgs({.refreshToken = 1, .isActive = true});
    ASSERT_TRUE(waitUntil([&] { return !debts->isLoading(); }));
    EXPECT_EQ(backend.countTo("/api/get-debts-simple.php"), 1);
    // Customers and suppliers share one workbench class, so the kind has to be checked as well as
    // the type.
    for (const auto &[moduleId, kind] : {std::pair{"customers", PartnerKind::customer}, std::pair{"suppliers", PartnerKind::supplier}}) {
        auto *partners = qobject_cast<DesktopPartnerWorkbench *>(DesktopModuleRegistry::instance().buildWorkbench(moduleId, window.get()));
        ASSERT_NE(partners, nullptr) << moduleId;
        EXPECT_EQ(partners->kind(), kind) << moduleId;
    }
    DesktopModuleRegistry::instance().resetForTesting();
}

TEST_F(FinanceWorkbench, AnAutomaticRecordOffersNeitherEditNorDelete)
{
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    // The mark comes as the text "yes" here and as the number 1 further down; both have to be
    // understood.
    startDetached(workbench->showDetail(json::object{{"id", 1}, {"type", "income"}, {"amount", 12.5}, {"is_auto", "yes"}}));
    auto *dialog = waitForVisibleWidget<QWidget>("financeDetailDialog");
    ASSERT_NE(dialog, nullptr);
    QStringList actions;
    // The action buttons are known by the start of their object name. Their "zh" property is read
    // in place of the visible text, which depends on the language.
    for (auto *button : dialog->findChildren<QPushButton *>())
        if (button->objectName().startsWith("detailAction_"))
            actions << button->property("zh").toString();
    EXPECT_EQ(actions, QStringList{"关闭"});
    EXPECT_EQ(dialog->findChild<QLabel *>("detailAmount")->text(), "+¥12.50");
    // No question is answered here: the refusal has to come before the dialog, or runTask() would
    // be left waiting for a click.
    runTask(workbench->deleteRecord(json::object{{"id", 1}, {"is_auto", 1}}));
    EXPECT_EQ(AppToast::visible()->text, "系统自动记账不可删除");
}

// Nothing closes the editor while its save runs: the record is booked once, and the toast and the reload follow.
TEST_F(FinanceWorkbench, NothingClosesTheEditorWhileItsSaveRuns)
{
    // Each entry tries one way of closing the editor. The press goes to the editor's own corner at
    // (3, 3), so its window has to reach beyond the panel that holds the fields.
    const struct {
        const char *way;
        std::function<void(QWidget *editor)> close;
    } ways[] = {
        {"a press outside", [](QWidget *editor) { QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(3, 3)); }},
        {"Escape", [](QWidget *editor) { QTest::keyClick(editor, Qt::Key_Escape); }},
        {"the close cross", [](QWidget *editor) {
             auto *cross = editor->findChild<QPushButton *>("desktopDialogClose");
             ASSERT_NE(cross, nullptr);
             // The cross is disabled during the save, so neither the mouse press nor click() has
             // an effect on it.
             EXPECT_FALSE(cross->isEnabled());
             QTest::mouseClick(cross, Qt::LeftButton);
             cross->click();
         }},
    };
    backend.on("GET", "/api/get-finance-categories.php", finance_workbench_test::ok(R"({"expense":[{"code":"rent","name":"房租"}]})"));
    // The reply is held back, which leaves time to try closing the editor while the save is under
    // way.
    backend.on("POST", "/api/add-finance-record.php",
               TestBackend::Response{200, R"({"success":true,"data":{}})", "application/json", {}, 600});
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        // The counts below are per round, so the requests of the round before have to go.
        backend.clearRequests();
        startDetached(workbench->showAddFinanceDialog());
        auto *amount = waitForVisibleWidget<QLineEdit>("financeEditorAmount");
        ASSERT_NE(amount, nullptr);
        ASSERT_NE(waitForVisibleWidget<QPushButton>("financeCategory_rent"), nullptr);
        QTest::keyClicks(amount, "8");
        // Tracks the editor's window and turns null if it is deleted, so the checks below never
        // touch a dead widget.
        QPointer<QWidget> editor = amount->window();
        waitForVisibleWidget<QPushButton>("financeEditorSave")->click();
        // The save counts as running only once its request has reached the backend; an earlier
        // attempt would test an idle editor.
        ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/add-finance-record.php") == 1; }));
        way.close(editor);
        pumpEvents(20);
        EXPECT_TRUE(editor && editor->isVisible());
        EXPECT_TRUE(toastShown("添加成功")); // the save still ends with its toast and reload
        EXPECT_TRUE(waitUntil([&] { return backend.countTo("/api/get-finance-list.php") >= 1; }));
        // After the reply the editor closes by itself.
        EXPECT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
        // Counted at the very end, so a second save set off by the closing attempt would show.
        EXPECT_EQ(backend.countTo("/api/add-finance-record.php"), 1);
        // The next round waits for the same text and must not find this round's toast.
        AppToast::dismiss();
    }
}

// The note field grows with its text from one line to two and then keeps its height. The lines
// beyond that scroll out of view but are still saved.
TEST_F(FinanceWorkbench, TheRecordNoteTakesOneOrTwoLines)
{
    backend.on("GET", "/api/get-finance-categories.php", finance_workbench_test::ok(R"({"expense":[{"code":"rent","name":"房租"}]})"));
    backend.on("POST", "/api/add-finance-record.php", finance_workbench_test::ok("{}"));
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    startDetached(workbench->showAddFinanceDialog());
    auto *notes = waitForVisibleWidget<QPlainTextEdit>("financeEditorNotes");
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(waitForVisibleWidget<QPushButton>("financeCategory_rent"), nullptr);
    // The height is measured once the layout has settled; every later height is compared with this
    // one.
    pumpEvents(20);
    const int oneLine = notes->height();
    notes->setFocus();
    notes->insertPlainText("房租");
    pumpEvents(20);
    EXPECT_EQ(notes->height(), oneLine);
    // Return has to start a new line in the note and must not save the record.
    QTest::keyClick(notes, Qt::Key_Return);
    notes->insertPlainText("三月");
    pumpEvents(20);
    const int twoLines = notes->height();
    EXPECT_GT(twoLines, oneLine);
    QTest::keyClick(notes, Qt::Key_Return);
    notes->insertPlainText("押一付三");
    pumpEvents(20);
    EXPECT_EQ(notes->height(), twoLines) << "a third line scrolls within two";
    QTest::keyClicks(waitForVisibleWidget<QLineEdit>("financeEditorAmount"), "3000");
    waitForVisibleWidget<QPushButton>("financeEditorSave")->click();
    ASSERT_TRUE(toastShown("添加成功"));
    const json::object body = bodyOf(backend.requestsTo("/api/add-finance-record.php").front());
    // All three lines are sent with their line breaks, although only two fit into the field.
    EXPECT_EQ(valueText(body.at("notes")), "房租\n三月\n押一付三");
}

TEST_F(FinanceWorkbench, APressOutsideDoesNotCloseTheDebtEditorWhileItsPhotosUpload)
{
    QTemporaryDir files;
    QFile file(files.filePath("proof.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    // The upload runs until the test has pressed outside the editor.
    const auto uploading = std::make_shared<TestGate>();
    // Set when the upload road is entered, so the test knows that the upload is running. It is
    // shared with the road, which the static setter keeps.
    const auto roadStarted = std::make_shared<bool>(false);
    // The editor shows the uploaded photo: it lives on the test backend, never on a host outside this machine.
    const std::string photo = backend.baseUrl().toStdString() + "/p.png";
    AppImageUploadClient::setRoadForTesting([uploading, roadStarted, photo](PreparedUploadImage, json::object, int) -> QCoro::Task<AppImageUploadResult> {
        const std::shared_ptr<TestGate> gate = uploading; // the frame's own copy: the road may be replaced meanwhile
        *roadStarted = true;
        co_await gate->passed();
        co_return AppImageUploadResult(200, json::object{{"success", true}, {"data", json::object{{"url", photo}}}});
    });
    DesktopFinanceHooks hooks;
    hooks.pickImages = [&](QWidget *, int) -> QCoro::Task<QList<AppPickedImage>> {
        co_return QList<AppPickedImage>{{{files.filePath("proof.png"), "proof.png"}}};
    };
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::debt, hooks);
    startDetached(workbench->showAddDebtDialog());
    auto *add = waitForVisibleWidget<QPushButton>("debtEditorAddPhoto");
    ASSERT_NE(add, nullptr);
    // The editor may be deleted when it closes at the end, and this pointer then turns null.
    QPointer<QWidget> editor = add->window();
    add->click();
    // A press before this point could hit an editor that is still idle and close it for good
    // reason.
    ASSERT_TRUE(waitUntil([&] { return *roadStarted; }));
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(3, 3));
    // Lets a wrongly started closing take effect before visibility is checked.
    settleEvents();
    EXPECT_TRUE(editor->isVisible());
    // Only now can the upload end, which makes the editor idle again.
    uploading->open();
    ASSERT_TRUE(toastShown("已上传1张图片"));
    EXPECT_EQ(editor->findChildren<QWidget *>("debtEditorPhoto").size(), 1);
    QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(3, 3)); // idle again: a press outside closes it
    ASSERT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
}

// Deleting a ledger record: confirmed, posted with the record's and the user's ids; a success is told and the
// ledger reloads without it, a refusal is told and nothing reloads.
TEST_F(FinanceWorkbench, DeletingARecordPostsItsIdThenReloadsWithoutIt)
{
    // The second case leaves the record in place: the backend's reason is added to the toast, and
    // the row stays in the list.
    const struct {
        bool refused;
        const char *toast;
        std::size_t rowsAfter;
    } cases[] = {
        {false, "删除成功", 0},
        {true, "删除失败：记录已锁定", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toast);
        // Links the two routes below: the delete sets it and the next list request reads it. Both
        // handlers hold a share, because the backend keeps them beyond this block.
        auto deleted = std::make_shared<std::atomic_bool>(false);
        backend.on("GET", "/api/get-finance-list.php", [deleted](const TestBackend::Request &) {
            return finance_workbench_test::ok(*deleted ? R"({"days":[]})"
                                                       : R"({"days":[{"date":"2024-02-09","records":[
                                                             {"id":41,"type":"expense","amount":"80.00","category":"rent"}]}]})");
        });
        // The refusal is copied into the handler, which therefore does not depend on the loop's
        // case.
        backend.on("POST", "/api/delete-finance-record.php", [deleted, refused = c.refused](const TestBackend::Request &) {
            if (refused)
                return TestBackend::json(R"({"success":false,"message":"记录已锁定"})");
            *deleted = true;
            return finance_workbench_test::ok("{}");
        });
        DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
        ASSERT_EQ(workbench->items().size(), 1u);
        backend.clearRequests();
        // The task is kept and not detached, so that the test can wait for its end. It runs by
        // itself up to the question, which confirm() then answers.
        QCoro::Task<void> removing = workbench->deleteRecord(workbench->items().front().as_object());
        // The record has no category name, so the question shows its code, and "80.00" is
        // shortened to the plain ¥80.
        EXPECT_EQ(confirm(), "确定删除记账记录「rent ¥80」吗？");
        EXPECT_TRUE(toastShown(c.toast));
        // The task has to end before the requests are counted, since a reload belongs to it.
        runTask(std::move(removing));
        const auto posts = backend.requestsTo("/api/delete-finance-record.php");
        ASSERT_EQ(posts.size(), 1u);
        const json::object body = bodyOf(posts.front());
        EXPECT_EQ(valueText(body.at("id")), "41");
        EXPECT_EQ(valueText(body.at("user_id")), "12");
        // The requests of the first load were cleared, so a success leaves exactly one list
        // request and a refusal none.
        EXPECT_EQ(backend.countTo("/api/get-finance-list.php"), c.refused ? 0 : 1);
        EXPECT_EQ(workbench->items().size(), c.rowsAfter);
        delete workbench;
        AppToast::dismiss();
    }
}

// A category request that fails, or answers without a usable category of the type, leaves the editor with the
// built-in list of the type, its first entry chosen - whatever the record being edited had.
TEST_F(FinanceWorkbench, TheEditorFallsBackToTheBuiltInCategoriesOfItsType)
{
    // The replies fail in different ways: an error status, a list whose only entry has no code
    // next to an income that is no list, and a body that is not JSON at all. The last case edits
    // an income, so it also shows that the built-in list follows the record's type.
    const struct {
        const char *why;
        TestBackend::Response reply;
        std::optional<json::object> initial;
        QStringList codes;
    } cases[] = {
        {"a failed request", TestBackend::json(R"({"success":false,"message":"维护中"})", 404), std::nullopt,
         {"purchase", "rent", "utility", "salary", "other_expense"}},
        {"no usable category", finance_workbench_test::ok(R"({"expense":[{"name":"无代码"}],"income":"none"})"),
         std::nullopt, {"purchase", "rent", "utility", "salary", "other_expense"}},
        {"an edited income whose category is gone", TestBackend::json("not json", 200),
         json::object{{"id", 9}, {"type", "income"}, {"category", "old_code"}, {"amount", "20"}},
         {"sale_profit", "repair_income", "other_income"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        backend.on("GET", "/api/get-finance-categories.php", c.reply);
        // Both save routes are scripted, because a new record is added while an edited one is
        // updated.
        backend.on("POST", "/api/add-finance-record.php", finance_workbench_test::ok("{}"));
        backend.on("POST", "/api/update-finance-record.php", finance_workbench_test::ok("{}"));
        backend.clearRequests();
        DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
        startDetached(workbench->showAddFinanceDialog(c.initial));
        // The built-in tiles appear only after the category reply, so the first expected one is
        // awaited.
        auto *first = waitForVisibleWidget<QPushButton>(QStringLiteral("financeCategory_") + c.codes.front());
        ASSERT_NE(first, nullptr);
        QPointer<QWidget> editor = first->window();
        QStringList codes;
        QList<QPushButton *> tiles = first->parentWidget()->findChildren<QPushButton *>();
        // findChildren() does not follow the layout, so the tiles are sorted from top to bottom
        // and then from left to right, as a user reads them.
        std::sort(tiles.begin(), tiles.end(), [](QPushButton *a, QPushButton *b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        for (QPushButton *tile : tiles)
            codes << tile->property("code").toString();
        EXPECT_EQ(codes, c.codes);
        EXPECT_FALSE(AppToast::visible().has_value()) << "a fallback is not told";
        auto *amount = waitForVisibleWidget<QLineEdit>("financeEditorAmount");
        // The edited record brings its own amount of 20; only a new record needs one to be typed.
        if (amount->text().isEmpty())
            QTest::keyClicks(amount, "5");
        waitForVisibleWidget<QPushButton>("financeEditorSave")->click();
        // The two counts are added up, so one wait serves new and edited records alike; the next
        // lines check that the right route was used.
        ASSERT_TRUE(waitUntil([&] {
            return backend.countTo("/api/add-finance-record.php") + backend.countTo("/api/update-finance-record.php") == 1;
        }));
        const auto posts = backend.requestsTo(c.initial ? "/api/update-finance-record.php" : "/api/add-finance-record.php");
        ASSERT_EQ(posts.size(), 1u);
        // For the edited income this has to be "sale_profit": its "old_code" is not in the list
        // any more and must not be sent.
        EXPECT_EQ(valueText(bodyOf(posts.front()).at("category")), c.codes.front());
        // The editor has to be closed before the workbench that opened it is deleted.
        ASSERT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
        delete workbench;
        AppToast::dismiss();
    }
}

// The ledger's two filter menus pop up without a loop of their own: a dismissal keeps the filter, an entry
// applies it, and a workbench closed while a menu is open takes the menu with it.
TEST_F(FinanceWorkbench, TheLedgerFilterMenusApplyAChoiceAndIgnoreADismissal)
{
    DesktopFinanceWorkbench *workbench = make(DesktopFinanceMode::finance);
    auto *typeButton = workbench->findChild<QWidget *>(QStringLiteral("financeTypeMenu"));
    // Turns null when the menu is deleted, which is how the test sees that a closed menu does not
    // linger.
    QPointer<QMenu> menu = pressForMenu(typeButton);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(menu), (QStringList{"全部类型", "入账", "支出"}));
    QTest::keyClick(menu, Qt::Key_Escape);
    // Waiting for the deletion also makes sure that the dismissal has been handled before the type
    // is read.
    ASSERT_TRUE(waitUntil([&] { return !menu; }));
    EXPECT_EQ(workbench->type(), "all");
    menu = pressForMenu(typeButton);
    ASSERT_TRUE(chooseMenuEntry(menu, "支出"));
    // The choice has to change the type, finish its reload and remove the menu.
    EXPECT_TRUE(waitUntil([&] { return workbench->type() == "expense" && !workbench->isLoading() && !menu; }));

    menu = pressForMenu(workbench->findChild<QWidget *>(QStringLiteral("financePeriodMenu")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(menu), (QStringList{"全部时间", "按月", "按年", "自定义范围"}));
    ASSERT_TRUE(chooseMenuEntry(menu, "按月"));
    // The month comes from the fixed clock, as the menu entry itself names none.
    EXPECT_TRUE(waitUntil([&] { return workbench->periodLabel() == "2024年02月" && !workbench->isLoading(); }));

    menu = pressForMenu(typeButton);
    ASSERT_TRUE(menu);
    delete workbench;
    // Checked without running events in between: the menu has to go together with the workbench,
    // not some time later.
    EXPECT_FALSE(menu);
    // A popup left behind would keep taking the mouse and keyboard input of the application.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}
