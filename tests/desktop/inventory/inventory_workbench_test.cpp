/*
 * Drives the desktop inventory workbench as a user would and checks what it shows and what it asks
 * of the test backend. A test signs in, registers canned replies and only then builds the widget,
 * because building it starts the first list load without a further call. Small helpers make stock
 * rows and wrap them into list replies, and the fixture supplies the window the widget lives in.
 * The test then waits for the load, acts through the widget's methods or mouse clicks, and reads
 * the outcome from the widget, from storage or from the backend's request log.
 */
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "support/widget_fixture.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>

#include <mutex>

namespace {
namespace inventory_workbench_test {

// One stock row.
json::object stockRow(int id, const char *type = "used", int quantity = 1)
{
    // The id goes in twice, as the number `id` and as the text `product_id`: stockRow(42) holds 42
    // and "42". Checks on posted and shown ids use the text form.
    json::object row;
    row["id"] = id;
    row["product_id"] = std::to_string(id);
    row["name"] = "商品 " + std::to_string(id);
    row["product_type"] = type;
    row["quantity"] = quantity;
    row["cost_price"] = "800.00";
    row["retail_price"] = "1200.00";
    return row;
}

std::string page(const json::array &rows, std::optional<bool> hasMore = std::nullopt, std::string_view summary = {})
{
    json::object data;
    data["products"] = rows;
    // A missing has_more and a false one are different replies. Without the key the workbench has
    // to judge by the number of rows; false says outright that nothing follows.
    if (hasMore)
        data["has_more"] = *hasMore;
    // The summary comes as JSON text. Text that does not parse becomes an empty object, so the key
    // is still sent.
    if (!summary.empty())
        data["summary"] = parseJson(summary).value_or(json::object());
    json::object reply;
    reply["success"] = true;
    reply["data"] = std::move(data);
    return json::serialize(reply);
}

// Ids run on from `first`: rows(21, 7) gives 21 to 27, which continues rows(1, 20) without a gap
// or a repeat.
json::array rows(int first, int count, const char *type = "used")
{
    json::array out;
    for (int i = 0; i < count; ++i)
        out.push_back(stockRow(first + i, type));
    return out;
}

// SetUp creates no workbench, because each test has to register its routes first; one made there
// would send its first request before the test had said what to answer.
class InventoryWorkbench : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        window->resize(1500, 900);
    }

    DesktopInventoryWorkbench *build(DesktopInventoryHooks hooks = {})
    {
        // A route hook given by the test stays as it is. Otherwise routes are only noted in
        // `pushed` and nothing navigates.
        if (!hooks.pushRoute)
            hooks.pushRoute = [this](QString route) -> QCoro::Task<void> {
                pushed << route;
                co_return;
            };
        // The window becomes the Qt parent and so owns the workbench; callers hold a plain pointer
        // and need not delete it.
        auto *bench = new DesktopInventoryWorkbench(0, true, std::move(hooks), window.get());
        bench->resize(window->size());
        bench->show();
        return bench;
    }

    // Requests to the list, in order.
    std::vector<TestBackend::Request> listRequests() const { return backend.requestsTo("/api/get-inventory.php"); }

    template<typename T>
    T *visibleDialogChild(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible())
                if (auto *found = top->findChild<T *>(name))
                    return found;
        return nullptr;
    }

    QStringList pushed;
};

} // namespace inventory_workbench_test
} // namespace

using inventory_workbench_test::InventoryWorkbench;

// Follows one list to its end: 20 rows, then 7, for the 27 the summary names. Neither reply
// carries has_more, so a full or a short page has to tell the workbench whether to go on.
TEST_F(InventoryWorkbench, PagesLoadNearTheEndAndTheLastShortPageEndsTheList)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", [](const TestBackend::Request &request) {
        if (request.queryValue("page") == "2")
            return TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(21, 7)));
        return TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 20), std::nullopt, R"({"total_count": 27})"));
    });
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() == 20 && !bench->isLoading(); }));
    // Exactly 20 rows and no word on paging: more may follow.
    EXPECT_TRUE(bench->hasMore());
    EXPECT_EQ(bench->summaryCountText(), QStringLiteral("27"));
    const auto first = listRequests();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().queryValue("include_summary"), "1");

    QScrollBar *bar = bench->table()->view()->verticalScrollBar();
    // The list must scroll by more than 300, or the position 300 before the end would be zero or
    // less and prove nothing about when the next page loads.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 300; })) << bar->maximum();
    auto *model = qobject_cast<DesktopRecordTableModel *>(bench->table()->model());
    ASSERT_NE(model, nullptr);
    // Attached after the first page is in, so the spies count only what the second page does to
    // the model.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    // Two positions bracket the trigger: 300 before the end asks for nothing, 200 before the end
    // loads the next page. With a maximum of 900 these are 600 and 700.
    bar->setValue(bar->maximum() - 300);
    settleEvents();
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), int(first.size()));
    bar->setValue(bar->maximum() - 200);
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() == 27; }));
    // The second page goes in after the rows shown, which stay as they are (no reload of the whole list).
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // rowsInserted carries the parent, then the first and last index, both inclusive. 20 to 26
    // makes 7 rows, right behind the 20 at 0 to 19.
    EXPECT_EQ(inserts.front().at(1).toInt(), 20);
    EXPECT_EQ(inserts.front().at(2).toInt(), 26);
    ASSERT_EQ(model->size(), 27);
    for (int row = 0; row < model->size(); ++row)
        EXPECT_EQ(model->recordAt(row), bench->rows()[std::size_t(row)].as_object()) << row;
    const TestBackend::Request second = listRequests().back();
    EXPECT_EQ(second.queryValue("page"), "2");
    EXPECT_EQ(second.queryValue("include_summary"), "0");
    // 7 rows are fewer than the 20 of a full page, so this time the missing has_more means the
    // end.
    EXPECT_FALSE(bench->hasMore());
    auto *footer = window->findChild<QLabel *>(QStringLiteral("inventoryListFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->text(), QStringLiteral("没有更多了"));
}

TEST_F(InventoryWorkbench, AFilterChangeDuringALoadShowsOnlyTheNewerReply)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", [](const TestBackend::Request &request) {
        // Accessory requests are answered at once with ids 500 and 501. The others wait 600 ms and
        // bring 1 to 5, so the older reply arrives last and, if it got through, would show in both
        // the count and the first id.
        if (request.queryValue("product_type") == "accessory")
            return TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(500, 2, "accessory"), false));
        TestBackend::Response slow = TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 5), false));
        slow.delayMs = 600;
        return slow;
    });
    DesktopInventoryWorkbench *bench = build();
    // The slow request must have reached the backend before the filter changes, otherwise there
    // would be no older reply to overtake.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-inventory.php") >= 1; }));
    bench->setProductType(QStringLiteral("accessory"));
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() == 2; }));
    // The older reply arrives meanwhile and is dropped.
    ASSERT_TRUE(waitUntil([&] { return backend.answeredTo("/api/get-inventory.php") == 2; }));
    settleEvents();
    ASSERT_EQ(bench->rows().size(), 2u);
    EXPECT_EQ(firstNonEmptyText(bench->rows()[0], {"product_id"}), QStringLiteral("500"));
}

TEST_F(InventoryWorkbench, AnUnreachableBackendIsAFailedLoadThatKeepsTheRows)
{
    storeBoss();
    // Atomic, because the route handler reads it and the test body writes it, whichever thread the
    // handler runs on. It starts false, so the first load succeeds and there are rows to keep.
    std::atomic<bool> down{false};
    backend.on("GET", "/api/get-inventory.php", [&down](const TestBackend::Request &) {
        if (down)
            return TestBackend::json(R"({"success": false, "message": "not found"})", 404);
        return TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 3), false));
    });
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() == 3 && !bench->isLoading(); }));
    down = true;
    runTask(bench->load(true, true));
    EXPECT_EQ(bench->loadErrorText(), QStringLiteral("库存加载失败，请重试"));
    EXPECT_EQ(bench->rows().size(), 3u);
    // The test selected nothing: the workbench picked a row by itself, and the failed load leaves
    // that choice in place.
    EXPECT_TRUE(bench->selectedRow().has_value());
    auto *banner = window->findChild<QWidget *>(QStringLiteral("inventoryErrorBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
}

TEST_F(InventoryWorkbench, AStoredScanKeywordBecomesTheSearchAndIsRemoved)
{
    storeBoss();
    // The keyword has to be stored before build(), since the first list request already carries
    // it. The blanks around it show the trimming: " 861234 " becomes "861234".
    runTask(AppStorage::setJson(QString(StorageKeys::pendingScanOutbound), jsonObj(R"({"keyword": " 861234 "})")));
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 1), false)));
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading() && backend.countTo("/api/get-inventory.php") > 0; }));
    EXPECT_EQ(bench->searchKeyword(), QStringLiteral("861234"));
    EXPECT_EQ(bench->searchField()->text(), QStringLiteral("861234"));
    EXPECT_FALSE(AppStorage::getJson(QString(StorageKeys::pendingScanOutbound)).has_value());
    EXPECT_EQ(listRequests().front().queryValue("search"), "861234");
}

TEST_F(InventoryWorkbench, StaffWithDefaultRightsSeeNoCostAndOnlyTheirChips)
{
    storeStaff();
    // The summary says 9 while only 2 rows are sent, which shows that the pill below takes its
    // figure from the summary and not from the rows.
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 2), false, R"({"total_count": 9})")));
    backend.on("GET", "/api/get-user-info.php", TestBackend::json(R"({"success": true, "data": {"id": "12", "staff_id": "77"}})"));
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() == 2 && !bench->isLoading(); }));
    // The rows do carry cost_price, so hiding the cost is the work of the workbench and not of the
    // reply.
    EXPECT_FALSE(bench->columnLabels().contains(QStringLiteral("进货价")));
    auto *valuePill = window->findChild<QLabel *>(QStringLiteral("inventoryPillValue"));
    EXPECT_EQ(valuePill->property("pillLabel").toString(), QStringLiteral("数量"));
    EXPECT_EQ(valuePill->property("pillValue").toString(), QStringLiteral("9"));
    // Compared as whole lists, so an extra action or a changed order fails too.
    EXPECT_EQ(bench->rowActionLabels(inventory_workbench_test::stockRow(1)),
              (QStringList{QStringLiteral("详细"), QStringLiteral("推广"), QStringLiteral("出库")}));
    json::object emptyAccessory = inventory_workbench_test::stockRow(2, "accessory", 0);
    EXPECT_FALSE(bench->rowActionLabels(emptyAccessory).contains(QStringLiteral("出库")));
    // The same row now offers other actions: they depend on the status filter as well as on the
    // row, and the change counts as soon as setStatus returns.
    bench->setStatus(QStringLiteral("sold"));
    EXPECT_EQ(bench->rowActionLabels(inventory_workbench_test::stockRow(1)),
              (QStringList{QStringLiteral("详情"), QStringLiteral("撤回"), QStringLiteral("打印票")}));
}

TEST_F(InventoryWorkbench, DeletingAProductAsksPostsItsIdAndDropsTheRow)
{
    storeBoss();
    std::atomic<bool> deleted{false};
    // Built anew for each request: ids 41, 42 and 43, and once the deletion is recorded index 1,
    // which is 42, is taken out. A reload after the deletion therefore agrees with it.
    backend.on("GET", "/api/get-inventory.php", [&deleted](const TestBackend::Request &) {
        json::array list = inventory_workbench_test::rows(41, 3);
        if (deleted)
            list.erase(list.begin() + 1);
        return TestBackend::json(inventory_workbench_test::page(list, false));
    });
    backend.on("POST", "/api/delete-product.php", [&deleted](const TestBackend::Request &) {
        deleted = true;
        return TestBackend::json(R"({"success": true, "message": "ok"})");
    });
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return bench->rows().size() == 3 && !bench->isLoading(); }));
    bench->selectRow(1);
    // A QCoro task starts running when called, and this one gets as far as the confirmation. It is
    // kept in a variable, the dialog is answered, and only then is it run to its end; running it
    // first would wait for a click that never comes.
    QCoro::Task<void> action = bench->runRowAction(inventory_workbench_test::stockRow(42), QStringLiteral("delete"));
    auto *title = waitFor<Text>(QStringLiteral("appDialogTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->sourceText(), QStringLiteral("确认删除商品"));
    QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("appDialogConfirm")), Qt::LeftButton);
    runTask(std::move(action));
    const auto posts = backend.requestsTo("/api/delete-product.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(bodyOf(posts.front()), jsonObj(R"({"product_id": "42"})"));
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("删除成功"));
    ASSERT_EQ(bench->rows().size(), 2u);
    for (const json::value &row : bench->rows())
        EXPECT_NE(firstNonEmptyText(row, {"product_id"}), QStringLiteral("42"));
    EXPECT_FALSE(bench->selectedRow() && firstNonEmptyText(*bench->selectedRow(), {"product_id"}) == QStringLiteral("42"));
}

TEST_F(InventoryWorkbench, SettlingAndReceiptPrintingUseTheirRecords)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(json::array(), false)));
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading(); }));
    bench->setStatus(QStringLiteral("sold"));

    // Without a name the question falls back to 该商品 (this product), and the amount 300 appears as
    // ¥300.
    QCoro::Task<void> settle = bench->runRowAction(jsonObj(R"({"sale_record_id": "9", "credit_amount": 300})"), QStringLiteral("settle"));
    auto *message = waitFor<Text>(QStringLiteral("appDialogMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->sourceText(), QStringLiteral("确定要结清\"该商品\" ¥300 的赊账吗？"));
    QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("appDialogCancel")), Qt::LeftButton);
    runTask(std::move(settle));
    EXPECT_EQ(backend.countTo("/api/settle-credit.php"), 0);

    // In English the question is English around the product's own name and amount.
    runTask(languages->setLanguage(QStringLiteral("en")));
    settle = bench->runRowAction(jsonObj(R"({"sale_record_id": "9", "credit_amount": 300, "name": "苹果15 蓝"})"),
                                 QStringLiteral("settle"));
    message = waitFor<Text>(QStringLiteral("appDialogMessage"));
    ASSERT_NE(message, nullptr);
    // text() is the displayed wording after translation, sourceText() the Chinese it starts from.
    // The product name stays Chinese, as it is data and not a phrase to translate.
    EXPECT_EQ(message->text(), QStringLiteral("Settle the credit of \"苹果15 蓝\" ¥300?"));
    QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("appDialogCancel")), Qt::LeftButton);
    runTask(std::move(settle));
    runTask(languages->setLanguage(QStringLiteral("zh")));

    QCoro::Task<void> print = bench->runRowAction(jsonObj(R"({"order_id": "A17", "name": "X"})"), QStringLiteral("printReceipt"));
    // The action goes on until its dialog closes, but the record is stored before that. The test
    // therefore polls storage instead of running the task to its end here.
    ASSERT_TRUE(waitUntil([] { return AppStorage::getJson(QString(StorageKeys::receiptPrintData)).has_value(); }));
    const json::object record = *AppStorage::getJson(QString(StorageKeys::receiptPrintData));
    // The row has no sale_record_id, so its order_id A17 takes that place. The missing product_id
    // still gets a key, whose text is empty.
    EXPECT_EQ(firstNonEmptyText(record, {"sale_record_id"}), QStringLiteral("A17"));
    EXPECT_EQ(valueText(record.at("product_id")), QString());
    EXPECT_GT(record.at("timestamp").to_number<qint64>(), 0);
    // The receipt dialog is open over the window; close it.
    ASSERT_TRUE(waitUntil([] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                return true;
        return false;
    }));
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    runTask(std::move(print));
}

TEST_F(InventoryWorkbench, FiltersReachTheListQuery)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 1), false)));
    DesktopInventoryHooks hooks;
    // A fixed day makes the week filter below predictable: 15 March 2026 is a Sunday.
    hooks.today = [] { return QDate(2026, 3, 15); };
    DesktopInventoryWorkbench *bench = build(hooks);
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading() && backend.countTo("/api/get-inventory.php") > 0; }));

    // Typing within 320 ms sends one reload with the trimmed text (the two keys come at once: a pause of the test
    // itself could pass the 320 ms on a busy machine).
    backend.clearRequests();
    QLineEdit *search = bench->searchField();
    search->setText(QStringLiteral(" ip"));
    search->setText(QStringLiteral(" iphone "));
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-inventory.php") > 0; }));
    settleEvents();
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_EQ(listRequests().front().queryValue("search"), "iphone");

    backend.clearRequests();
    bench->setCustomRange({QDate(2026, 3, 1), QDate(2026, 3, 14)});
    EXPECT_EQ(bench->timeFilterLabel(), QStringLiteral("3/1-3/14"));
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-inventory.php") > 0; }));
    EXPECT_EQ(listRequests().front().queryValue("start_date"), "2026-03-01");
    EXPECT_EQ(listRequests().front().queryValue("end_date"), "2026-03-14");
    EXPECT_TRUE(listRequests().front().hasQuery("t")); // picker choices bypass the list cache

    // The week starts on Monday: with today at Sunday the 15th it runs from the 9th to the 15th.
    // The dates are right at once, without waiting for the reload.
    bench->setTimeFilter(QStringLiteral("week"), QStringLiteral("本周"));
    EXPECT_EQ(bench->dateTexts(), std::make_pair(QStringLiteral("2026-03-09"), QStringLiteral("2026-03-15")));

    bench->setCategoryFilter(QStringLiteral("multiple"), QStringLiteral("a,b"), QStringLiteral("全部苹果"));
    // The log still holds the date range request, so back() has an entry to read; the wait lasts
    // until the newest request carries the categories.
    ASSERT_TRUE(waitUntil([&] { return listRequests().back().hasQuery("category_ids"); }));
    EXPECT_EQ(listRequests().back().queryValue("category_ids"), "a,b");
    EXPECT_FALSE(listRequests().back().hasQuery("category_id"));
}

TEST_F(InventoryWorkbench, TheSidePanelNeedsElevenHundredPixels)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 1), false)));
    DesktopInventoryWorkbench *bench = build();
    auto *split = window->findChild<QWidget *>(QStringLiteral("inventorySplit"));
    ASSERT_NE(split, nullptr);
    settleEvents();
    // What the workbench takes up around the split. Added to a wanted split width it gives the
    // workbench width to set: 1100 + margin leaves the split exactly 1100.
    const int margin = bench->width() - split->width();
    for (const auto &[width, shown] : {std::pair{1099, false}, std::pair{1100, true}}) {
        window->resize(width + margin + 40, 900);
        bench->resize(width + margin, 900);
        // `width = width` gives the lambda an ordinary copy, because structured bindings could not
        // be captured directly before C++20.
        ASSERT_TRUE(waitUntil([&, width = width] { return split->width() == width; })) << split->width();
        settleEvents();
        EXPECT_EQ(bench->sidePanelShown(), shown) << width;
        // findChild also finds hidden widgets: at 1099 the panel still exists and is merely not
        // visible.
        auto *panel = window->findChild<QWidget *>(QStringLiteral("inventoryDetailPanel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->isVisible(), shown) << width;
    }
}

TEST_F(InventoryWorkbench, TheFilterBarsOwnButtonsSwitchTheStatusAndClearTheFilters)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(inventory_workbench_test::rows(1, 1), false)));
    DesktopInventoryWorkbench *bench = build();
    ASSERT_TRUE(waitUntil([&] { return !bench->isLoading(); }));
    QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("inventoryStatus_sold")), Qt::LeftButton);
    EXPECT_EQ(bench->statusFilter(), QStringLiteral("sold"));
    // The search alone is no filter; a payment filter on sold records is, and the bar's clear button resets it.
    EXPECT_EQ(window->findChild<QPushButton *>(QStringLiteral("inventoryFilterClear")), nullptr);
    bench->setCreditFilter(QStringLiteral("unsettled"));
    QPushButton *clear = waitFor<QPushButton>(QStringLiteral("inventoryFilterClear"));
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    // Lets the bar update after the clear. The button is then looked up by name again, and its
    // label is back to the plain 收款 of an unset filter.
    pumpEvents(5);
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("inventoryFilterCredit"))->property("sourceLabel").toString(), QStringLiteral("收款"));
    QTest::mouseClick(waitFor<QPushButton>(QStringLiteral("inventoryStatus_in_stock")), Qt::LeftButton);
    EXPECT_EQ(bench->statusFilter(), QStringLiteral("in_stock"));
    pumpEvents(5);
    // No button is expected, so the wait is cut to 100: the payment filter is not offered for
    // records in stock.
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("inventoryFilterCredit"), 100), nullptr);
}

TEST_F(InventoryWorkbench, StaffOptionsFallBackToTheSecondListAndKeepEachIdOnce)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(inventory_workbench_test::page(json::array(), false)));
    backend.on("GET", "/api/get-staff-list-v3-with-boss.php", TestBackend::json(R"({"success": false, "message": "x"})", 404));
    // 7 comes from staff_id, the second 7 is dropped as a repeat, 8 has no name and is left out,
    // and 9 comes from user_id with its staff_name. Two options remain, read below through `id`
    // and `name` whatever keys the reply used.
    backend.on("GET", "/api/get-staff-list.php",
               TestBackend::json(R"({"success": true, "data": {"staffs": [{"staff_id": "7", "nickname": "小王"}, {"id": "7", "name": "重复"},
                                                                          {"id": "8"}, {"user_id": "9", "staff_name": "小李"}]}})"));
    DesktopInventoryWorkbench *bench = build();
    runTask(bench->loadStaffs());
    ASSERT_EQ(bench->staffOptions().size(), 2u);
    EXPECT_EQ(firstNonEmptyText(bench->staffOptions()[0], {"name"}), QStringLiteral("小王"));
    EXPECT_EQ(firstNonEmptyText(bench->staffOptions()[1], {"id"}), QStringLiteral("9"));
    EXPECT_EQ(backend.requestsTo("/api/get-staff-list.php").back().queryValue("user_id"), "12");
}
