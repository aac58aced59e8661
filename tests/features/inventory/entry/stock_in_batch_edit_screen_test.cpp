// The new-phone batch and the product edit screen as the shop's owner sees them, against the sample backend
// process: two Mate 60 phones composed and submitted (the next stock read holds them), and a used iPhone's retail
// price edited and saved (the next detail read shows it), and an accessory's price edited while its stored
// attributes stay; each screen kept as a picture in Chinese and in English in the run's picture folder.
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/routing/entry_success_navigation.h"
#include "core/utils/fire_and_forget.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/edit/product_edit_views.h"
#include "features/inventory/entry/entry_batch.h"
#include "features/inventory/entry/entry_form_views.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <iostream>

namespace {
namespace stock_in_batch_edit_screen_test {

// Runs the real entry and edit pages against a sample backend owned by the fixture. A test opens a
// page, fills its state, rebuilds so the widgets follow, presses the real buttons, and then reads
// the record back through ApiClient to see what was stored.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        EntryOptionCache::instance().clearForTesting();
        // The three sets of views are registered before a test opens its page.
        registerEntryCatalogueViews();
        registerEntryFormViews();
        registerProductEditViews();
        EntrySuccessNavigator navigator;
        // Success is only noted in openedModules, and the page is neither closed nor left. The
        // tests keep references into its state after submitting, so the page has to outlive the
        // success step.
        navigator.openModule = [this](const QString &module) { openedModules << module; };
        navigator.canClosePage = [](QWidget *) { return false; };
        navigator.closePage = [](QWidget *, const QVariant &) {};
        setEntrySuccessNavigator(navigator);
        // A fatal failure in SetUp makes gtest skip the test body, so without a backend address
        // the test stops here, with the process output as the reason, before signing in.
        ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
        // The owner signed in, the products' pictures from the sample backend too.
        signInSampleOwner(sample);
    }
    void TearDown() override
    {
        // The navigator captures this fixture, so it is replaced by an empty one before the
        // fixture goes.
        setEntrySuccessNavigator({});
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
        // The image host is a process-wide setting that would otherwise still point at this
        // fixture's backend in later tests.
        AppImageUrl::setImageHostForTesting(QString());
    }

    void shoot(const QString &name)
    {
        test_shots::waitForPictures(window.get());
        test_shots::keep(window.get(), name);
    }

    // Switches the language and then rebuilds, since the texts on the page come from its last
    // build. Widget pointers taken before this call are stale afterwards, which is why the tests
    // look their buttons up again.
    void english(InventoryOperationPage *page)
    {
        runTask(languages->setLanguage(QStringLiteral("en")));
        settleEvents();
        rebuild(page);
    }

    // Builds the page now and lets the widgets of the last build go.
    void scrollToEnd(const QString &area)
    {
        // If the area never appears, nothing is scrolled and no failure is recorded; the picture
        // is then taken from where the page stands.
        if (auto *scroll = waitFor<QScrollArea>(area))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }

    static void rebuild(InventoryOperationPage *page)
    {
        page->rebuildNow();
        // Widgets given to deleteLater stay until their delete event is handled. Sending those
        // events now keeps a later search by object name from finding a button of the previous
        // build.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    InventoryOperationPage *open(const QString &path, RouteQuery query)
    {
        auto *page = new InventoryOperationPage(path, std::move(query), window.get());
        page->resize(window->size());
        page->show();
        return page;
    }

    // Finds a row's text by the name shown to the user, because the texts are keyed by ids that
    // come with the loaded rows. A missing name records a failure and returns the remark field, so
    // the caller has something to dereference and the test runs on.
    InventoryTextValue *row(InventoryOperationState &s, const QString &name)
    {
        for (const json::value &value : s.specRows)
            if (valueText(value.as_object().if_contains("name")) == name)
                return s.specControllerFor(valueText(value.as_object().if_contains("id")));
        ADD_FAILURE() << name.toStdString();
        return s.remark;
    }

    // gtest builds a new fixture for each test, so each has its own backend object.
    SampleBackendProcess sample;
    QStringList openedModules;
};

} // namespace stock_in_batch_edit_screen_test
} // namespace

using StockInBatchEditScreenTest = stock_in_batch_edit_screen_test::Fixture;

TEST_F(StockInBatchEditScreenTest, OwnerEntersTwoNewPhonesOfOneModel)
{
    InventoryOperationPage *page = open(QStringLiteral("/pages/batch-entry/batch-entry"), {{"type", "new"}});
    InventoryOperationState &s = page->state();
    // The match below searches categoryGroups, so the groups must have arrived and the loading
    // must be over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.categoryGroups.empty() && !s.categoriesLoading; }, 20000));
    const std::optional<EntryCategoryMatch> mate = EntrySpecRows::findCategoryMatch(s, QStringLiteral("1021"));
    ASSERT_TRUE(mate);
    // Choosing the category moves the form to step 2 and loads its rows. The wait covers both, as
    // row() can find nothing before specRows is filled.
    startDetached(EntrySpecRows::selectEntryCategory(page, mate->group, mate->category), QStringLiteral("test select"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.entryStep == 2 && s.specsLoaded; }, 20000));

    // The first phone has an IMEI and the second has none, so both kinds must be accepted into the
    // batch. The empty text also selects the second colour, 雅川青.
    const QStringList imeis = {QStringLiteral("860000000000201"), QString()};
    for (const QString &imei : imeis) {
        // Each field is written again on both passes, so the test does not rely on what adding a
        // phone leaves in the form.
        row(s, QStringLiteral("颜色"))->setText(imei.isEmpty() ? QStringLiteral("雅川青") : QStringLiteral("雅丹黑"));
        row(s, QStringLiteral("内存"))->setText(QStringLiteral("512G"));
        s.imei->setText(imei);
        // A cost with a thousands separator must count as a valid price, or the add button checked
        // below would stay disabled.
        s.costPrice->setText(QStringLiteral("5,200"));
        s.retailPrice->setText(QStringLiteral("6299"));
        // The values were set in the state and not typed into widgets, so the page is rebuilt
        // before the button's enabled state is read.
        rebuild(page);
        auto *add = waitFor<QPushButton>(QStringLiteral("entryBatchAdd"));
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(add->isEnabled());
        add->click();
    }
    ASSERT_EQ(s.pendingBatchItems.size(), 2u);
    rebuild(page);
    ASSERT_NE(waitFor<QPushButton>(QStringLiteral("entryBatchSubmit")), nullptr);
    shoot(QStringLiteral("batch_zh"));
    scrollToEnd(QStringLiteral("entryBatchScroll"));
    shoot(QStringLiteral("batch_pending_zh"));
    english(page);
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("entryBatchSubmit"))->text(), "Submit all");
    shoot(QStringLiteral("batch_en"));
    scrollToEnd(QStringLiteral("entryBatchScroll"));
    shoot(QStringLiteral("batch_pending_en"));

    waitFor<QPushButton>(QStringLiteral("entryBatchSubmit"))->click();
    // Only the navigator set in SetUp fills openedModules, so an entry means the submit reached
    // its success step. On a timeout the page's own message explains the failure.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openedModules.isEmpty(); }, 20000)) << s.inlineMessage.toStdString();
    EXPECT_TRUE(s.pendingBatchItems.empty());

    ApiGetOptions read;
    // The search is by the first phone's IMEI. The second phone has none, so exactly one row is
    // expected although two were submitted.
    read.query["search"] = "860000000000201";
    read.query["product_type"] = "new";
    const json::object reply = runTask(ApiClient::instance().get(QStringLiteral("/api/get-inventory.php"), read));
    // The product list is accepted either at the top level of the reply or inside data.
    const json::array *rows = memberArray(reply, "products");
    if (!rows)
        rows = memberArray(objectOrEmpty(*member(reply, "data")), "products");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(valueText(member(rows->front(), "storage")), "512G");
    // The price typed as "6299" is read back as text with two decimals.
    EXPECT_EQ(valueText(member(rows->front(), "retail_price")), "6299.00");
}

TEST_F(StockInBatchEditScreenTest, OwnerEditsTheRetailPriceOfAUsedPhone)
{
    InventoryOperationPage *page = open(QStringLiteral("/pages/product-edit/product-edit"), {{"id", "880001"}});
    InventoryOperationState &s = page->state();
    // The product itself and its attribute rows must both be in before the colour row is read and
    // fields are overwritten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.specsLoaded && !s.specsLoading && !s.productDetail.empty(); }, 20000))
        << s.inlineMessage.toStdString();
    // The stored "远峰蓝" takes the exact form of the model's catalogue colour.
    EXPECT_EQ(row(s, QStringLiteral("颜色"))->text(), "远峰蓝色");
    s.retailPrice->setText(QStringLiteral("4599"));
    s.remark->setText(QStringLiteral("屏幕有细划痕"));
    rebuild(page);
    auto *save = waitFor<QPushButton>(QStringLiteral("productEditSave"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled());
    shoot(QStringLiteral("edit_zh"));
    scrollToEnd(QStringLiteral("productEditScroll"));
    shoot(QStringLiteral("edit_prices_zh"));
    english(page);
    EXPECT_EQ(waitFor<QPushButton>(QStringLiteral("productEditSave"))->text(), "Save Changes");
    shoot(QStringLiteral("edit_en"));

    // Looked up again because english() rebuilt the page and the earlier save pointer belongs to
    // the old build.
    waitFor<QPushButton>(QStringLiteral("productEditSave"))->click();
    // The state holds this message in Chinese even though the page is in English by now, so the
    // Chinese text is compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.inlineMessage == QStringLiteral("商品修改成功"); }, 20000))
        << s.inlineMessage.toStdString();
    shoot(QStringLiteral("edit_saved_en"));
    ApiGetOptions read;
    read.query["product_id"] = "880001";
    const json::object reply = runTask(ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"), read));
    // The whole reply is searched as text, so the place of the fields does not matter. The pattern
    // needs the price as a quoted string and no space after the colon.
    const QString text = toJsonText(reply);
    EXPECT_TRUE(text.contains(QStringLiteral("\"retail_price\":\"4599.00\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("屏幕有细划痕"))) << text.toStdString();
}

TEST_F(StockInBatchEditScreenTest, OwnerEditsAnAccessorysPriceAndItsAttributesStay)
{
    // The id turns the accessory entry form into an edit of that record, which is why the button
    // below is entrySubmit and not productEditSave.
    InventoryOperationPage *page = open(QStringLiteral("/pages/accessory-entry/accessory-entry"), {{"id", "880049"}});
    InventoryOperationState &s = page->state();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.specsLoaded && !s.specsLoading && !s.productDetail.empty(); }, 20000))
        << s.inlineMessage.toStdString();
    // The rows show what the accessory holds without any typing.
    EXPECT_EQ(row(s, QStringLiteral("材质"))->text(), "TPU");
    EXPECT_EQ(row(s, QStringLiteral("规格"))->text(), "6.69英寸");
    // The price is the only value changed. The attributes are left alone so the check at the end
    // shows that saving sends them back whole.
    s.retailPrice->setText(QStringLiteral("45"));
    rebuild(page);
    auto *save = waitFor<QPushButton>(QStringLiteral("entrySubmit"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isEnabled()) << save->text().toStdString();
    // English first: the first picture of a page opened on a record comes out blank on this platform.
    english(page);
    shoot(QStringLiteral("accessory_edit_en"));
    // The way back to Chinese needs its own rebuild, as english() only goes one way.
    runTask(languages->setLanguage(QStringLiteral("zh")));
    rebuild(page);
    shoot(QStringLiteral("accessory_edit_zh"));

    waitFor<QPushButton>(QStringLiteral("entrySubmit"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.inlineMessage == QStringLiteral("保存成功"); }, 20000))
        << s.inlineMessage.toStdString();
    ApiGetOptions read;
    read.query["product_id"] = "880049";
    const json::object reply = runTask(ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"), read));
    const json::object *product = memberObject(reply, "data");
    ASSERT_NE(product, nullptr) << toJsonText(reply).toStdString();
    EXPECT_EQ(valueText(product->if_contains("retail_price")), "45.00");
    // custom_specs is read as text that itself holds JSON, so it is parsed a second time before
    // its attributes can be checked.
    const std::string specsText = valueText(product->if_contains("custom_specs")).toStdString();
    const std::optional<json::value> specs = parseJson(specsText);
    ASSERT_TRUE(specs && specs->is_object()) << toJsonText(*product).toStdString();
    // Inside the stored attributes the keys are the row names, not the row ids.
    EXPECT_EQ(valueText(specs->as_object().if_contains("材质")), "TPU");
    EXPECT_EQ(valueText(specs->as_object().if_contains("规格")), "6.69英寸");
}
