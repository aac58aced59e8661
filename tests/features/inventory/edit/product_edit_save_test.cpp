// The product edit screen's save against the test backend: what complete-update-product.php receives (keys in
// order), which prices each right sends, the attribute pairs and remark, the photos' keys, the hand-off and the
// outcome; the attribute rows an edit works on, also when the category's rows cannot be loaded.
#include "core/storage/app_storage.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/edit/product_edit_form.h"
#include "features/inventory/edit/product_edit_save.h"
#include "features/inventory/edit/product_edit_views.h"
#include "features/inventory/entry/entry_attribute_pairs.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/widget_fixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

namespace {
namespace product_edit_save_test {

// A used iPhone of category 31 (brand 3) whose category configures colour, storage, battery and a "说明" row. Its
// photos are on "@host@", the test backend's host (the screen shows them: never from a host outside).
constexpr const char *detailReply =
    R"({"success":true,"data":{"product":{"id":5,"product_id":"5","name":"苹果 iPhone 13","category_id":"31",)"
    R"("category_name":"iPhone 13","parent_category_id":"3","parent_category_name":"苹果","brand":"苹果","model":"iPhone 13",)"
    R"("color":"黑色","storage":"128G","battery_health":"88%","condition_level":"95新","imei":"356789012345678",)"
    R"("cost_price":"2000","wholesale_price":"2300","retail_price":"2600","quantity":1,"supplier_id":"8","notes":"old",)"
    R"("images":["https://@host@/a.png","https://@host@/b.png"],"product_type":"used","operator_name":"老王"}}})";
// A row here has just an id and a name. The tests find a row by its name, while its text field is
// looked up by its id, so both must stay unique within the reply.
constexpr const char *specsReply =
    R"({"success":true,"data":[{"id":"s1","name":"颜色"},{"id":"s2","name":"容量"},{"id":"s3","name":"电池"},)"
    R"({"id":"s4","name":"说明"}]})";

// Opens the edit page on product 5 and reads back what a save posted. A test signs a user in
// first, then calls openEdit(), changes the state's text fields and calls save(), which may be
// repeated on the same page.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerEntryCatalogueViews();
        registerProductEditViews();
        // Saves are accepted unless a test answers this path again later, as the failure test does
        // with a refusal.
        backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":true,"data":{"id":5}})"));
    }
    void TearDown() override
    {
        // The toast and the hooks are reached through static calls and would outlive the fixture:
        // a toast left showing could be read by the next test as its own.
        AppToast::dismiss();
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
    }

    // Returns when the detail is loaded, the category's rows have settled and the widgets match
    // the state. The replies are set before the page exists, so its first request already finds
    // them; `specs` lets a test make the rows fail.
    InventoryOperationPage *openEdit(const char *specs = specsReply)
    {
        backend.on("GET", "/api/get-inventory-detail.php",
                   TestBackend::json(QString::fromUtf8(detailReply).replace(QStringLiteral("@host@"), host()).toStdString()));
        backend.on("GET", "/api/get-specs.php", TestBackend::json(specs));
        auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-edit/product-edit"), {{"id", "5"}}, window.get());
        page->resize(window->size());
        // The spy is connected before show(), so a finish signal sent while the page opens is not
        // missed.
        QSignalSpy finished(page, &InventoryOperationPage::detailLoadFinished);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
        InventoryOperationState &s = page->state();
        // Success and failure both end the wait. Waiting for specsLoaded alone would run into the
        // timeout in the test whose category rows are refused.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !s.specsLoading && (s.specsLoaded || s.specsLoadFailed); }, 20000));
        // Builds the widgets from the loaded state now. The old ones are then really deleted,
        // since a lookup by object name could otherwise return the save button of the previous
        // build.
        page->rebuildNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the bar of the last build goes
        return page;
    }

    // The text field of the first row with this name. An unknown name records a test failure and
    // returns the remark field instead, so the caller can go on without a null pointer.
    InventoryTextValue *row(InventoryOperationPage *page, const QString &name)
    {
        for (const json::value &value : page->state().specRows) {
            if (valueText(value.as_object().if_contains("name")) == name)
                return page->state().specControllerFor(valueText(value.as_object().if_contains("id")));
        }
        ADD_FAILURE() << name.toStdString();
        return page->state().remark;
    }

    // authority() keeps the port, which QUrl::host() would drop; the photo addresses in the detail
    // reply need both.
    QString host() const { return QUrl(backend.baseUrl()).authority(); }
    // Must spell the address exactly as the detail reply does after its host is filled in, as the
    // tests compare whole strings.
    QString photo(const char *name) const { return QStringLiteral("https://") + host() + u'/' + QLatin1String(name); }

    // Runs one submit to its end and returns the body it posted. It is for saves that must reach
    // the backend; a save that is expected to be blocked calls submit directly, because the count
    // check here would fail.
    json::object save(InventoryOperationPage *page)
    {
        // Counting from the present total lets a test save several times: the second save expects
        // 2 requests, not 1, and reads the last of them.
        const int before = backend.countTo("/complete-update-product.php");
        runTask(ProductEditSave::submit(page));
        const auto requests = backend.requestsTo("/complete-update-product.php");
        EXPECT_EQ(int(requests.size()), before + 1) << page->state().inlineMessage.toStdString();
        return requests.empty() ? json::object() : bodyOf(requests.back());
    }

    // The JSON object keeps its members in insertion order, so the list shows the order in which
    // they stood in the request.
    static std::vector<std::string> keysOf(const json::object &body)
    {
        std::vector<std::string> keys;
        for (const auto &entry : body)
            keys.emplace_back(entry.key());
        return keys;
    }
};

} // namespace product_edit_save_test
} // namespace

using ProductEditSaveTest = product_edit_save_test::Fixture;

TEST_F(ProductEditSaveTest, BossSendsEveryPriceAndUnchangedPhotosAreNotSent)
{
    // The id 12 comes back in two forms below: as "store_user_12" in store_id and as plain "12" in
    // operator.
    storeBoss(QStringLiteral("12"), R"({"nickname":"店长"})");
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    ASSERT_TRUE(s.specsLoaded);
    // The configured rows carry the product's values.
    EXPECT_EQ(row(page, "颜色")->text(), "黑色");
    EXPECT_EQ(row(page, "电池")->text(), "88%");
    // With the untouched retail price this covers three cases in one save: a cleared price goes
    // out as null, "1,999.5" loses its separator and becomes 1999.5, and the stored text "2600"
    // becomes a number.
    s.peerPrice->setText(QString());
    s.costPrice->setText(QStringLiteral("1,999.5"));

    const json::object body = save(page);
    // The whole list is compared, so an added, missing or moved key fails. It ends with
    // images_modified: with the flag at 0 there is neither a photos nor an images key.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"id", "store_id", "category_id", "name", "brand", "model",
                                                       "product_type", "color", "storage", "battery_health", "description",
                                                       "notes", "remark", "condition_level", "cost_price", "wholesale_price",
                                                       "retail_price", "supplier_id", "imei", "quantity", "operator",
                                                       "operator_name", "custom_specs", "images_modified"}));
    EXPECT_EQ(valueText(body.at("id")), "5");
    EXPECT_EQ(valueText(body.at("store_id")), "store_user_12");
    EXPECT_EQ(valueText(body.at("name")), "苹果 iPhone 13");
    EXPECT_EQ(body.at("cost_price").to_number<double>(), 1999.5);
    EXPECT_TRUE(body.at("wholesale_price").is_null());
    EXPECT_EQ(body.at("retail_price").to_number<double>(), 2600);
    // The row still shows "88%"; the percent sign is dropped only for the request, which carries
    // the number 88.
    EXPECT_EQ(body.at("battery_health").to_number<double>(), 88);
    EXPECT_EQ(valueText(body.at("color")), "黑色");
    // No configured model row: the model is not carried over from the stored product.
    EXPECT_EQ(valueText(body.at("model")), "");
    EXPECT_EQ(valueText(body.at("operator")), "12");
    EXPECT_EQ(valueText(body.at("operator_name")), "店长");
    EXPECT_EQ(body.at("images_modified").to_number<int>(), 0);
}

TEST_F(ProductEditSaveTest, StaffWithoutTheCostRightSendOnlyThePricesTheyChanged)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"permissions":{"can_delete":true,"can_view_cost":false}})");
    // Gives the same rights as the stored sign-in, so an answer from this path cannot hand the
    // staff member the cost right in the middle of the test.
    backend.on("GET", "/api/get-user-info.php",
               TestBackend::json(R"({"success":true,"data":{"id":"77","boss_user_id":"12","permissions":{"can_delete":true,"can_view_cost":false}}})"));
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    // The backend's reply does hold a cost of 2000; without the right it must not reach the field.
    EXPECT_TRUE(s.costPrice->text().isEmpty());
    ASSERT_TRUE(ProductEditSave::canSubmit(*page)); // the empty cost does not block a staff member

    s.retailPrice->setText(QStringLiteral("2700"));
    json::object body = save(page);
    EXPECT_EQ(body.at("retail_price").to_number<double>(), 2700);
    // A missing key and a null mean different things here: missing is a price the staff member did
    // not touch, null is one that was emptied, as the second save shows.
    for (const char *key : {"cost_price", "wholesale_price", "transfer_price"})
        EXPECT_FALSE(body.contains(key)) << key;
    EXPECT_EQ(valueText(body.at("operator")), "77");

    // Emptying the field is a change too, so the key has to be present with null. Were it left
    // out, the clearing would look like an untouched price.
    s.retailPrice->setText(QString());
    body = save(page);
    ASSERT_TRUE(body.contains("retail_price"));
    EXPECT_TRUE(body.at("retail_price").is_null());
}

TEST_F(ProductEditSaveTest, RemarkReplacesRemarkNamedAttributesAndBatteryIsTruncated)
{
    storeBoss();
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    // The row's own text is given a value that differs from the remark, so it would show up in
    // custom_specs if the remark did not take its place.
    row(page, "说明")->setText(QStringLiteral("其他说明"));
    row(page, "电池")->setText(QStringLiteral("85.9"));
    s.remark->setText(QStringLiteral(" R "));
    json::object body = save(page);
    EXPECT_EQ(valueText(body.at("notes")), "R");
    EXPECT_EQ(valueText(body.at("remark")), "R");
    EXPECT_EQ(body.at("battery_health").to_number<double>(), 85);
    // custom_specs is a string that holds JSON, not a nested object, so it is parsed a second time
    // after the body.
    const json::object specs = parseJson(valueText(body.at("custom_specs")))->as_object();
    EXPECT_EQ(valueText(specs.at("备注")), "R");
    // The remark goes out under the name "备注" alone; a second remark-like key would leave two
    // competing texts for the same thing.
    EXPECT_FALSE(specs.contains("说明"));
    EXPECT_EQ(valueText(specs.at("颜色")), "黑色");

    // With an empty remark neither name may appear, although the "说明" row still holds its text. A
    // battery text that is no number becomes null and does not stop the save.
    s.remark->setText(QString());
    row(page, "电池")->setText(QStringLiteral("好"));
    body = save(page);
    EXPECT_TRUE(body.at("battery_health").is_null());
    const json::object without = parseJson(valueText(body.at("custom_specs")))->as_object();
    EXPECT_FALSE(without.contains("备注"));
    EXPECT_FALSE(without.contains("说明"));
}

TEST_F(ProductEditSaveTest, ChangedPhotosAreSentAsJsonTexts)
{
    storeBoss();
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    // The stored photos have to be in the list before the test replaces them.
    ASSERT_TRUE(s.editImagesReady);
    // Dropping a.png is done in the state directly, so the flag has to be set by hand along with
    // the list; it is what makes the save send photo keys.
    s.update([&] {
        s.editImages = {photo("b.png")};
        s.editImagesModified = true;
    });
    const json::object body = save(page);
    EXPECT_EQ(body.at("images_modified").to_number<int>(), 1);
    // Both values are strings with JSON inside and are compared letter by letter, so key order and
    // spacing count. photos holds objects with a type, images the bare addresses.
    EXPECT_EQ(valueText(body.at("photos")), R"([{"url":")" + photo("b.png") + R"(","type":"product"}])");
    EXPECT_EQ(valueText(body.at("images")), R"([")" + photo("b.png") + R"("])");
}

TEST_F(ProductEditSaveTest, SuccessHandsTheProductOffAndFailureKeepsTheForm)
{
    storeBoss();
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    // Differs from the loaded 2600, so the price found in the hand-off below can only be the saved
    // one.
    s.retailPrice->setText(QStringLiteral("2500"));
    save(page);
    EXPECT_EQ(AppToast::visible() ? AppToast::visible()->text : QString(), "商品修改成功");
    EXPECT_EQ(s.inlineMessage, "商品修改成功"); // opened as the first route: nothing to pop, the page stays
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("needRefreshInventory")), true);
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("needRefreshHome")), true);
    // The hand-off is kept in storage for a later reader. Its product joins the new price with
    // details the form did not change, such as the first stored photo as its image.
    const std::optional<json::object> stored = AppStorage::getJson(QStringLiteral("pending_inventory_edit_handoffs_v1"));
    ASSERT_TRUE(stored);
    const json::array &entries = stored->at("entries").as_array();
    ASSERT_EQ(entries.size(), 1u);
    const json::object &product = entries[0].as_object().at("product").as_object();
    EXPECT_EQ(valueText(product.at("product_id")), "5");
    EXPECT_EQ(product.at("retail_price").to_number<double>(), 2500);
    EXPECT_EQ(valueText(product.at("image")), photo("a.png"));
    // The product stayed in category 31; the last test of this fixture covers the true case.
    EXPECT_FALSE(entries[0].as_object().at("category_changed").as_bool());
    EXPECT_FALSE(s.busy);

    // Answering the path again replaces the accepting reply from SetUp. The backend's reason is
    // appended to a fixed prefix, and the typed price stays so that the user can try again.
    backend.on("POST", "/complete-update-product.php", TestBackend::json(R"({"success":false,"message":"商品已售出"})"));
    runTask(ProductEditSave::submit(page));
    EXPECT_EQ(s.inlineMessage, "商品修改失败：商品已售出");
    EXPECT_EQ(s.retailPrice->text(), "2500");
    EXPECT_FALSE(s.busy);
}

TEST_F(ProductEditSaveTest, FailedCategoryRowsFallBackToTheProductsOwnAndBlockTheSave)
{
    storeBoss();
    // The rows now come from the product's own fields, so "颜色" still exists and shows its colour.
    // The values can be read, but saving stays blocked because the category's real rows are
    // unknown.
    InventoryOperationPage *page = openEdit(R"({"success":false,"message":"规格服务不可用"})");
    InventoryOperationState &s = page->state();
    EXPECT_TRUE(s.specsLoadFailed);
    EXPECT_EQ(row(page, "颜色")->text(), "黑色");
    EXPECT_FALSE(ProductEditSave::canSubmit(*page));
    // Calls submit past the disabled button: it makes the check itself and ends with a message
    // before anything is sent.
    runTask(ProductEditSave::submit(page));
    EXPECT_EQ(s.inlineMessage, "分类规格加载失败，请重试后保存");
    EXPECT_EQ(backend.countTo("/complete-update-product.php"), 0);
    EXPECT_TRUE(textsOf(page).contains("分类规格加载失败，已禁止保存"));
    auto *bar = waitFor<QPushButton>(QStringLiteral("productEditSave"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(bar->property("sourceText").toString(), "请先完善必填信息");
}

TEST_F(ProductEditSaveTest, QuantityAndCostDecideWhetherTheBarSaves)
{
    storeBoss();
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    // The same button is read throughout with no rebuild in between, so it has to follow the text
    // fields as they change.
    auto *bar = waitFor<QPushButton>(QStringLiteral("productEditSave"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isEnabled());
    // The quantity must be a whole number above zero: zero, an empty field, letters and a negative
    // number each disable the button.
    for (const char *quantity : {"0", "", "abc", "-2"}) {
        s.quantity->setText(QString::fromUtf8(quantity));
        EXPECT_FALSE(bar->isEnabled()) << quantity;
    }
    s.quantity->setText(QStringLiteral("3"));
    EXPECT_TRUE(bar->isEnabled());
    // A boss needs a cost above zero. The empty cost of a staff member without the cost right is
    // let through, as tested further up.
    s.costPrice->setText(QStringLiteral("0"));
    EXPECT_FALSE(bar->isEnabled());
    // Puts the cost back in order, so the running upload is the one thing left that can block the
    // save.
    s.costPrice->setText(QStringLiteral("1"));
    s.update([&] { s.uploadingEditImages.push_back(json::object{{"id", "u1"}}); });
    EXPECT_FALSE(ProductEditSave::canSubmit(*page));
    runTask(ProductEditSave::submit(page));
    EXPECT_EQ(s.inlineMessage, "请等待图片上传完成");
}

TEST(ProductEditRules, SpecFieldsAfterACategoryChangeKeepOnlyWhatTheNewCategoryConfigures)
{
    const json::object product = jsonObj(R"({"model":"P60","color":"黑色","storage":"256G","battery_health":"90%",)"
                                         R"("condition_level":"99新","description":"d"})");
    // Rows c and m are marked as configured, x is not. The values below are keyed by these row
    // ids, not by the names.
    const json::array rows = jsonObj(R"({"rows":[{"id":"c","name":"颜色","isConfiguredSpec":true},)"
                                     R"({"id":"m","name":"型号","isConfiguredSpec":true},{"id":"x","name":"容量"}]})")
                                 .at("rows")
                                 .as_array();
    const QHash<QString, QString> values{{"c", "白色"}, {"m", "P70"}, {"x", "512G"}};
    // The first argument says that the category changed. Stored values are then dropped unless a
    // configured row supplies a new one: the storage "256G", the battery "90%" and the condition
    // "99新" all vanish, and the "512G" of row x is ignored too.
    const ProductEditSpecFields moved = ProductEditSave::specFields(true, product, rows, values);
    EXPECT_EQ(moved.color, "白色");
    EXPECT_EQ(moved.model, "P70");
    EXPECT_EQ(moved.storage, ""); // a row that is not configured edits no field
    EXPECT_FALSE(moved.batteryHealth);
    EXPECT_EQ(moved.conditionLevel, "");
    EXPECT_EQ(moved.description, "");
    // Without a category change and without rows the stored values stay, "90%" read as 90. The
    // model is the exception: it is empty although the product has "P60".
    const ProductEditSpecFields kept = ProductEditSave::specFields(false, product, json::array(), {});
    EXPECT_EQ(kept.model, "");
    EXPECT_EQ(kept.storage, "256G");
    EXPECT_EQ(kept.batteryHealth, 90);
    EXPECT_EQ(kept.conditionLevel, "99新");
}

TEST(ProductEditRules, TextRules)
{
    // Cuts towards zero, so "-3.7" gives -3 where rounding down would give -4. "1e30" is a number
    // but does not fit into 64 bits, so it counts as no value. The batch form's battery rule
    // rounds instead.
    const std::vector<std::pair<QString, std::optional<qint64>>> batteries = {
        {"85%", 85}, {"85.9", 85}, {" 100 ", 100}, {"-3.7", -3}, {"好", std::nullopt}, {"", std::nullopt}, {"1e30", std::nullopt}};
    for (const auto &[text, expected] : batteries)
        EXPECT_EQ(ProductEditSave::wholeBattery(text), expected) << text.toStdString();
    // Names are compared whole, without outer spaces and letter case. A name that merely starts
    // with a remark word, like "备注信息" or "notebook", stays an ordinary attribute.
    for (const char *name : {"备注", " 说明 ", "商品备注", "Notes", "NOTE", "remark", "Remarks"})
        EXPECT_TRUE(ProductEditSave::isRemarkName(QString::fromUtf8(name))) << name;
    for (const char *name : {"备注信息", "颜色", "notebook"})
        EXPECT_FALSE(ProductEditSave::isRemarkName(QString::fromUtf8(name))) << name;

    // Text that is no number counts as 1 before the step is added: "abc" with +1 gives 2, with -1
    // it would give 0 and is held at 1. The upper end is 99999.
    const std::vector<std::tuple<QString, int, QString>> quantities = {
        {"", 1, "2"}, {"abc", 1, "2"}, {"abc", -1, "1"}, {"1", -1, "1"}, {"99999", 1, "99999"}, {"5", -1, "4"}};
    for (const auto &[text, step, expected] : quantities)
        EXPECT_EQ(ProductEditForm::changedQuantity(text, step), expected) << text.toStdString() << step;

    EXPECT_EQ(ProductEditForm::route(jsonObj(R"({"id":"a/b 1"})"), {}), "/pages/product-edit/product-edit?id=a%2Fb%201");
    EXPECT_EQ(ProductEditForm::route(jsonObj(R"({"product_id":"9","category_name":"手机配件"})"), {}),
              "/pages/accessory-entry/accessory-entry?id=9");
    EXPECT_EQ(ProductEditForm::route(json::object(), QStringLiteral("7")), "/pages/product-edit/product-edit?id=7");
}

TEST(EntryAttributePairs, DescriptiveKeysMayBeReplacedButNeverWhereOrWhatItCosts)
{
    json::object body = jsonObj(R"({"store_id":"store_user_12","color":"黑色","cost_price":100,"quantity":1})");
    // Protected keys are matched without spaces and letter case, so " Cost_Price " cannot change
    // cost_price. operator_id and supplier_id are refused although the body does not hold them
    // yet, and a blank name adds nothing.
    entry_attribute_pairs::appendAttributePairs(
        body, {{"color", "白色"}, {"store_id", "store_user_99"}, {" Cost_Price ", "0"}, {"operator_id", "1"},
               {"publish_to_shop", "1"}, {"images", "[]"}, {"supplier_id", "3"}, {"quantity", "9"}, {"网络", "5G"}, {" ", "x"}});
    // Compared as text, which also fixes the positions: the replaced colour keeps its place and
    // the new attribute goes to the end.
    EXPECT_EQ(toJsonText(body),
              R"({"store_id":"store_user_12","color":"白色","cost_price":100,"quantity":1,"网络":"5G"})");
}

TEST_F(ProductEditSaveTest, MovingToAnotherModelCarriesTheTypedValuesOver)
{
    storeBoss();
    InventoryOperationPage *page = openEdit();
    InventoryOperationState &s = page->state();
    row(page, "颜色")->setText(QStringLiteral("白色"));
    // The new model's colour row has the id p1, the old one had s1. The typed "白色" can therefore
    // only arrive by the row's name.
    backend.on("GET", "/api/get-specs.php", TestBackend::json(R"({"success":true,"data":[{"id":"p1","name":"颜色"}]})"));
    runTask(EntrySpecRows::selectEntryCategory(page, jsonObj(R"({"id":"6","name":"华为"})"),
                                               jsonObj(R"({"id":"61","name":"P60"})"), false, false));
    ASSERT_TRUE(s.specsLoaded);
    EXPECT_EQ(row(page, "颜色")->text(), "白色"); // the snapshot's value reached the new model's row
    EXPECT_EQ(s.entryStep, 1);                     // the screen stays

    const json::object body = save(page);
    EXPECT_EQ(valueText(body.at("category_id")), "61");
    // The name is built anew from the chosen brand and model; the loaded "苹果 iPhone 13" must not
    // survive the move.
    EXPECT_EQ(valueText(body.at("name")), "华为 P60");
    EXPECT_EQ(valueText(body.at("color")), "白色");
    EXPECT_EQ(valueText(body.at("storage")), ""); // not configured by the new model
    EXPECT_TRUE(body.at("battery_health").is_null());
    const std::optional<json::object> stored = AppStorage::getJson(QStringLiteral("pending_inventory_edit_handoffs_v1"));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->at("entries").as_array()[0].as_object().at("category_changed").as_bool());
}
