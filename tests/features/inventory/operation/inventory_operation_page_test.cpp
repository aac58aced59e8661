// The inventory operation page against the test backend: which detail reads it makes and in which order, what
// staff rights remove or refuse, the sale detail's sources, the product detail's sharing and the quick-operation
// menu.
#include "app/app_registrations.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "core/storage/app_storage.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/detail/product_detail_sharing.h"
#include "features/inventory/detail/product_detail_view.h"
#include "features/inventory/operation/entry_select_menu.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/blank_routes.h"
#include "support/widget_fixture.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

namespace {
namespace inventory_operation_page_test {

// Drives a real InventoryOperationPage against scripted backend answers and checks its state, its
// widgets and the requests it made. Each test on this fixture first signs in and registers its
// answers, then calls open(), because showing the page starts the load. Requests are read back
// from the shared backend, either through detailReads() or by path. Toasts and stored values are
// reached through static calls, so they live outside the page under test. The path builders are
// tested at the end without a page.
class Fixture : public WidgetFixture
{
protected:
    void TearDown() override
    {
        // A toast is held behind AppToast's static interface, not by this fixture, so it is
        // dismissed before the base fixture takes down what it owns.
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }

    // Opens the page and waits for the detail load that its first frame starts.
    InventoryOperationPage *open(const char *path, RouteQuery query = {}, bool waitForLoad = true)
    {
        // The window is the page's Qt parent and therefore owns it. Tests may keep the returned
        // pointer but must not delete it, and a second page opened in one test lives beside the
        // first.
        auto *page = new InventoryOperationPage(QString::fromUtf8(path), std::move(query), window.get());
        page->resize(window->size());
        // The spy is connected before show(), so a load that finishes quickly cannot emit its
        // signal unseen and leave the wait to run out.
        QSignalSpy finished(page, &InventoryOperationPage::detailLoadFinished);
        page->show();
        // Pass false for routes that read no detail, since their wait would last the full 20
        // seconds and then fail. The check is an EXPECT, so the page is returned even after a
        // timeout.
        if (waitForLoad) {
            EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000)) << path;
        }
        // Lets events queued by the load or by show() run before the test looks at the widgets.
        QCoreApplication::processEvents();
        return page;
    }

    std::vector<std::string> detailReads() const
    {
        // Paths keep request order and repeats, so comparing with a one-element vector proves
        // which endpoint was read, that it was read once, and that neither of the other two was
        // tried.
        std::vector<std::string> paths;
        for (const TestBackend::Request &request : backend.requests()) {
            if (request.path == "/api/get-product-detail.php" || request.path == "/api/get-inventory-detail.php"
                || request.path == "/api/get-sale-record.php")
                paths.push_back(request.path);
        }
        return paths;
    }

    void serveStaffRights(const char *permissions)
    {
        // The permissions argument is spliced in as raw JSON and must be a complete object. Ids 77
        // and 12 match those the staff tests pass to storeStaff, so the answer belongs to the
        // signed-in employee.
        backend.on("GET", "/api/get-user-info.php",
                   TestBackend::json(std::string(R"({"success":true,"data":{"id":"77","boss_user_id":"12","permissions":)")
                                     + permissions + "}}"));
    }
};

} // namespace inventory_operation_page_test
} // namespace


using InventoryOperationPageTest = inventory_operation_page_test::Fixture;

TEST_F(InventoryOperationPageTest, OwnProductDetailStopsAtTheFirstRenderableAnswer)
{
    storeBoss();
    // An id and a name are enough for this answer to count as renderable, so no inventory detail
    // read follows. The user_id of 12 makes the product the signed-in boss's own.
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"iPhone 15","user_id":12,"cost_price":"100"}})"));
    InventoryOperationPage *page = open("/pages/product-detail/product-detail", {{"id", "5"}});
    EXPECT_EQ(detailReads(), std::vector<std::string>{"/api/get-product-detail.php"});
    EXPECT_EQ(firstNonEmptyText(page->state().productDetail, {"cost_price"}), "100");
    EXPECT_FALSE(page->isViewingOtherProductForShare());
}

TEST_F(InventoryOperationPageTest, ProductEditReadsTheInventoryDetailFirstAndFillsThePeerPrice)
{
    storeBoss();
    // The product sits one level down, under data.product, so the form fields can only be filled
    // if that envelope is unwrapped.
    backend.on("GET", "/api/get-inventory-detail.php",
               TestBackend::json(R"({"success":true,"data":{"product":{"id":5,"name":"Mate 60","transfer_price":0,)"
                                 R"("wholesale_price":"12.50","retail_price":"1,299.00"}}})"));
    InventoryOperationPage *page = open("/pages/product-edit/product-edit", {{"productId", "5"}});
    EXPECT_EQ(detailReads(), std::vector<std::string>{"/api/get-inventory-detail.php"});
    // A transfer_price of 0 counts as no price, so the peer price falls through to
    // wholesale_price, and "12.50" loses its trailing zero. The retail price "1,299.00" likewise
    // loses its comma and decimals.
    EXPECT_EQ(page->state().peerPrice->text(), "12.5");
    EXPECT_EQ(page->state().retailPrice->text(), "1299");
    // The baseline holds the same normalised text as the field. Had it kept "12.50", an untouched
    // field would already differ from it.
    EXPECT_EQ(page->state().baselinePeerPriceText, "12.5");
    EXPECT_EQ(page->appBarTitle(), "编辑商品");
}

TEST_F(InventoryOperationPageTest, AnotherUsersProductIsReadOnlyThroughTheProductDetailWithTheShare)
{
    storeBoss();
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"P40","cost_price":"1","imei":"86"}})"));
    // The owner in the route is 99 while the signed-in boss is 12, which is what makes this
    // somebody else's product. The answer itself carries no user_id.
    InventoryOperationPage *page = open("/pages/product-detail/product-detail",
                                        {{"targetProductId", "5"}, {"targetUserId", "99"}, {"share_token", "tok"}});
    // This must be an ASSERT: front() on the next line is undefined if no such request was made.
    ASSERT_EQ(detailReads(), std::vector<std::string>{"/api/get-product-detail.php"});
    const TestBackend::Request read = backend.requestsTo("/api/get-product-detail.php").front();
    // The route names no share type, so the read goes out as a customer share.
    EXPECT_EQ(read.queryValue("share_type"), "customer");
    EXPECT_EQ(read.queryValue("share_token"), "tok");
    EXPECT_EQ(read.queryValue("product_id"), "5");
    // Both fields are in the answer. They have to be gone from the state itself, not just left
    // undrawn, so that later users of productDetail cannot pick them up.
    EXPECT_FALSE(page->state().productDetail.contains("cost_price"));
    EXPECT_FALSE(page->state().productDetail.contains("imei"));
}

TEST_F(InventoryOperationPageTest, StaffWithoutTheCostRightNeverHoldCostFields)
{
    // The stored session grants the cost right and the server's answer withdraws it. The test
    // passes only if the fresh answer wins over the stored one.
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"permissions":{"can_view_cost":true}})");
    serveStaffRights(R"({"can_view_cost":false})");
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"X","cost":"9","purchase_price":"8","user_id":12}})"));
    // The preview is a second way in for a cost: it carries cost_price, while the backend answer
    // carries cost and purchase_price. Each source has to be stripped, or one of the three keys
    // would survive in the merged detail.
    const QString preview = QStringLiteral(R"({"id":"5","name":"X","cost_price":"10"})");
    InventoryOperationPage *page =
        open("/pages/product-detail/product-detail", {{"id", "5"}, {"preview", preview}, {"source", "inventory"}});
    for (const char *key : {"cost_price", "cost", "purchase_price"})
        EXPECT_FALSE(page->state().productDetail.contains(key)) << key;
    EXPECT_FALSE(textsOf(page).contains("成本价"));
}

TEST_F(InventoryOperationPageTest, StaffWithoutTheDeleteRightAreTurnedBackBeforeAnyDetailRead)
{
    // As with the cost right, the stored session still allows deletion, so a refusal can only come
    // from the rights just read from the server.
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"permissions":{"can_delete":true}})");
    serveStaffRights(R"({"can_delete":false})");
    // open() waits for detailLoadFinished here too, so the signal must also be emitted when the
    // page refuses to load. A refusal that skipped it would fail this test after 20 seconds.
    open("/pages/product-edit/product-edit", {{"id", "5"}});
    EXPECT_TRUE(detailReads().empty());
    // The ASSERT guards the dereference of the toast on the next line.
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "无权限");
}

TEST_F(InventoryOperationPageTest, SaleRecordWithoutProductReportsTheFailure)
{
    storeBoss();
    // The record names a sale and a customer but no product, so there is nothing to look a product
    // up by and the load has to end in an error.
    backend.on("GET", "/api/get-sale-record.php",
               TestBackend::json(R"({"success":true,"data":{"sale_record":{"sale_id":"S1","customer_name":"张三"}}})"));
    InventoryOperationPage *page = open("/pkg-tools/sale-detail/sale-detail", {{"saleRecordId", "S1"}});
    EXPECT_EQ(page->state().inlineMessage, "详情加载失败：未找到销售记录对应的商品");
    EXPECT_TRUE(page->state().productDetail.empty());
    // The loading flag must be cleared on the failure path as well, otherwise the page would still
    // count as loading beside its error message.
    EXPECT_FALSE(page->state().loading);
}

TEST_F(InventoryOperationPageTest, KnownSaleIdTakesOnlyInboundFieldsFromTheRecordByProduct)
{
    storeBoss();
    // One endpoint serves two different reads, told apart by the sale_record_id parameter. The
    // handler gives them conflicting customers and prices, so each expectation below shows which
    // record a field came from.
    backend.on("GET", "/api/get-sale-record.php", [](const TestBackend::Request &request) {
        // The record by id is wrapped in data twice and then in sale_record, so it also checks
        // that nested envelopes are searched.
        if (request.hasQuery("sale_record_id"))
            return TestBackend::json(R"({"success":true,"data":{"data":{"sale_record":{"sale_record_id":"S1",)"
                                     R"("customer_name":"张三","sale_price":"900","operator_name":"小王"}}}})");
        // The read by product finds another sale, S0. Its customer and its price of 1 must not
        // replace those of S1; just the stock-in operator, which S1 lacks, may be taken over.
        return TestBackend::json(R"({"success":true,"data":{"sale_record_id":"S0","customer_name":"李四",)"
                                 R"("sale_price":"1","inventory_operator_name":"入库甲"}})");
    });
    backend.on("GET", "/api/get-inventory-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"X","supplier_name":"省级代理"}})"));
    InventoryOperationPage *page = open("/pkg-tools/sale-detail/sale-detail", {{"saleRecordId", "S1"}, {"productId", "5"}});
    const json::object &sale = page->state().saleRecord;
    EXPECT_EQ(firstNonEmptyText(sale, {"customer_name"}), "张三");
    EXPECT_EQ(firstNonEmptyText(sale, {"sale_price"}), "900");
    // In a sale record the generic operator_name means the seller, so it is stored as
    // sale_operator_name and stays apart from the stock-in person.
    EXPECT_EQ(firstNonEmptyText(sale, {"sale_operator_name"}), "小王");
    EXPECT_EQ(firstNonEmptyText(sale, {"inventory_operator_name"}), "入库甲");
    // The supplier comes from neither sale record: supplier_name in the product answer becomes the
    // seed's name.
    EXPECT_EQ(firstNonEmptyText(page->state().supplierSeed, {"name"}), "省级代理");
    // By id and by product, beside the one product read.
    EXPECT_EQ(backend.countTo("/api/get-sale-record.php"), 2);
    EXPECT_EQ(backend.countTo("/api/get-inventory-detail.php"), 1);
}

TEST_F(InventoryOperationPageTest, StoredSaleDetailSeedIsReadOnceAndOnlyWhileFresh)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory-detail.php", TestBackend::json(R"({"success":true,"data":{"id":5,"model":"X"}})"));
    // Writes a hand-off that is the given number of milliseconds old. runTask completes the write
    // before returning, so the page opened next is sure to find it.
    const auto store = [](qint64 age) {
        json::object seed = jsonObj(R"({"product":{"id":5,"name":"暂存的手机"},"sale_id":"S7"})");
        seed["timestamp"] = QDateTime::currentMSecsSinceEpoch() - age;
        runTask(AppStorage::setJson(QStringLiteral("sale_detail_data"), seed));
    };
    store(0);
    InventoryOperationPage *fresh = open("/pkg-tools/sale-detail/sale-detail", {{"productId", "5"}});
    EXPECT_EQ(firstNonEmptyText(fresh->state().initialDetailSeed, {"name"}), "暂存的手机");
    // Reading the seed also removes it, so opening the same product again later cannot show the
    // hand-off of an earlier visit.
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("sale_detail_data")));
    // 30,000 ms is already too old. Time can only pass between this write and the page's read, so
    // the case cannot slip back under the limit on a slow machine.
    store(30'000);
    InventoryOperationPage *stale = open("/pkg-tools/sale-detail/sale-detail", {{"productId", "5"}});
    EXPECT_TRUE(stale->state().initialDetailSeed.empty());
    // A stale seed is ignored but still deleted, so it does not stay behind in storage.
    EXPECT_FALSE(AppStorage::getJson(QStringLiteral("sale_detail_data")));
}

TEST_F(InventoryOperationPageTest, SharingOfAnotherUsersProductOffersOnlyTheCustomerShare)
{
    storeBoss();
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"P40","transfer_price":"900","can_view_peer_price":""}})"));
    // The route asks for a peer share and has a token, the combination most likely to open up the
    // peer options. The product still belongs to user 99, and that decides.
    InventoryOperationPage *page = open("/pages/product-detail/product-detail",
                                        {{"targetProductId", "5"}, {"targetUserId", "99"}, {"shareType", "peer"}, {"s", "tok"}});
    // The option buttons become children of the page, so they can be found by object name, and a
    // missing one shows that the choice was not offered.
    ProductDetailSharing::showProductShareOptions(*page);
    EXPECT_NE(page->findChild<QPushButton *>("productShareCustomer"), nullptr);
    EXPECT_EQ(page->findChild<QPushButton *>("productSharePeer"), nullptr);
    // An explicit empty permission hides the peer line even with a token.
    EXPECT_FALSE(ProductDetailView::canViewProductDetailPeerPrice(*page));
    EXPECT_EQ(page->findChild<QWidget *>("productDetailPeerPrice"), nullptr);
    // Hiding the button is not the sole guard: a direct call that asks for "peer" is turned into a
    // customer share as well.
    const ProductMiniProgramShareResult shared = runTask(ProductDetailSharing::openProductMiniProgram(page, "peer"));
    EXPECT_TRUE(shared.path.contains("shareType=customer")) << shared.path.toStdString();
}

TEST_F(InventoryOperationPageTest, OwnCustomerShareCarriesNoTokenAndEndsInTheWechatFailure)
{
    storeBoss();
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"Mate 60","user_id":12,"transfer_price":"900"}})"));
    InventoryOperationPage *page = open("/pages/product-detail/product-detail", {{"id", "5"}});
    ProductDetailSharing::showProductShareOptions(*page);
    // On the boss's own product the peer option and the peer price line are both there, the
    // counterpart of the test on another user's product.
    EXPECT_NE(page->findChild<QPushButton *>("productSharePeer"), nullptr);
    EXPECT_NE(page->findChild<QWidget *>("productDetailPeerPrice"), nullptr);
    const ProductMiniProgramShareResult shared = runTask(ProductDetailSharing::openProductMiniProgram(page, "customer"));
    // The path is compared whole, so an added share_token parameter would fail the test. 12 is the
    // owner and 5 the product.
    EXPECT_EQ(shared.path, "pkg-entry/product-detail/product-detail?targetUserId=12&targetProductId=5&shareType=customer");
    // WeChat cannot be reached from the test, so the share fails. The result still carries the
    // path that was built, and the same message is both returned and shown as a toast.
    EXPECT_EQ(shared.message, "微信分享失败");
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "微信分享失败");
}

TEST_F(InventoryOperationPageTest, StorePhoneMissingOrNotDialled)
{
    storeBoss();
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"X","user_id":12}})"));
    // The store answer has a name but no phone, which leads to the "no phone" message instead of
    // an attempt to dial.
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"小店A"}})"));
    InventoryOperationPage *page = open("/pages/product-detail/product-detail", {{"id", "5"}});
    EXPECT_EQ(runTask(ProductDetailSharing::callProductStorePhone(page)), "该店铺暂未设置联系电话");
    // The number is put straight into the page state, and the second call uses it from there, so
    // no second store answer is needed.
    page->state().storeInfo["phone"] = "13800000000";
    // No dialler answers offscreen: the number goes to the clipboard.
    EXPECT_EQ(runTask(ProductDetailSharing::callProductStorePhone(page)), "拨号失败，已复制电话：13800000000");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "13800000000");
}

TEST_F(InventoryOperationPageTest, NewPhoneShowsItsSpecificationsAndGuarantees)
{
    storeBoss();
    // product_type "new" selects the new-phone layout: the specification heading and the guarantee
    // texts replace the general product heading, which must be absent. The quantity 3 is shown
    // with its unit as "3台".
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"iPhone 15","user_id":12,"product_type":"new",)"
                                 R"("storage":"128G","color":"蓝色","quantity":3,"remark":"现货"}})"));
    InventoryOperationPage *page = open("/pages/product-detail/product-detail", {{"id", "5"}});
    // Rebuilds at once, so that textsOf reads widgets made from the loaded detail and not from a
    // state still waiting to be drawn.
    page->rebuildNow();
    const QStringList texts = textsOf(page);
    for (const char *text : {"商品规格", "全新未拆封", "官方正品", "品质保障", "全新正品", "3台"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains("商品信息"));
}

TEST_F(InventoryOperationPageTest, QuickMenuOpensRoutesAndLeavesTheLastScan)
{
    storeBoss();
    QStringList opened;
    AppNavigator navigator(blankRoutes(&opened));
    // This menu route is opened without waiting, since it is not expected to load a detail.
    InventoryOperationPage *page = open("/pages/entry-select/entry-select", {}, false);
    page->setNavigator(&navigator);
    EXPECT_EQ(page->appBarTitle(), "快捷操作");
    // The action is looked up by its label. If none matched, nothing would be activated and the
    // comparison after the loop would fail on an empty list.
    for (const EntryAction &action : EntrySelectMenu::actions()) {
        if (action.label == QStringLiteral("入库二手机"))
            EntrySelectMenu::activate(*page, action);
    }
    EXPECT_EQ(opened, QStringList{"/pages/inventory-entry/inventory-entry?type=used"});

    // One entry is used up per dialog: a blank scan, a code with spaces around it, and a plain
    // code. A fourth dialog would call takeFirst on an empty list.
    QStringList scans{QStringLiteral("  "), QStringLiteral(" A1 "), QStringLiteral("B2")};
    page->setScanFunction([&scans](QWidget *, QString) -> QCoro::Task<std::optional<QString>> {
        const QString next = scans.takeFirst();
        co_return next;
    });
    runTask(EntrySelectMenu::showScanOutDialog(page));
    // A scan that is blank after trimming counts as no scan: nothing is stored, and the list of
    // opened routes still holds just the earlier stock-in route.
    EXPECT_FALSE(AppStorage::getJson(QString(StorageKeys::pendingScanOutbound)));
    EXPECT_EQ(opened.size(), 1);
    // Two scans in a row without the first being collected: the second replaces the first, so the
    // stored keyword is "B2" and the codes do not pile up.
    runTask(EntrySelectMenu::showScanOutDialog(page));
    runTask(EntrySelectMenu::showScanOutDialog(page));
    // The empty-object fallback turns a missing value into a failed comparison instead of an
    // access to an empty optional.
    EXPECT_EQ(toJsonText(AppStorage::getJson(QString(StorageKeys::pendingScanOutbound)).value_or(json::object())),
              R"({"keyword":"B2"})");
    EXPECT_EQ(opened.last(), "/pages/inventory/inventory");
}

TEST_F(InventoryOperationPageTest, StockInBackArrowReturnsToTheCategoryStep)
{
    storeBoss();
    InventoryOperationPage *form = open("/pages/inventory-entry/inventory-entry", {{"type", "used"}}, false);
    EXPECT_FALSE(form->showsCustomBackArrow());
    // The change goes through update() so that the page is told about it. Step 2 is the form that
    // follows the category choice, and there the page shows its own back arrow.
    form->state().update([form] { form->state().entryStep = 2; });
    EXPECT_TRUE(form->showsCustomBackArrow());
    form->handleEntryBack();
    EXPECT_EQ(form->state().entryStep, 1);
    // Editing starts directly at step 2. There is no category step to go back to, so the step
    // number alone must not bring up the custom arrow.
    InventoryOperationPage *edit = open("/pages/accessory-entry/accessory-entry", {{"id", "7"}}, false);
    EXPECT_EQ(edit->state().entryStep, 2);
    EXPECT_FALSE(edit->showsCustomBackArrow());
    EXPECT_EQ(edit->appBarTitle(), "编辑配件");
}

TEST_F(InventoryOperationPageTest, RoutesBuildThePageFromItsPathAndQuery)
{
    storeBoss();
    AppRouteRegistry routes;
    registerAppRoutes(routes);
    const AppRouter router(nullptr, routes);
    // The query is part of the route string here, so the router has to split it from the path. The
    // expectations on path() and on the title below check both halves.
    AppRouteSpec spec = router.onGenerateRoute(
        AppRouteSettings{QStringLiteral("/pages/accessory-entry/accessory-entry?productId=7&id="), {}});
    // An empty `id` is present: no accessory edit, so no edit-right guard.
    EXPECT_EQ(spec.pageName, "InventoryOperationPage");
    // Built without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<QWidget> built(spec.build(nullptr));
    auto *page = qobject_cast<InventoryOperationPage *>(built.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->route().path(), "/pages/accessory-entry/accessory-entry");
    // The title for adding an accessory, not for editing one: the empty id takes precedence and
    // productId=7 is not consulted.
    EXPECT_EQ(page->appBarTitle(), "配件入库");

    // The manifest fallback asks for the page by name; it gets the page, not the placeholder.
    spec = routes.pendingPageRoute(AppRouteSettings{QStringLiteral("/pages/other/other"), {}},
                                   QStringLiteral("InventoryOperationPage"),
                                   {{QStringLiteral("path"), QStringLiteral("/pages/other/other")},
                                    {QStringLiteral("query"), QVariantMap{{QStringLiteral("type"), QStringLiteral("new")}}}},
                                   QStringLiteral("/pages/other/other"));
    // reset() destroys the first page, which leaves `page` dangling until the next line assigns it
    // again.
    built.reset(spec.build(nullptr));
    page = qobject_cast<InventoryOperationPage *>(built.get());
    ASSERT_NE(page, nullptr);
    // The path is unknown to the page, so the title can only come from type=new in the query map
    // that was passed along.
    EXPECT_EQ(page->appBarTitle(), "入库新机");
}

TEST_F(InventoryOperationPageTest, ShopHomeBackAndPayloadFollowTheRouteShare)
{
    storeBoss();
    // The empty retail_price is deliberate: the share payload must turn it into "0" and not pass
    // on an empty text.
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"X","user_id":12,"retail_price":""}})"));
    // The only page, opened from a peer share: back falls to the owner's shop with the share; 首页 reads only
    // `shareType`, which this route lacks.
    InventoryOperationPage *page = open("/pages/product-detail/product-detail",
                                        {{"id", "5"}, {"ownerUserId", "12"}, {"share_type", "peer"}, {"s", "tk"}});
    // The load may have filled in the store's name and details. Both are cleared to reach the case
    // without a shop name, where the general store page is opened instead of the named shop.
    page->state().storeName.clear();
    page->state().storeInfo = json::object();
    EXPECT_EQ(ProductDetailSharing::openProductShopHome(*page), "/pkg-tools/store/store");
    page->state().storeName = QStringLiteral("小店A");
    EXPECT_EQ(ProductDetailSharing::openProductShopHome(*page),
              "/pkg-tools/shop-display/shop-display?userId=12&shopName=" + QUrl::toPercentEncoding("小店A"));
    // The back route reads share_type and s from the page's route and writes them out as shareType
    // and share_token.
    EXPECT_EQ(ProductDetailSharing::handleProductDetailBackTap(*page),
              "/pkg-tools/shop-display/shop-display?userId=12&shopName=" + QUrl::toPercentEncoding("小店A")
                  + "&shareType=peer&share_token=tk");
    const json::object payload = ProductDetailSharing::buildProductSharePayload(*page);
    EXPECT_EQ(firstNonEmptyText(payload, {"retail"}), "0");
    EXPECT_EQ(firstNonEmptyText(payload, {"ownerUserId"}), "12");
    EXPECT_EQ(firstNonEmptyText(payload, {"storeName"}), "小店A");
}

TEST(ProductDetailSharingPaths, EveryValueIsEncodedIntoItsRoute)
{
    // The user id contains "&shareType=peer". Joined in unencoded, it would add a second shareType
    // to the route, so the parsed query must give the id back whole and exactly one shareType,
    // "customer".
    const QString shop =
        ProductDetailSharing::buildShopPagePath(QStringLiteral("7&shareType=peer"), QStringLiteral("A B"),
                                                QStringLiteral("customer"), QStringLiteral("t k"));
    const QUrlQuery query(QUrl(shop).query());
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("userId"), QUrl::FullyDecoded), QStringList({"7&shareType=peer"}));
    EXPECT_EQ(query.allQueryItemValues(QStringLiteral("shareType")), QStringList({"customer"}));
    // The two kinds of value encode a space differently: the shop name uses %20 and the token uses
    // a plus sign. Code that compares or parses these routes has to allow for both.
    EXPECT_EQ(shop, "/pkg-tools/shop-display/shop-display?userId=7%26shareType%3Dpeer&shopName=A%20B&shareType=customer"
                    "&share_token=t+k");
    EXPECT_TRUE(ProductDetailSharing::buildProductMiniProgramPath(QStringLiteral("7"), QStringLiteral("9"),
                                                                  QStringLiteral("t k&x=1"), QStringLiteral("peer"))
                    .endsWith(QStringLiteral("?targetUserId=7&targetProductId=9&shareType=peer&share_token=t+k%26x%3D1")));
}

TEST_F(InventoryOperationPageTest, ReturnFromAPageAboveReloadsOnlyWhenAsked)
{
    storeBoss();
    backend.on("GET", "/api/get-product-detail.php", TestBackend::json(R"({"success":true,"data":{"id":5,"name":"X","user_id":12}})"));
    InventoryOperationPage *detail = open("/pages/product-detail/product-detail", {{"id", "5"}});
    detail->didPopNext();
    // Gives a reload that was wrongly queued the chance to send its request before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.countTo("/api/get-product-detail.php"), 1);
    runTask(AppStorage::setBool(QString(StorageKeys::needRefreshInventory), true));
    // A new spy is needed, because the one inside open() is gone and this wait must not be met by
    // the first load.
    QSignalSpy reloaded(detail, &InventoryOperationPage::detailLoadFinished);
    detail->didPopNext();
    ASSERT_TRUE(waitUntil([&] { return !reloaded.isEmpty(); }, 20000));
    EXPECT_EQ(backend.countTo("/api/get-product-detail.php"), 2);
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true); // read, never cleared

    // The new-phone list reloads through its hook on every return, and at start.
    int loads = 0;
    json::object seenPreview;
    // The hooks are shared by all pages and are set before open(), as the list already loads at
    // start. They capture locals of this test by reference.
    InventoryOperationHooks::saleModes().loadNewPhoneItems = [&loads](InventoryOperationPage &) { ++loads; };
    InventoryOperationHooks::saleModes().hydrateNewPhoneRouteSeed = [&seenPreview](InventoryOperationPage &, const json::object &preview) {
        seenPreview = preview;
    };
    InventoryOperationPage *list = open("/pages/new-phone-detail/new-phone-detail",
                                        {{"brand", "%E5%8D%8E%E4%B8%BA"}, {"model", "Mate 60"}, {"preview", R"({"id":"1"})"}}, false);
    // Runs the start load before the return is simulated, so that the two loads are counted
    // separately.
    QCoreApplication::processEvents();
    list->didPopNext();
    // The hooks must be reset before this test's locals go out of scope, otherwise a later page
    // would call into dead references. The two loads expected below are the one at start and the
    // one on return.
    InventoryOperationHooks::resetForTesting();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(firstNonEmptyText(seenPreview, {"id"}), "1");
    // The brand arrives percent-encoded and is decoded for the title, then joined to the model
    // with a space.
    EXPECT_EQ(list->appBarTitle(), "华为 Mate 60");
}

TEST_F(InventoryOperationPageTest, ARebuildKeepsTheReadersPlace)
{
    storeBoss();
    backend.on("GET", "/api/get-product-detail.php",
               TestBackend::json(R"({"success":true,"data":{"id":5,"name":"X","user_id":12,"imei":"356100730937826"}})"));
    InventoryOperationPage *page = open("/pages/product-detail/product-detail", {{"id", "5"}, {"source", "inventory"}});
    // The detail arrives from the backend before the page is tall enough to scroll.
    QScrollArea *scroll = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The scroll area is looked up again on each poll, because a rebuild may replace it and
        // leave an older pointer dangling. The maximum must pass 100, or setValue(100) would be
        // clamped to less.
        scroll = page->findChild<QScrollArea *>();
        return scroll && scroll->verticalScrollBar()->maximum() > 100;
    }, 20000)) << (scroll ? scroll->verticalScrollBar()->maximum() : -1);
    scroll->verticalScrollBar()->setValue(100);
    // Changing the owner's name through update() causes a rebuild that has nothing to do with
    // scrolling.
    page->state().update([page] { page->state().ownerName = QStringLiteral("店主"); });
    // Polls instead of checking once: the position can be restored only after the new content has
    // been laid out and has its scroll range again.
    EXPECT_TRUE(QTest::qWaitFor([page] {
        auto *now = page->findChild<QScrollArea *>();
        return now && now->verticalScrollBar()->value() == 100;
    }, 20000));
}
