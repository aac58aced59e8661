// The new-phone batch against the test backend: what a pending phone holds and what its stock-in request sends
// (keys in order), the add rules, the colour photos, and the submission's outcomes (partial, no permission, all
// accepted), the photo's upload fields and address, and the IMEI scan.
#include "core/images/app_image_url.h"
#include "core/network/api_exception.h"
#include "core/network/image_upload_client.h"
#include "core/recognition/local_text_recognition.h"
#include "core/routing/entry_success_navigation.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/entry/entry_batch.h"
#include "features/inventory/entry/entry_form_views.h"
#include "features/inventory/entry/entry_photos.h"
#include "features/inventory/entry/entry_submit_rules.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

namespace {
namespace entry_batch_test {

// Hands out one file per pick.
class OneFilePicker : public AppImagePicker
{
public:
    // Files still to be handed out. The test keeps its own pointer to the picker and refills this
    // list before each pick.
    QList<AppPickedFile> files;
    // Takes the first file off the list. An empty list gives no file, the same result as a user
    // who picks nothing.
    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource, AppImagePickerOptions) override
    {
        std::optional<AppPickedFile> file;
        if (!files.isEmpty())
            file = files.takeFirst();
        co_return file;
    }
    // Hands out everything that is left and empties the list; the limit passed in is not applied.
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int, AppImagePickerOptions) override
    {
        QList<AppPickedFile> picked = files;
        files.clear();
        co_return picked;
    }
};

// Puts a batch page straight on its second step, fills in phones and submits them. Navigation is
// recorded instead of carried out, and the alert that ends a submission with rejected phones is
// read and closed by a helper.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerEntryFormViews();
        EntrySuccessNavigator navigator;
        navigator.openModule = [this](const QString &module) { openedModules << module; };
        // No page can be closed, so a finished entry has to go through openModule, where the test
        // can see it.
        navigator.canClosePage = [](QWidget *) { return false; };
        navigator.closePage = [](QWidget *, const QVariant &) {};
        setEntrySuccessNavigator(navigator);
    }
    void TearDown() override
    {
        AppToast::dismiss();
        // These replacements are set through static calls, and several of them capture the fixture
        // or a test's local variables by reference. They must be gone before those are destroyed,
        // or a later test would call into dead objects.
        EntryBatch::setImageUploaderForTesting({});
        EntryPhotos::setPickerForTesting(nullptr);
        AppImageUploadClient::setRoadForTesting({});
        setEntrySuccessNavigator({});
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
    }

    // The batch form on step 2 of model 41 "Mate 60" of brand 4 "华为", with colour, storage, condition, battery
    // and a shop's own attribute "网络".
    InventoryOperationPage *openBatch()
    {
        // Unlike the edit page this one gets no id, so there is no product to wait for; the state
        // is filled in by hand below.
        auto *page = new InventoryOperationPage(QStringLiteral("/pages/batch-entry/batch-entry"), {}, window.get());
        page->resize(window->size());
        page->show();
        InventoryOperationState &s = page->state();
        // fieldKey ties a row to a fixed field of the phone. The last two rows have none and count
        // as the shop's own attributes; one of them is named like a request key on purpose, to see
        // that it cannot replace the store.
        const json::object rows = jsonObj(
            R"({"rows":[{"id":"m","name":"型号","fieldKey":"model"},{"id":"c","name":"颜色","fieldKey":"color"},)"
            R"({"id":"st","name":"容量","fieldKey":"storage"},{"id":"cd","name":"成色","fieldKey":"condition"},)"
            R"({"id":"b","name":"电池","fieldKey":"battery"},{"id":"n","name":"网络"},{"id":"x","name":"store_id"}]})");
        // Everything the earlier steps would have chosen is set in a single update, so no view is
        // built from a half-filled state.
        s.update([&] {
            s.entryStep = 2;
            s.selectedBrandId = QStringLiteral("4");
            s.selectedBrandName = QStringLiteral("华为");
            s.selectedCategoryId = QStringLiteral("41");
            s.selectedCategoryName = QStringLiteral("Mate 60");
            s.specRows = rows.at("rows").as_array();
            s.specsLoaded = true;
        });
        return page;
    }

    // Fills in one phone and adds it, with the storage fixed at 256G, which is why failure lines
    // further down read "灰色 256G". It expects the add to succeed; a test of a refused add fills
    // the fields itself and calls addItem.
    void compose(InventoryOperationPage *page, const QString &color, const QString &imei, const QString &cost,
                 const QString &peer = {}, const QString &retail = {})
    {
        InventoryOperationState &s = page->state();
        s.specControllerFor(QStringLiteral("c"))->setText(color);
        s.specControllerFor(QStringLiteral("st"))->setText(QStringLiteral("256G"));
        s.imei->setText(imei);
        s.costPrice->setText(cost);
        s.peerPrice->setText(peer);
        s.retailPrice->setText(retail);
        const std::size_t before = s.pendingBatchItems.size();
        EntryBatch::addItem(*page);
        EXPECT_EQ(s.pendingBatchItems.size(), before + 1) << s.inlineMessage.toStdString();
    }

    // Looks the phone up anew on each call. Do not hold on to the reference across an add or a
    // removal, since both can move the list's elements. An index outside the list throws.
    const json::object &item(InventoryOperationPage *page, std::size_t index)
    {
        return page->state().pendingBatchItems.at(index).as_object();
    }

    // Starts the submission and closes the alert it ends with; the alert's title and message. `whileShown` runs
    // with the alert's card before it is closed.
    std::pair<QString, QString> submitAndCloseAlert(InventoryOperationPage *page,
                                                    const std::function<void(QWidget *card)> &whileShown = {})
    {
        // Every inline message the submit shows, however briefly it stays.
        inlineMessages.clear();
        // The signal fires for other changes of the state too, so a message equal to the last one
        // noted is skipped. The connection is cut once the alert is up or the wait has run out.
        QMetaObject::Connection watch = QObject::connect(&page->state(), &InventoryOperationState::changed, page, [this, page] {
            const QString shown = page->state().inlineMessage;
            if (!shown.isEmpty() && (inlineMessages.isEmpty() || inlineMessages.last() != shown))
                inlineMessages << shown;
        });
        // An alert closed before may linger until its deferred deletion: only a new one counts.
        QList<QPointer<QWidget>> earlier;
        for (QWidget *candidate : QApplication::topLevelWidgets())
            if (QWidget *old = candidate->findChild<QWidget *>(QStringLiteral("appDialogCard")))
                earlier << old;
        // Started without waiting for its end: this function has to go on working while the alert
        // is open, as it is the one that reads and closes it.
        startDetached(EntryBatch::submit(page), QStringLiteral("test batch submit"));
        std::pair<QString, QString> texts;
        QPointer<QWidget> card;
        (void)QTest::qWaitFor([&] {
            // The condition assigns `card` even for a window that it then turns down as an earlier
            // one. Hence the reset after the loop; without it a timeout would leave an old card
            // behind that looks like a find.
            for (QWidget *candidate : QApplication::topLevelWidgets())
                if (candidate->isVisible() && (card = candidate->findChild<QWidget *>(QStringLiteral("appDialogCard")))
                    && !earlier.contains(card))
                    return true;
            card = nullptr;
            return false;
        }, 20000);
        QObject::disconnect(watch);
        // No alert came in time: the caller gets two empty texts, and its check of title or
        // message fails.
        if (!card)
            return texts;
        // The first two texts of the card are its title and its message. value() gives an empty
        // string where the card has fewer, so a sparse card fails the comparison instead of
        // crashing.
        const QStringList shown = textsOf(card);
        texts = {shown.value(0), shown.value(1)};
        // Runs before the click, because the card may be deleted soon after it.
        if (whileShown)
            whileShown(card);
        if (auto *button = card->window()->findChild<QPushButton *>(QStringLiteral("appDialogButton")))
            button->click();
        // The card may be hidden first or be deleted at once; the guarded pointer turns null in
        // the second case, so both count as closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !card || !card->isVisible(); }, 20000)) << "the alert stays";
        return texts;
    }

    // Holds the messages of the latest submitAndCloseAlert call only; each call clears it first.
    QStringList inlineMessages;

    // Modules the navigator was asked to open, in order. Empty means that the submission kept the
    // user on the page.
    QStringList openedModules;
};

} // namespace entry_batch_test
} // namespace

using EntryBatchTest = entry_batch_test::Fixture;

TEST_F(EntryBatchTest, APhoneWithOnlyACostIsSentWithThatCostAsEveryPrice)
{
    storeBoss(QStringLiteral("12"), R"({"staff_id":"store_user_12","nickname":"店长"})");
    InventoryOperationPage *page = openBatch();
    InventoryOperationState &s = page->state();
    // Condition, battery and attributes are set outside compose, which does not touch them. They
    // are the fields expected to stay filled after the add.
    s.specControllerFor(QStringLiteral("cd"))->setText(QStringLiteral("全新"));
    s.specControllerFor(QStringLiteral("b"))->setText(QStringLiteral("99.5%"));
    s.specControllerFor(QStringLiteral("n"))->setText(QStringLiteral("5G"));
    // Another store's id under the name of a request key: if attributes were copied unchecked, the
    // phone would go to that store.
    s.specControllerFor(QStringLiteral("x"))->setText(QStringLiteral("store_user_99"));
    s.remark->setText(QStringLiteral(" 现货 "));
    compose(page, QStringLiteral("雅川青  "), QStringLiteral("860000000000001"), QStringLiteral("3,000"));
    // The pending phone keeps the price as it was typed, separator included, and the cost fills
    // the two empty prices. Numbers are made when the request is built, where transfer_price
    // becomes wholesale_price.
    EXPECT_EQ(valueText(item(page, 0).at("transfer_price")), "3,000");
    EXPECT_EQ(valueText(item(page, 0).at("retail_price")), "3,000");
    // Battery values are rounded, so "99.5%" gives 100.
    EXPECT_EQ(item(page, 0).at("battery_health").to_number<double>(), 100);
    // The fields of one phone are emptied; condition, battery and the shop's own attributes stay for the next.
    EXPECT_EQ(s.specControllerFor(QStringLiteral("c"))->text(), "");
    EXPECT_EQ(s.imei->text(), "");
    EXPECT_EQ(s.costPrice->text(), "");
    EXPECT_EQ(s.remark->text(), "");
    EXPECT_EQ(s.specControllerFor(QStringLiteral("cd"))->text(), "全新");

    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":true,"data":{"inventory_id":55}})"));
    // Plain runTask is enough here: when all phones are accepted, a toast and the navigation end
    // the submission and no alert has to be closed.
    runTask(EntryBatch::submit(page));
    const auto sent = backend.requestsTo("/api/add-inventory.php");
    ASSERT_EQ(sent.size(), 1u);
    const json::object body = bodyOf(sent[0]);
    std::vector<std::string> keys;
    for (const auto &entry : body)
        keys.emplace_back(entry.key());
    // The fixed fields come first, then the filled rows under their own names. Colour and the like
    // thus appear twice, once under the English key and once as the row is called.
    EXPECT_EQ(keys, (std::vector<std::string>{"store_id", "category_id", "name", "brand", "model", "color", "storage",
                                               "imei", "cost_price", "wholesale_price", "retail_price", "quantity",
                                               "condition", "condition_level", "battery_health", "product_type", "notes",
                                               "remark", "photos", "images", "operator", "operator_id", "operator_name",
                                               "颜色", "容量", "电池", "成色", "网络"}));
    EXPECT_EQ(valueText(body.at("store_id")), "store_user_12"); // the attribute named store_id is left out
    EXPECT_EQ(valueText(body.at("name")), "华为 Mate 60");
    EXPECT_EQ(valueText(body.at("color")), "雅川青");
    for (const char *key : {"cost_price", "wholesale_price", "retail_price"})
        EXPECT_EQ(body.at(key).to_number<double>(), 3000) << key;
    EXPECT_EQ(valueText(body.at("product_type")), "new");
    EXPECT_EQ(valueText(body.at("notes")), "现货");
    EXPECT_EQ(valueText(body.at("operator")), "12");
    EXPECT_EQ(valueText(body.at("operator_name")), "店长");
    // Without a photo the key is still sent, with an empty array.
    EXPECT_TRUE(body.at("photos").as_array().empty());
    EXPECT_EQ(openedModules, QStringList{"inventory"});
    EXPECT_TRUE(s.pendingBatchItems.empty());
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("needRefreshInventory")), true);
    EXPECT_EQ(AppToast::visible() ? AppToast::visible()->text : QString(), "批量入库成功，共 1 台");
}

TEST_F(EntryBatchTest, AddRulesForImeiAndCost)
{
    storeBoss();
    InventoryOperationPage *page = openBatch();
    InventoryOperationState &s = page->state();
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1"));
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1")); // phones without IMEI never clash
    compose(page, QStringLiteral("黑色"), QStringLiteral("86001"), QStringLiteral("1"));
    // The spaces check that IMEIs are compared trimmed: " 86001 " has to clash with the "86001" in
    // the list.
    s.imei->setText(QStringLiteral(" 86001 "));
    s.costPrice->setText(QStringLiteral("2"));
    EntryBatch::addItem(*page);
    // The refused phone is not added, and its fields keep what was typed, so the user can correct
    // the IMEI without entering the rest again.
    EXPECT_EQ(s.pendingBatchItems.size(), 3u);
    EXPECT_EQ(s.inlineMessage, "待入库列表里已经存在相同串码");
    EXPECT_EQ(s.costPrice->text(), "2");

    s.costPrice->setText(QStringLiteral("0"));
    EXPECT_FALSE(EntryBatch::canAddItem(*page));
    s.costPrice->setText(QStringLiteral("5"));
    s.update([&] { s.specsLoading = true; });
    EXPECT_FALSE(EntryBatch::canAddItem(*page));
}

TEST_F(EntryBatchTest, StaffWithoutTheCostRightAddPhonesWithoutACost)
{
    storeStaff(QStringLiteral("12"), QStringLiteral("77"), R"({"permissions":{"can_view_cost":false}})");
    InventoryOperationPage *page = openBatch();
    // Colour and storage are enough for staff without the cost right; for a boss the same empty
    // cost would refuse the add.
    compose(page, QStringLiteral("白色"), QString(), QString());
    // Builds the body without sending it. The unknown cost goes out as 0, and the other two prices
    // are left out altogether instead of being filled with that 0.
    const json::object body = EntryBatch::requestBody(item(page, 0), EntryBatchContext{});
    EXPECT_EQ(body.at("cost_price").to_number<double>(), 0);
    EXPECT_FALSE(body.contains("wholesale_price"));
    EXPECT_FALSE(body.contains("retail_price"));
}

TEST_F(EntryBatchTest, APhotoFollowsItsColour)
{
    storeBoss();
    InventoryOperationPage *page = openBatch();
    InventoryOperationState &s = page->state();
    int uploads = 0;
    // Replaces picking and uploading in one go and counts the calls, so the test can tell a photo
    // taken over from another phone from one that was uploaded again.
    EntryBatch::setImageUploaderForTesting([&uploads](QPointer<InventoryOperationPage>) -> QCoro::Task<std::optional<QString>> {
        ++uploads;
        co_return QStringLiteral("https://img.example/black.png");
    });
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1"));
    compose(page, QStringLiteral("白色"), QString(), QStringLiteral("1"));
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1"));
    // Picked for the phone at index 0, the photo also goes to index 2, which has the same colour;
    // the white one between them stays without.
    runTask(EntryBatch::pickPendingImage(page, 0));
    EXPECT_EQ(valueText(item(page, 0).at("image")), "https://img.example/black.png");
    EXPECT_EQ(valueText(item(page, 2).at("image")), "https://img.example/black.png");
    EXPECT_EQ(valueText(item(page, 1).at("image")), "");
    // A black phone added now takes the colour's photo without a pick.
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1"));
    EXPECT_EQ(valueText(item(page, 3).at("image")), "https://img.example/black.png");
    // Three phones carry the photo by now, but it went up just once.
    EXPECT_EQ(uploads, 1);

    // Works by colour as well: asking for index 2 clears 0 and 3 along with it.
    EntryBatch::deletePendingImage(*page, 2);
    for (std::size_t i : {0u, 2u, 3u})
        EXPECT_EQ(valueText(item(page, i).at("image")), "") << i;
    // The colour's photo is forgotten too, not just taken off the listed phones; otherwise this
    // new black phone would bring it back.
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1"));
    EXPECT_EQ(valueText(item(page, 4).at("image")), "");

    EntryBatch::removeItem(*page, 9); // outside the list: nothing
    // Removes the white phone and leaves four of five; the call before it with index 9 must not
    // have removed anything.
    EntryBatch::removeItem(*page, 1);
    EXPECT_EQ(s.pendingBatchItems.size(), 4u);
}

TEST_F(EntryBatchTest, APhotoFinishingAfterTheListChangedReachesItsOwnPhone)
{
    storeBoss();
    InventoryOperationPage *page = openBatch();
    compose(page, QStringLiteral("黑色"), QStringLiteral("1"), QStringLiteral("1"));
    compose(page, QStringLiteral("白色"), QStringLiteral("2"), QStringLiteral("1"));
    compose(page, QStringLiteral("金色"), QStringLiteral("3"), QStringLiteral("1"));
    // The first phone is removed while the second one's photo uploads.
    EntryBatch::setImageUploaderForTesting([](QPointer<InventoryOperationPage> page) -> QCoro::Task<std::optional<QString>> {
        // Removing inside the uploader puts the change exactly between the start and the end of
        // the upload. The white phone moves from index 1 to index 0 meanwhile.
        EntryBatch::removeItem(*page, 0);
        co_return QStringLiteral("https://img.example/white.png");
    });
    runTask(EntryBatch::pickPendingImage(page, 1));
    ASSERT_EQ(page->state().pendingBatchItems.size(), 2u);
    // The photo has to follow the phone, not the position: written back to index 1, it would now
    // end up on the gold one.
    EXPECT_EQ(valueText(item(page, 0).at("image")), "https://img.example/white.png");
    EXPECT_EQ(valueText(item(page, 1).at("image")), "");
}

TEST_F(EntryBatchTest, RejectedPhonesStayWithTheirReason)
{
    storeBoss();
    InventoryOperationPage *page = openBatch();
    InventoryOperationState &s = page->state();
    compose(page, QStringLiteral("黑色"), QStringLiteral("86001"), QStringLiteral("1"));
    compose(page, QStringLiteral("白色"), QStringLiteral("86002"), QStringLiteral("1"));
    compose(page, QStringLiteral("金色"), QStringLiteral("86003"), QStringLiteral("1"));
    // The answer depends on the IMEI in the request, so only the middle phone is refused and the
    // test sees whether the third is still sent.
    backend.on("POST", "/api/add-inventory.php", [](const TestBackend::Request &request) {
        return request.body.find("86002") != std::string::npos
                   ? TestBackend::json(R"({"success":false,"message":"该IMEI已在库存中"})")
                   : TestBackend::json(R"({"success":true,"data":{"inventory_id":1}})");
    });
    const auto [title, message] = submitAndCloseAlert(page);
    // An ordinary rejection does not stop the run. Compare the missing permission further down,
    // which ends it after one request.
    EXPECT_EQ(backend.countTo("/api/add-inventory.php"), 3);
    EXPECT_EQ(title, "批量入库结果");
    // The alert puts the reason in a paragraph of its own; the page's inline message has the same
    // content on one line, joined by "；".
    EXPECT_EQ(message, "批量入库完成：成功 2 台，失败 1 台\n\n串码 86002：该IMEI已在库存中");
    // The line stays for two seconds only: what counts is that it showed.
    EXPECT_TRUE(inlineMessages.contains("批量入库完成：成功 2 台，失败 1 台；串码 86002：该IMEI已在库存中"))
        << inlineMessages.join(u'|').toStdString();
    // Accepted phones leave the list, so submitting again cannot stock them in twice.
    ASSERT_EQ(s.pendingBatchItems.size(), 1u);
    EXPECT_EQ(valueText(item(page, 0).at("submit_error")), "该IMEI已在库存中");
    EXPECT_TRUE(openedModules.isEmpty());
    EXPECT_FALSE(s.busy);
    // The reason's label exists only after the list is rebuilt with submit_error in it. The old
    // widgets are cleared away first, so that the lookup finds the new label.
    page->rebuildNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *reason = waitFor<QLabel>(QStringLiteral("entryBatchItemError"));
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->text(), "入库失败：该IMEI已在库存中");
    // Scrolls down for the kept picture; no expectation depends on it.
    if (auto *scroll = waitFor<QScrollArea>(QStringLiteral("entryBatchScroll")))
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    test_shots::keep(window.get(), QStringLiteral("batch_rejected_zh"));

    // Two rejections add the line that points at the list. The alert reads whole in the language of every switch
    // while it shows: the summary and its counts in the user's words, the phone's colour and storage and the
    // backend's reason as they came.
    compose(page, QStringLiteral("灰色"), QString(), QStringLiteral("1"));
    // From here on everything is refused: the phone 86002 left over from the first run and the
    // grey one just added, hence 0 accepted and 2 failed.
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":false,"message":"库存已满"})"));
    QStringList shownWhileSwitching;
    const auto second = submitAndCloseAlert(page, [&](QWidget *card) {
        // Reads the labels afresh on each call, since a switch of language changes their texts
        // while the card stays open.
        const auto message = [card] {
            QStringList labels;
            for (QLabel *label : card->findChildren<QLabel *>())
                labels << label->text();
            return labels.join(u'|');
        };
        for (const char *language : {"en", "ug"}) {
            runTask(languages->setLanguage(QString::fromLatin1(language)));
            // Lets the labels take the new language before they are read.
            settleEvents();
            shownWhileSwitching << message();
        }
    });
    // With more than one failure the alert names just the first reason and points at the list for
    // the others, where each phone has its own.
    EXPECT_TRUE(second.second.endsWith("其余失败原因已标在待入库列表中")) << second.second.toStdString();
    EXPECT_EQ(valueText(item(page, 1).at("submit_error")), "库存已满");
    ASSERT_EQ(shownWhileSwitching.size(), 2);
    EXPECT_TRUE(shownWhileSwitching[0].contains(
        "Batch stock-in finished: 0 phones stocked in, 2 phones failed\n\nIMEI 86002: 库存已满\n"
        "The other reasons are marked in the pending list")) << shownWhileSwitching[0].toStdString();
    EXPECT_TRUE(shownWhileSwitching[0].contains("Batch stock-in result")) << shownWhileSwitching[0].toStdString();
    EXPECT_TRUE(shownWhileSwitching[1].contains(
        "تۈركۈملەپ ئامبارغا كىرگۈزۈش تاماملاندى: 0 دانە ئامبارغا كىرگۈزۈلدى، 2 دانە مەغلۇپ بولدى")) << shownWhileSwitching[1].toStdString();
    // These two words belong to the Chinese summary, so finding one would mean that a part of it
    // was not translated. The backend's "库存已满" contains neither and may stay as it came.
    for (const QString &shown : shownWhileSwitching)
        EXPECT_FALSE(shown.contains(QStringLiteral("成功")) || shown.contains(QStringLiteral("台"))) << shown.toStdString();
    runTask(languages->setLanguage(QStringLiteral("zh")));

    // One phone of each: the singular in English, and a phone without an IMEI named by its colour and storage.
    runTask(languages->setLanguage(QStringLiteral("en")));
    // Empties the list of the two phones refused above, otherwise they would be sent again and
    // spoil the counts of one and one.
    page->state().update([&] { page->state().pendingBatchItems.clear(); });
    compose(page, QStringLiteral("黑色"), QStringLiteral("86011"), QStringLiteral("1"));
    compose(page, QStringLiteral("灰色"), QString(), QStringLiteral("1"));
    backend.on("POST", "/api/add-inventory.php", [](const TestBackend::Request &request) {
        return request.body.find("86011") != std::string::npos
                   ? TestBackend::json(R"({"success":true,"data":{"inventory_id":2}})")
                   : TestBackend::json(R"({"success":false,"message":"库存已满"})");
    });
    QString single;
    (void)submitAndCloseAlert(page, [&](QWidget *card) {
        for (QLabel *label : card->findChildren<QLabel *>())
            single += label->text() + u'|';
    });
    // The "|" that the collector adds after each label is part of the check: it shows that the
    // message ends with the reason, with no line pointing at the list after a single failure.
    EXPECT_TRUE(single.contains("Batch stock-in finished: 1 phone stocked in, 1 phone failed\n\n灰色 256G: 库存已满|"))
        << single.toStdString();
    // The page's state holds the Chinese text even while the screen is in English.
    EXPECT_TRUE(inlineMessages.contains("批量入库完成：成功 1 台，失败 1 台；灰色 256G：库存已满")) << inlineMessages.join(u'|').toStdString();
    runTask(languages->setLanguage(QStringLiteral("zh")));
}

TEST_F(EntryBatchTest, NoPermissionOnTheFirstPhoneSendsNothingMore)
{
    storeBoss();
    InventoryOperationPage *page = openBatch();
    InventoryOperationState &s = page->state();
    for (const char *imei : {"1", "2", "3"})
        compose(page, QStringLiteral("黑色"), QString::fromLatin1(imei), QStringLiteral("1"));
    // The code stands both in the message and inside data. The user must see neither but the
    // sentence checked below.
    backend.on("POST", "/api/add-inventory.php",
               TestBackend::json(R"({"success":false,"message":"NO_PERMISSION","data":{"error_code":"NO_PERMISSION"}})"));
    const auto [title, message] = submitAndCloseAlert(page);
    // The right is missing for the whole account, so the next phones would fail in the same way;
    // the run stops after the first.
    EXPECT_EQ(backend.countTo("/api/add-inventory.php"), 1);
    EXPECT_EQ(title, "无操作权限");
    EXPECT_EQ(message, "您没有入库权限，请联系店主开通");
    ASSERT_EQ(s.pendingBatchItems.size(), 3u);
    // Only the phone that was really sent carries a reason. The other two stay unmarked, as
    // nothing was decided about them.
    EXPECT_FALSE(valueText(item(page, 0).at("submit_error")).isEmpty());
    EXPECT_FALSE(item(page, 1).contains("submit_error"));
    EXPECT_FALSE(item(page, 2).contains("submit_error"));
}

TEST(EntryBatchRules, BatteryAndFailureLines)
{
    // Halves are rounded away from zero: "87.5" gives 88 and "-2.5" gives -3. The edit screen cuts
    // the fraction off instead, so the same text can give different numbers on the two screens.
    const std::vector<std::pair<QString, std::optional<qint64>>> batteries = {
        {"87%", 87}, {"87.5", 88}, {"-2.5", -3}, {" 100 % ", 100}, {"", std::nullopt}, {"好", std::nullopt}};
    for (const auto &[text, expected] : batteries)
        EXPECT_EQ(EntryBatch::batteryHealth(text), expected) << text.toStdString();

    // The IMEI names the phone if there is one, then colour and storage, or whichever of them is
    // filled. With nothing to name it by, the reason stands alone without a leading colon.
    const std::vector<std::pair<const char *, QString>> lines = {
        {R"({"imei":" 8601 ","color":"黑色"})", "串码 8601：拒绝"},
        {R"({"color":"black","storage":"256G"})", "black 256G：拒绝"},
        {R"({"storage":"256G"})", "256G：拒绝"},
        {R"({})", "拒绝"},
    };
    for (const auto &[item, expected] : lines)
        EXPECT_EQ(EntryBatch::failureLine(jsonObj(item), QStringLiteral("拒绝")), expected) << item;
}

TEST(EntryBatchErrors, CodesAndMessagesAreFoundUpToFourLevelsDown)
{
    // Wraps the leaf in `levels` objects under "data", so nested(4, ...) puts it four levels below
    // the root.
    const auto nested = [](int levels, const char *leaf) {
        std::string text = leaf;
        for (int i = 0; i < levels; ++i)
            text = R"({"data":)" + text + "}";
        return *parseJson(text);
    };
    // Four levels down is still searched, five is not. The message search keeps the same limit.
    EXPECT_EQ(entry_submit::findErrorCode(nested(4, R"({"error_code":"NO_PERMISSION"})")), "NO_PERMISSION");
    EXPECT_EQ(entry_submit::findErrorCode(nested(5, R"({"error_code":"NO_PERMISSION"})")), "");
    EXPECT_EQ(entry_submit::findErrorMessage(nested(4, R"({"msg":"库存已满"})")), "库存已满");
    EXPECT_EQ(entry_submit::findErrorMessage(nested(5, R"({"msg":"库存已满"})")), "");
    // The first code found wins, also over a deeper NO_PERMISSION.
    EXPECT_EQ(entry_submit::findErrorCode(jsonObj(R"({"code":403,"data":{"error_code":"NO_PERMISSION"}})")), "403");
    // The technical prefixes go, one after the other, and runs of spaces shrink to one. A bare
    // code such as NO_PERMISSION passes unchanged.
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(QStringLiteral("ApiException (500): Exception:  库存   已满 ")), "库存 已满");
    EXPECT_EQ(entry_submit::sanitizeErrorMessage(QStringLiteral("NO_PERMISSION")), "NO_PERMISSION");

    // Wraps the error as an exception pointer, the form these rules take. The status is 403 in all
    // the cases below, so the differences come from the message and the payload alone.
    const auto failure = [](const char *message, const char *payload) {
        return std::make_exception_ptr(ApiException(QString::fromUtf8(message), 403, jsonObj(payload)));
    };
    // Either the code in the payload or the known sentence in the message is enough. A 403 with
    // some other message is not taken for a missing right.
    EXPECT_TRUE(entry_submit::isNoPermission(failure("x", R"({"data":{"error_code":"NO_PERMISSION"}})")));
    EXPECT_TRUE(entry_submit::isNoPermission(failure("您没有入库权限，请联系店主开通", R"({"code":403})")));
    EXPECT_FALSE(entry_submit::isNoPermission(failure("库存已满", R"({"code":403})")));
    // An error that has nothing but the code to say gives an empty text, so the bare code is not
    // passed on as a message for the user.
    EXPECT_EQ(entry_submit::errorMessage(failure("NO_PERMISSION", R"({"message":"NO_PERMISSION"})")), "");
}

TEST_F(EntryBatchTest, APhotoGoesUpForTheStoreAsAProductAndIsSentResolved)
{
    storeBoss(QStringLiteral("12"));
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/black.png");
    // A real PNG on disk, because the picker and the upload are replaced here but the steps
    // between them are not: the road is handed an already prepared image.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(path, "PNG"));
    auto picker = std::make_shared<entry_batch_test::OneFilePicker>();
    EntryPhotos::setPickerForTesting(picker);
    // One entry for each upload that reached the road; its size tells later whether an upload was
    // made at all.
    QList<json::object> fields;
    // Captured by reference below, so assigning a new value changes what the next upload is told
    // without setting the road again.
    json::object answer = jsonObj(R"({"success":true,"data":{"url":"/uploads/products/black.png"}})");
    AppImageUploadClient::setRoadForTesting(
        [&fields, &answer](PreparedUploadImage, json::object sent, int) -> QCoro::Task<AppImageUploadResult> {
            fields << sent;
            co_return AppImageUploadResult(200, answer);
        });
    backend.on("POST", "/api/add-inventory.php", TestBackend::json(R"({"success":true,"data":{"inventory_id":1}})"));
    InventoryOperationPage *page = openBatch();
    InventoryOperationState &s = page->state();

    // Needed before each pick, since the picker gives a file away once; with an empty list the
    // pick would end before any upload.
    picker->files = {{path, QStringLiteral("black.png")}};
    runTask(EntryBatch::pickCurrentImage(page));
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(toJsonText(fields.first()), R"({"store_id":"store_user_12","type":"product"})");
    // The backend answers with a path relative to its host. The form must hold the full address,
    // because this is what the stock-in request sends.
    const QString resolved = AppImageUrl::resolveMediaUrl(QStringLiteral("/uploads/products/black.png"));
    ASSERT_TRUE(resolved.startsWith(QStringLiteral("http"))) << resolved.toStdString();
    EXPECT_EQ(s.currentBatchImageUrl, resolved);

    // A refused upload says why in the page's message and leaves the phone without a photo.
    answer = jsonObj(R"({"success":false,"message":"图片太大"})");
    picker->files = {{path, QStringLiteral("black.png")}};
    // Clears the photo of the first upload, so the empty value checked afterwards shows that the
    // refused one put nothing in. The refusal comes with status 200, so it is the success field
    // that decides.
    s.update([&] { s.currentBatchImageUrl.clear(); });
    runTask(EntryBatch::pickCurrentImage(page));
    EXPECT_EQ(s.currentBatchImageUrl, "");
    EXPECT_EQ(s.inlineMessage, "图片太大");
    EXPECT_FALSE(AppToast::visible());

    // Sets the photo by hand for the phone that is added next; the add takes it over into the
    // pending item.
    s.update([&] { s.currentBatchImageUrl = resolved; });
    compose(page, QStringLiteral("黑色"), QString(), QStringLiteral("1"));
    runTask(EntryBatch::submit(page));
    const json::object body = bodyOf(backend.requestsTo("/api/add-inventory.php").at(0));
    EXPECT_EQ(toJsonText(body.at("images")), "[\"" + resolved + "\"]");

    // Without a signed-in store nothing is uploaded.
    runTask(AppStorage::clearAuth());
    // A file is ready, so the missing sign-in is the only thing that can stop the upload. The
    // count of 2 comes from the accepted and the refused upload above.
    picker->files = {{path, QStringLiteral("black.png")}};
    runTask(EntryBatch::pickCurrentImage(page));
    EXPECT_EQ(fields.size(), 2);
    EXPECT_EQ(s.inlineMessage, "登录信息失效，请重新登录后再试");
}

TEST_F(EntryBatchTest, TheImeiScanTakesAnImeisDigitsOnly)
{
    storeBoss();
    InventoryOperationPage *page = openBatch();
    QStringList asked;
    QList<LocalTextRecognitionValueKind> kinds;
    // Stands in for the camera and notes what the button asks for. The spaces around the returned
    // number check that the page trims it before filling in the field.
    page->setFieldScanFunction([&](QWidget *, QString purpose, LocalTextRecognitionValueKind kind)
                                   -> QCoro::Task<std::optional<QString>> {
        asked << purpose;
        kinds << kind;
        co_return QStringLiteral(" 860000000000201 ");
    });
    // Rebuilds the form with the scan function in place and deletes the old widgets, so that the
    // button found by name is the current one.
    page->rebuildNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *scan = waitFor<QPushButton>(QStringLiteral("entryBatchScan"));
    ASSERT_NE(scan, nullptr);
    scan->click();
    // The click only starts the scan, so the test waits until the function was called before it
    // reads what was noted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !kinds.isEmpty(); }, 20000));
    EXPECT_EQ(asked, QStringList({"扫码或录入串码"}));
    // The purpose is a text for the user; the kind is what limits the recognition to an IMEI's
    // digits.
    EXPECT_EQ(kinds.first(), LocalTextRecognitionValueKind::imeiDigitsOnly);
    EXPECT_EQ(page->state().imei->text(), "860000000000201");
}
