// The batch sale page: cart lines, the extra cost split, settling and the result texts.
#include "features/imei/presentation/batch_sale_page.h"

#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/nothing_pending.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {
namespace batch_sale_page_test {

// Tests script products on the backend, drive the page through its public calls, and read what the
// user would see through lastToast() and closeAlert(). The page's customer chooser is replaced by
// one that answers with `picked`.
class Fixture : public SampleShopWidgetFixture
{
protected:
    static void keepShot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
    BatchSalePage *openPage(QVariantMap query = {})
    {
        // The chooser reads `picked` when the page asks for a customer, not when the page is
        // opened, so a test may set it at any time before selectCustomer().
        auto *page = new BatchSalePage(std::move(query), [this](QWidget *) -> QCoro::Task<std::optional<json::object>> {
            co_return picked;
        }, window.get());
        page->resize(520, 900);
        page->show();
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // The wait makes sure that work begun on opening, such as adding a code from the query, is
        // over before the test goes on.
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->isReady(); }, 20000));
        return page;
    }
    QString lastToast()
    {
        QString text;
        (void)QTest::qWaitFor([&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        }, 20000);
        // Dismissed so that the next call waits for a new toast and does not read this one again.
        // If none appears within 20 seconds the result is an empty string, which fails the
        // caller's comparison.
        AppToast::dismiss();
        return text;
    }
    // The open alert's title and text joined by a line break, closed with its button.
    QString closeAlert()
    {
        AppDialogFrame *frame = nullptr;
        (void)QTest::qWaitFor([&] {
            // The frame is looked for among the top-level windows and not under the page. Hidden
            // frames are passed over, since one that was closed earlier may still exist.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *candidate = qobject_cast<AppDialogFrame *>(top); candidate && candidate->isVisible())
                    frame = candidate;
            return frame != nullptr;
        }, 20000);
        if (!frame)
            return {};
        // The texts are gathered before the click because closing may destroy the frame and its
        // labels.
        QStringList texts;
        for (QLabel *label : frame->card()->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        // A frame without the plain button is closed through its cancel button, so a question put
        // to the user is answered with no.
        auto *close = frame->findChild<QPushButton *>(u"appDialogButton"_s);
        if (!close)
            close = frame->findChild<QPushButton *>(u"appDialogCancel"_s);
        if (close)
            QTest::mouseClick(close, Qt::LeftButton);
        return texts.join(u'\n');
    }
    // A product of `stock` answered by the list (for `code`) and the detail reads.
    void scriptProduct(const std::string &id, const std::string &code, int stock, const std::string &price)
    {
        // The stock goes in as a JSON number, while the id, code and price go in as text. With id
        // "11", stock 2 and price "1000" the record reads "quantity":2 and "retail_price":"1000",
        // and its model is "iPhone 11".
        const std::string product = R"({"id":")" + id + R"(","imei":")" + code + R"(","quantity":)" + std::to_string(stock)
                                    + R"(,"status":"in_stock","retail_price":")" + price + R"(","cost_price":"50","brand":"Apple",)"
                                    + R"("model":"iPhone )" + id + R"(","custom_specs":{"电池":"95"}})";
        products[id] = product;
        backend.on("GET", "/api/get-inventory.php", [this](const TestBackend::Request &request) {
            // The search term is looked for anywhere in the record's JSON text, and the first hit
            // in id order is the single product returned. Codes must therefore differ between
            // products, and a short term could match an id or a price by chance.
            for (const auto &[id, product] : products)
                if (product.find(request.queryValue("search")) != std::string::npos)
                    return TestBackend::json(R"({"success":true,"data":{"products":[)" + product + "]}}");
            return TestBackend::json(R"({"success":true,"data":{"products":[]}})");
        });
        backend.on("GET", "/api/get-inventory-detail.php", [this](const TestBackend::Request &request) {
            // The id has to be scripted beforehand: operator[] gives an empty text for an unknown
            // one, and the reply would then be no valid JSON.
            return TestBackend::json(R"({"success":true,"data":{"product":)" + products[request.queryValue("product_id")] + "}}");
        });
    }

    // Empty means that the chooser was left without picking anyone.
    std::optional<json::object> picked;
    std::map<std::string, std::string> products;
};

} // namespace batch_sale_page_test
} // namespace

using BatchSalePageTest = batch_sale_page_test::Fixture;

TEST(BatchSaleRules, ExtraCostSharesAddUpAndAreNeverNegative)
{
    // The amounts total 600, so the first line gets 10 * 100 / 600 = 1.666..., rounded to 1.67.
    // The next gets 3.33 and the last 5.00, which together make exactly 10.
    EXPECT_EQ(BatchSale::allocateExtraCost({100, 200, 300}, 10), (QList<double>{1.67, 3.33, 5.00}));
    EXPECT_EQ(BatchSale::allocateExtraCost({100, 200}, 0), (QList<double>{0, 0}));
    EXPECT_EQ(BatchSale::allocateExtraCost({0, 0}, 1), (QList<double>{0.5, 0.5})) << "even split when amounts add up to 0";
    // Rounding each share up would leave the last line at -0.01: whole cents are handed out from the first line.
    const QList<double> small = BatchSale::allocateExtraCost({100, 100, 100, 100, 100}, 0.03);
    // The exact share is 0.006 a line. Three whole cents exist, so the first three lines take one
    // each and the other two take nothing.
    EXPECT_EQ(small, (QList<double>{0.01, 0.01, 0.01, 0, 0}));
    // Amounts too large to add up split evenly; an extra cost beyond exact cents is never shared in cents.
    EXPECT_EQ(BatchSale::allocateExtraCost({1e308, 1e308}, 10), (QList<double>{5, 5}));
    EXPECT_EQ(BatchSale::allocateExtraCost({100, 100}, 1e300), (QList<double>{5e299, 5e299}));
    // The amounts total 100, so the first line's share is 200 / 100 of the extra cost, or 2e20.
    // The second would come to -1e20 and is held at 0.
    EXPECT_EQ(BatchSale::allocateExtraCost({200, -100}, 1e20), (QList<double>{2e20, 0}));
}

TEST(BatchSaleRules, LinesFromProductRecords)
{
    // The record uses the alternative keys: product_id for id, barcode for the code,
    // suggested_price for the price, and images as a JSON list packed into a string. A numeric id
    // is turned into text.
    const BatchSaleItem line = BatchSaleItem::fromProduct(json::parse(R"({"product_id": 7, "barcode": "B1", "suggested_price": "12.5",
        "quantity": "2.0", "images": "[\"http://h/a.png\"]", "custom_specs": {"电池": "95", "颜色": "黑色"}})").as_object());
    EXPECT_EQ(line.id, u"7"_s);
    EXPECT_EQ(line.code, u"B1"_s);
    EXPECT_EQ(line.salePriceText, u"12.50"_s);
    EXPECT_EQ(line.availableStock, 0) << "\"2.0\" is no integer";
    // An http address is changed to https, while a bare relative name, as in the second record
    // below, stays as it is.
    EXPECT_EQ(line.imageUrls, QStringList{u"https://h/a.png"_s});
    // The battery value "95" gains its percent sign here; the next check makes sure that it is not
    // added twice.
    EXPECT_TRUE(line.specText.contains(u"95%"_s)) << line.specText.toStdString();
    EXPECT_FALSE(line.specText.contains(u"%%"_s));
    // Without any price key the text is still a formatted zero, so the price field has something
    // to show and the line counts as unpriced.
    const BatchSaleItem unpriced = BatchSaleItem::fromProduct(json::parse(R"({"id": "1", "image": "x.png"})").as_object());
    EXPECT_EQ(unpriced.salePriceText, u"0.00"_s);
    EXPECT_EQ(unpriced.imageUrls, QStringList{u"x.png"_s});
}

TEST(BatchSaleRules, ResultTexts)
{
    // With nothing given for the customer the text falls back to a walk-in customer and to cash.
    EXPECT_EQ(BatchSale::successContent(2, 300, {}), u"已成功出库 2 件商品，总金额 ¥300.00\n客户：散客\n付款方式：现金"_s);
    const json::array failures = json::parse(R"([{"product_id": "2", "name": "iPhone", "message": "已售出"}, {"id": "3"}])").as_array();
    // Only the first failure is named with its message. Two failures less the named one leave the
    // 1 in the last line. The second failure has neither name nor message and adds just to the
    // count.
    EXPECT_EQ(BatchSale::partialContent(2, failures, 1, 99.5),
              u"已成功出库 1 件，商品“iPhone”失败：已售出\n出库成功：1 件 / ¥99.50\n出库失败：2 件\n另有 1 件商品出库失败"_s);
    EXPECT_EQ(BatchSale::appendUnlistWarning(u"x"_s, {u"小店"_s, u"同行圈"_s}), u"x\n\n注意：小店、同行圈自动下架失败，请手动下架。"_s);
}

TEST_F(BatchSalePageTest, ScansMergeUpToTheStockAndQuantityFollowsThePrice)
{
    scriptProduct("11", "356789012345671", 2, "1000");
    BatchSalePage *page = openPage();
    runTask(page->handleCode(u"356789012345671"_s));
    runTask(page->handleCode(u"356789012345671"_s));
    EXPECT_EQ(lastToast(), u"商品已在清单中，数量已增加"_s);
    ASSERT_EQ(page->items().size(), 1);
    EXPECT_EQ(page->items()[0].quantity, 2);
    // A line's salePrice is the price of the whole line, not of one piece: 2 pieces at 1000 make
    // 2000.
    EXPECT_DOUBLE_EQ(page->items()[0].salePrice, 2000);
    // The stock scripted above is 2, so the third scan changes nothing and only tells the user.
    runTask(page->handleCode(u"356789012345671"_s));
    EXPECT_EQ(lastToast(), u"已达到库存上限"_s);
    EXPECT_EQ(page->items()[0].quantity, 2);

    page->changeQuantity(0, -1);
    EXPECT_DOUBLE_EQ(page->items()[0].salePrice, 1000);
    page->changeQuantity(0, -1);
    EXPECT_EQ(page->items()[0].quantity, 1) << "the minus button at 1 does nothing";
    // Until now the price followed the quantity. Once typed by hand it is detached from it, so
    // going back to 2 pieces leaves 888 and does not produce 1776 or 2000.
    page->setItemSalePrice(0, u"888"_s);
    page->changeQuantity(0, 1);
    EXPECT_DOUBLE_EQ(page->items()[0].salePrice, 888) << "a typed price stays";

    // The quantity is 1 but the status is sold, which shows that stock alone does not make a
    // product sellable. The cart keeps the one line it had.
    backend.on("GET", "/api/get-inventory-detail.php",
               TestBackend::json(R"({"success":true,"data":{"product":{"id":"12","status":"sold","quantity":1}}})"));
    runTask(page->addProductById(u"12"_s));
    EXPECT_EQ(lastToast(), u"该商品已售出或库存不足，无法出库"_s);
    EXPECT_EQ(page->items().size(), 1);
}

TEST_F(BatchSalePageTest, SettlesTwoLinesWithThePickedCustomerAndUnlistsWhatSold)
{
    scriptProduct("21", "356789012345621", 1, "100");
    scriptProduct("22", "356789012345622", 1, "200");
    picked = json::parse(R"({"id": "5", "name": "王五", "phone": "13700000000"})").as_object();
    // The code in the query becomes a line while the page opens, so a single scan afterwards is
    // enough for two lines.
    BatchSalePage *page = openPage({{u"code"_s, u"356789012345621"_s}});
    runTask(page->handleCode(u"356789012345622"_s));
    ASSERT_EQ(page->items().size(), 2);
    EXPECT_EQ(page->items()[0].id, u"22"_s) << "newest line first";
    runTask(page->selectCustomer());
    page->findChild<QLineEdit *>(u"batchSaleExtraCost"_s)->setText(u"10"_s);
    page->findChild<QLineEdit *>(u"batchSaleExtraCostDescription"_s)->setText(u" 贴膜 "_s);
    settleEvents();
    keepShot(page, u"batch_sale_cart_zh"_s);

    // Product 21 is sold here but reported as still in stock, as happens when pieces remain. Just
    // 22 turned sold, and this difference decides which product is taken off the listings.
    backend.on("POST", "/api/add-sale-batch.php",
               TestBackend::json(R"({"success":true,"data":{"success_count":2,"success_amount":"300.00",)"
                                 R"("results":[{"product_id":"22","new_status":"sold"},{"product_id":"21","new_status":"in_stock"}]}})"));
    backend.on("POST", "/api/update-product-list-status.php", TestBackend::json(R"({"success":true})"));
    // One of the two unlisting calls is refused while the other succeeds, so the warning must name
    // this one alone. The sale itself still counts as a full success.
    backend.on("POST", "/api/unpublish-from-tonghangquan.php", TestBackend::json(R"({"success":false,"message":"x"})"));
    ASSERT_TRUE(page->canSubmit());
    // Started without waiting for its end, because the test itself has to click away the alert
    // that the submission opens. The submitting flag is awaited after that.
    startDetached(page->submitBatchSale());
    const QString alert = closeAlert();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isSubmitting(); }, 20000));
    EXPECT_TRUE(alert.startsWith(u"批量出库成功\n已成功出库 2 件商品，总金额 ¥300.00\n客户：王五"_s)) << alert.toStdString();
    EXPECT_TRUE(alert.contains(u"付款方式：现金\n\n注意：同行圈自动下架失败，请手动下架。"_s)) << "only the peer circle failed: "
                                                                                     << alert.toStdString();
    // A full success empties the cart and forgets the customer, so the next sale starts fresh. The
    // stored flags tell the inventory and home pages to load again; value_or(false) makes an unset
    // flag fail like a false one.
    EXPECT_TRUE(page->items().isEmpty());
    EXPECT_TRUE(page->customer().empty());
    EXPECT_TRUE(AppStorage::getBool(StorageKeys::needRefreshInventory).value_or(false));
    EXPECT_TRUE(AppStorage::getBool(StorageKeys::needRefreshHome).value_or(false));

    const json::object body = bodyOf(backend.requestsTo("/api/add-sale-batch.php").at(0));
    EXPECT_EQ(body.at("customer_id"), "5");
    EXPECT_EQ(body.at("customer_name"), "王五");
    EXPECT_EQ(body.at("operator_type"), "owner");
    const json::array &items = body.at("items").as_array();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].at("product_id"), "22");
    // The extra cost of 10 is split over 200 and 100 in cart order: 10 * 200 / 300 = 6.67 for
    // product 22 and the remaining 3.33 for product 21.
    EXPECT_DOUBLE_EQ(items[0].at("extra_cost").to_number<double>(), 6.67);
    EXPECT_DOUBLE_EQ(items[1].at("extra_cost").to_number<double>(), 3.33);
    // The text was typed with spaces on both sides and is sent trimmed.
    EXPECT_EQ(items[0].at("extra_cost_description"), "贴膜");
    const auto unlist = backend.requestsTo("/api/update-product-list-status.php");
    ASSERT_EQ(unlist.size(), 1u) << "only the line that turned sold";
    EXPECT_EQ(bodyOf(unlist[0]).at("id"), "22");
    EXPECT_EQ(bodyOf(unlist[0]).at("is_listed"), 0);
}

TEST_F(BatchSalePageTest, PartialSuccessKeepsTheFailedLines)
{
    scriptProduct("31", "356789012345631", 1, "100");
    scriptProduct("32", "356789012345632", 1, "200");
    BatchSalePage *page = openPage();
    runTask(page->handleCode(u"356789012345631"_s));
    runTask(page->handleCode(u"356789012345632"_s));
    // The reply names the failed product but lists no results and no amount. The page has to work
    // out from the failures alone that 31 stays in the cart and 32 leaves it, so the user can try
    // the rest again.
    backend.on("POST", "/api/add-sale-batch.php",
               TestBackend::json(R"({"success":true,"data":{"success_count":1,"fail_count":1,)"
                                 R"("failures":[{"product_id":"31","product_name":"iPhone 31","message":"已被其他人售出"}]}})"));
    startDetached(page->submitBatchSale());
    const QString alert = closeAlert();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isSubmitting(); }, 20000));
    EXPECT_TRUE(alert.startsWith(u"部分出库成功\n已成功出库 1 件，商品“iPhone 31”失败：已被其他人售出"_s)) << alert.toStdString();
    ASSERT_EQ(page->items().size(), 1);
    EXPECT_EQ(page->items()[0].id, u"31"_s);
}

TEST_F(BatchSalePageTest, SampleShopCartInBothLanguages)
{
    BatchSalePage *page = openPage();
    // Both codes belong to the sample shop, which answers the product reads and the sale without
    // any scripting in this test.
    runTask(page->handleCode(u"358035247431921"_s));
    runTask(page->handleCode(u"864127343740672"_s));
    ASSERT_EQ(page->items().size(), 2);
    // The newest line is first, so index 1 is the code scanned first.
    EXPECT_EQ(page->items()[1].id, u"880022"_s);
    settleEvents();
    keepShot(page, u"batch_sale_sample_zh"_s);
    setEnglish(true);
    settleEvents();
    EXPECT_EQ(page->findChild<QPushButton *>(u"batchSaleSettle"_s)->text(), u"Settle all"_s);
    keepShot(page, u"batch_sale_sample_en"_s);
    // Back to Chinese before the sale, since the alert below is compared with the Chinese text.
    setEnglish(false);

    backend.on("POST", "/api/update-product-list-status.php", TestBackend::json(R"({"success":true})"));
    backend.on("POST", "/api/unpublish-from-tonghangquan.php", TestBackend::json(R"({"success":true})"));
    startDetached(page->submitBatchSale());
    const QString alert = closeAlert();
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isSubmitting(); }, 20000));
    EXPECT_TRUE(alert.startsWith(u"批量出库成功\n已成功出库 2 件商品"_s)) << alert.toStdString();
    EXPECT_EQ(backend.requestsTo("/api/update-product-list-status.php").size(), 2u) << "both phones turned sold";
}

TEST_F(BatchSalePageTest, ChooserNotFoundAndSettleChecks)
{
    BatchSalePage *page = openPage();
    // Submitting an empty cart opens an alert that lists what is still needed, and that alert must
    // be closed before the test can go on.
    startDetached(page->submitBatchSale());
    const QString issues = closeAlert();
    EXPECT_TRUE(issues.startsWith(u"提示\n请先扫码添加商品"_s)) << issues.toStdString();

    // No exact match: every product of the page is offered and the picked one becomes the line.
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(R"({"success":true,"data":{"products":[
        {"id":"41","imei":"111111111111111","brand":"Apple","model":"iPhone A"},
        {"id":"42","barcode":"X42","imei":"222222222222222","brand":"Apple","model":"iPhone B"}]}})"));
    backend.on("GET", "/api/get-inventory-detail.php",
               TestBackend::json(R"({"success":true,"data":{"product":{"id":"42","quantity":1,"retail_price":"0"}}})"));
    // The task cannot finish until a row of the chooser is clicked, so it runs detached while the
    // test looks for the dialog.
    startDetached(page->handleCode(u"X42"_s));
    QDialog *chooser = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (chooser = page->findChild<QDialog *>(u"batchSaleChooser"_s)) && chooser->isVisible(); }, 20000));
    const QList<QPushButton *> rows = chooser->findChildren<QPushButton *>(u"batchSaleChoice"_s);
    // A product with an IMEI is compared by that, so scanning its barcode X42 does not pick it
    // outright even though the list holds it.
    ASSERT_EQ(rows.size(), 2) << "an IMEI first, so the barcode is no exact match";
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->items().size() == 1; }, 20000));
    EXPECT_EQ(page->items()[0].id, u"42"_s);
    // The detail reply gives a retail price of "0". The line is added all the same, but
    // canSubmit() and the button stay off until a price is typed.
    EXPECT_FALSE(page->canSubmit()) << "a line priced 0 keeps settling off";
    EXPECT_FALSE(page->findChild<QPushButton *>(u"batchSaleSettle"_s)->isEnabled());
    page->setItemSalePrice(0, u"99"_s);
    EXPECT_TRUE(page->findChild<QPushButton *>(u"batchSaleSettle"_s)->isEnabled());

    // With no product at all the page asks whether to stock the code in. closeAlert() ends that
    // question, and the cart must be as it was.
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(R"({"success":true,"data":{"products":[]}})"));
    startDetached(page->handleCode(u"NOPE"_s));
    const QString asked = closeAlert();
    EXPECT_TRUE(asked.startsWith(u"未找到商品\n没有找到编码为 NOPE 的商品，是否去入库？"_s)) << asked.toStdString();
    EXPECT_EQ(page->items().size(), 1);
}

TEST_F(BatchSalePageTest, APriceBeingTypedKeepsItsFocusAndTextWhileThePageIsResized)
{
    scriptProduct("21", "356789012345689", 1, "1000");
    BatchSalePage *page = openPage();
    runTask(page->handleCode(u"356789012345689"_s));
    ASSERT_EQ(page->items().size(), 1);
    settleEvents();
    QLineEdit *price = page->findChild<QLineEdit *>(u"sale-price-21-0"_s);
    ASSERT_NE(price, nullptr);
    // A field has the focus only while its window is the active one, so the window is activated
    // before setFocus().
    window->activateWindow();
    price->setFocus();
    // Selecting everything makes the typed 95 replace the price already in the field.
    price->selectAll();
    QTest::keyClicks(price, u"95"_s);
    const auto tilesPerRow = [page] {
        QList<int> columns;
        // Direct children only: widgets nested inside a tile have positions of their own and would
        // be counted as extra columns. Tiles in the same column share one x, so the number of
        // different x values is the number of tiles in a row.
        for (QWidget *tile : page->findChild<QWidget *>(u"batchSaleMetrics"_s)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!columns.contains(tile->x()))
                columns << tile->x();
        return columns.size();
    };
    // Across the width where the metric tiles go from two a row to three and back.
    for (const int width : {900, 380, 900}) {
        SCOPED_TRACE(width);
        page->resize(width, 900);
        settleEvents();
        EXPECT_EQ(page->findChild<QLineEdit *>(u"sale-price-21-0"_s), price) << "the same field, not a rebuilt one";
        EXPECT_TRUE(price->hasFocus());
        // One more digit is typed after each resize: 95 becomes 950, 9500 and then 95000. A lost
        // selection, cursor or focus on the way would give another number at the end.
        QTest::keyClicks(price, u"0"_s);
        EXPECT_EQ(tilesPerRow(), width == 900 ? 3 : 2);
    }
    EXPECT_EQ(price->text(), u"95000"_s);
    EXPECT_DOUBLE_EQ(page->items()[0].salePrice, 95000);
}

// The line's configured attributes are read after its detail. The page closed while the detail is out: they are
// not asked for it, and nothing reaches the page. Open, the same line reads them.
TEST_F(BatchSalePageTest, APageClosedWhileALineIsReadAsksNoSpecsForIt)
{
    std::atomic<int> specReads = 0;
    backend.on("GET", "/api/get-specs.php", [&](const TestBackend::Request &) {
        ++specReads;
        return TestBackend::json(R"({"success":true,"data":[{"id":"s1","name":"电池","sort_order":1}]})");
    });
    // The two replies differ in their category. If the second used the same one, attributes kept
    // from the first read could explain why no further read is made.
    const auto product = [](const char *category) {
        return R"({"success":true,"data":{"product":{"id":"51","quantity":1,"status":"in_stock","retail_price":"100",)"
               R"("category_id":")" + std::string(category) + R"("}}})";
    };
    backend.on("GET", "/api/get-inventory-detail.php", TestBackend::json(product("c-open")));
    BatchSalePage *page = openPage();
    runTask(page->addProductById(u"51"_s));
    ASSERT_EQ(page->items().size(), 1);
    EXPECT_EQ(specReads, 1);

    // A QPointer turns null when the page is deleted, which makes the deletion visible below and
    // keeps the queued call from touching a page already gone.
    QPointer<BatchSalePage> closing = page;
    backend.on("GET", "/api/get-inventory-detail.php", [&, reply = product("c-closed")](const TestBackend::Request &) {
        // The deletion is queued to the application's thread before the reply is handed back, so
        // the page goes away while its detail read is still under way.
        QMetaObject::invokeMethod(qApp, [closing] { delete closing.data(); }, Qt::QueuedConnection);
        return TestBackend::json(reply);
    });
    // The task has to end properly although its page dies during it. The id asked for differs from
    // the 51 in the reply, but the test depends on the category alone.
    runTask(page->addProductById(u"52"_s));
    EXPECT_TRUE(closing.isNull());
    // An attribute read might start late. Waiting until nothing is pending makes sure it would
    // have been counted by the check below.
    EXPECT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(specReads, 1) << "no attribute read for a page that is gone";
    // The second detail read did reach the backend, so the missing attribute read is not due to a
    // call that never began.
    EXPECT_EQ(backend.countTo("/api/get-inventory-detail.php"), 2);
}
