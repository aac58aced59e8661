// The add-sale form and the sale detail of sample products, against the sample backend process, in Chinese and
// in English. The pictures are kept in the run's picture folder.
#include "core/images/app_image_url.h"
#include "core/localization/language_controller.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/sales/sale_mode_views.h"
#include "support/async_test.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <iostream>

using namespace Qt::StringLiterals;

namespace {
namespace sale_modes_screen_test {

// Google Test builds a new fixture object for each test, so each test talks to its own backend
// process and nothing one test stores there reaches the next. Pages are created as children of
// window, which owns them; the raw pointers the helpers hand out must not be deleted by the tests
// or kept past the fixture.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerSaleModeViews();
        // A fatal failure in SetUp skips the test body, so a backend that did not start is
        // reported once, with its own output, before any sign-in is tried.
        ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
        signInSampleOwner(sample);
    }
    void TearDown() override
    {
        // The hooks and the image host are set through static calls and so outlive the fixture
        // object; clearing them here keeps one test's settings out of the next.
        InventoryOperationHooks::resetForTesting();
        AppImageUrl::setImageHostForTesting(QString());
        WidgetFixture::TearDown();
    }

    InventoryOperationPage *openLoaded(const QString &path, RouteQuery query)
    {
        auto *page = new InventoryOperationPage(path, std::move(query), window.get());
        page->resize(420, 900);
        // The spy is connected before show(), so a load that finishes early is still counted and
        // the wait below cannot miss it.
        QSignalSpy finished(page, &InventoryOperationPage::detailLoadFinished);
        page->show();
        // ASSERT needs a function returning void, so a load that takes over 20 seconds is only
        // noted here and the page is still returned.
        EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000)) << path.toStdString();
        settleEvents();
        return page;
    }

    QString shoot(InventoryOperationPage *page, const QString &name)
    {
        // The page is rebuilt and its pictures awaited before the shot; in the other order the
        // kept picture could show old texts or empty image places.
        page->rebuildNow();
        test_shots::waitForPictures(page);
        const QString path = test_shots::pathOf(u"sale_modes_"_s + name);
        test_shots::keep(page, u"sale_modes_"_s + name);
        return path;
    }

    void inEnglish()
    {
        runTask(languages->setLanguage(u"en"_s));
        settleEvents();
    }

    // Constructed with the fixture, so the process object exists before SetUp asks it for its
    // address.
    SampleBackendProcess sample;
};

} // namespace sale_modes_screen_test
} // namespace

using SaleModesScreenTest = sale_modes_screen_test::Fixture;

TEST_F(SaleModesScreenTest, AddSaleFormOfASampleProductInChineseAndEnglish)
{
    InventoryOperationPage *page = openLoaded(u"/pages/add-sale/add-sale"_s, {{"productId", "880022"}});
    InventoryOperationState &s = page->state();
    EXPECT_EQ(firstNonEmptyText(s.productDetail, {"product_name"}), "三星 Galaxy S24 Ultra 256G 钛灰");
    EXPECT_FALSE(s.salePrice->trimmed().isEmpty()); // the retail price stands in
    // The texts are copied while the page is still Chinese; the language changes further down on
    // the same open page.
    const QStringList chinese = textsOf(page);
    for (const char *text : {"商品信息", "销售信息", "库存", "成本价", "利润预览"})
        EXPECT_TRUE(chinese.contains(QString::fromUtf8(text))) << text;
    const QString zh = shoot(page, u"add_sale_zh"_s);
    inEnglish();
    const QString en = shoot(page, u"add_sale_en"_s);
    // The page is not reopened after the switch, so this holds only if an open page takes on the
    // new language.
    EXPECT_TRUE(textsOf(page).contains(u"Product Info"_s))
        << textsOf(page).join(u'|').toStdString();
    std::cout << "pictures: " << zh.toStdString() << " " << en.toStdString() << std::endl;
}

TEST_F(SaleModesScreenTest, SaleDetailOfASampleSaleInChineseAndEnglish)
{
    InventoryOperationPage *page = openLoaded(u"/pkg-tools/sale-detail/sale-detail"_s, {{"saleRecordId", "770008"}});
    InventoryOperationState &s = page->state();
    // Compared as a number, so "2399" and "2399.00" both pass here; the two decimals are required
    // of the shown text below.
    EXPECT_EQ(firstNonEmptyText(s.saleRecord, {"sale_price"}).toDouble(), 2399.0);
    const QStringList chinese = textsOf(page);
    for (const char *text : {"¥2399.00", "毛利", "进货价", "商品信息"})
        EXPECT_TRUE(chinese.contains(QString::fromUtf8(text))) << text << " in " << chinese.join(u'|').toStdString();
    const QString zh = shoot(page, u"sale_detail_zh"_s);
    inEnglish();
    const QString en = shoot(page, u"sale_detail_en"_s);
    std::cout << "pictures: " << zh.toStdString() << " " << en.toStdString() << std::endl;
}

TEST_F(SaleModesScreenTest, SaleSuccessReceiptInChineseAndEnglish)
{
    // The receipt gets its sale and product as JSON texts in the query, so it is built directly
    // and not through openLoaded, which waits for a detail load.
    auto *page = new InventoryOperationPage(
        u"/pages/sale-success/sale-success"_s,
        {{"saleData", uR"({"sale_id":"770009","sale_price":"6199","quantity":1,"customer_name":"刘先生","operator_name":"演示店主","sale_time":"2026-03-18 10:20:00"})"_s},
         {"productInfo", uR"({"name":"三星二手 Galaxy S24 Ultra"})"_s}},
        window.get());
    page->resize(420, 900);
    page->show();
    // The store name of the signed-in owner arrives from the sample shop.
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->state().storeName == u"Quindaroz 演示店"_s; }, 20000));
    settleEvents();
    // The price "6199" has to appear as ¥6199, without the two decimals the sale detail shows.
    const QStringList chinese = textsOf(page);
    for (const char *text : {"出库成功", "交易详情", "Quindaroz 演示店", "刘先生", "¥6199"})
        EXPECT_TRUE(chinese.contains(QString::fromUtf8(text))) << text;
    const QString zh = shoot(page, u"sale_success_zh"_s);
    inEnglish();
    const QString en = shoot(page, u"sale_success_en"_s);
    std::cout << "pictures: " << zh.toStdString() << " " << en.toStdString() << std::endl;
}
