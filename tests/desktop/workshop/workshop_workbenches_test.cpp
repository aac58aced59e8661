// The repairs, trade-ins, staff and recently-deleted workbenches and the add-repair and add trade-in dialogs
// against a scripted backend.
#include "core/auth/staff_permission.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_form_dialog.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/workshop/desktop_add_recycle_dialog.h"
#include "desktop/workshop/desktop_add_repair_dialog.h"
#include "desktop/workshop/desktop_deletion_workbench.h"
#include "desktop/workshop/desktop_recycle_workbench.h"
#include "desktop/workshop/desktop_repair_workbench.h"
#include "desktop/workshop/desktop_staff_workbench.h"
#include "desktop/workshop/workshop_columns.h"
#include "support/qstring_print.h"
#include "support/nothing_pending.h"
#include "support/shown_texts.h"
#include "support/test_shots.h"
#include "support/untranslated_texts.h"
#include "support/visible_widgets.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
namespace workshop_workbenches_test {

// Runs the workshop lists and dialogs against replies scripted per endpoint, then compares table
// cells, toasts and the posted bodies with them. This helper wraps a piece of JSON in the success
// envelope, as in {"success":true,"message":"ok","data":{"id":5}}; failures are written out in
// full where they are needed. The data is pasted in unescaped, so it must be valid JSON itself.
// List tests wait for rows or request counts, while dialog tests start the dialog as a detached
// coroutine and watch an optional that is filled when it closes.
TestBackend::Response ok(std::string_view data)
{
    return TestBackend::json(R"({"success":true,"message":"ok","data":)" + std::string(data) + "}");
}

class Fixture : public WidgetFixture
{
protected:
    // The boss is stored after the base set-up, and the permission state is reset last so that
    // nothing remembered from an earlier login applies. The id 12 comes back as user_id in the
    // staff test.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        storeBoss("12");
        resetStaffPermissionStateForTesting();
    }
    // Dialogs are top-level widgets and one may still be open when an assertion ends a test early.
    // They are deleted before the base fixture takes down what they use. The loop runs over a list
    // of its own, so deleting does not disturb it.
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                delete widget;
        WidgetFixture::TearDown();
    }


    // Reads the display text from the model, so a cell can be checked without being painted or
    // scrolled into view.
    static QString cell(DesktopDataTable *table, int row, int column)
    {
        return table->model()->index(row, column).data().toString();
    }
};



} // namespace workshop_workbenches_test
} // namespace

using Workshop = workshop_workbenches_test::Fixture;
using workshop_workbenches_test::ok;

// Built by the main window a list waits for its first arguments and loads once; a new token reloads it only
// while it is the current module, and past the read cache.
TEST_F(Workshop, ListsFollowTheModuleTokenRule)
{
    // Each reply holds one record, so a row count of one shows that the list has loaded.
    backend.on("GET", "/api/get-repairs.php", ok(R"({"repairs":[{"id":1,"repair_no":"R1"}]})"));
    backend.on("GET", "/api/get-recycles.php", ok(R"({"recycles":[{"id":1,"item_name":"iPhone 11"}]})"));
    backend.on("GET", "/api/get-staff-list-v3-with-boss.php", ok(R"({"staffs":[{"id":1,"name":"店主"}]})"));
    struct Case {
        const char *endpoint;
        std::function<WorkshopListWorkbench *(QWidget *)> make;
    };
    // The last argument makes the list wait for updateModuleArgs. The tests below leave it out,
    // and their lists load as soon as they are built.
    const std::vector<Case> cases = {
        {"/api/get-repairs.php", [](QWidget *p) { return new DesktopRepairWorkbench(0, false, p, true); }},
        {"/api/get-recycles.php", [](QWidget *p) { return new DesktopRecycleWorkbench(0, false, p, true); }},
        {"/api/get-staff-list-v3-with-boss.php", [](QWidget *p) { return new DesktopStaffWorkbench(0, false, p, true); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.endpoint);
        // Every round starts with no cached reply and no recorded request, so the counts 0, 1 and
        // 2 below belong to this list alone.
        ApiClient::instance().clearCache();
        backend.clearRequests();
        WorkshopListWorkbench *workbench = c.make(window.get());
        ASSERT_TRUE(waitUntilNothingPending());
        EXPECT_EQ(backend.countTo(c.endpoint), 0);

        // The first arguments cause the first load, whatever the token was before.
        workbench->updateModuleArgs({.refreshToken = 1, .isActive = true});
        ASSERT_TRUE(waitUntil([&] { return !workbench->isLoading() && workbench->rowCount() == 1; }));
        EXPECT_EQ(backend.countTo(c.endpoint), 1);

        workbench->updateModuleArgs({.refreshToken = 1, .isActive = true}); // redrawn, same token
        workbench->updateModuleArgs({.refreshToken = 2, .isActive = false}); // a token while not current
        // An absent request can only be judged once nothing is under way; counting at once would
        // pass even if a reload were about to start.
        ASSERT_TRUE(waitUntilNothingPending());
        EXPECT_EQ(backend.countTo(c.endpoint), 1);

        // A new token on the current module. The count has to reach 2, so a reply served from the
        // cache would leave this waiting until it fails.
        workbench->updateModuleArgs({.refreshToken = 3, .isActive = true});
        ASSERT_TRUE(waitUntil([&] { return backend.countTo(c.endpoint) == 2 && !workbench->isLoading(); }));
        delete workbench;
    }
}

// The plain list is asked when the first endpoint has nobody to show or fails, and both cases must
// end with the same two rows.
TEST_F(Workshop, StaffFallsBackToThePlainListAndKeepsEachNamedMemberOnce)
{
    // An answer that succeeds with no staff, and one that fails with status 500.
    const std::vector<TestBackend::Response> firstReplies = {
        ok(R"({"staffs":[]})"), TestBackend::json(R"({"success":false,"message":"boom"})", 500)};
    for (const TestBackend::Response &first : firstReplies) {
        backend.clearRequests();
        backend.on("GET", "/api/get-staff-list-v3-with-boss.php", first);
        // Five entries give two rows: 小周 has id 7 under staff_id, the second 7 is a duplicate and
        // the first one wins, one entry has no id, 阿强 is read from user_id and nickname, and 9 has
        // no name.
        backend.on("GET", "/api/get-staff-list.php",
                   ok(R"({"list":[{"staff_id":7,"staff_name":"小周"},{"id":7,"name":"again"},{"name":"no id"},
                                  {"user_id":8,"nickname":"阿强","phone":"13900000008"},{"id":9}]})"));
        auto *staff = new DesktopStaffWorkbench(1, true, window.get());
        ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-staff-list.php") == 1 && !staff->isLoading(); }, 20000));
        // The plain endpoint is told whose staff to list: the boss stored in SetUp.
        EXPECT_EQ(backend.requestsTo("/api/get-staff-list.php").front().queryValue("user_id"), "12");
        ASSERT_EQ(staff->rowCount(), 2);
        EXPECT_EQ(cell(staff->table(), 0, 0), "小周");
        EXPECT_EQ(cell(staff->table(), 0, 1), "7");
        EXPECT_EQ(cell(staff->table(), 1, 0), "阿强");
        // A failed first request leaves no error behind once the second one has delivered.
        EXPECT_FALSE(staff->error().has_value());
        delete staff;
    }
}

// The records name the same things with different keys, and each column has to find its value
// under whichever key is present.
TEST_F(Workshop, RepairRowsReadTheLabelAliasesAndPrintOpensTheLabelPage)
{
    // The first record uses order_no, customerName, product_name and problem; the second uses
    // repair_no, customer_name, deviceModel and fault_description. The id "r 1" contains a blank
    // on purpose, for the route checked at the end.
    backend.on("GET", "/api/get-repairs.php",
               ok(R"({"repairs":[{"id":"r 1","order_no":"R1","customerName":"李四","product_name":"iPhone 13","problem":"碎屏"},
                                  {"id":2,"repair_no":"R2","customer_name":"null","customer_phone":"139","deviceModel":"小米 13",
                                   "fault_description":"进水","status":"waiting","estimated_cost":"150"}]})"));
    auto *repairs = new DesktopRepairWorkbench(1, true, window.get());
    repairs->setGeometry(window->rect());
    repairs->show();
    QStringList pushed;
    // Routes are collected here instead of being opened.
    repairs->setRoutePusherForTesting([&pushed](QString route) { pushed << route; });
    ASSERT_TRUE(waitUntil([&] { return repairs->rowCount() == 2; }));
    DesktopDataTable *table = repairs->table();
    EXPECT_EQ(cell(table, 0, 0), "R1");
    EXPECT_EQ(cell(table, 0, 1), "李四");
    EXPECT_EQ(cell(table, 0, 3), "iPhone 13");
    EXPECT_EQ(cell(table, 0, 4), "碎屏");
    EXPECT_EQ(cell(table, 1, 1), "--"); // "null" is no name
    EXPECT_EQ(cell(table, 1, 2), "139");
    EXPECT_EQ(cell(table, 1, 3), "小米 13");
    EXPECT_EQ(cell(table, 1, 4), "进水");
    EXPECT_EQ(cell(table, 1, 5), "¥150");
    // The status code waiting is shown as words for the user, here ready for pick-up.
    EXPECT_EQ(workshop::repairStatusText(repairs->model()->recordAt(1)), "待取机");

    // Emits what the table sends for a press on the row's print action. There is no wait before
    // the check, so the route must be pushed while the signal is handled.
    Q_EMIT table->actionTriggered(0, QStringLiteral("print"));
    Q_EMIT table->actionTriggered(1, QStringLiteral("print"));
    // The id is percent-encoded, so "r 1" becomes r%201, and the number 2 goes in as plain text.
    EXPECT_EQ(pushed, QStringList({"/pkg-repair/repair-print/repair-print?id=r%201",
                                   "/pkg-repair/repair-print/repair-print?id=2"}));
}

// What the shop typed reads as typed in every language, though the dictionaries hold the same words: a repair of a
// "华为" whose fault reads "换电池" for a customer "散客", a trade-in of "回收" by "老板", a staff member "现金"; the
// client's stand-in for a missing phone is in the user's language. Built in Chinese and switched live (pictures
// repair_list_typed_<language>_<window system>.png and of the trade-ins and staff).
TEST_F(Workshop, TheShopsOwnWordsReadAsTypedInEveryLanguage)
{
    backend.on("GET", "/api/get-repairs.php",
               ok(R"({"repairs":[{"id":1,"repair_no":"WX1","customer_name":"散客","customer_phone":"13600000001",
                                  "device_model":"华为","fault_desc":"换电池","status":"pending"}]})"));
    backend.on("GET", "/api/get-recycles.php",
               ok(R"({"recycles":[{"id":7,"item_name":"回收","real_name":"老板","phone":"13600000002","notes":"现金"}]})"));
    const std::string staff = R"({"staffs":[{"id":5,"name":"现金","phone":"13600000003"},{"id":6,"name":"散客"}]})";
    // All three staff endpoints give the same reply, so the rows do not depend on which one the
    // list ends up using.
    for (const char *path : {"/api/get-staff-list-v3-with-boss.php", "/api/get-staff-list.php", "/api/get-staff-list-v2.php"})
        backend.on("GET", path, ok(staff));
    // Each pair is a typed text and another text from the same record, which tells the rows apart:
    // 现金 is listed twice because it is a note in one list and a name in another.
    const QList<TypedShopText> typed{{"散客", "WX1"}, {"华为", "WX1"}, {"换电池", "WX1"}, {"回收", "13600000002"},
                                     {"老板", "13600000002"}, {"现金", "13600000002"}, {"现金", "13600000003"}};
    // These words stay Chinese in every language, so the search for untranslated texts has to be
    // told that they are data.
    const QStringList data{"散客", "华为", "换电池", "回收", "老板", "现金"};
    auto *repairs = new DesktopRepairWorkbench(1, true, window.get());
    auto *recycles = new DesktopRecycleWorkbench(1, true, window.get());
    auto *members = new DesktopStaffWorkbench(1, true, window.get());
    const QList<std::pair<QWidget *, QString>> lists{{repairs, "repair_list"}, {recycles, "trade_in_list"}, {members, "staff_list"}};
    // All three lists fill the same window. They stay hidden until their turn, so the texts
    // gathered from the window belong to one list at a time.
    for (const auto &[list, name] : lists) {
        list->setGeometry(window->rect());
        list->hide();
    }
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        // The lists were built before this and are never rebuilt, so each language has to reach
        // widgets that already hold rows.
        runTask(languages->setLanguage(language));
        for (const auto &[list, name] : lists) {
            SCOPED_TRACE(name.toStdString());
            list->show();
            list->raise();
            auto *table = list->findChild<DesktopDataTable *>();
            ASSERT_NE(table, nullptr);
            // The table may have no model until the data arrives, so the pointer is tested before
            // the rows.
            ASSERT_TRUE(waitUntil([&] { return table->model() && table->model()->rowCount() > 0; }));
            EXPECT_EQ(untypedShopTexts(shownTexts(window.get()), typed), QStringList());
            // In Chinese the client's own texts are Chinese too, so looking for leftovers makes
            // sense only in the other languages.
            if (language != QLatin1String("zh")) {
                EXPECT_EQ(untranslatedTexts(window.get(), data, ShopMarks::fromData), QStringList());
            }
            test_shots::keep(test_shots::screenOnceDrawn(window.get()), name + "_typed_" + language + "_" + QGuiApplication::platformName());
            list->hide();
        }
        // Row 1, column 2 is the phone of the member without one. It is compared with the
        // translation in the current language, and the list may be hidden, since the text comes
        // from the table and not from the screen.
        EXPECT_EQ(members->table()->cellText(members->table()->model()->index(1, 2)),
                  AppScope::literal(window.get(), QStringLiteral("未设置手机号")));
    }
}

// After a good load the same endpoint is changed to fail. The old rows must survive and the error
// must be set beside them.
TEST_F(Workshop, AFailedReloadKeepsTheRowsAndTellsWhy)
{
    // The price 800.00 is shown as ¥800, without the empty decimals.
    backend.on("GET", "/api/get-recycles.php", ok(R"({"recycles":[{"id":1,"item_name":"iPhone 11","price":"800.00"}]})"));
    auto *recycles = new DesktopRecycleWorkbench(1, true, window.get());
    ASSERT_TRUE(waitUntil([&] { return recycles->rowCount() == 1 && !recycles->isLoading(); }));
    EXPECT_EQ(cell(recycles->table(), 0, 3), "¥800");
    backend.on("GET", "/api/get-recycles.php", TestBackend::json(R"({"success":false,"message":"服务繁忙"})"));
    ApiClient::instance().clearCache(); // no earlier copy to fall back on
    runTask(recycles->load(true));
    EXPECT_EQ(recycles->rowCount(), 1);
    // Stops here if there is no error, because the next line reads its value. Only the beginning
    // of the message is fixed.
    ASSERT_TRUE(recycles->error().has_value());
    EXPECT_TRUE(recycles->error()->startsWith("加载回收记录失败")) << recycles->error()->toStdString();
}

// This page differs from the lists above: it loads when built, and coming back to it reloads even
// with an unchanged token. The expected counts run 1, 1, 1, 2, 3.
TEST_F(Workshop, DeletionReloadsWhenItBecomesCurrentOrGetsANewToken)
{
    backend.on("POST", "/api/get-deletion-logs.php", ok(R"({"logs":[],"total":0,"has_more":false})"));
    auto *deletion = new DesktopDeletionWorkbench(0, false, window.get(), true);
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-deletion-logs.php") == 1; }));
    // Events are handled first so that an unwanted reload gets the chance to be sent; otherwise an
    // unchanged count would match at once. The second comparison then catches a count that has
    // already moved on.
    const auto settle = [&](int count) {
        settleEvents();
        return waitUntil([&] { return backend.countTo("/api/get-deletion-logs.php") == count; }) &&
               backend.countTo("/api/get-deletion-logs.php") == count;
    };
    deletion->updateModuleArgs({.refreshToken = 1, .isActive = true}); // the first arguments: the page is loading
    EXPECT_TRUE(settle(1));
    // Leaving the page asks for nothing.
    deletion->updateModuleArgs({.refreshToken = 1, .isActive = false});
    EXPECT_TRUE(settle(1));
    deletion->updateModuleArgs({.refreshToken = 1, .isActive = true}); // current again, same token
    EXPECT_TRUE(settle(2));
    deletion->updateModuleArgs({.refreshToken = 2, .isActive = true});
    EXPECT_TRUE(settle(3));
}

// Goes through the dialog once from empty to saved: the model is asked for before the fault,
// nothing is sent while either is missing, and then every field is compared with the posted body.
TEST_F(Workshop, AddRepairSendsThePickedCustomerAndRequiresModelAndFault)
{
    backend.on("POST", "/api/add-repair.php", ok(R"({"id":5})"));
    int picks = 0;
    // The picked record carries both customerId c0 and id c9, to show which one is sent: the body
    // must hold c9. The counter shows that one press opens one picker.
    PickCustomer pick = [&picks](QWidget *) -> QCoro::Task<std::optional<json::object>> {
        ++picks;
        co_return json::object{{"customerId", "c0"}, {"id", "c9"}, {"name", "王五"}, {"phone", "139"}, {"level", "vip"}};
    };
    std::optional<bool> saved;
    // The dialog's coroutine ends only when the dialog closes, so it is started detached and the
    // test goes on to drive it. Parent, picker and result pointer are parameters, which the
    // coroutine's frame keeps alive.
    startDetached([](QWidget *parent, PickCustomer p, std::optional<bool> *out) -> QCoro::Task<void> {
        *out = co_await showDesktopAddRepairDialog(parent, p);
    }(window.get(), pick, &saved));
    DesktopFormDialog *dialog = waitForVisibleTopLevel<DesktopFormDialog>();
    ASSERT_NE(dialog, nullptr);

    // Nothing typed: the dialog stays, says what is missing, and sends nothing.
    waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "请输入设备型号");
    waitForVisibleWidget<QLineEdit>("addRepairModel")->setText("iPhone 13");
    waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
    EXPECT_EQ(AppToast::visible()->text, "请描述设备故障");
    // A press outside the card does not close it either.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    // Waits until the application is idle, so a late closing or a late request would show up in
    // the two checks below.
    ASSERT_TRUE(settleUntilIdle());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(backend.countTo("/api/add-repair.php"), 0);

    waitForVisibleWidget<QPushButton>("addRepairChooseCustomer")->click();
    // The phone text appears once the picker has answered, so it serves as the sign that the
    // customer was taken over.
    ASSERT_TRUE(waitUntil([&] { return waitForVisibleWidget<Text>("addRepairCustomerPhone") != nullptr; }));
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(waitForVisibleWidget<Text>("addRepairCustomerName")->sourceText(), "王五");
    // The blanks around the fault are there to be trimmed; the body must hold the bare word.
    waitForVisibleWidget<QPlainTextEdit>("addRepairFault")->setPlainText(" 碎屏 ");
    waitForVisibleWidget<QLineEdit>("addRepairImei")->setText("356938035643809");
    waitForVisibleWidget<QLineEdit>("addRepairCost")->setText("120.5");
    waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    const json::object body = bodyOf(backend.requestsTo("/api/add-repair.php").front());
    EXPECT_EQ(valueText(body.if_contains("customer_id")), "c9");
    EXPECT_EQ(valueText(body.if_contains("customer_name")), "王五");
    EXPECT_EQ(valueText(body.if_contains("customer_phone")), "139");
    EXPECT_EQ(valueText(body.if_contains("device_model")), "iPhone 13");
    EXPECT_EQ(valueText(body.if_contains("fault_desc")), "碎屏");
    EXPECT_EQ(valueText(body.if_contains("imei")), "356938035643809");
    // The cost must travel as a JSON number and not as the typed text. The kind is asserted first
    // because as_double needs a double.
    ASSERT_TRUE(body.if_contains("estimated_cost") && body.at("estimated_cost").is_double());
    EXPECT_DOUBLE_EQ(body.at("estimated_cost").as_double(), 120.5);
}

// A refusal by the server must not end the dialog's coroutine, so the user can correct the input
// or try again.
TEST_F(Workshop, AFailedRepairSaveKeepsTheDialogOpenWithItsInput)
{
    backend.on("POST", "/api/add-repair.php", TestBackend::json(R"({"success":false,"message":"门店已停用"})"));
    std::optional<bool> saved;
    startDetached([](QWidget *parent, std::optional<bool> *out) -> QCoro::Task<void> {
        // This picker gives no customer, and its button is not pressed in this test.
        PickCustomer noCustomer = [](QWidget *) -> QCoro::Task<std::optional<json::object>> { co_return std::nullopt; };
        *out = co_await showDesktopAddRepairDialog(parent, noCustomer);
    }(window.get(), &saved));
    ASSERT_NE(waitForVisibleTopLevel<DesktopFormDialog>(), nullptr);
    waitForVisibleWidget<QLineEdit>("addRepairModel")->setText("iPhone 13");
    waitForVisibleWidget<QPlainTextEdit>("addRepairFault")->setPlainText("碎屏");
    waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
    // The server's own message has to be part of the toast.
    ASSERT_TRUE(waitUntil([&] { return AppToast::visible() && AppToast::visible()->text.contains("门店已停用"); }));
    // Still empty means that the dialog has not answered, neither with success nor with failure.
    EXPECT_FALSE(saved.has_value());
    EXPECT_EQ(waitForVisibleWidget<QLineEdit>("addRepairModel")->text(), "iPhone 13");
    // The body carries no customer fields the user never chose.
    const json::object body = bodyOf(backend.requestsTo("/api/add-repair.php").front());
    // A missing key and an empty value both read as empty here, while the cost left blank must not
    // appear as a key at all.
    EXPECT_EQ(valueText(body.if_contains("customer_id")), "");
    EXPECT_FALSE(body.contains("estimated_cost"));
    waitForVisibleWidget<QPushButton>("desktopFormCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return saved.has_value(); }));
    // Cancelling the repair dialog answers false, unlike the trade-in dialog, which answers null.
    EXPECT_FALSE(*saved);
}

// Without the right the call returns at once with null and a toast, before any dialog is shown.
TEST_F(Workshop, AddTradeInNeedsTheStockInRight)
{
    // Replaces the boss from SetUp with a staff member whose permissions deny adding stock. The
    // state is reset again so that the right is worked out for this login.
    storeStaff("12", "77", "{}", R"({"permissions":{"can_add_inventory":false}})");
    resetStaffPermissionStateForTesting();
    // Can be run to its end directly, because the refusal needs nobody to close a dialog.
    const std::optional<bool> answer = runTask(showDesktopAddRecycleDialog(window.get()));
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "暂无入库权限");
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<DesktopFormDialog *>(widget) && widget->isVisible());
    EXPECT_EQ(backend.countTo("/api/add-recycle-simple.php"), 0);
}

// The cancelled round comes first and the saved one second, so the single request counted after
// the loop shows that cancelling posts nothing.
TEST_F(Workshop, AddTradeInPostsTheFormAndClosingUnsavedGivesNull)
{
    backend.on("POST", "/api/add-recycle-simple.php", ok(R"({"id":3})"));
    for (const bool save : {false, true}) {
        // Two levels are needed: the outer one is filled when the dialog is finished, and the
        // inner one is its answer, null for cancelled and true for saved.
        std::optional<std::optional<bool>> answer;
        startDetached([](QWidget *parent, std::optional<std::optional<bool>> *out) -> QCoro::Task<void> {
            *out = co_await showDesktopAddRecycleDialog(parent);
        }(window.get(), &answer));
        ASSERT_NE(waitForVisibleTopLevel<DesktopFormDialog>(), nullptr);
        if (!save) {
            waitForVisibleWidget<QPushButton>("desktopFormCancel")->click();
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
            EXPECT_FALSE(answer->has_value());
            continue;
        }
        // Confirming the empty form asks for the item name. The toast is read without waiting, so
        // the check has to happen within the click.
        waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
        EXPECT_EQ(AppToast::visible()->text, "请输入回收物品名称");
        waitForVisibleWidget<QLineEdit>("addRecycleItem")->setText("iPhone 11 64G");
        waitForVisibleWidget<QLineEdit>("addRecycleRealName")->setText("孙立");
        waitForVisibleWidget<QLineEdit>("addRecyclePhone")->setText("13720000001");
        waitForVisibleWidget<QLineEdit>("addRecyclePrice")->setText("800");
        waitForVisibleWidget<QPlainTextEdit>("addRecycleNotes")->setPlainText("屏幕有划痕");
        waitForVisibleWidget<QPushButton>("desktopFormConfirm")->click();
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, std::optional<bool>(true));
    }
    // Asserted before front() is used, which would be invalid on an empty list.
    ASSERT_EQ(backend.countTo("/api/add-recycle-simple.php"), 1);
    const json::object body = bodyOf(backend.requestsTo("/api/add-recycle-simple.php").front());
    EXPECT_EQ(valueText(body.if_contains("item_name")), "iPhone 11 64G");
    EXPECT_EQ(valueText(body.if_contains("real_name")), "孙立");
    EXPECT_EQ(valueText(body.if_contains("phone")), "13720000001");
    EXPECT_EQ(valueText(body.if_contains("price")), "800");
    EXPECT_EQ(valueText(body.if_contains("notes")), "屏幕有划痕");
}
