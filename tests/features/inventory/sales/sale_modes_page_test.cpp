// The sale modes on the page against the test backend: the add-sale submission (body, refresh flags, toast and
// the page closed with true; a refusal shown as toast and inline), the customer picker, the stepper and preview,
// the sale detail without the cost right, and the sale-success eye.
#include "core/routing/app_navigator.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/edit/product_edit_views.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/sales/add_sale_form.h"
#include "features/inventory/sales/sale_mode_views.h"
#include "support/popup_menus.h"
#include "support/async_test.h"
#include "support/blank_routes.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
namespace sale_modes_page_test {

// Opens sale pages as children of the test window, without going through a navigator. Tests reach
// the widgets by object name and the inputs through the page's state; those that check routing
// hand the page a navigator themselves.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Runs before any test opens a page, so the sale paths have their views by the time open()
        // builds one.
        registerSaleModeViews();
    }
    void TearDown() override
    {
        // Toast and hooks are static and would leak into the next test. The picker hook also
        // captures a local of its test by reference, so it must not stay installed once that test
        // has ended.
        AppToast::dismiss();
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
    }

    InventoryOperationPage *open(const char *path, RouteQuery query = {})
    {
        // The window owns the page, so tests never delete it. Events are processed once before
        // returning, so callers start with a page that has handled its first show.
        auto *page = new InventoryOperationPage(QString::fromUtf8(path), std::move(query), window.get());
        page->resize(window->size());
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    // An add-sale form whose product is already known (no detail load).
    InventoryOperationPage *addSaleForm(std::string_view detail = R"({"id":"41","product_name":"iPhone 15","cost_price":"800"})")
    {
        // Opens the form without an id, then puts the id and the record into the state by hand.
        // The rebuild is needed because the body was first built without a product. The default
        // cost of 800 is the one behind the profit figures of the tests.
        InventoryOperationPage *page = open("/pages/add-sale/add-sale");
        InventoryOperationState &s = page->state();
        s.productId->setText(u"41"_s);
        s.update([&] { s.productDetail = jsonObj(detail); });
        rebuild(page);
        return page;
    }

    // Builds the body again now and drops the one it replaces.
    static void rebuild(InventoryOperationPage *page)
    {
        page->rebuildNow();
        // Widgets dropped with deleteLater() stay alive until their deferred delete is delivered,
        // and a plain processEvents() may leave them. Until then a lookup by object name could
        // find the widget of the old body.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString shownText(const QString &name)
    {
        // A label that never appears gives an empty string, so the comparison fails instead of the
        // test crashing.
        auto *label = waitFor<QLabel>(name);
        return label ? label->text() : QString();
    }
};

} // namespace sale_modes_page_test
} // namespace

using SaleModesPageTest = sale_modes_page_test::Fixture;

TEST_F(SaleModesPageTest, AddSaleSubmitsTheMemberOrderFlagsTheListsAndClosesWithTrue)
{
    // The session is stored before the form opens. User 12 is where operator_id "12" and store_id
    // "store_user_12" in the body come from.
    storeBoss(u"12"_s);
    backend.on("POST", "/api/add-sale.php", TestBackend::json(R"({"success":true,"data":{"sale_record_id":9}})"));
    AppNavigator navigator(blankRoutes());
    // The inventory route lies below the add-sale route, so there is a page to go back to. The
    // task from push() ends when the add-sale route is popped and carries the value it was popped
    // with.
    navigator.pushNamed(u"/pages/inventory/inventory"_s);
    QCoro::Task<QVariant> closed = navigator.push(u"/pages/add-sale/add-sale"_s);

    InventoryOperationPage *page = addSaleForm();
    page->setNavigator(&navigator);
    InventoryOperationState &s = page->state();
    auto *submit = waitFor<QPushButton>(u"addSaleSubmit"_s);
    ASSERT_NE(submit, nullptr);
    EXPECT_FALSE(submit->isEnabled()); // no sale price yet
    // The grouping comma is deliberate: the body has to carry the number 1000. Together with
    // quantity 2 it also shows that the total is the typed price and is not multiplied.
    s.salePrice->setText(u"1,000"_s);
    s.extraCost->setText(u"50"_s);
    s.extraCostDescription->setText(u"贴膜"_s);
    s.quantity->setText(u"2"_s);
    EXPECT_TRUE(submit->isEnabled());
    QWidget *noteRow = waitFor<QWidget>(u"addSaleExtraCostNoteRow"_s);
    ASSERT_NE(noteRow, nullptr);
    s.extraCost->setText(u"0"_s); // the note row hides, the typed note stays and is still sent
    EXPECT_FALSE(noteRow->isVisible());
    s.extraCost->setText(u"50"_s);
    EXPECT_TRUE(noteRow->isVisible());
    // The price covers the whole sale while the cost counts per piece: 1000 - 2 × 800 - 50 = -650.
    EXPECT_EQ(shownText(u"addSaleProfitValue"_s), u"¥-650.00"_s);
    EXPECT_TRUE(waitFor<QLabel>(u"addSaleProfitValue"_s)->styleSheet().contains(u"#DC2626"_s));
    submit->click();

    // The click only starts the submission. Waiting for the route to close also waits for the
    // reply, so the request, flags and toast can be read afterwards.
    EXPECT_EQ(runTask(std::move(closed)), QVariant(true));
    ASSERT_EQ(backend.requestsTo("/api/add-sale.php").size(), 1u);
    const json::object body = bodyOf(backend.requestsTo("/api/add-sale.php").at(0));
    QStringList keys;
    // The object iterates in the order the keys were sent, so comparing the lists fails on a
    // missing key, an extra key or a changed order.
    for (const auto &entry : body)
        keys << QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size()));
    EXPECT_EQ(keys, (QStringList{u"user_id"_s, u"store_id"_s, u"product_id"_s, u"customer_name"_s, u"customer_phone"_s,
                                 u"customer_address"_s, u"sale_price"_s, u"total_amount"_s, u"quantity"_s, u"extra_cost"_s,
                                 u"extra_cost_description"_s, u"remark"_s, u"notes"_s, u"payment_method"_s, u"sale_date"_s,
                                 u"operator"_s, u"operator_id"_s, u"operator_name"_s}));
    EXPECT_EQ(body.at("operator_name"), json::value("老板"));
    EXPECT_EQ(body.at("operator_id"), json::value("12"));
    EXPECT_EQ(body.at("store_id"), json::value("store_user_12"));
    // No customer was entered, so the walk-in name is sent in place of an empty one.
    EXPECT_EQ(body.at("customer_name"), json::value("散客"));
    EXPECT_EQ(body.at("quantity"), json::value(2));
    EXPECT_EQ(body.at("total_amount").to_number<double>(), 1000.0); // sent as the plain number 1000
    EXPECT_EQ(body.at("extra_cost_description"), json::value("贴膜"));
    // Comparing with an optional tells a flag that was never written from one written as false.
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), std::optional<bool>(true));
    EXPECT_EQ(AppStorage::getBool(u"needRefreshHome"_s), std::optional<bool>(true));
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, u"出库成功"_s);
}

TEST_F(SaleModesPageTest, AddSaleRefusalIsShownAsToastAndInlineAndKeepsTheForm)
{
    storeBoss(u"12"_s);
    backend.on("POST", "/api/add-sale.php", TestBackend::json(R"({"success":false,"message":"库存不足"})"));
    InventoryOperationPage *page = addSaleForm();
    InventoryOperationState &s = page->state();
    s.salePrice->setText(u"900"_s);
    // Calls the submission directly instead of clicking, so runTask() returns only once the
    // refusal has been handled.
    runTask(AddSaleForm::submitSale(page));
    EXPECT_TRUE(s.inlineMessage.startsWith(u"出库失败"_s)) << s.inlineMessage.toStdString();
    EXPECT_TRUE(s.inlineMessage.contains(u"库存不足"_s));
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, s.inlineMessage);
    // The form has to be free again and keep its price, so that the sale can be sent a second
    // time.
    EXPECT_FALSE(s.busy);
    EXPECT_EQ(s.salePrice->text(), u"900"_s);
    EXPECT_FALSE(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)).value_or(false));

    // Without a product id nothing is sent.
    s.productId->setText(u" "_s);
    // A blank id counts as no id. The request count below stays at 1, which is the refused attempt
    // from before.
    runTask(AddSaleForm::submitSale(page));
    EXPECT_EQ(s.inlineMessage, u"请先填写商品ID"_s);
    EXPECT_EQ(backend.requestsTo("/api/add-sale.php").size(), 1u);
}

TEST_F(SaleModesPageTest, PickedCustomerFillsTheFormAndAClosedPickerChangesNothing)
{
    storeBoss(u"12"_s);
    std::optional<json::object> answer = jsonObj(R"({"customer_id":7,"customer_name":"李先生","phone":"13700000000","address":"北京路 1 号"})");
    // The hook captures the answer by reference, so changing the variable later changes what the
    // picker returns. An empty optional stands for a picker closed without a choice.
    InventoryOperationHooks::saleModes().pickCustomer = [&answer](QWidget *) -> QCoro::Task<std::optional<json::object>> {
        co_return answer;
    };
    InventoryOperationPage *page = addSaleForm();
    InventoryOperationState &s = page->state();
    runTask(AddSaleForm::pickCustomer(page));
    // The id arrives as the number 7 and is kept as text.
    EXPECT_EQ(s.customerId, u"7"_s);
    EXPECT_EQ(s.customerName->text(), u"李先生"_s);
    EXPECT_EQ(s.customerPhone->text(), u"13700000000"_s);
    EXPECT_EQ(s.customerAddress->text(), u"北京路 1 号"_s);
    // The state already holds the customer; the rebuild makes the button show the name.
    rebuild(page);
    EXPECT_TRUE(waitFor<QPushButton>(u"addSaleCustomer"_s)->text().startsWith(u"李先生"_s));

    answer.reset();
    runTask(AddSaleForm::pickCustomer(page));
    EXPECT_EQ(s.customerName->text(), u"李先生"_s);
}

TEST_F(SaleModesPageTest, AddSaleStepperClampsAndStaffSeesNoCostButThePrices)
{
    // User 77 works in the shop of owner 12 and may not see costs.
    storeStaff(u"12"_s, u"77"_s, R"({"can_view_cost":0,"can_delete":0})");
    InventoryOperationPage *page =
        addSaleForm(R"({"id":"41","product_name":"iPhone 15","wholesale_price":"0.00","retail_price":"1299"})");
    InventoryOperationState &s = page->state();
    s.quantity->setText(u"abc"_s);
    // An unreadable quantity counts as 1, and minus does not go below 1, so "abc" becomes "1".
    waitFor<QPushButton>(u"addSaleQuantityMinus"_s)->click();
    EXPECT_EQ(s.quantity->text(), u"1"_s);
    s.salePrice->setText(u"1200"_s);
    // The preview is expected to be absent, so the wait is cut to 100 ms instead of running to the
    // full timeout.
    EXPECT_FALSE(waitFor<QWidget>(u"addSaleProfitPreview"_s, 100));
    EXPECT_EQ(window->findChild<QPushButton *>(u"addSaleEdit"_s), nullptr);
    const QStringList texts = textsOf(page);
    // The retail price gets two decimals. The peer price of "0.00" counts as not set, so its label
    // is left out as well.
    EXPECT_TRUE(texts.contains(u"¥1299.00"_s));
    EXPECT_FALSE(texts.contains(u"成本价"_s));
    EXPECT_FALSE(texts.contains(u"同行价"_s));
}

TEST_F(SaleModesPageTest, SaleDetailWithoutTheCostRightShowsNeitherProfitNorCost)
{
    storeStaff(u"12"_s, u"77"_s, R"({"can_view_cost":0})");
    InventoryOperationPage *page = open("/pkg-tools/sale-detail/sale-detail");
    InventoryOperationState &s = page->state();
    // The sale and its product are set in a single update, so no listener sees one without the
    // other.
    s.update([&] {
        s.saleRecord = jsonObj(R"({"sale_price":"900","quantity":1,"extra_cost":"20","operator_name":"小王"})");
        s.productDetail = jsonObj(R"({"product_name":"iPhone 15","model":"iPhone 15","imei":" 356789012345678 "})");
    });
    rebuild(page);
    auto *imeiRow = waitFor<QPushButton>(u"saleDetailImeiRow"_s);
    ASSERT_NE(imeiRow, nullptr);
    imeiRow->click();
    // The IMEI in the record has a blank on either side; the clipboard gets it trimmed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"356789012345678"_s);
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, u"已复制 IMEI"_s);
    const QStringList texts = textsOf(page);
    for (const char *shown : {"销售价", "¥900.00", "额外费用", "¥20.00", "销售员", "小王", "iPhone 15"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    for (const char *hidden : {"毛利", "进货价"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(hidden))) << hidden;
}

TEST_F(SaleModesPageTest, SaleSuccessEyeHidesBothAmounts)
{
    storeBoss(u"12"_s);
    // After the one decoding by the router the value is still encoded. Decoded again it reads
    // {"sale_price":2999}, and that price also serves as the total.
    InventoryOperationPage *page = open("/pages/sale-success/sale-success",
                                        {{"saleData", u"%7B%22sale_price%22%3A2999%7D"_s}}); // the router decoded it once
    EXPECT_EQ(page->appBarTitle(), u"出库成功"_s);
    EXPECT_EQ(shownText(u"saleSuccessTotal"_s), u"¥2999"_s); // twice percent-encoded still read
    EXPECT_TRUE(shownText(u"saleSuccessQuantity"_s).endsWith(u"¥2999"_s));
    EXPECT_EQ(shownText(u"saleSuccessOrderNumber"_s), u"订单号 -"_s);
    waitFor<QToolButton>(u"saleSuccessEye"_s)->click();
    // The amounts must still be hidden in a freshly built body, so the choice made with the eye
    // has to live outside the widgets.
    rebuild(page);
    EXPECT_EQ(shownText(u"saleSuccessTotal"_s), u"***"_s);
    EXPECT_TRUE(shownText(u"saleSuccessQuantity"_s).endsWith(u"***"_s));
}

TEST_F(SaleModesPageTest, PaymentMenuSwitchesToCreditAndTheSaleSendsIt)
{
    storeBoss(u"12"_s);
    backend.on("POST", "/api/add-sale.php", TestBackend::json(R"({"success":true})"));
    InventoryOperationPage *page = addSaleForm();
    InventoryOperationState &s = page->state();
    QPushButton *payment = waitFor<QPushButton>(u"addSalePayment"_s);
    ASSERT_NE(payment, nullptr);
    // The press pops the menu up and returns; a dismissal changes nothing, and the menu is gone once it closes.
    QPointer<QMenu> menu = pressForMenu(payment);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuEntries(menu), (QStringList{u"结清*"_s, u"赊账"_s}));
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !menu; }));
    EXPECT_EQ(s.paymentMethod, u"cash"_s);
    // The button is looked up again rather than reusing the pointer from before the first menu.
    menu = pressForMenu(waitFor<QPushButton>(u"addSalePayment"_s));
    ASSERT_TRUE(chooseMenuEntry(menu, u"赊账"_s));
    EXPECT_EQ(s.paymentMethod, u"credit"_s);
    // Waits until the menu is gone before rebuilding, so the body is not replaced beneath an open
    // menu.
    EXPECT_TRUE(waitUntil([&] { return !menu; }));
    rebuild(page);
    EXPECT_TRUE(waitFor<QPushButton>(u"addSalePayment"_s)->text().startsWith(u"赊账"_s));

    // The only page: a sale leads to the inventory route in place of the whole stack.
    QStringList opened;
    // This stack holds just the add-sale route, so there is nothing to pop back to. The sale opens
    // the inventory route instead, and a single route remains at the end.
    AppNavigator navigator(blankRoutes(&opened));
    navigator.pushNamed(u"/pages/add-sale/add-sale"_s);
    page->setNavigator(&navigator);
    s.salePrice->setText(u"900"_s);
    runTask(AddSaleForm::submitSale(page));
    EXPECT_EQ(bodyOf(backend.requestsTo("/api/add-sale.php").at(0)).at("payment_method"), json::value("credit"));
    EXPECT_EQ(opened.last(), u"/pages/inventory/inventory"_s);
    EXPECT_EQ(navigator.routes().size(), 1);
}

TEST_F(SaleModesPageTest, AddSaleEditOpensTheEditScreenOfTheLoadedProduct)
{
    // The sale views alone are not enough here, so this test also registers the product edit views
    // before opening the form.
    registerProductEditViews();
    storeBoss(u"12"_s);
    QStringList opened;
    AppNavigator navigator(blankRoutes(&opened));
    navigator.pushNamed(u"/pages/add-sale/add-sale"_s);
    InventoryOperationPage *page = addSaleForm();
    page->setNavigator(&navigator);
    auto *edit = waitFor<QPushButton>(u"addSaleEdit"_s);
    ASSERT_NE(edit, nullptr);
    edit->click();
    // The push happens within the click, so nothing has to be waited for. The id 41 is the one
    // addSaleForm() put into the state.
    EXPECT_EQ(opened.last(), u"/pages/product-edit/product-edit?id=41"_s);
}
