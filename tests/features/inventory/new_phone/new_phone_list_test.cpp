// The new-phone stock list and its sale drawer on the inventory operation page, against the test backend: what a
// load asks and keeps, overlapping loads, the drawer's figures and sale body, and a sale that ends after its
// drawer moved on to another unit. The sample model in Chinese and English is shot against the sample shop.
#include "core/images/app_image_url.h"
#include "core/localization/language_controller.h"
#include "core/routing/app_navigator.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/pull_to_refresh.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/new_phone/new_phone_sale_drawer.h"
#include "features/inventory/new_phone/new_phone_stock_model.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/blank_routes.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <iostream>

// Declared outside the unnamed namespace on purpose: inside it, this would name a different
// function, local to this file.
void registerNewPhoneViews();

namespace {
namespace new_phone_list_test {

// Units 1 and 2 are the ones the list should show; unit 2 has no status and still counts as in
// stock. Unit 3 is sold, written with blanks and a capital, and unit 4 has a model name that
// merely begins with the wanted one, so a prefix match would let it in.
const char *units = R"({"success":true,"data":{"products":[
 {"id":1,"brand":"Apple","model":"iPhone 15","color":"黑色","storage":"256G","imei":"861111111111111","cost_price":"2500","retail_price":"3000","status":"available"},
 {"id":2,"brand":"Apple","model":"iPhone 15","color":"白色","storage":"128G","imei":"862222222222222","cost_price":"2400","retail_price":"2900"},
 {"id":3,"brand":"Apple","model":"iPhone 15","color":"蓝色","status":" Sold "},
 {"id":4,"brand":"Apple","model":"iPhone 15 Pro","color":"黑色"}]}})";

// Helpers to open the operation page for one model and to find its cards, buttons and drawer
// fields by object name. Loads end asynchronously, so open() and reload() wait for the model's
// loadFinished signal and then let the event queue settle before anything is read.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last. The views are registered for each
        // test because TearDown resets the operation hooks.
        WidgetFixture::SetUp();
        registerNewPhoneViews();
    }
    void TearDown() override
    {
        AppToast::dismiss();
        // servePictures() points the image host at this test's backend, which does not outlive the
        // test, so the setting is taken back here.
        AppImageUrl::setImageHostForTesting(QString());
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
    }

    // The default model is percent-encoded, as in a route. The page must decode it, because the
    // request is later expected to ask for "iPhone 15".
    InventoryOperationPage *open(RouteQuery query = {{"brand", "Apple"}, {"model", "iPhone%2015"}})
    {
        auto *page = new InventoryOperationPage(QStringLiteral("/pages/new-phone-detail/new-phone-detail"),
                                                std::move(query), window.get());
        page->resize(window->size());
        // The spy is connected before show(), so a load that ends at once is counted too. After a
        // timeout the failure is reported and the page is still returned.
        QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 20000));
        settle();
        return page;
    }

    // didPopNext() is the call the page gets when the page above it closes, and it starts a load.
    // The spy again has to exist before that call.
    void reload(InventoryOperationPage *page)
    {
        QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
        page->didPopNext();
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 20000));
        settle();
    }

    static void settle() { settleEvents(); }

    // The ids come in the order in which findChildren meets the cards, so the comparisons check
    // the order as well as the content.
    QStringList cardIds(InventoryOperationPage *page) const
    {
        QStringList ids;
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("newPhoneUnitCard")))
            ids << card->property("productId").toString();
        return ids;
    }

    // Null can mean a missing card as well as a missing button, so a test that expects no button
    // must first make sure that the card is there.
    QPushButton *action(InventoryOperationPage *page, const QString &productId, const QString &name)
    {
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("newPhoneUnitCard")))
            if (card->property("productId").toString() == productId)
                return card->findChild<QPushButton *>(QStringLiteral("newPhoneAction_") + name);
        return nullptr;
    }

    // The field is looked up at each call, because a rebuild of the page can replace the widget
    // and leave a kept pointer dangling.
    QLineEdit *drawerField(InventoryOperationPage *page, const char *key)
    {
        return page->findChild<QLineEdit *>(QStringLiteral("newPhoneDrawerField_") + QLatin1String(key));
    }

    QWidget *card(InventoryOperationPage *page, const QString &productId)
    {
        for (QWidget *found : page->findChildren<QWidget *>(QStringLiteral("newPhoneUnitCard")))
            if (found->property("productId").toString() == productId)
                return found;
        return nullptr;
    }

    // Pictures under "/images/" on the test backend: a small PNG for every name.
    void servePictures()
    {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(QColor(0x33, 0x99, 0xFF));
        QBuffer buffer;
        // The picture is encoded in memory, which needs the buffer open for writing before save().
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const std::string bytes = buffer.data().toStdString();
        // The handler keeps its own copy of the bytes, since it runs long after this function has
        // returned.
        backend.onPrefix("GET", "/images/", [bytes](const TestBackend::Request &) {
            TestBackend::Response response;
            response.body = bytes;
            response.contentType = "image/png";
            return response;
        });
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    }

    // The preview open over the window; null when none opens in time.
    AppImagePreviewPage *preview()
    {
        // The wait stores what it finds, so its result can be ignored: after a timeout the pointer
        // is still null.
        AppImagePreviewPage *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = window->findChild<AppImagePreviewPage *>()) != nullptr; }, 20000);
        return found;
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
    EXPECT_EQ(read.queryValue("model"), "iPhone 15");
    EXPECT_EQ(cardIds(page), (QStringList{"1", "2"})); // the sold unit and the other model are left out
    EXPECT_EQ(page->appBarTitle(), "Apple iPhone 15");
    // The total covers the listed units only: 2500 + 2400 = 4900.
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("库存 2 台  总成本 ￥4900")));

    auto *search = page->findChild<QLineEdit *>(QStringLiteral("newPhoneSearchField"));
    ASSERT_NE(search, nullptr);
    // Of the listed units only number 2 has "2222" in its IMEI, so one card must remain.
    QTest::keyClicks(search, QStringLiteral("2222"));
    settle();
    EXPECT_EQ(cardIds(page), QStringList{"2"});
    // The field is fetched again because the list was rebuilt while typing; the text must survive
    // that rebuild.
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("newPhoneSearchField"))->text(), "2222");
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("在库数量: 1 台")));

    reload(page);
    // The search text lives in the page state, not just in the field. The reload brings back both
    // units, and the filter has to be applied to them again.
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
    TestBackend::Response slow = TestBackend::json(R"({"success":true,"data":{"products":[{"id":1,"brand":"Apple","model":"iPhone 15"}]}})");
    // The first reply is held back for 400 ms and has one unit, while the second comes at once and
    // has two. If the late one won, only card 1 would be left.
    slow.delayMs = 400;
    backend.onSequence("GET", "/api/get-inventory.php",
                       {slow, TestBackend::json(new_phone_list_test::units)});
    // The page is built by hand because open() would wait for the first load to end, and then the
    // two loads could not overlap.
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/new-phone-detail/new-phone-detail"),
                                            {{"brand", "Apple"}, {"model", "iPhone 15"}}, window.get());
    page->show();
    // The second load starts only once the first request has reached the backend; otherwise the
    // second could be given the slow reply.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-inventory.php") >= 1; })) << "the first load is on its way";
    QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
    page->didPopNext();
    // Both loads have to end before the check. After the newer one alone the cards would look
    // right even if the older reply were about to overwrite them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() >= 2; }, 20000));
    settle();
    EXPECT_EQ(cardIds(page), (QStringList{"1", "2"}));
}

TEST_F(NewPhoneListTest, LoginLossShowsTheMessageWithoutARequest)
{
    // Nobody is signed in here. loadFinished has to be sent even so, because open() waits for it.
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
    // The first opening of the page slides the panel up into view.
    auto *panel = page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerPanel"));
    ASSERT_NE(panel, nullptr);
    // The panel starts below the page and is in view once its lower edge is no deeper than the
    // page's height.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->mapTo(page, QPoint(0, panel->height())).y() <= page->height(); }, 20000))
        << panel->mapTo(page, QPoint(0, 0)).y() << " of " << page->height();
    // The price starts out as the unit's retail price.
    EXPECT_EQ(drawerField(page, "salePrice")->text(), "3000");
    QTest::keyClicks(drawerField(page, "extraCost"), QStringLiteral("100"));
    auto *profit = page->findChild<QLabel *>(QStringLiteral("newPhoneDrawerProfit"));
    ASSERT_NE(profit, nullptr);
    // 3000 sale price - 2500 cost - 100 extra cost = 400. The preview follows the typing, without
    // a request to the server.
    EXPECT_TRUE(profit->text().contains(QStringLiteral("+￥400"))) << profit->text().toStdString();
    EXPECT_TRUE(profit->styleSheet().contains(QStringLiteral("#27AE60")));
    drawerField(page, "salePrice")->selectAll();
    QTest::keyClick(drawerField(page, "salePrice"), Qt::Key_Delete);
    // An empty price must block the sale; the line after this types it back in for the submit.
    EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit"))->isEnabled());
    QTest::keyClicks(drawerField(page, "salePrice"), QStringLiteral("3000"));

    // Forgets the first load, so that the next inventory request seen is the reload that follows a
    // successful sale.
    backend.clearRequests();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.requestsTo("/api/get-inventory.php").empty(); }, 20000));
    const json::object body = parseJson(backend.requestsTo("/api/add-sale.php").front().bodyBytes())->as_object();
    // The quantity travels as a number and the product id as text. No customer was entered, so the
    // walk-in name 散客 is sent.
    EXPECT_EQ(body.at("quantity"), 1);
    EXPECT_EQ(body.at("payment_method"), "cash");
    EXPECT_EQ(body.at("product_id"), "1");
    EXPECT_EQ(body.at("customer_name"), "散客");
    settle();
    EXPECT_FALSE(page->state().saleDrawerOpen);
    // Closing does not delete the panel; it slides down until its top edge is at or below the
    // page's bottom. The pointer taken at the opening is therefore still valid here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->mapTo(page, QPoint(0, 0)).y() >= page->height(); }, 20000))
        << "the panel slides out of view: " << panel->mapTo(page, QPoint(0, 0)).y() << " of " << page->height();
    // The stored flag marks the inventory as changed, so that it gets loaded again.
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
}

TEST_F(NewPhoneListTest, ASaleThatEndsAfterTheDrawerMovedOnLeavesTheNewDrawerAlone)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    TestBackend::Response slow = TestBackend::json(R"({"success":true})");
    // The delay leaves time to close the drawer and open it for unit 2 while the sale of unit 1 is
    // still under way.
    slow.delayMs = 400;
    backend.on("POST", "/api/add-sale.php", slow);
    InventoryOperationPage *page = open();
    QTest::mouseClick(action(page, "1", "sell"), Qt::LeftButton);
    settle();
    // The close click follows without settling in between, so it arrives while the sale is still
    // running.
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerClose")), Qt::LeftButton);
    settle();
    QTest::mouseClick(action(page, "2", "sell"), Qt::LeftButton);
    settle();
    drawerField(page, "saleRemark")->insert(QStringLiteral("留给老客户"));
    // busy drops when the delayed sale has ended, which is the moment at which it could wrongly
    // close or clear the drawer now showing unit 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().busy; }, 20000));
    settle();
    EXPECT_TRUE(page->state().saleDrawerOpen);
    EXPECT_EQ(firstNonEmptyText(page->state().drawerItem, {"id"}), "2");
    EXPECT_EQ(page->state().saleRemark->text(), "留给老客户");
    // 2900 is the retail price of unit 2, so the form was filled for the new unit and not touched
    // by the end of the old sale.
    EXPECT_EQ(drawerField(page, "salePrice")->text(), "2900");
}

TEST_F(NewPhoneListTest, SampleModelInChineseAndEnglish)
{
    SampleBackendProcess sample;
    // Without an address the sample backend did not come up, and its output is added to the
    // failure to show why.
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInSampleOwner(sample);
    InventoryOperationPage *page = open({{"brand", QStringLiteral("华为")}, {"model", QStringLiteral("Mate 60")}});
    EXPECT_GE(cardIds(page).size(), 8);
    test_shots::waitForPictures(window.get());
    test_shots::keep(window.get(), QStringLiteral("new_phone_list_zh"));
    QTest::mouseClick(action(page, cardIds(page).front(), "sell"), Qt::LeftButton);
    auto *panel = page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerPanel"));
    ASSERT_NE(panel, nullptr);
    // The shot is taken only after the slide has ended, or it would catch the panel half way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->mapTo(page, QPoint(0, panel->height())).y() <= page->height(); }, 20000));
    test_shots::waitForPictures(window.get());
    test_shots::keep(window.get(), QStringLiteral("new_phone_drawer_zh"));
    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    // The language changes while the drawer is open, and the page is then rebuilt at once so that
    // the English shot shows no old text.
    page->rebuildNow();
    test_shots::waitForPictures(window.get());
    test_shots::keep(window.get(), QStringLiteral("new_phone_drawer_en"));
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerClose")), Qt::LeftButton);
    // The panel was looked up before the rebuild and is used again here, so a rebuild has to keep
    // the same panel widget.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->mapTo(page, QPoint(0, 0)).y() >= page->height(); }, 20000))
        << panel->mapTo(page, QPoint(0, 0)).y() << " of " << page->height();
    settleEvents();
    test_shots::keep(window.get(), QStringLiteral("new_phone_list_en"));
}

TEST_F(NewPhoneListTest, StaffWithoutRightsSeeNeitherDeleteEditSellNorCosts)
{
    // Three rights are switched off. The edit button is expected to go as well, although no right
    // of that name is given.
    storeStaff(QStringLiteral("12"), QStringLiteral("77"),
               R"({"permissions":{"can_view_cost":false,"can_delete":false,"can_sell":false}})");
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    InventoryOperationPage *page = open();
    // The cards have to be there before the loop, because action() also returns null for a missing
    // card and the checks would then pass for the wrong reason.
    ASSERT_EQ(cardIds(page), (QStringList{"1", "2"}));
    for (const char *name : {"delete", "edit", "sell"})
        EXPECT_EQ(action(page, "1", QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(action(page, "1", "print"), nullptr);
    EXPECT_TRUE(page->findChildren<QWidget *>(QStringLiteral("newPhoneCostPill")).isEmpty());
    EXPECT_TRUE(textsOf(page).contains(QStringLiteral("库存 2 台")));
}

TEST_F(NewPhoneListTest, DeletingAUnitAsksFirstThenReloads)
{
    storeBoss();
    // The second reply no longer has unit 1, so the wait below ends only when the page has really
    // asked again after the deletion.
    backend.onSequence("GET", "/api/get-inventory.php",
                       {TestBackend::json(new_phone_list_test::units),
                        TestBackend::json(R"({"success":true,"data":{"products":[{"id":2,"brand":"Apple","model":"iPhone 15"}]}})")});
    backend.on("POST", "/api/delete-product.php", TestBackend::json(R"({"success":true})"));
    InventoryOperationPage *page = open();
    QTest::mouseClick(action(page, "1", "delete"), Qt::LeftButton);
    auto *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(backend.requestsTo("/api/delete-product.php").empty()); // nothing before the answer
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Waiting for the cards covers the whole chain: the delete request, its reply, the reload and
    // the rebuilt list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page) == QStringList{"2"}; }, 20000)) << cardIds(page).join(',').toStdString();
    EXPECT_EQ(parseJson(backend.requestsTo("/api/delete-product.php").front().bodyBytes())->as_object().at("product_id"), "1");
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
    EXPECT_FALSE(page->state().busy);
}

TEST_F(NewPhoneListTest, AUnitsPictureOpensThePreviewOfItsPicturesWhereTheCardOpensTheSaleForm)
{
    storeBoss();
    servePictures();
    const std::string base = backend.baseUrl().toStdString() + "/images/";
    // Unit 1 has two pictures and unit 2 has none, so its card must not contain a picture widget
    // at all.
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(R"({"success":true,"data":{"products":[
     {"id":1,"brand":"Apple","model":"iPhone 15","color":"黑色","retail_price":"3000","images":[")" + base
                                                                  + R"(unit-1-front.png",")" + base + R"(unit-1-back.png"]},
     {"id":2,"brand":"Apple","model":"iPhone 15","color":"白色","retail_price":"2900"}]}})"));
    // blankRoutes notes each route that is opened in this list, so an empty list shows that no
    // other page was reached.
    QStringList opened;
    AppNavigator navigator(blankRoutes(&opened));
    InventoryOperationPage *page = open();
    page->setNavigator(&navigator);
    EXPECT_EQ(card(page, "2")->findChild<QWidget *>(QStringLiteral("newPhoneUnitPicture")), nullptr);

    // The picture of the card, then the 60 x 60 picture of the drawer's card: both preview the unit's pictures.
    const auto shownPicture = [&](const char *where) -> QWidget * {
        // A picture widget may exist before it is shown, so the wait asks for a visible one. After
        // a timeout the last widget found is returned, and the caller checks it again.
        QWidget *found = nullptr;
        (void)QTest::qWaitFor([&] {
            found = QLatin1String(where) == QLatin1String("card")
                        ? card(page, "1")->findChild<QWidget *>(QStringLiteral("newPhoneUnitPicture"))
                        : page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerPicture"));
            return found && found->isVisible();
        }, 20000);
        return found;
    };
    // The card comes first because its picture is tested with the drawer closed; the second round
    // opens the drawer itself.
    for (const char *where : {"card", "drawer"}) {
        SCOPED_TRACE(where);
        if (QLatin1String(where) == QLatin1String("drawer"))
            QTest::mouseClick(action(page, "1", "sell"), Qt::LeftButton);
        QWidget *picture = shownPicture(where);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->isVisible());
        if (QLatin1String(where) == QLatin1String("drawer")) {
            EXPECT_EQ(picture->size(), QSize(60, 60));
        }
        QSignalSpy loaded(&NewPhoneStockModel::of(*page), &NewPhoneStockModel::loadFinished);
        QTest::mouseClick(picture, Qt::LeftButton);
        AppImagePreviewPage *shown = preview();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->count(), 2);
        EXPECT_EQ(shown->currentIndex(), 0);
        // The picture lies on a card that opens the sale form when clicked. The click must stop at
        // the picture, so no route may have been opened.
        EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
        shown->close();
        // The page returns to the front when the preview closes, and that loads the units again.
        // The spy was set before the click so as not to miss it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0; }, 20000)) << "closing the preview loads the units";
        // The preview has to be gone before the next round, or preview() would find the old one
        // and the drawer's picture would go untested.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<AppImagePreviewPage *>() == nullptr; }, 20000));
        settle();
    }
    // The drawer from the second round is still open and has to go before the card is clicked.
    NewPhoneSaleDrawer::close(*page);
    settle();

    // A click on the card beside the picture still opens the add-sale form for the unit.
    QTest::mouseClick(card(page, "1")->findChild<QWidget *>(QStringLiteral("newPhoneUnitTitle")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().startsWith(QStringLiteral("/pages/add-sale/add-sale?productId=1"))) << opened.front().toStdString();
}

TEST_F(NewPhoneListTest, ARefusedSaleKeepsTheDrawerWithWhatWasTypedAndSaysWhy)
{
    struct Case {
        const char *name;
        TestBackend::Response reply;
        QString reason; // part of the inline message
    };
    // The first reply brings its own reason, which must reach the user. The second has no message,
    // so a text of the page's own containing 出库 is expected.
    const Case cases[] = {
        {"the shop refuses", TestBackend::json(R"({"success":false,"message":"该商品已售出"})"), QStringLiteral("该商品已售出")},
        {"the server fails", TestBackend::json(R"({"success":false})", 500), QStringLiteral("出库")},
    };
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_list_test::units));
    InventoryOperationPage *page = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the reply for this round; the page itself stays the same for both cases.
        backend.on("POST", "/api/add-sale.php", c.reply);
        QTest::mouseClick(action(page, "1", "sell"), Qt::LeftButton);
        settle();
        drawerField(page, "salePrice")->selectAll();
        QTest::keyClicks(drawerField(page, "salePrice"), QStringLiteral("3100"));
        drawerField(page, "saleRemark")->insert(QStringLiteral("老客户"));
        backend.clearRequests();
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit")), Qt::LeftButton);
        // Both conditions are needed: busy is also false before the sale starts, and a request
        // that has arrived may still be waiting for its reply.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.requestsTo("/api/add-sale.php").empty() && !page->state().busy; }, 20000));
        settle();
        EXPECT_TRUE(page->state().saleDrawerOpen);
        const QString message = page->state().inlineMessage;
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        auto *card = page->findChild<QWidget *>(QStringLiteral("newPhoneDrawerMessage"));
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
        EXPECT_TRUE(textsOf(card).contains(message));
        // The typed 3100 must not fall back to the retail price of 3000, so a refusal may not fill
        // the form again.
        EXPECT_EQ(drawerField(page, "salePrice")->text(), "3100");
        EXPECT_EQ(drawerField(page, "saleRemark")->text(), "老客户");
        EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("newPhoneDrawerSubmit"))->isEnabled());
        EXPECT_TRUE(backend.requestsTo("/api/get-inventory.php").empty()) << "no reload after a refusal";
        // The flag may never have been set, so the test asks for "not true" instead of false.
        EXPECT_NE(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
        NewPhoneSaleDrawer::close(*page);
        settle();
        // Closing clears the message, so what the second round reads cannot be left over from the
        // first.
        EXPECT_TRUE(page->state().inlineMessage.isEmpty());
    }
}

TEST_F(NewPhoneListTest, APullOnTheListOrF5LoadsTheUnitsAgain)
{
    storeBoss();
    // Each reply has a different set of units (1, then 1 and 2, then 2), so the cards alone show
    // which load they came from.
    backend.onSequence("GET", "/api/get-inventory.php",
                       {TestBackend::json(R"({"success":true,"data":{"products":[{"id":1,"brand":"Apple","model":"iPhone 15"}]}})"),
                        TestBackend::json(R"({"success":true,"data":{"products":[{"id":1,"brand":"Apple","model":"iPhone 15"},
                                                                                  {"id":2,"brand":"Apple","model":"iPhone 15"}]}})"),
                        TestBackend::json(R"({"success":true,"data":{"products":[{"id":2,"brand":"Apple","model":"iPhone 15"}]}})")});
    InventoryOperationPage *page = open();
    ASSERT_EQ(cardIds(page), QStringList{"1"});

    // The page just loaded could otherwise be answered from the client's cache, and the second
    // reply would never be fetched.
    ApiClient::instance().clearCache(QStringLiteral("/api/get-inventory.php"));
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("newPhoneDetailBody"));
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    // The drag starts 20 pixels below the top and moves down in four steps of 40, 160 pixels in
    // all. It is sent to the viewport, where a scroll area receives its mouse events.
    const QPoint start(viewport->width() / 2, 20);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, start + QPoint(0, 40 * step));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, 160));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cardIds(page) == QStringList({"1", "2"}); }, 20000)) << cardIds(page).join(',').toStdString();
    // The pull has to be over before F5 is pressed, so that the key starts a load of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !NewPhoneStockModel::of(*page).pullRefreshing; }, 20000));

    ApiClient::instance().clearCache(QStringLiteral("/api/get-inventory.php"));
    settle(); // the list rebuilt after the pull is in place
    // The scroll area is looked up again because the list was rebuilt, and it gets the focus so
    // that F5 is pressed in the list.
    page->findChild<QScrollArea *>(QStringLiteral("newPhoneDetailBody"))->setFocus();
    QTest::keyClick(page->findChild<QScrollArea *>(QStringLiteral("newPhoneDetailBody")), Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cardIds(page) == QStringList{"2"}; }, 20000)) << cardIds(page).join(',').toStdString()
;
    // One request each for the opening, the pull and F5; more would mean that one of them loaded
    // twice.
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 3);
}
