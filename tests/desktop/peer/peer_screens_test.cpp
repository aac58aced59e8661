// The desktop shop view and the peer product wall over the sample shop, in Chinese and in English: the own shop
// and a peer dealer's shop fill with their cards, the wall with both cities' cards, and peer prices reach only
// the granted viewer. The pictures are kept in the run's picture folder.
#include "core/images/app_image_url.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "desktop/peer/desktop_community_workbench.h"
#include "desktop/peer/desktop_shop_workbench.h"
#include "desktop/peer/peer_card_grid.h"
#include "desktop/peer/peer_links.h"
#include "features/shop/presentation/shop_poster_dialog.h"
#include "features/shop/data/peer_wall_records.h"
#include "support/qstring_print.h"
#include "support/nothing_pending.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {
namespace peer_screens_test {

class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        installSampleShop(shop, backend);
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    }
    void TearDown() override
    {
        peer_links::setOpenerForTesting({});
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        pumpEvents(20);
        AppImageUrl::setImageHostForTesting(QString());
        WidgetFixture::TearDown();
        // A poster's picture may still be on its way: no handler may run once the shop below is gone.
        backend.stop();
    }

    // The owner's own session, as the sample shop's sign-in hands it out (its token makes a granted viewer).
    void signInOwner(std::string_view extra = "{}")
    {
        for (const SampleAccount &account : shop.accounts()) {
            if (account.isStaff())
                continue;
            json::object user = jsonObj(extra);
            user["id"] = "10001";
            runTask(AppStorage::saveAuth(QString::fromStdString(account.token), user, QStringLiteral("boss")));
            return;
        }
        FAIL() << "no owner account";
    }

    void save(QWidget *widget, const QString &name)
    {
        test_shots::waitForPictures(widget); // the card pictures arrive from the sample shop's image host
        const QImage image = widget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        test_shots::keep(image, "peer_" + name);
    }

    template<typename W>
    W *show(W *widget)
    {
        widget->setParent(window.get());
        widget->setGeometry(QRect(QPoint(0, 0), windowSize));
        widget->show();
        return widget;
    }

    static bool anyPeerPrice(const json::array &items, std::string_view key)
    {
        for (const json::value &item : items)
            if (!valueText(member(item, key)).trimmed().isEmpty())
                return true;
        return false;
    }

    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace peer_screens_test
} // namespace

using peer_screens_test::Fixture;

TEST_F(Fixture, OwnShopListsTheStockGroupedAndPagesUntilTheEnd)
{
    signInOwner();
    auto *view = show(new DesktopShopWorkbench({}));
    view->setRetryDelay(std::chrono::milliseconds(1));
    // Scrolling to the end asks for the next page until the shop has no more.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QScrollBar *bar = view->grid()->verticalScrollBar();
        bar->setValue(bar->maximum());
        return !view->isLoading() && !view->isLoadingMore() && !view->hasMore();
    }, 20000)) << view->error().toStdString();
    EXPECT_EQ(view->title(), "我的小店");
    EXPECT_EQ(view->storeName(), "Quindaroz 演示店");
    EXPECT_TRUE(view->error().isEmpty());
    EXPECT_GT(view->page(), 1); // the shop's 60 listed rows take three pages of 24
    // The nine Mate 60 units in stock are one card with their quantity.
    bool mate = false;
    std::size_t mateUnits = 0;
    for (const json::value &item : view->displayItems())
        if (valueText(member(item, "id")).startsWith("group_") && valueText(member(item, "model")) == "Mate 60") {
            mate = valueText(member(item, "quantity")) == "9";
            mateUnits = item.at("groupItems").as_array().size();
        }
    EXPECT_TRUE(mate);
    // A card of several products holds new phones of one model only: an accessory is a card of its own (the
    // charger and the earbuds for an iPhone are two).
    for (const json::value &item : view->displayItems()) {
        const json::value *group = member(item, "groupItems");
        if (!group || !group->is_array() || group->as_array().size() < 2)
            continue;
        for (const json::value &unit : group->as_array())
            EXPECT_EQ(valueText(member(unit, "product_type")), QStringLiteral("new"))
                << valueText(member(item, "name")).toStdString() << " holds " << valueText(member(unit, "name")).toStdString();
    }
    // The card's detail lists the group's products, one line each.
    int mateRow = -1;
    for (int row = 0; row < view->grid()->cards()->rowCount(); ++row)
        if (const json::object &card = view->grid()->cards()->itemAt(row);
            valueText(member(card, "id")).startsWith("group_") && valueText(member(card, "model")) == "Mate 60")
            mateRow = row;
    ASSERT_GE(mateRow, 0);
    ASSERT_GT(mateUnits, 1u);
    Q_EMIT view->grid()->cardClicked(mateRow, QPoint(4, 4));
    auto *detail = waitFor<QDialog>("peerDetailDialog");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->findChildren<QWidget *>("peerDetailGroupLine").size(), static_cast<qsizetype>(mateUnits));
    detail->reject();
    pumpEvents(10);
    EXPECT_EQ(valueText(member(view->categories().at(0), "name")), "全部");
    // The own shop's products request goes with the session and exactly the query the view built.
    const auto requests = backend.requestsTo("/api/get-shop-products.php");
    ASSERT_FALSE(requests.empty());
    EXPECT_FALSE(requests.front().header("Authorization").empty());
    EXPECT_EQ(requests.front().queryValue("user_id"), "10001");
    EXPECT_EQ(requests.front().queryValue("limit"), "24");
    EXPECT_FALSE(requests.front().hasQuery("store_id"));
    EXPECT_TRUE(child<QWidget>("shopSettings")->isVisible());
    save(view, "shop_own_zh");
    runTask(languages->setLanguage("en"));
    pumpEvents(5);
    save(view, "shop_own_en");
}

TEST_F(Fixture, AnotherDealersShopIsReadWithoutTheSessionAndShowsNoPeerPrice)
{
    signInOwner();
    DesktopShopArgs args;
    args.userId = "30001";
    args.storeId = "store_user_30001";
    args.shopName = "城南数码";
    startDetached(showDesktopShopDialog(window.get(), args));
    auto *view = waitFor<DesktopShopWorkbench>("desktopShopWorkbench");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading() && !view->products().empty(); }, 20000)) << view->error().toStdString();
    EXPECT_EQ(view->title(), "同行小店");
    EXPECT_FALSE(child<QWidget>("shopSettings")->isVisible());
    EXPECT_FALSE(anyPeerPrice(view->products(), "transfer"));
    EXPECT_FALSE(anyPeerPrice(view->products(), "wholesale_price"));
    for (const std::string path : {"/api/get-shop-products.php", "/api/get-store-simple.php", "/api/get-user-info.php"})
        for (const TestBackend::Request &request : backend.requestsTo(path))
            EXPECT_TRUE(request.header("Authorization").empty()) << path;
    EXPECT_EQ(valueText(member(view->storeInfo(), "phone")), "029-87654321");
    auto *dialog = waitFor<QDialog>("desktopShopDialog");
    ASSERT_NE(dialog, nullptr);
    save(dialog, "shop_peer_zh");
    runTask(languages->setLanguage("en"));
    pumpEvents(5);
    save(dialog, "shop_peer_en");
    runTask(languages->setLanguage("zh"));

    // Its phone goes to the clipboard when nothing takes a telephone link.
    peer_links::setOpenerForTesting([](const QUrl &) { return false; });
    view->callPhone();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "029-87654321");
    view->findChild<QAbstractButton *>("shopClose")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<DesktopShopWorkbench *>() == nullptr; }, 20000));
}

TEST_F(Fixture, ThePeerPosterFetchesItsTokenOnce)
{
    signInOwner();
    auto *view = show(new DesktopShopWorkbench({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isLoading(); }, 20000));
    for (int round = 0; round < 2; ++round) {
        startDetached(view->openPoster("peer"));
        QDialog *poster = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                    poster = dialog;
            return poster != nullptr;
        }, 20000));
        EXPECT_EQ(valueText(member(lastShopPosterArguments(), "share_type")), "peer");
        EXPECT_EQ(valueText(member(lastShopPosterArguments(), "share_token")), "peer-10001-sample-token");
        poster->reject();
        pumpEvents(10);
    }
    EXPECT_EQ(backend.countTo("/api/shop-share-token.php"), 1);
}

TEST_F(Fixture, TheWallShowsBothCitiesAndPeerPricesOnlyWhereGranted)
{
    signInOwner();
    auto *wall = show(new DesktopCommunityWorkbench(0, true, [] {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wall->isLoading(); }, 20000)) << wall->error().toStdString();
    ASSERT_EQ(wall->items().size(), 8u);
    QSet<QString> cities;
    int peerPrices = 0;
    for (const json::value &item : wall->items()) {
        cities.insert(valueText(member(item, "shopCity")));
        if (!valueText(member(item, "wholesalePrice")).isEmpty())
            ++peerPrices;
    }
    EXPECT_EQ(cities, (QSet<QString>{"西安", "北京"}));
    EXPECT_EQ(peerPrices, 7); // one dealer withdraws its peer price from this viewer
    EXPECT_EQ(wall->selectedKey(), valueText(member(wall->items().at(0), "id")));
    save(wall, "wall_zh");
    runTask(languages->setLanguage("en"));
    pumpEvents(5);
    save(wall, "wall_en");
    // Everything is listed, but "No more" stands only under the last row: not while that row is half in view.
    auto *grid = child<PeerCardGrid>("communityGrid");
    auto *footer = child<Text>("communityFooter");
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0) << "the wall's rows fill more than its view";
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->text(), QString());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_EQ(footer->text(), "No more");
    grid->verticalScrollBar()->setValue(0);
    runTask(languages->setLanguage("zh"));

    // The detail of the second card moves the highlight to it and shows both price blocks.
    startDetached(wall->showDetail(wall->items().at(1).as_object()));
    auto *detail = waitFor<QDialog>("peerDetailDialog");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(wall->selectedKey(), valueText(member(wall->items().at(1), "id")));
    EXPECT_EQ(detail->findChildren<QWidget *>("peerDetailPrice").size(), 2);
    save(detail, "wall_detail_zh");
    detail->reject();
    pumpEvents(10);

    // The shop of a card gets a seed product without any peer price.
    wall->openShop(wall->items().at(0).as_object());
    auto *dialogView = waitFor<DesktopShopWorkbench>("desktopShopWorkbench");
    ASSERT_NE(dialogView, nullptr);
    for (const json::value &seed : dialogView->args().initialProducts)
        for (const auto &entry : seed.as_object())
            EXPECT_FALSE(peer_wall::isPeerPriceKey(toQString(entry.key()))) << entry.key();
    EXPECT_EQ(dialogView->args().userId, "30001");
}

TEST_F(Fixture, SameCityNeedsTheStoreCityAndSearchWaitsForTheLastKey)
{
    signInOwner();
    auto *wall = show(new DesktopCommunityWorkbench(0, true, {}));
    wall->setSearchDelay(std::chrono::milliseconds(120));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wall->isLoading(); }, 20000));
    // The sample store's address names 西安, so the segment carries the city and keeps only 西安's dealers.
    EXPECT_EQ(wall->activeCity(), "西安");
    backend.clearRequests();
    wall->setSameCity(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wall->isLoading() && backend.countTo("/api/get-tonghangquan-products.php") == 1; }, 20000));
    EXPECT_EQ(backend.requestsTo("/api/get-tonghangquan-products.php").front().queryValue("city"), "西安");
    for (const json::value &item : wall->items())
        EXPECT_EQ(valueText(member(item, "shopCity")), "西安");
    EXPECT_EQ(wall->items().size(), 4u);

    backend.clearRequests();
    auto *search = child<QLineEdit>("communitySearch");
    for (const char *text : {"i", "iP", "iPh", "iPhone"})
        search->setText(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.countTo("/api/get-tonghangquan-products.php") == 1; }, 20000));
    ASSERT_TRUE(waitUntilNothingPending());
    EXPECT_EQ(backend.countTo("/api/get-tonghangquan-products.php"), 1);
    EXPECT_EQ(backend.requestsTo("/api/get-tonghangquan-products.php").front().queryValue("search"), "iPhone");
    EXPECT_FALSE(wall->findChild<QWidget *>("communityBack")); // no close action, no back button
}

TEST_F(Fixture, SameCityWithoutAKnownCityAsksForItAndSendsNothing)
{
    // A store without any address or city, and no reply that names one.
    signInOwner();
    backend.on("GET", "/api/get-store-simple.php", TestBackend::json(R"({"success":true,"data":{"name":"无地址店"}})"));
    auto *wall = show(new DesktopCommunityWorkbench(0, true, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wall->isLoading(); }, 20000));
    backend.clearRequests();
    wall->setSameCity(true);
    pumpEvents(20);
    EXPECT_EQ(backend.countTo("/api/get-tonghangquan-products.php"), 0);
    EXPECT_TRUE(wall->items().empty());
    EXPECT_FALSE(wall->hasMore());
    EXPECT_TRUE(wall->error().isEmpty());
    EXPECT_NE(waitFor<QWidget>("communityNoCity"), nullptr);
    EXPECT_NE(waitFor<QWidget>("communityCityNotice"), nullptr);
}

TEST_F(Fixture, AReplyThatWronglyCarriesPeerPricesShowsNoneToAViewerWithoutTheRight)
{
    signInOwner();
    backend.on("GET", "/api/get-tonghangquan-products.php", TestBackend::json(R"({"success":true,"data":{"list":[
        {"id":1,"model":"iPhone 13","retail_price":"2599","wholesale_price":"2380","transfer_price":"2300",
         "extra":{"peer_price":"2200"},"specs":"容量: 128G\n同行价: 2380"}],"has_more":false}})"));
    auto *wall = show(new DesktopCommunityWorkbench(0, true, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wall->isLoading() && !wall->items().empty(); }, 20000));
    const json::object &item = wall->items().at(0).as_object();
    EXPECT_EQ(valueText(member(item, "wholesalePrice")), "");
    const QString source = toJsonText(item.at("originalData"));
    for (const char *word : {"2380", "2300", "2200"})
        EXPECT_FALSE(source.contains(word)) << word;
}
