/*
 * Drives the sale and stock-in dialogs of the inventory workbench against a test backend and
 * checks what they show, what they post and how they end. An action that opens a dialog returns a
 * coroutine task which stays pending while the dialog is up. The tests therefore start it, find
 * the dialog's widgets by object name, act on them, and only then run the task to its end. Backend
 * answers and the user record are set before the workbench is built. The plain tests without the
 * fixture call the prefill and text helpers directly.
 */
#include "core/routing/entry_success_navigation.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/inventory/desktop_product_detail_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/desktop_sale_detail_dialog.h"
#include "desktop/inventory/desktop_sale_dialog.h"
#include "desktop/inventory/desktop_smart_entry_dialog.h"
#include "features/smart_entry/presentation/smart_entry_page.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "support/cut_labels.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {
namespace inventory_sale_dialog_test {

// The workbench built here has an empty inventory, so each test hands its own JSON row to the
// action under test instead of selecting one from the table.
class InventorySaleDialog : public WidgetFixture
{
protected:
    // Polls for up to 20 seconds, with events processed in between, so a coroutine still on its
    // way to opening the dialog gets there. The result is null on a timeout. The tests assert on
    // the first widget they look up in a dialog, then use its siblings without a check.
    template<typename T>
    T *inDialogs(const QString &name)
    {
        T *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Dialogs are separate top-level windows, so a search below the workbench could
                // miss them. Both visibility checks matter: a closed dialog that still exists must
                // not supply its old widget. Only the first child of that name in each window is
                // tried, so names have to be unique within a dialog.
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible())
                        if (auto *candidate = top->findChild<T *>(name); candidate && candidate->isVisible())
                            return (found = candidate) != nullptr;
                return false;
            },
            20000);
        return found;
    }

    DesktopInventoryWorkbench *build()
    {
        // The route has to be answered before the constructor below, since the workbench loads its
        // list without being asked.
        backend.on("GET", "/api/get-inventory.php", TestBackend::json(R"({"success": true, "data": {"products": [], "has_more": false}})"));
        DesktopInventoryHooks hooks;
        // Navigation becomes a coroutine that finishes at once, so an action that pushes a route
        // neither blocks nor leaves the workbench.
        hooks.pushRoute = [](QString) -> QCoro::Task<void> { co_return; };
        auto *bench = new DesktopInventoryWorkbench(0, true, hooks, window.get());
        bench->resize(window->size());
        bench->show();
        // EXPECT is used because the ASSERT macros return without a value and so don't compile in
        // a function that returns a pointer.
        EXPECT_TRUE(waitUntil([&] { return !bench->isLoading(); }));
        return bench;
    }
};

// The first and last columns of an image holding dark ink (a text on a light ground), or -1 for none.
std::pair<int, int> inkColumns(const QImage &image)
{
    // With dark pixels in columns 3 and 7 only, column 3 sets both ends to 3, column 7 moves just
    // the right end, and the result is {3, 7}. A blank image leaves both at -1.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            // Lightness runs from 0 (black) to 255 (white). One pixel below 160 is enough to count
            // the column, hence the break. Anything dark counts, a frame as much as a letter, so
            // the caller has to crop closely.
            if (image.pixelColor(x, y).lightness() < 160) {
                left = left < 0 ? x : left;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

} // namespace inventory_sale_dialog_test
} // namespace

using inventory_sale_dialog_test::InventorySaleDialog;

TEST_F(InventorySaleDialog, ANewSaleOnCreditPostsTheDesktopBodyAndReloads)
{
    // The record has a phone but no name, which is what makes the posted operator fall back to the
    // general word checked below.
    storeBoss("12", R"({"phone": "13800000000"})");
    backend.on("POST", "/api/add-sale.php", TestBackend::json(R"({"success": true, "message": "出库成功"})"));
    DesktopInventoryWorkbench *bench = build();
    const json::object row = jsonObj(R"({"id": 5, "product_id": "5", "name": "iPhone 13", "product_type": "used", "quantity": 3,
                                        "retail_price": "1200.00", "cost_price": "800"})");
    // The task is kept and not run yet: waiting for it here would wait for a dialog that nobody
    // closes.
    QCoro::Task<void> sale = bench->runRowAction(row, QStringLiteral("sell"));
    auto *quantity = inDialogs<QLabel>(QStringLiteral("saleQuantity"));
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->text(), QStringLiteral("1"));
    EXPECT_EQ(inDialogs<QLabel>(QStringLiteral("saleStockPill"))->text(), QStringLiteral("库存 3"));
    EXPECT_EQ(inDialogs<QLabel>(QStringLiteral("saleStockHint"))->text(), QStringLiteral("可售 3"));
    auto *plus = inDialogs<QPushButton>(QStringLiteral("salePlus"));
    auto *minus = inDialogs<QPushButton>(QStringLiteral("saleMinus"));
    EXPECT_FALSE(minus->isEnabled());
    // Two clicks take the quantity from 1 to 3, the row's whole stock, and the plus button must
    // then switch off. The minus button was already off at 1, the lower bound.
    QTest::mouseClick(plus, Qt::LeftButton);
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(quantity->text(), QStringLiteral("3"));
    EXPECT_FALSE(plus->isEnabled());

    auto *price = inDialogs<QLineEdit>(QStringLiteral("salePrice"));
    EXPECT_EQ(price->text(), QStringLiteral("1200.00"));
    auto *confirm = inDialogs<QPushButton>(QStringLiteral("saleConfirm"));
    // A price of zero blocks the sale. The valid price set next has to enable the button again, or
    // the click on it further down would do nothing.
    price->setText(QStringLiteral("0"));
    EXPECT_FALSE(confirm->isEnabled());
    price->setText(QStringLiteral("900"));
    QTest::mouseClick(inDialogs<QPushButton>(QStringLiteral("saleCreditChip")), Qt::LeftButton);
    auto *credit = inDialogs<QLineEdit>(QStringLiteral("saleCreditAmount"));
    // Choosing credit fills in the full price as the amount owed. The field is then emptied on
    // purpose, to show that a blank amount still posts the full 900.
    EXPECT_EQ(credit->text(), QStringLiteral("900"));
    credit->clear();
    // Drops the request of the first load, so that an inventory request found after the sale can
    // only be the reload.
    backend.clearRequests();
    QTest::mouseClick(confirm, Qt::LeftButton);
    runTask(std::move(sale));

    const auto posts = backend.requestsTo("/api/add-sale.php");
    ASSERT_EQ(posts.size(), 1u);
    const json::object body = bodyOf(posts.front());
    EXPECT_EQ(valueText(body.at("customer_name")), QStringLiteral("散客"));
    // The price is for the whole sale, not for one unit: with a quantity of 3 the total stays 900
    // and doesn't become 2700.
    EXPECT_DOUBLE_EQ(body.at("sale_price").to_number<double>(), 900);
    EXPECT_DOUBLE_EQ(body.at("total_amount").to_number<double>(), 900);
    EXPECT_DOUBLE_EQ(body.at("credit_amount").to_number<double>(), 900);
    EXPECT_EQ(body.at("quantity").to_number<int>(), 3);
    EXPECT_EQ(valueText(body.at("payment_method")), QStringLiteral("credit"));
    EXPECT_EQ(valueText(body.at("operator_name")), QStringLiteral("店员")); // the user record names nobody
    EXPECT_EQ(valueText(body.at("product_id")), QStringLiteral("5"));
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("出库成功"));
    const auto reloads = backend.requestsTo("/api/get-inventory.php");
    ASSERT_FALSE(reloads.empty());
    // Only the presence of the "t" parameter is checked, not its value.
    EXPECT_TRUE(reloads.back().hasQuery("t"));
}

TEST_F(InventorySaleDialog, ARefusedSaleKeepsTheDialogAndEditingPostsTheUpdate)
{
    storeBoss();
    backend.on("POST", "/api/add-sale.php", TestBackend::json(R"({"success": false, "message": "库存不足"})"));
    backend.on("POST", "/api/update-sale.php", TestBackend::json(R"({"success": true, "message": "ok"})"));
    DesktopInventoryWorkbench *bench = build();
    QCoro::Task<void> sale = bench->runRowAction(jsonObj(R"({"product_id": "5", "quantity": 1, "retail_price": 999})"), QStringLiteral("sell"));
    auto *confirm = inDialogs<QPushButton>(QStringLiteral("saleConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The toast puts the client's own prefix before the server's reason. It may not be up yet
    // while waiting, so the pointer is tested before its text is read.
    ASSERT_TRUE(waitUntil([] { return AppToast::visible() && AppToast::visible()->text == QStringLiteral("出库失败：库存不足"); }));
    // After a refusal the dialog stays open with its button enabled, so the user can try again.
    // The task is still pending and needs the cancel below to end.
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_TRUE(confirm->isEnabled());
    QTest::mouseClick(inDialogs<QPushButton>(QStringLiteral("saleCancel")), Qt::LeftButton);
    runTask(std::move(sale));

    // On the sold tab the row's "edit" action opens the same sale dialog, now filled from the sale
    // record.
    bench->setStatus(QStringLiteral("sold"));
    const json::object sold = jsonObj(R"({"id": "5", "product_id": "5", "sale_record_id": "88", "soldQuantity": 2, "sale_price": 1500})");
    QCoro::Task<void> edit = bench->runRowAction(sold, QStringLiteral("edit"));
    auto *quantity = inDialogs<QLabel>(QStringLiteral("saleQuantity"));
    ASSERT_NE(quantity, nullptr);
    // The quantity comes from soldQuantity. The row gives no stock figure, so the hint names the
    // sold quantity instead of a limit, and the plus button stays enabled.
    EXPECT_EQ(quantity->text(), QStringLiteral("2"));
    EXPECT_EQ(inDialogs<QLineEdit>(QStringLiteral("salePrice"))->text(), QStringLiteral("1500.00"));
    EXPECT_EQ(inDialogs<QLabel>(QStringLiteral("saleStockHint"))->text(), QStringLiteral("已售数量"));
    EXPECT_TRUE(inDialogs<QPushButton>(QStringLiteral("salePlus"))->isEnabled());
    QTest::mouseClick(inDialogs<QPushButton>(QStringLiteral("saleConfirm")), Qt::LeftButton);
    runTask(std::move(edit));
    const auto updates = backend.requestsTo("/api/update-sale.php");
    ASSERT_EQ(updates.size(), 1u);
    // The update is addressed by the sale record's id, 88, not by the row's own id, 5.
    EXPECT_EQ(valueText(bodyOf(updates.front()).at("sale_record_id")), QStringLiteral("88"));
    // The server answered "ok", so this text is the client's own.
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("更新成功"));
}

// A sale to nobody in particular is kept as "散客" without a customer: the client's word, in the user's language and
// again after a switch; a customer the shop called "散客" keeps the name as typed.
TEST_F(InventorySaleDialog, TheWalkInCustomerReadsInTheUsersLanguageAndANamedOneAsTyped)
{
    storeBoss();
    DesktopInventoryWorkbench *bench = build();
    bench->setStatus(QStringLiteral("sold"));
    // The two rows differ only in customer_id: its presence turns the same word from a walk-in
    // sale into a real customer's name.
    const struct {
        const char *row;
        bool walkIn;
    } cases[] = {
        {R"({"id": "5", "product_id": "5", "sale_record_id": "88", "sale_price": 1500, "customer_name": "散客"})", true},
        {R"({"id": "5", "product_id": "5", "sale_record_id": "88", "sale_price": 1500, "customer_name": "散客", "customer_id": "7"})", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // Each case opens its dialog in English, because the case before it ended in Uyghur.
        runTask(languages->setLanguage(QStringLiteral("en")));
        QCoro::Task<void> edit = bench->runRowAction(jsonObj(c.row), QStringLiteral("edit"));
        // A guarded pointer, since a language switch might replace the button. It would then turn
        // null and fail the wait below instead of dangling.
        QPointer<QPushButton> box = inDialogs<QPushButton>(QStringLiteral("saleCustomerBox"));
        ASSERT_NE(box, nullptr);
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
            runTask(languages->setLanguage(language));
            const QString expected = c.walkIn ? AppScope::literal(box, QStringLiteral("散客")) : QStringLiteral("散客");
            // Guards the test itself: for the walk-in case the translation must differ from the
            // Chinese word, or the comparison below would pass with nothing translated.
            EXPECT_NE(expected, c.walkIn ? QStringLiteral("散客") : QString());
            EXPECT_TRUE(waitUntil([&] { return box && box->text() == expected; })) << (box ? box->text().toStdString() : "");
            EXPECT_EQ(showsShopText(box), !c.walkIn);
        }
        QTest::mouseClick(inDialogs<QPushButton>(QStringLiteral("saleCancel")), Qt::LeftButton);
        runTask(std::move(edit));
    }
}

// The last argument of prefill says whether the user may see the cost. The row has no retail
// price, so the cost of 800 becomes "800.00" with the right and an empty text without it.
TEST(InventorySalePrefill, PricesFallBackToCostOnlyForThoseWhoMaySeeIt)
{
    const json::object row = jsonObj(R"({"product_id": "1", "cost_price": 800})");
    EXPECT_EQ(InventorySale::prefill(row, false, true).salePriceText, QStringLiteral("800.00"));
    EXPECT_EQ(InventorySale::prefill(row, false, false).salePriceText, QString());
    // The Chinese word for credit is mapped to "credit", and the missing credit amount is taken
    // from the full price.
    const json::object owed = jsonObj(R"({"retail_price": 1200, "payment_method": "赊账"})");
    const InventorySale::Prefill fill = InventorySale::prefill(owed, false, true);
    EXPECT_EQ(fill.paymentMethod, QStringLiteral("credit"));
    EXPECT_EQ(fill.creditAmountText, QStringLiteral("1200.00"));
    // An owed amount of 5 outweighs the stated method: "cash" becomes "credit".
    EXPECT_EQ(InventorySale::normalizePaymentMethod(QStringLiteral("cash"), 5), QStringLiteral("credit"));

    // The unit's specs join the colour, storage and IMEI of the first item. Its type is "new"
    // although neither the group nor its items say so.
    const json::object group = jsonObj(R"({"name": "Apple iPhone 15", "groupItems": [{"id": 3, "color": "黑", "storage": "256G", "imei": "86"}, {"color": "白"}]})");
    const std::optional<json::object> unit = InventorySale::singleNewPhoneUnit(group);
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(firstNonEmptyText(*unit, {"specs"}), QStringLiteral("黑 · 256G · 86"));
    EXPECT_EQ(firstNonEmptyText(*unit, {"product_type"}), QStringLiteral("new"));
}

TEST(InventoryProductDialogs, DetailRepliesAndSaleFiguresFollowTheirRules)
{
    // Later arguments win. The colour appears in all three and the last one is kept, the storage
    // comes from the second, and the note survives from the row. The "data" and "product" wrappers
    // are both opened on the way.
    const json::object merged = mergeProductDetail(jsonObj(R"({"id": 1, "note": "row", "color": "黑"})"),
                                                   jsonObj(R"({"data": {"color": "白", "storage": "128G"}})"),
                                                   jsonObj(R"({"product": {"color": "蓝"}})"));
    EXPECT_EQ(firstNonEmptyText(merged, {"color"}), QStringLiteral("蓝"));
    EXPECT_EQ(firstNonEmptyText(merged, {"storage"}), QStringLiteral("128G"));
    EXPECT_EQ(firstNonEmptyText(merged, {"note"}), QStringLiteral("row"));

    // The cost counts per unit but the sale price counts once: 1000 - 2 × 600 - 50 = -250.
    const json::object sale = jsonObj(R"({"sale_price": 1000, "quantity": 2, "extra_cost": 50})");
    const json::object product = jsonObj(R"({"cost_price": 600})");
    EXPECT_EQ(SaleDetailText::money(SaleDetailText::profitOf(sale, product), true), QStringLiteral("¥-250"));
    // A known method is translated, while an unknown one such as "POS" passes through unchanged.
    EXPECT_EQ(SaleDetailText::paymentLabel(QStringLiteral("WeChat")), QStringLiteral("微信"));
    EXPECT_EQ(SaleDetailText::paymentLabel(QStringLiteral("POS")), QStringLiteral("POS"));
    EXPECT_EQ(SaleDetailText::money(QStringLiteral("0"), false), QString());
    EXPECT_EQ(SaleDetailText::money(QStringLiteral("99.5"), true), QStringLiteral("¥99.50"));
    // A whole figure beyond 64 bits shows as the largest one, never wrapped to a negative amount.
    EXPECT_EQ(SaleDetailText::money(QStringLiteral("1e20"), true), QStringLiteral("¥9223372036854775807"));
    const json::object huge = jsonObj(R"({"price": 1e20})");
    EXPECT_EQ(ProductDialogKit::money(huge.if_contains("price")), QStringLiteral("¥9223372036854775807"));
    // The record is found through two wrappers, "sale_record" and then "data".
    const json::object nested = jsonObj(R"({"sale_record": {"data": {"sale_record_id": 7}}})");
    EXPECT_EQ(firstNonEmptyText(SaleDetailText::extractRecord(nested), {"sale_record_id"}), QStringLiteral("7"));
}

TEST_F(InventorySaleDialog, TheSmartStockInDialogTakesItsSizeFromTheWindow)
{
    window->resize(1000, 700);
    // Lets the resize take effect before the dialog measures the window.
    settleEvents();
    QCoro::Task<bool> shown = showDesktopSmartEntryDialog(window.get(), QStringLiteral("new"));
    auto *page = inDialogs<SmartEntryPage>(QStringLiteral("SmartEntryPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->embedded());
    DesktopBarrierDialog *dialog = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *candidate = qobject_cast<DesktopBarrierDialog *>(top); candidate && candidate->isVisible())
            dialog = candidate;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->card()->size(), QSize(820, 620));
    // A click outside the card must not close this dialog, so the test leaves by the close button,
    // which ends the task with false.
    EXPECT_FALSE(dialog->barrierDismissible());
    EXPECT_EQ(desktopSmartEntryDialogSize(QSize(2000, 1200)), QSize(980, 780));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktopDialogClose")), Qt::LeftButton);
    EXPECT_FALSE(runTask(std::move(shown)));

    // The embedded page's close after a stock-in (its leave-after-entry step, as the application binds it)
    // finishes the dialog with true.
    QCoro::Task<bool> stocked = showDesktopSmartEntryDialog(window.get(), QStringLiteral("used"));
    auto *second = inDialogs<SmartEntryPage>(QStringLiteral("SmartEntryPage"));
    ASSERT_NE(second, nullptr);
    // The navigator is shared by the whole process, so it is set only around the call and emptied
    // again right after it.
    setEntrySuccessNavigator(appEntrySuccessNavigator());
    openInventoryAfterEntry(second, second->embedded());
    setEntrySuccessNavigator({});
    EXPECT_TRUE(runTask(std::move(stocked)));
}

// The smart stock-in dialog at the window's size in every language, in the direction the app gives it (right to
// left in Uyghur): every caption and hint whole (a caption takes a second line, a hint too long for its field is
// whole in its tooltip); a Latin caption and typed Latin values keep to the leading edge of their rows, as the
// other rows' captions and values do; Escape typed in a field closes it.
TEST_F(InventorySaleDialog, TheSmartStockInDialogCutsNoLabelAndEscapeClosesIt)
{
    using inventory_sale_dialog_test::inkColumns;
    // The layout direction belongs to the application. The guard puts it back even when a failed
    // ASSERT leaves the test early, so later tests don't run from right to left.
    const auto ltr = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    for (const QString &language : {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        runTask(languages->setLanguage(language));
        const bool rtl = language == QLatin1String("ug");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QCoro::Task<bool> shown = showDesktopSmartEntryDialog(window.get(), QStringLiteral("used"));
        auto *page = inDialogs<SmartEntryPage>(QStringLiteral("SmartEntryPage"));
        ASSERT_NE(page, nullptr);
        QWidget *dialog = page->window();
        pumpEvents(100);
        test_shots::keep(dialog, QStringLiteral("smart_stock_in_") + language);

        auto *imei = page->findChild<QLineEdit *>(QStringLiteral("smart-entry-imei"));
        auto *notes = page->findChild<QLineEdit *>(QStringLiteral("smart-entry-remark"));
        ASSERT_TRUE(imei && notes);
        imei->setText(QStringLiteral("356789012345678"));
        notes->setText(QStringLiteral("iPhone 90%"));
        QWidget *imeiRow = imei;
        // Climbs from the field to the row that holds it, so that the caption found below belongs
        // to this field and not to another row. The climb ends in null if no such row exists.
        while (imeiRow && imeiRow->objectName() != QLatin1String("smart-entry-row"))
            imeiRow = imeiRow->parentWidget();
        ASSERT_NE(imeiRow, nullptr);
        auto *imeiCaption = imeiRow->findChild<QLabel *>(QStringLiteral("smart-entry-caption"));
        ASSERT_NE(imeiCaption, nullptr);
        // Taken after both fields are filled. The crops below are all cut from this one picture.
        const QImage filled = dialog->grab().toImage();
        test_shots::keep(filled, QStringLiteral("smart_stock_in_filled_") + language);
        // Inside this loop "shown" is a widget and hides the dialog's task of the same name, which
        // is used again after the loop.
        for (QWidget *shown : std::initializer_list<QWidget *>{imeiCaption, imei, notes}) {
            // The widget's rectangle is moved into the dialog's coordinates before cropping. This
            // relies on one image pixel per layout unit.
            const auto [left, right] = inkColumns(filled.copy(QRect(shown->mapTo(dialog, QPoint(0, 0)), shown->size())));
            ASSERT_GE(left, 0) << shown->objectName().toStdString() << ": nothing drawn";
            // The ink must end within 12 pixels of the leading edge. For a field 200 wide in
            // Uyghur the last dark column is 188 or more; otherwise the first one is 12 or less.
            if (rtl)
                EXPECT_GE(right, shown->width() - 12) << shown->objectName().toStdString() << " ends at " << right;
            else
                EXPECT_LE(left, 12) << shown->objectName().toStdString() << " starts at " << left;
        }
        EXPECT_EQ(cutLabels(dialog), QStringList());
        auto *field = page->findChild<QLineEdit *>();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        // The key goes to the focused field, not to the dialog, so the test fails if the field
        // keeps Escape to itself. Like the close button, it ends the task with false.
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_FALSE(runTask(std::move(shown)));
    }
}
