// The used-phone and accessory forms' rules and their submission, asserted on what the test backend received:
// the add-inventory body, publishing to the shop and the peer circle, the refresh flags and the way to the
// inventory module, the no-permission alert, the accessory edit's failure, and the switches and the bar.
#include "core/routing/entry_success_navigation.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_form_views.h"
#include "features/inventory/entry/entry_forms.h"
#include "features/inventory/entry/entry_photos.h"
#include "features/inventory/entry/entry_submission.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
namespace entry_submission_test {

// Swaps the navigator and the alert box for recorders, so a test reads where a submission went
// from modules, closed and alerts instead of from real navigation. The tests share these three
// lists with the callbacks, and every one starts empty because gtest builds a new fixture object
// for each test.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first and its tear-down last, so the hooks installed here live
        // entirely inside the base fixture's lifetime.
        WidgetFixture::SetUp();
        registerEntryFormViews();
        // The first callback notes the module asked for, the second answers true for any widget,
        // and the third counts closings without closing anything.
        setEntrySuccessNavigator({[this](const QString &module) { modules << module; },
                                  [](QWidget *) { return true; },
                                  [this](QWidget *, const QVariant &) { ++closed; }});
        // Title and text are joined with a bar, so one string comparison covers both.
        EntrySubmission::setAlertForTesting([this](InventoryOperationPage &, const QString &title, const QString &text) {
            alerts << title + u'|' + text;
        });
    }
    void TearDown() override
    {
        // Both hooks captured this fixture. They are emptied before it is destroyed; otherwise a
        // later call would write into lists that no longer exist.
        EntrySubmission::setAlertForTesting({});
        setEntrySuccessNavigator({});
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
    }

    // A used-phone form on step 2 with the model row, a battery row and a row named like a request key.
    InventoryOperationPage *usedForm()
    {
        // The page gets the fixture's window as its last argument, and no test deletes it. A test
        // may therefore have several such pages under one window, all with the same object names.
        auto *page = new InventoryOperationPage(u"/pages/inventory-entry/inventory-entry"_s, {}, window.get());
        page->resize(window->size());
        page->show();
        InventoryOperationState &s = page->state();
        // The rows are put in by hand with specsLoaded already true, in place of a get-specs
        // reply. Step, category and rows change inside one update, so the form goes to step 2 with
        // everything it needs.
        s.update([&] {
            s.entryStep = 2;
            s.selectedCategoryId = u"2015"_s;
            s.selectedCategoryName = u"iPhone 15"_s;
            s.selectedBrandName = u"苹果二手"_s;
            s.specsLoaded = true;
            // The parse result and the array pointer are both dereferenced unchecked, so this
            // literal has to stay a valid JSON array.
            s.specRows = *parseJson(std::string_view(
                R"([{"id":"m1","name":"型号","fieldKey":"model","required":true},
                    {"id":"b1","name":"电池","fieldKey":"battery"},
                    {"id":"s1","name":"store_id"}])"))->if_array();
        });
        // The controllers are keyed by row id, not by name. The s1 row carries another store's id
        // under the label store_id; the first test expects the body to keep store_user_12 all the
        // same. The cost has a thousands comma on purpose, to be read as 1299.5.
        s.specControllerFor(u"m1"_s)->setText(u"iPhone 15"_s);
        s.specControllerFor(u"b1"_s)->setText(u"87.5%"_s);
        s.specControllerFor(u"s1"_s)->setText(u"store_user_99"_s);
        s.costPrice->setText(u"1,299.50"_s);
        s.imei->setText(u"356789012345678"_s);
        return page;
    }

    // Looks the button up anew on each call, because a rebuild of the page may replace it. Callers
    // that use the result for the first time check it for null.
    QPushButton *submitButton() { return waitFor<QPushButton>(u"entrySubmit"_s); }
    // The form shows its photo: it lives on the test backend, never on a host outside this machine.
    QString photo() const { return backend.baseUrl() + u"/1.jpg"_s; }

    QStringList modules;
    // A count rather than a flag, so that closing the page twice would show up as 2.
    int closed = 0;
    QStringList alerts;
};

} // namespace entry_submission_test
} // namespace

using EntrySubmissionTest = entry_submission_test::Fixture;

TEST_F(EntrySubmissionTest, UsedPhoneIsStockedInPublishedAndTheInventoryModuleShown)
{
    // The id 12 comes back in the add body as operator "12", while store_id keeps its full form
    // store_user_12.
    storeBoss(u"12"_s, R"({"staff_id":"store_user_12","nickname":"演示店主"})");
    // The new id arrives as the number 55, and both publishing requests below must pass it on as
    // the text "55".
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":true,"data":{"inventory_id":55}})"));
    backend.on("POST", "/api/update-product-list-status.php", TestBackend::json(R"({"success":true})"));
    backend.on("POST", "/api/publish-to-tonghangquan-complete.php", TestBackend::json(R"({"success":true})"));
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    // The peer price goes in before the peer switch is turned on, since an empty or zero price
    // does not go together with that switch.
    s.peerPrice->setText(u"1,200"_s);
    s.update([&] {
        s.entryImages = {photo()};
        s.publishToShop = true;
        s.publishToTonghangquan = true;
    });
    ASSERT_NE(submitButton(), nullptr);
    EXPECT_EQ(submitButton()->text(), "确认入库");
    // The click only starts the submission. The module entry comes from the navigator after a
    // successful stock-in, so the requests are read only once it has appeared; a failure before
    // that ends in the 20 second timeout.
    submitButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modules.isEmpty(); }, 20000));

    const json::object body = bodyOf(backend.requestsTo("/api/add-inventory.php").at(0));
    EXPECT_EQ(body.at("store_id"), json::value("store_user_12"));
    EXPECT_EQ(body.at("name"), json::value("iPhone 15"));
    EXPECT_EQ(body.at("cost_price"), json::value(1299.5));
    // An integer and a double of equal size do not compare equal as JSON values, so the number is
    // converted before the comparison.
    EXPECT_EQ(body.at("wholesale_price").to_number<double>(), 1200.0); // sent as the plain number 1200
    // The battery row holds 87.5%, which is rounded up to 88 here, while the row's own label below
    // still carries the text as typed.
    EXPECT_EQ(body.at("battery_health"), json::value(88));
    EXPECT_EQ(body.at("operator"), json::value("12"));
    EXPECT_EQ(body.at("publish_to_shop"), json::value(1));
    EXPECT_EQ(body.at("电池"), json::value("87.5%"));
    EXPECT_FALSE(body.contains("型号")); // the model row is the request's model
    // With a single photo, that photo is the main one.
    EXPECT_EQ(body.at("photos"), json::value(json::array{json::object{{"url", toJsonString(photo())}, {"isMain", true}}}));

    // The whole body is compared, so an extra or missing key fails too. The created id is sent
    // under both id and product_id.
    EXPECT_EQ(bodyOf(backend.requestsTo("/api/update-product-list-status.php").at(0)),
              jsonObj(R"({"id":"55","product_id":"55","is_listed":1,"store_id":"store_user_12"})"));
    const json::object peer = bodyOf(backend.requestsTo("/api/publish-to-tonghangquan-complete.php").at(0));
    EXPECT_EQ(peer.at("product_id"), json::value("55"));
    EXPECT_EQ(peer.at("user_id"), json::value("12"));
    EXPECT_EQ(peer.at("imei"), json::value("356789012345678"));

    // Both publishing switches were on, so all four flags are expected; the shop flag depends on
    // its switch, as the next test shows.
    for (QLatin1StringView key : {StorageKeys::needRefreshInventory, StorageKeys::needRefreshHome,
                                  StorageKeys::needRefreshShop, StorageKeys::needRefreshTonghangquan})
        EXPECT_EQ(AppStorage::getBool(key), true) << key.data();
    EXPECT_EQ(modules, QStringList({"inventory"}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(AppToast::visible()->text, "入库成功");
}

// Once the goods are in stock, a publishing failure may add a message but must not turn the result
// into a failure: the navigator is still called and the form is not offered for a second stock-in.
TEST_F(EntrySubmissionTest, PublishingProblemsNeverFailTheStockIn)
{
    storeBoss();
    // The reply reports success but has no id in data, so there is nothing a listing request could
    // name.
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":true,"data":{}})"));
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    s.update([&] {
        s.entryImages = {photo()};
        s.publishToShop = true;
    });
    // Runs the submission directly and returns when it is finished, so no wait is needed before
    // the checks.
    runTask(EntrySubmission::submitEntry(page));
    EXPECT_EQ(s.inlineMessage, "商品已入库，但未能取得商品编号，未上架小店");
    // Without an id the listing request is not sent at all, rather than sent with an empty one.
    EXPECT_EQ(backend.countTo("/api/update-product-list-status.php"), 0);
    EXPECT_EQ(AppStorage::getBool(StorageKeys::needRefreshShop), true); // the flag follows the switch
    EXPECT_EQ(modules, QStringList({"inventory"}));

    // Both requests failing: both lines, in the order the failures arrive.
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":true,"data":{"id":9}})"));
    backend.on("POST", "/api/update-product-list-status.php", TestBackend::json(R"({"success":false,"message":"小店已关闭"})"));
    backend.on("POST", "/api/publish-to-tonghangquan-complete.php",
               TestBackend::json(R"({"success":false,"message":"同行圈维护中"})"));
    // Publishing is called on its own, with the reply, the request body, the user id and the two
    // switches. The id stands under id here and under inventory_id in the first test; both are
    // accepted, as the backend's own messages in the result show.
    const QStringList lines = runTask(EntrySubmission::publishCreatedInventory(
        jsonObj(R"({"data":{"id":9}})"), jsonObj(R"({"store_id":"store_user_12"})"), u"12"_s, true, true));
    ASSERT_EQ(lines.size(), 2);
    // Each line is looked up by content and not by position, because either reply may come first.
    EXPECT_TRUE(lines.contains(u"上架小店失败：小店已关闭"_s));
    EXPECT_TRUE(lines.contains(u"发布同行圈失败：同行圈维护中"_s));
}

TEST_F(EntrySubmissionTest, RefusedStockInShowsTheAlertAndKeepsTheForm)
{
    storeBoss();
    backend.on("POST", "/api/add-inventory.php",
               TestBackend::json(R"({"success":false,"message":"NO_PERMISSION","data":{"error_code":"NO_PERMISSION"}})", 403));
    InventoryOperationPage *page = usedForm();
    runTask(EntrySubmission::submitEntry(page));
    // The raw code NO_PERMISSION is not shown to the user; a sentence takes its place, in the
    // alert and in the form's inline message alike.
    EXPECT_EQ(alerts, QStringList({"无操作权限|您没有入库权限，请联系店主开通"}));
    EXPECT_EQ(page->state().inlineMessage, "您没有入库权限，请联系店主开通");
    // With busy cleared and the typed cost still there, the user can submit again, which the
    // second half of this test does on the same page.
    EXPECT_FALSE(page->state().busy);
    EXPECT_EQ(page->state().costPrice->text(), "1,299.50");
    EXPECT_TRUE(modules.isEmpty());
    // No value at all, not merely false: a refused stock-in must leave the refresh flag unwritten.
    EXPECT_FALSE(AppStorage::getBool(StorageKeys::needRefreshInventory).has_value());

    // Emptied so that the list below holds the second attempt's alert only.
    alerts.clear();
    // This refusal has no error code, so the general title is used and the backend's own message
    // is shown as its text.
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":false,"message":"该IMEI已在库存中"})"));
    runTask(EntrySubmission::submitEntry(page));
    EXPECT_EQ(alerts, QStringList({"入库失败|该IMEI已在库存中"}));
}

TEST_F(EntrySubmissionTest, AFailedAccessoryEditSaysSoWithoutTheStockInAlert)
{
    storeBoss();
    backend.on("*", "/complete-update-product.php", TestBackend::json(R"({"success":false,"message":"商品已下架"})"));
    // The route's id makes this page an edit of product 41, which is why the submission goes to
    // the update address and not to add-inventory.
    auto *page = new InventoryOperationPage(u"/pages/accessory-entry/accessory-entry"_s, {{"id", "41"}}, window.get());
    InventoryOperationState &s = page->state();
    s.update([&] {
        s.selectedCategoryId = u"301"_s;
        s.specsLoaded = true;
    });
    s.name->setText(u"手机壳"_s);
    s.costPrice->setText(u"12"_s);
    s.remark->setText(u"透明款"_s);
    runTask(EntrySubmission::submitEntry(page));
    // An edit reports its failure inline with its own prefix. The alert belongs to the stock-in
    // and stays silent.
    EXPECT_EQ(s.inlineMessage, "保存失败：商品已下架");
    EXPECT_TRUE(alerts.isEmpty());
    const json::object sent = bodyOf(backend.requestsTo("/complete-update-product.php").at(0));
    EXPECT_EQ(sent.at("id"), json::value("41"));
    // The edit request carries lists and extra specs as JSON text, so no photos means the string
    // "[]" and not an empty array.
    EXPECT_EQ(sent.at("images"), json::value("[]"));
    // The remark typed in the form travels inside custom_specs under the label 备注.
    EXPECT_EQ(sent.at("custom_specs"), json::value(R"({"备注":"透明款"})"));
}

TEST_F(EntrySubmissionTest, SwitchesFollowPhotosPeerPriceAndTheSellRight)
{
    storeBoss();
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    // The photo alone is not enough for the peer circle: the box stays disabled until a peer price
    // above zero is typed as well.
    s.update([&] { s.entryImages = {photo()}; });
    QCheckBox *peer = waitFor<QCheckBox>(u"entryPublishTonghangquan"_s);
    ASSERT_NE(peer, nullptr);
    EXPECT_FALSE(peer->isEnabled());
    s.peerPrice->setText(u"1,200"_s);
    EXPECT_TRUE(peer->isEnabled()); // follows the typing without a rebuild
    peer->click();
    EXPECT_TRUE(s.publishToTonghangquan);
    // Each round starts with the switch on and the price at 1,200, so it is the change to 0, 0.00
    // or nothing that turns the switch off. The price is put back at the end for the next round.
    for (const char *price : {"0", "0.00", ""}) {
        s.publishToTonghangquan = true;
        s.peerPrice->setText(QString::fromUtf8(price));
        EXPECT_FALSE(s.publishToTonghangquan) << price;
        s.peerPrice->setText(u"1,200"_s);
    }
    // Deleting the last photo turns both off.
    s.update([&] { s.publishToShop = s.publishToTonghangquan = true; });
    // Index 0 is the only photo in the list, so the list is empty afterwards and neither switch
    // has anything to publish.
    EntryPhotos::deleteImage(*page, EntryPhotos::List::entry, 0);
    EXPECT_FALSE(s.publishToShop);
    EXPECT_FALSE(s.publishToTonghangquan);

    s.update([&] { s.entryImages = {photo()}; });
    EXPECT_TRUE(EntryForms::canPublishToShop(*page));

    // A staff member without the sell right never gets the shop switch.
    storeStaff(u"12"_s, u"77"_s, R"({"can_sell":0,"can_add_inventory":1})");
    InventoryOperationPage *staffPage = usedForm();
    staffPage->state().update([&] { staffPage->state().entryImages = {photo()}; });
    EXPECT_FALSE(EntryForms::canPublishToShop(*staffPage));
    staffPage->rebuildNow();
    // Widgets given to deleteLater stay findable until their delete event is handled. Handling
    // those events now keeps findChild from returning a box from before the rebuild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Searched under the staff page itself, because the first page is in the same window and has a
    // box of the same name.
    QCheckBox *shop = staffPage->findChild<QCheckBox *>(u"entryPublishShop"_s);
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->isEnabled());
}

TEST_F(EntrySubmissionTest, TheBarAsksForWhatIsMissing)
{
    storeBoss();
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    QPushButton *submit = submitButton();
    ASSERT_NE(submit, nullptr);
    // Not a number, zero, negative and empty all count as a missing quantity. The same button
    // object is read each time, so the bar has to follow the typing in place.
    for (const char *quantity : {"abc", "0", "-2", ""}) {
        s.quantity->setText(QString::fromUtf8(quantity));
        EXPECT_EQ(submit->text(), "请先完善必填信息") << quantity;
        EXPECT_FALSE(submit->isEnabled()) << quantity;
    }
    s.quantity->setText(u"abc"_s);
    // Text that is not a number counts as 1 for the stepper, so one step up gives 2.
    EntryForms::changeQuantity(*page, 1);
    EXPECT_EQ(s.quantity->text(), "2");
    s.quantity->setText(u"99999"_s);
    // 99999 is the upper end of the stepper; a further step leaves it unchanged.
    EntryForms::changeQuantity(*page, 1);
    EXPECT_EQ(s.quantity->text(), "99999");
    // The button fetched at the top may be replaced by this rebuild, so from here on it is looked
    // up again.
    page->rebuildNow();
    EXPECT_EQ(submitButton()->text(), "确认入库");
    s.specControllerFor(u"m1"_s)->setText(QString());
    EXPECT_EQ(submitButton()->text(), "请先完善必填信息"); // the required model row emptied

    // Submitting anyway (a stale press) changes nothing on the backend.
    runTask(EntrySubmission::submitEntry(page));
    EXPECT_EQ(s.inlineMessage, "请先补齐分类、进货价和必填规格");
    EXPECT_EQ(backend.countTo("/api/add-inventory.php"), 0);
}

TEST_F(EntrySubmissionTest, PrefillTakesTheRouteValues)
{
    // The barcode is used only when the route has no imei key. An imei that is present but empty
    // still wins and leaves the field empty. Blanks around either value are trimmed.
    const std::tuple<RouteQuery, const char *> cases[] = {
        {{{"barcode", " 123 "}}, "123"},
        {{{"imei", ""}, {"barcode", "123"}}, ""},
        {{{"imei", " 8601 "}}, "8601"},
    };
    for (const auto &[query, imei] : cases) {
        auto *page = new InventoryOperationPage(u"/pages/inventory-entry/inventory-entry"_s, query, window.get());
        // Read directly after construction, so the constructor itself has to fill the fields.
        EXPECT_EQ(page->state().imei->text(), QString::fromUtf8(imei));
        EXPECT_EQ(page->state().quantity->text(), "1");
    }
}

TEST_F(EntrySubmissionTest, TypingThatTurnsASwitchOffKeepsTheFieldBeingTyped)
{
    storeBoss();
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    s.peerPrice->setText(u"1200"_s);
    s.update([&] {
        s.entryImages = {photo()};
        s.publishToTonghangquan = true;
    });
    // The rebuild and the handling of pending deletions leave one current peer-price field.
    // Without them the pointer taken next could become null for a reason other than the typing.
    page->rebuildNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A QPointer becomes null when its widget is deleted, which is how the test notices below that
    // the form was really rebuilt.
    QPointer<QLineEdit> typed = waitFor<QLineEdit>(u"entryPeerPrice"_s);
    ASSERT_FALSE(typed.isNull());
    // A field can take the keyboard focus only in an active window, hence the activation and the
    // wait before any key is sent.
    window->activateWindow();
    typed->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed->hasFocus(); }, 20000));
    // Selecting everything and deleting it empties the price in one edit, which turns the peer
    // switch off while the field is still in use.
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(typed, Qt::Key_Backspace);
    EXPECT_FALSE(s.publishToTonghangquan);
    // The form was rebuilt; the new peer-price field has the focus and takes the next key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return typed.isNull(); }, 20000));
    // Found through the application's focus and not by name alone, since a rebuilt field without
    // the focus would lose the user's next key.
    QLineEdit *focused = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return focused && focused->objectName() == u"entryPeerPrice"_s;
    }, 20000));
    QTest::keyClicks(focused, u"9"_s);
    // Exactly 9: the emptied text was not restored, and the new field still writes to the same
    // state.
    EXPECT_EQ(s.peerPrice->text(), "9");
}

TEST_F(EntrySubmissionTest, ChangingTheCategoryLeavesNoSwitchOn)
{
    storeBoss();
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    s.peerPrice->setText(u"1200"_s);
    s.update([&] {
        s.entryImages = {photo()};
        // Everything the change of category has to reset is turned on first, so that the checks
        // below cannot pass on defaults.
        s.publishToShop = s.publishToTonghangquan = s.specEditMode = true;
        s.inlineMessage = u"上次的提示"_s;
    });
    QPushButton *change = waitFor<QPushButton>(u"entryChangeCategory"_s);
    ASSERT_NE(change, nullptr);
    change->click();
    // Going back to step 1 drops what belongs to the old category: its id, its rows, the switches,
    // the edit mode and the old message.
    EXPECT_EQ(s.entryStep, 1);
    EXPECT_TRUE(s.selectedCategoryId.isEmpty());
    EXPECT_TRUE(s.specRows.empty());
    EXPECT_FALSE(s.publishToShop || s.publishToTonghangquan || s.specEditMode);
    EXPECT_TRUE(s.inlineMessage.isEmpty());
    // What was typed and picked stays for the next category.
    EXPECT_EQ(s.costPrice->text(), "1,299.50");
    EXPECT_EQ(s.entryImages.size(), 1);
}

TEST_F(EntrySubmissionTest, TypedColourAndStorageTakeTheFormOfTheOptionTheyMatch)
{
    storeBoss();
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":true,"data":{"inventory_id":55}})"));
    backend.on("GET", "/api/get-specs.php",
               TestBackend::json(R"({"success":true,"data":[{"id":"m1","name":"型号"},{"id":"c9","name":"内存"},)"
                                 R"({"id":"c8","name":"颜色"}]})"));
    struct Case {
        QString brand, model, storage, color, sentStorage, sentColor;
    };
    // The model catalogue writes Apple capacities as "256GB" and Android memory as "12G+256G".
    const std::vector<Case> cases = {
        {u"苹果二手"_s, u"iPhone 15"_s, u"256g"_s, u"黑色"_s, u"256GB"_s, u"黑色"_s},
        {u"华为"_s, u"Mate 60"_s, u"12g+256gb"_s, u"雅川"_s, u"12G+256G"_s, u"雅川青"_s},
        {u"华为"_s, u"Mate 60"_s, u"64G"_s, u"极光"_s, u"64G"_s, u"极光"_s}, // no option: as typed
    };
    for (const Case &c : cases) {
        InventoryOperationPage *page = usedForm();
        InventoryOperationState &s = page->state();
        s.update([&] {
            s.selectedBrandName = c.brand;
            s.selectedCategoryName = c.model;
        });
        // Brand, model, storage and colour are set before the rows are loaded, because the loading
        // is what matches them with the model's options and fills the new rows.
        s.specControllerFor(u"m1"_s)->setText(c.model);
        s.storage->setText(c.storage);
        s.color->setText(c.color);
        runTask(EntrySpecRows::loadCategorySpecs(page, u"2015"_s));
        ASSERT_TRUE(s.specsLoaded);
        // The matched form must reach both the spec row and the form's own field, or the two would
        // disagree about the same value.
        EXPECT_EQ(s.specControllerFor(u"c9"_s)->text(), c.sentStorage) << c.model.toStdString();
        EXPECT_EQ(s.storage->text(), c.sentStorage) << c.model.toStdString();
        // The backend counts across the whole loop, so each case compares with the count before it
        // and reads the newest request.
        const int before = backend.countTo("/api/add-inventory.php");
        // No photo is set: a plain stock-in goes through without one, and only publishing needs
        // it.
        runTask(EntrySubmission::submitEntry(page));
        ASSERT_EQ(backend.countTo("/api/add-inventory.php"), before + 1) << s.inlineMessage.toStdString();
        const json::object body = bodyOf(backend.requestsTo("/api/add-inventory.php").back());
        EXPECT_EQ(valueText(body.at("storage")), c.sentStorage) << c.model.toStdString();
        EXPECT_EQ(valueText(body.at("color")), c.sentColor) << c.model.toStdString();
    }
}

// The back arrow of step 2 goes back through the forms, which also let go of the form's rows, whichever view
// files register last.
TEST_F(EntrySubmissionTest, TheBackArrowOfStepTwoLetsTheFormGoWhicheverViewsRegisterLast)
{
    // The fixture has already registered the form views, so this call makes the catalogue views
    // the last ones registered. The back arrow must still release the form's rows.
    registerEntryCatalogueViews();
    InventoryOperationPage *page = usedForm();
    InventoryOperationState &s = page->state();
    // Checked first, because an empty list at the end proves nothing if the list was empty from
    // the start.
    ASSERT_FALSE(s.specRows.empty());
    page->handleEntryBack();
    EXPECT_EQ(s.entryStep, 1);
    EXPECT_TRUE(s.specRows.empty());
    EXPECT_TRUE(s.selectedCategoryId.isEmpty());
    EXPECT_FALSE(s.specEditMode);
}
