// The new-phone stock list and its sale drawer on the inventory operation page, against the test backend: what a
// load asks and keeps, overlapping loads, the drawer's figures and sale body, and a sale that ends after its
// drawer moved on to another unit. The sample model in Chinese and English is shot against the sample shop.
#include "core/localization/language_controller.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/presentation/inventory_operation_hooks.h"
#include "features/inventory/presentation/inventory_operation_page.h"
#include "features/inventory/presentation/inventory_operation_state.h"
#include "features/inventory/presentation/new_phone_stock_model.h"
#include "support/widget_fixture.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <iostream>

// Opens the real page in a test window, clicks and types into its widgets, and compares cards,
// page state and recorded requests with scripted answers. A test stores its login and its answers
// before opening the page, since showing the page starts the first load. Waiting is done in two
// steps: the model's loadFinished signal marks the end of a load, and a short settle lets the
// widgets catch up. Widgets are found by object name, and mostly looked up again after a change
// instead of being held.
void registerNewPhoneViews();

namespace {
namespace new_phone_list_test {

// Units 1 and 2 are the ones the page should show: 3 is sold, despite the spaces and capital in
// its status, and 4 is another model. Unit 2 has no status and still counts as stock. The costs
// add up to 2500 + 2400 = 4900, and the digits "2222" occur in the second imei alone, which the
// search test relies on.
const char *units = R"({"success":true,"data":{"products":[
 {"id":1,"brand":"Apple","model":"iPhone 15","color":"黑色","storage":"256G","imei":"861111111111111","cost_price":"2500","retail_price":"3000","status":"available"},
 {"id":2,"brand":"Apple","model":"iPhone 15","color":"白色","storage":"128G","imei":"862222222222222","cost_price":"2400","retail_price":"2900"},
 {"id":3,"brand":"Apple","model":"iPhone 15","color":"蓝色","status":" Sold "},
 {"id":4,"brand":"Apple","model":"iPhone 15 Pro","color":"黑色"}]}})";

class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerNewPhoneViews();
    }
    void TearDown() override
    {
        // The toast and the hooks are reached through static calls, not through the page, so they
        // are cleared here to keep one test from affecting the next. This runs before the base
        // class takes down its own part.
        AppToast::dismiss();
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
    }

    // The default model is percent-encoded, as in a route; the first test checks that the request
    // carries "iPhone 15" with a plain space.
    InventoryOperationPage *open(RouteQuery query = {{"brand", "Apple"}, {"model", "iPhone%2015"}})
    {
        // The window is the page's parent and so owns it; tests do not delete the page.
        auto *page = new InventoryOperationPage(QStringLiteral("/pages/new-phone-detail/new-phone-detail"),
                                                std::move(query), window.get());
        page->resize(window->size());
        // The spy has to exist before show(), or a load that ends quickly would be missed and the
        // wait would run into its timeout.
        QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
        page->show();
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // After a timeout the page is still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 5000));
        settle();
        return page;
    }

    void reload(InventoryOperationPage *page)
    {
        // A fresh spy counts from zero, so the wait is not satisfied by the load that open()
        // already saw.
        QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
        // Calls the route callback for coming back to this page, which starts another load without
        // building a new page.
        page->didPopNext();
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 5000));
        settle();
    }

    // Runs the event loop for 30 ms so that updates queued by a click or a load are done before
    // widgets are looked up.
    static void settle() { QTest::qWait(30); }

    QStringList cardIds(InventoryOperationPage *page) const
    {
        QStringList ids;
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("newPhoneUnitCard")))
            ids << card->property("productId").toString();
        return ids;
    }

    // Returns null both when the unit has no card and when its card lacks the button. The rights
    // test depends on the second case, so it checks the cards first.
    QPushButton *action(InventoryOperationPage *page, const QString &productId, const QString &name)
    {
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("newPhoneUnitCard")))
            if (card->property("productId").toString() == productId)
                return card->findChild<QPushButton *>(QStringLiteral("newPhoneAction_") + name);
        return nullptr;
    }

    // Looks the field up on each call, so a rebuilt drawer does not leave the test with a pointer
    // to an old field.
    QLineEdit *drawerField(InventoryOperationPage *page, const char *key)
    {
        return page->findChild<QLineEdit *>(QStringLiteral("newPhoneDrawerField_") + QLatin1String(key));
    }
};

} // namespace new_phone_list_test
} // namespace

using NewPhoneListTest = new_phone_list_test::Fixture;

TEST_F(NewPhoneListTest, LoadsTheModelsUnitsAndKeepsTheSearchAcrossAReload)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    InventoryOperationPage *page = open();
    const TestBackend::Request read = backend.requestsTo("/api/get-inventory.php").front();
    EXPECT_EQ(read.queryValue("store_id"), "store_user_12");
    EXPECT_EQ(read.queryValue("product_type"), "new");
    EXPECT_EQ(read.queryValue("brand"), "Apple");
    // The text the backend receives shows that the query was decoded once on its way in.
    EXPECT_EQ(read.queryValue("model"), "iPhone 15");
    EXPECT_EQ(cardIds(page), (QStringList{"1", "2"})); // the sold unit and the other model are left out
    EXPECT_EQ(page->appBarTitle(), "Apple iPhone 15");
    // Sold and foreign units must stay out of the sum as well as out of the cards: 2500 + 2400 =
    // 4900 for 2 units.
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("库存 2 台  总成本 ￥4900")));

    auto *search = page->findChild<QLineEdit *>(QStringLiteral("newPhoneSearchField"));
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, QStringLiteral("2222"));
    settle();
    EXPECT_EQ(cardIds(page), QStringList{"2"});
    // Found by name again instead of through the earlier pointer: whichever field is on the page
    // after filtering must show the typed text.
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("newPhoneSearchField"))->text(), "2222");
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("在库数量: 1 台")));

    reload(page);
    // The search text lives in the page's state, so a reload must neither clear it nor show the
    // new units unfiltered.
    EXPECT_EQ(page->state().newPhoneSearch->text(), "2222");
    EXPECT_EQ(cardIds(page), QStringList{"2"});

    // A search with no match keeps the bar; "×" brings every unit back.
    NewPhoneStockPage::applySearch(*page, QStringLiteral("nothing"));
    settle();
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("暂无匹配商品")));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("newPhoneSearchClear")), Qt::LeftButton);
    settle();
    EXPECT_EQ(cardIds(page), (QStringList{"1", "2"}));
}

TEST_F(NewPhoneListTest, AnOlderLoadNeverOverwritesANewerOne)
{
    storeBoss();
    // The slow answer holds unit 1 alone, so if it were applied last the cards would read "1"
    // instead of "1", "2".
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"products":[{"id":1,"brand":"Apple","model":"iPhone 15"}]}})");
    slow.delayMs = 400;
    // Answers are handed out in order of request: the first load gets the one delayed by 400 ms,
    // the second the immediate one.
    backend.onSequence("GET", "/api/get-inventory.php",
                       {slow, TestBackend::json(new_phone_list_test::units)});
    // Built by hand, since open() would wait for the first load to end and the two loads would
    // never overlap.
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/new-phone-detail/new-phone-detail"),
                                            {{"brand", "Apple"}, {"model", "iPhone 15"}}, window.get());
    page->show();
    QTest::qWait(50); // the first load is on its way
    QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
    page->didPopNext();
    // An outdated load also reports loadFinished. Waiting for two signals makes sure the late
    // answer has arrived before the cards are checked; after one signal the test could pass too
    // early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 2; }, 5000));
    settle();
    EXPECT_EQ(cardIds(page), (QStringList{"1", "2"}));
}

TEST_F(NewPhoneListTest, LoginLossShowsTheMessageWithoutARequest)
{
    // No login is stored here. The load must still end with loadFinished, or open() would time
    // out.
    InventoryOperationPage *page = open();
    EXPECT_TRUE(backend.requestsTo("/api/get-inventory.php").empty());
    EXPECT_EQ(page->state().inlineMessage, "登录信息失效，请重新登录后再试");
}

TEST_F(NewPhoneListTest, TheDrawerPreviewsTheProfitAndSellsOneUnitForCash)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    backend.on("POST", "/api/add-sale.php", TestBackend::json(R"({"success":true})"));
    InventoryOperationPage *page = open();
    QTest::mouseClick(action(page, "1", "sell"), Qt::LeftButton);
    settle();
    ASSERT_TRUE(page->state().saleDrawerOpen);
    // The drawer starts with the unit's retail_price as its sale price.
    EXPECT_EQ(drawerField(page, "salePrice")->text(), "3000");
    QTest::keyClicks(drawerField(page, "extraCost"), QStringLiteral("100"));
    auto *profit = page->findChild<QLabel *>(QStringLiteral("newPhoneDrawerProfit"));
    ASSERT_NE(profit, nullptr);
    // Profit is sale price less cost less extra cost: 3000 - 2500 - 100 = 400. It follows the
    // typing, before anything is submitted.
    EXPECT_TRUE(profit->text().contains(QStringLiteral("+￥400"))) << profit->text().toStdString();
    EXPECT_TRUE(profit->styleSheet().contains(QStringLiteral("#27AE60")));
    drawerField(page, "salePrice")->selectAll();
    QTest::keyClick(drawerField(page, "salePrice"), Qt::Key_Delete);
    // An empty sale price blocks the submit button; the price is typed again below so that the
    // sale can go out.
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit"))->isEnabled());
    QTest::keyClicks(drawerField(page, "salePrice"), QStringLiteral("3000"));

    // Forgets the request made by open(), so the wait below can be met only by the reload that
    // follows the sale.
    backend.clearRequests();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.requestsTo("/api/get-inventory.php").empty(); }, 5000));
    const json::object body = parseJson(backend.requestsTo("/api/add-sale.php").front().bodyBytes())->as_object();
    EXPECT_EQ(body.at("quantity"), 1);
    EXPECT_EQ(body.at("payment_method"), "cash");
    // The id is a number in the stock answer but goes out as text.
    EXPECT_EQ(body.at("product_id"), "1");
    // No customer was entered, so the walk-in name is sent.
    EXPECT_EQ(body.at("customer_name"), "散客");
    settle();
    EXPECT_FALSE(page->state().saleDrawerOpen);
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
}

TEST_F(NewPhoneListTest, ASaleThatEndsAfterTheDrawerMovedOnLeavesTheNewDrawerAlone)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    TestBackend::Response slow = TestBackend::json(R"({"success":true})");
    // The delay has to outlast closing the drawer and opening it for unit 2, which includes two
    // settles of 30 ms; otherwise the sale would end before the drawer had moved on.
    slow.delayMs = 400;
    backend.on("POST", "/api/add-sale.php", slow);
    InventoryOperationPage *page = open();
    QTest::mouseClick(action(page, "1", "sell"), Qt::LeftButton);
    settle();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit")), Qt::LeftButton);
    // Closing does not cancel the sale; its answer arrives while the drawer shows unit 2.
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerClose")), Qt::LeftButton);
    settle();
    QTest::mouseClick(action(page, "2", "sell"), Qt::LeftButton);
    settle();
    drawerField(page, "saleRemark")->insert(QStringLiteral("留给老客户"));
    // busy is dropped when the sale ends, so this waits for the late answer to be handled before
    // the drawer is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().busy; }, 5000));
    settle();
    EXPECT_TRUE(page->state().saleDrawerOpen);
    // The end of the first sale must not close the drawer, replace its unit or reset its fields:
    // the remark typed for unit 2 and its own price of 2900 have to survive.
    EXPECT_EQ(firstNonEmptyText(page->state().drawerItem, {"id"}), "2");
    EXPECT_EQ(page->state().saleRemark->text(), "留给老客户");
    EXPECT_EQ(drawerField(page, "salePrice")->text(), "2900");
}

TEST_F(NewPhoneListTest, SampleModelInChineseAndEnglish)
{
    SampleBackendProcess sample;
    // Stops here if the sample backend did not come up, and prints its output, since the sign-in
    // needs its address.
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInSampleOwner(sample, SamplePictures::Untouched);
    InventoryOperationPage *page = open({{"brand", QStringLiteral("华为")}, {"model", QStringLiteral("Mate 60")}});
    EXPECT_GE(cardIds(page).size(), 8);
    QTest::qWait(300);
    test_shots::keep(window.get(), QStringLiteral("new_phone_list_zh"));
    QTest::mouseClick(action(page, cardIds(page).front(), "sell"), Qt::LeftButton);
    QTest::qWait(400);
    test_shots::keep(window.get(), QStringLiteral("new_phone_drawer_zh"));
    runTask(languages->setLanguage(QStringLiteral("en")));
    QTest::qWait(100);
    // The drawer is still open at this point, so the rebuild has to redraw both the list and the
    // drawer in the new language.
    page->rebuildNow();
    QTest::qWait(400);
    test_shots::keep(window.get(), QStringLiteral("new_phone_drawer_en"));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerClose")), Qt::LeftButton);
    QTest::qWait(400);
    test_shots::keep(window.get(), QStringLiteral("new_phone_list_en"));
}

TEST_F(NewPhoneListTest, StaffWithoutRightsSeeNeitherDeleteEditSellNorCosts)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"),
               R"({"permissions":{"can_view_cost":false,"can_delete":false,"can_sell":false}})");
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    InventoryOperationPage *page = open();
    // Checked fatally first, so that a null button below means a hidden action and not a missing
    // card.
    ASSERT_EQ(cardIds(page), (QStringList{"1", "2"}));
    // None of the three permissions is named for editing, yet the edit button must be gone too.
    for (const char *name : {"delete", "edit", "sell"})
        EXPECT_EQ(action(page, "1", QString::fromLatin1(name)), nullptr) << name;
    // Printing stays available without these rights, which also shows that the lookup does find
    // buttons on this card.
    EXPECT_NE(action(page, "1", "print"), nullptr);
    EXPECT_TRUE(page->findChildren<QWidget *>(QStringLiteral("newPhoneCostPill")).isEmpty());
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("库存 2 台")));
}

TEST_F(NewPhoneListTest, DeletingAUnitAsksFirstThenReloads)
{
    storeBoss();
    // The first answer serves open(), the second the reload after the deletion and no longer
    // contains unit 1.
    backend.onSequence("GET", "/api/get-inventory.php",
                       {TestBackend::json(new_phone_list_test::units),
                        TestBackend::json(R"({"success":true,"data":{"products":[{"id":2,"brand":"Apple","model":"iPhone 15"}]}})")});
    backend.on("POST", "/api/delete-product.php", TestBackend::json(R"({"success":true})"));
    InventoryOperationPage *page = open();
    QTest::mouseClick(action(page, "1", "delete"), Qt::LeftButton);
    // The dialog appears some time after the click, so its confirm button is waited for; the
    // delete request may go out only once it is pressed.
    auto *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(backend.requestsTo("/api/delete-product.php").empty()); // nothing before the answer
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page) == QStringList{"2"}; }, 5000)) << cardIds(page).join(',').toStdString();
    EXPECT_EQ(parseJson(backend.requestsTo("/api/delete-product.php").front().bodyBytes())->as_object().at("product_id"), "1");
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
    // The page must be usable again after the deletion, so busy may not stay set.
    EXPECT_FALSE(page->state().busy);
}
