// The new-phone units dialog against the test backend: the group's units at once and the server's list after,
// the search with its count and cost total, what every way of closing returns, deletion, sale and rights. The
// dialog of a sample model is shot in Chinese and English against the sample shop.
#include "core/images/app_image_url.h"
#include "core/localization/language_controller.h"
#include "core/widgets/app_network_image.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "desktop/inventory/desktop_inventory_workbench.h"
#include "desktop/inventory/desktop_new_phone_units_dialog.h"
#include "desktop/inventory/inventory_rows.h"
#include "e2e/sample_backend_process.h"
#include "support/async_test.h"
#include "support/held_reply.h"
#include "support/widget_fixture.h"
#include "support/sample_owner.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <iostream>

namespace {
namespace new_phone_units_dialog_test {

// Units 11 and 12 are in stock and cost 4000 + 4500 = 8500. Unit 13 is sold, so neither its row
// nor its 4100 may show. Only unit 12 contains "256", which the search test relies on.
const char *serverUnits = R"({"success":true,"data":{"products":[
 {"id":11,"brand":"Apple","model":"iPhone 15","color":"黑色","storage":"128G","imei":"861","cost_price":"4000","retail_price":"5000"},
 {"id":12,"brand":"Apple","model":"iPhone 15","color":"白色","storage":"256G","imei":"862","cost_price":"4500","retail_price":"5500"},
 {"id":13,"brand":"Apple","model":"iPhone 15","color":"蓝色","storage":"128G","imei":"863","cost_price":"4100","status":"sold"}]}})";

// A model's row with one known unit, 11, in groupItems: that is what the dialog can show before
// the server answers. The literal is valid JSON, so the parsed optional is dereferenced unchecked.
json::object group()
{
    return parseJson(std::string_view(R"({"brand":"Apple","model":"iPhone 15","groupItems":[{"id":11,"color":"黑色"}]})"))
        ->as_object();
}

class Fixture : public WidgetFixture
{
protected:
    // The image host and the toast are reached through static calls and could carry over into the
    // next test, so both are reset before the base takes its own parts down.
    void TearDown() override
    {
        AppImageUrl::setImageHostForTesting(QString());
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }

    // What the dialog closed with; a member, so that a dialog closed by the tear-down still has it to fill.
    std::optional<json::value> result;

    // Opens the dialog; `result` is filled when it closes.
    QDialog *open(DesktopNewPhoneUnitsArgs args)
    {
        // A test may open the dialog more than once; a value left from before would make the wait
        // for closing succeed at once.
        result.reset();
        // The coroutine captures nothing and takes what it needs as parameters. Those live in the
        // coroutine's frame, while captures would sit in the lambda object, which is gone at the
        // end of this statement although the dialog is still open.
        startDetached([](QWidget *parent, DesktopNewPhoneUnitsArgs a, std::optional<json::value> *out) -> QCoro::Task<void> {
            auto showing = showDesktopNewPhoneWorkbench(parent, std::move(a));
            *out = co_await std::move(showing);
        }(window.get(), std::move(args), &this->result));
        return waitFor<QDialog>(QStringLiteral("desktopNewPhoneUnitsDialog"));
    }

    static DesktopNewPhoneUnitsArgs rights(bool all = true)
    {
        DesktopNewPhoneUnitsArgs args;
        args.item = group();
        args.canDelete = args.canSell = args.canViewCost = all;
        return args;
    }

    // Reads the ids from the row widgets, in the order findChildren returns them. Tests compare
    // the list exactly, so order matters as much as content.
    QStringList rowIds(QDialog *dialog) const
    {
        QStringList ids;
        for (QWidget *row : dialog->findChildren<QWidget *>(QStringLiteral("newPhoneUnitRow")))
            ids << row->property("productId").toString();
        return ids;
    }

    QString caption(QDialog *dialog) const
    {
        return dialog->findChild<QLabel *>(QStringLiteral("desktopDialogCaption"))->text();
    }

    // nullptr means either that the unit has no row or that its row lacks this chip, so a test for
    // a missing chip has to wait for the rows first. `name` is the ending of the chip's object
    // name, such as "delete".
    QPushButton *chip(QDialog *dialog, const QString &id, const QString &name) const
    {
        for (QWidget *row : dialog->findChildren<QWidget *>(QStringLiteral("newPhoneUnitRow")))
            if (row->property("productId").toString() == id)
                return row->findChild<QPushButton *>(QStringLiteral("newPhoneUnitChip_") + name);
        return nullptr;
    }

    // Polls for up to 20 seconds, as the rows change when a reply arrives. A miss is recorded with
    // the ids found, and the test carries on.
    void waitForRows(QDialog *dialog, const QStringList &ids)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowIds(dialog) == ids; }, 20000)) << rowIds(dialog).join(',').toStdString();
    }
};

} // namespace new_phone_units_dialog_test
} // namespace

using NewPhoneUnitsDialogTest = new_phone_units_dialog_test::Fixture;

TEST_F(NewPhoneUnitsDialogTest, ShowsTheGroupAtOnceThenTheServersUnitsAndSearchesThem)
{
    storeBoss();
    TestBackend::Response slow = TestBackend::json(new_phone_units_dialog_test::serverUnits);
    // The delay leaves time to see the group's own unit alone before the server's list takes over.
    slow.delayMs = 300;
    backend.on("GET", "/api/get-inventory.php", slow);
    QDialog *dialog = open(rights());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rowIds(dialog), QStringList{"11"});
    waitForRows(dialog, {"11", "12"}); // the sold unit is left out
    const TestBackend::Request read = backend.requestsTo("/api/get-inventory.php").front();
    EXPECT_EQ(read.queryValue("product_type"), "new");
    EXPECT_EQ(read.queryValue("brand"), "Apple");
    EXPECT_EQ(caption(dialog), "在库 2 台 · 成本合计 ¥8500");

    // The search works on the units already held: rows and caption are checked right after the
    // keys, with no wait for a reply. "256" matches the storage 256G of unit 12, and count and
    // cost follow to 1 and 4500.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("newPhoneUnitsSearch")), QStringLiteral("256"));
    EXPECT_EQ(rowIds(dialog), QStringList{"12"});
    EXPECT_EQ(caption(dialog), "在库 1 台 · 成本合计 ¥4500");

    // A click outside closes with the flag, false while nothing changed.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(*result, json::value(false));
}

TEST_F(NewPhoneUnitsDialogTest, DeletingTheOnlyUnitThenClosingOutsideReturnsTrue)
{
    storeBoss();
    // This route goes on listing unit 11 after the deletion. The empty state below therefore can't
    // come from reading this list again; the dialog has to leave the unit out itself.
    backend.on("GET", "/api/get-inventory.php",
               TestBackend::json(R"({"success":true,"data":{"products":[{"id":11,"brand":"Apple","model":"iPhone 15"}]}})"));
    backend.on("POST", "/api/delete-product.php", TestBackend::json(R"({"success":true})"));
    QDialog *dialog = open(rights());
    waitForRows(dialog, {"11"});
    QTest::mouseClick(chip(dialog, "11", "delete"), Qt::LeftButton);
    auto *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_NE(waitFor<QWidget>(QStringLiteral("newPhoneUnitsEmpty"), 20000), nullptr);
    EXPECT_EQ(parseJson(backend.requestsTo("/api/delete-product.php").front().bodyBytes())->as_object().at("product_id"), "11");
    EXPECT_EQ(AppStorage::getBool(QString(StorageKeys::needRefreshInventory)), true);
    EXPECT_EQ(AppStorage::getBool(QStringLiteral("needRefreshHome")), true);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(*result, json::value(true));
}

TEST_F(NewPhoneUnitsDialogTest, ASaleMarksTheDialogChangedAndEditHandsTheUnitBack)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_units_dialog_test::serverUnits));
    DesktopNewPhoneUnitsArgs args = rights();
    int sold = 0;
    args.onSell = [&sold](json::object) -> QCoro::Task<void> {
        ++sold; // the sale flow was cancelled: nothing sold, yet the units are read again
        co_return;
    };
    QDialog *dialog = open(std::move(args));
    waitForRows(dialog, {"11", "12"});
    QTest::mouseClick(chip(dialog, "12", "sell"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sold == 1; }, 20000));
    // The units are read again (from the client's 8 s cache) and the rows are built anew.
    QPushButton *edit = nullptr;
    // The chip is looked up anew on each pass, because a pointer taken before the rebuild could
    // belong to a deleted row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (edit = chip(dialog, "11", "edit")) && edit->isVisible(); }, 20000));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    // Edit closes the dialog with an object instead of the plain flag: the action, the flag as
    // `changed`, and the unit for the caller to edit.
    ASSERT_TRUE(result->is_object());
    EXPECT_EQ(result->at("action"), "edit");
    // True although nothing was sold: once the sale hook has run, the dialog counts as changed.
    EXPECT_EQ(result->at("changed"), true);
    EXPECT_EQ(firstNonEmptyText(result->at("unit"), {"id"}), "11");
}

TEST_F(NewPhoneUnitsDialogTest, RightsHideChipsAndCost)
{
    storeBoss();
    backend.on("GET", "/api/get-inventory.php", TestBackend::json(new_phone_units_dialog_test::serverUnits));
    QDialog *dialog = open(rights(false));
    waitForRows(dialog, {"11", "12"});
    // Edit disappears along with delete and sell when the rights are off, while print needs none
    // of them.
    EXPECT_EQ(chip(dialog, "11", "delete"), nullptr);
    EXPECT_EQ(chip(dialog, "11", "edit"), nullptr);
    EXPECT_EQ(chip(dialog, "11", "sell"), nullptr);
    EXPECT_NE(chip(dialog, "11", "print"), nullptr);
    // The cost label stays in the row and shows -- in place of the figure; the caption drops its
    // total altogether.
    for (QLabel *cost : dialog->findChildren<QLabel *>(QStringLiteral("newPhoneUnitCost")))
        EXPECT_EQ(cost->text(), "--");
    EXPECT_EQ(caption(dialog), "在库 2 台");
    QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktopDialogClose")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(*result, json::value(false));
}

TEST_F(NewPhoneUnitsDialogTest, SampleModelInChineseAndEnglish)
{
    SampleBackendProcess sample;
    ASSERT_FALSE(sample.baseUrl().isEmpty()) << sample.output().toStdString();
    signInSampleOwner(sample);
    DesktopNewPhoneUnitsArgs args = rights();
    // No groupItems here, so the rows shown have to come from the server.
    args.item = jsonObj(R"({"brand":"华为","model":"Mate 60"})");
    // The language is set before each opening, so the dialog is built in it. open() gets a copy of
    // `args`, because the second pass needs them again.
    for (const char *language : {"zh", "en"}) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        QDialog *dialog = open(args);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(dialog).size() >= 8; }, 20000)) << rowIds(dialog).size();
        // Every thumbnail has arrived from the sample shop before the picture is taken.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (AppNetworkImage *image : dialog->findChildren<AppNetworkImage *>())
                    if (image->display() == AppNetworkImage::Display::placeholder)
                        return false;
                return true;
            },
            20000));
        settleEvents();
        test_shots::keep(dialog, QStringLiteral("new_phone_units_") + QLatin1String(language));
        // The dialog must be closed and its result in before the next pass, or open() could find
        // the old one under the same object name.
        dialog->reject();
        ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        settleEvents();
    }
}

TEST_F(NewPhoneUnitsDialogTest, ADeleteUnderWayKeepsTheDialogOpenAndTheWorkbenchThenListsTheModelWithoutTheUnit)
{
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
    installSampleShop(shop, backend);
    // The workbench shows the products' pictures: from the test backend, never from the build's image host.
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    runTask(AppStorage::saveAuth(QStringLiteral("sample-shop-session-10001"), jsonObj(R"({"id":10001,"user_id":10001,
        "store_id":"store_user_10001","nickname":"演示店主"})"), QStringLiteral("boss")));
    const auto gate = std::make_shared<HeldReply>();
    // The answer to the delete request is held until the gate is released, which stretches the
    // time between click and answer for as long as the checks need.
    backend.on("POST", "/api/delete-product.php", HeldReply::route(gate, [&shop](const TestBackend::Request &request) {
        const std::string id = sample::text(parseJson(std::string_view(request.body))->as_object(), "product_id");
        // The shop's data is shared with the routes that serve the lists, so the removal takes the
        // shop's own lock. Later lists then lack the unit.
        std::lock_guard lock(shop.mutex());
        shop.removeProduct(id);
        return TestBackend::json(R"({"success":true,"message":"删除成功"})");
    }));
    // A failed ASSERT leaves the test early; this object releases the gate on the way out, so the
    // held reply does not stay stuck.
    const auto letGo = HeldReply::releasedAtExit(gate);

    auto *bench = new DesktopInventoryWorkbench(0, true, {}, window.get());
    bench->resize(window->size());
    bench->show();
    // The newest Mate 60 is on the workbench's first page; the model's other units come on later ones.
    const QString doomed = QStringLiteral("880029");
    // A unit may be listed as a row of its own or inside a model's grouped row, so both places are
    // searched. The unit counts as gone only when neither has its id.
    const auto listed = [bench, doomed] {
        for (const json::value &value : bench->rows()) {
            if (InventoryRows::productId(value.as_object()) == doomed)
                return true;
            for (const json::value &unit : InventoryRows::groupedNewPhoneItems(value.as_object()))
                if (InventoryRows::productId(unit.as_object()) == doomed)
                    return true;
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bench->isLoading() && listed(); }, 20000));
    // The model's row as the workbench groups it, opened as its "详细" does.
    startDetached(bench->runRowAction(jsonObj(R"({"brand":"华为","model":"Mate 60","category_id":1021,"parent_category_id":102,
        "product_type":"new","groupItems":[{"id":880029},{"id":880030}]})"), QStringLiteral("detail")));
    QDialog *dialog = waitFor<QDialog>(QStringLiteral("desktopNewPhoneUnitsDialog"));
    ASSERT_NE(dialog, nullptr);
    // The row handed in names two units, so more than two rows show that the server's list has
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(dialog).size() > 2 && rowIds(dialog).contains(doomed); }, 20000))
        << rowIds(dialog).join(u',').toStdString();

    QTest::mouseClick(chip(dialog, doomed, "delete"), Qt::LeftButton);
    auto *confirm = waitFor<QPushButton>(QStringLiteral("appDialogConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->hasArrived(); }, 20000));
    // While the answer is held: the close button, Escape and a press outside all wait.
    auto *close = dialog->findChild<QPushButton *>(QStringLiteral("desktopDialogClose"));
    // Escape and the press outside do not go through this button, so disabling it is not enough;
    // the dialog has to refuse those two as well.
    EXPECT_FALSE(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(dialog->isVisible());

    gate->release();
    // Waits for the row to go before looking at the button, since until then the answer may not
    // have been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rowIds(dialog).contains(doomed); }, 20000));
    EXPECT_TRUE(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    // The workbench reads its list again and no longer shows the unit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bench->isLoading() && !listed(); }, 20000));
}
