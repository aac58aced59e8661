// The product detail as the shop's owner sees it from the stock list, against the sample backend process, in
// Chinese and in English. The pictures are kept in the run's picture folder.
#include "core/images/app_image_url.h"
#include "core/localization/language_controller.h"
#include "core/widgets/app_network_image.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/detail/product_detail_sharing.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

#include <iostream>

namespace {
namespace inventory_operation_screen_test {

// Adds two things to WidgetFixture: cleanup of the image host, and a helper that keeps a picture
// of a page. Each test holds its own sample process as a local, so that process has already ended
// when TearDown runs.
class Fixture : public WidgetFixture
{
protected:
    void TearDown() override
    {
        // The host is static state and outlives the test. Clearing it keeps a later test from
        // asking for pictures from a sample process that is gone.
        AppImageUrl::setImageHostForTesting(QString());
        WidgetFixture::TearDown();
    }

    // Waits for the pictures before grabbing, so the kept image does not show half-loaded ones.
    // The returned path is built from the same prefixed name that is handed to keep().
    QString shoot(QWidget *page, const QString &name)
    {
        test_shots::waitForPictures(page);
        const QString path = test_shots::pathOf(QStringLiteral("inventory_operation_") + name);
        // The whole scrolling column, the inventory card at its end included.
        const QScrollArea *scroll = page->findChild<QScrollArea *>();
        // Grabbing the widget inside the scroll area takes in what lies below the visible part.
        // Without a scroll area, or with an empty one, the whole window is taken instead.
        QWidget *target = scroll && scroll->widget() ? scroll->widget() : page->window();
        test_shots::keep(target, QStringLiteral("inventory_operation_") + name);
        return path;
    }
};

} // namespace inventory_operation_screen_test
} // namespace


using InventoryOperationScreenTest = inventory_operation_screen_test::Fixture;

TEST_F(InventoryOperationScreenTest, OwnerSeesTheStockDetailOfASampleProductInChineseAndEnglish)
{
    SampleBackendProcess sample;
    // An empty base URL means the process did not come up. The test stops here with the process
    // output, before anything tries to sign in.
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInSampleOwner(sample);

    auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-detail/product-detail"),
                                            {{"id", "880022"}, {"source", "inventory"}}, window.get());
    page->resize(window->size());
    // The spy is attached before show(), so a load that ends early is still counted.
    QSignalSpy finished(page, &InventoryOperationPage::detailLoadFinished);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
    QCoreApplication::processEvents();
    // Checks the loaded record itself first, so a wrong record can be told apart from a wrong
    // display.
    EXPECT_EQ(firstNonEmptyText(page->state().productDetail, {"product_name"}), "三星 Galaxy S24 Ultra 256G 钛灰");

    // The gallery's first picture arrives from the sample shop.
    const auto shownPictures = [page] {
        // Looks the images up anew on each call, so widgets replaced by a rebuild are not missed.
        // Each image adds 1 or 0, because the comparison is evaluated before the addition.
        int shown = 0;
        for (AppNetworkImage *image : page->findChildren<AppNetworkImage *>())
            shown += image->display() != AppNetworkImage::Display::placeholder
                     && image->display() != AppNetworkImage::Display::fallback;
        return shown;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownPictures() >= 1; }, 20000));

    const QStringList chinese = textsOf(page);
    // contains() on a string list compares whole entries, so each text has to be shown exactly
    // like this and not merely as part of a longer one.
    for (const char *text : {"库存详情", "成本价", "商品信息", "商品图片", "IMEI", "供应商"})
        EXPECT_TRUE(chinese.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(chinese.contains("首页")); // no shop bar in the stock view
    const QString zh = shoot(page, QStringLiteral("zh"));

    // The Chinese texts and picture were taken before this point because the same page is reused.
    // The rebuild waits for the language task to end, so the new body is built with English
    // already set.
    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    page->rebuildNow();
    settleEvents();
    bool translated = false;
    for (QLabel *label : page->findChildren<QLabel *>())
        translated |= label->text() == QLatin1String("Stock Details");
    EXPECT_TRUE(translated);
    const QString en = shoot(page, QStringLiteral("en"));
    std::cout << "pictures: " << zh.toStdString() << " " << en.toStdString() << std::endl;
}

TEST_F(InventoryOperationScreenTest, ShopFacingDetailAndQuickMenuOfTheSampleShop)
{
    SampleBackendProcess sample;
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInSampleOwner(sample);

    // Without "source" in the query the same path gives the shop-facing view, so the bar texts are
    // expected here and the stock title is not.
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-detail/product-detail"), {{"id", "880067"}},
                                            window.get());
    page->resize(window->size());
    QSignalSpy finished(page, &InventoryOperationPage::detailLoadFinished);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
    // The owner's store name arrives by itself after the record.
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->state().storeName == QStringLiteral("Quindaroz 演示店"); }, 20000));
    settleEvents();
    const QStringList texts = textsOf(page);
    for (const char *text : {"首页", "分享", "下载", "微信", "电话", "商品规格", "全新未拆封", "Quindaroz 演示店"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(texts.contains("库存详情"));
    test_shots::keep(window.get(), QStringLiteral("inventory_operation_display_zh"));
    QWidget *sheet = ProductDetailSharing::showProductShareOptions(*page);
    settleEvents();
    EXPECT_NE(sheet->findChild<QPushButton *>("productSharePeer"), nullptr); // the owner's own product
    test_shots::keep(window.get(), QStringLiteral("inventory_operation_share_zh"));
    // The sheet is removed by hand so that it does not cover the menu in the last picture.
    delete sheet;

    auto *menu = new InventoryOperationPage(QStringLiteral("/pages/entry-select/entry-select"), {}, window.get());
    menu->resize(window->size());
    menu->show();
    // The detail page is still a child of the same window, so the menu has to be raised above it.
    menu->raise();
    runTask(languages->setLanguage(QStringLiteral("en")));
    settleEvents();
    // Counts on the menu page and not on the window, otherwise the buttons of the detail page
    // underneath would be included.
    EXPECT_EQ(menu->findChildren<QPushButton *>().size(), 9);
    test_shots::keep(window.get(), QStringLiteral("inventory_operation_menu_en"));
}
