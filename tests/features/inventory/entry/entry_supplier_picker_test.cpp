// The supplier of a stock-in: the selection route on the used and batch forms, the loaded list elsewhere.
#include "core/utils/fire_and_forget.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/entry/entry_supplier_picker.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QListWidget>
#include <QPushButton>

namespace {
namespace entry_supplier_picker_test {

// Replaces both ways of choosing a supplier with coroutines that answer at once and record being
// asked. A test can then tell from routeCalls and pickerTitles which way a page took, without any
// sheet on screen.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // The cache is one instance for the whole process, so suppliers loaded by an earlier test
        // would otherwise still be there.
        EntryOptionCache::instance().clearForTesting();
        storeBoss();
        // The route answers from a map of route kinds; the list picker takes the second option.
        EntrySupplierPicker::setForTesting(
            [this](InventoryOperationPage &) -> QCoro::Task<std::optional<json::object>> {
                // Counted before the answer is looked at, so a route that returns no supplier
                // counts as asked too.
                ++routeCalls;
                std::optional<json::object> answer = routeAnswer; // a copy: the answer is handed on by moving
                co_return answer;
            },
            [this](InventoryOperationPage &, json::array options, QString, QString title) -> QCoro::Task<std::optional<json::object>> {
                pickerTitles << title;
                // Fewer than two options give nullopt, the same as closing the list without a
                // choice, and options[1] is read only when it exists.
                co_return options.size() > 1 ? std::optional<json::object>(options[1].as_object()) : std::nullopt;
            });
    }
    void TearDown() override
    {
        // Both coroutines capture this fixture, so they must be taken out before it is destroyed.
        EntrySupplierPicker::resetForTesting();
        WidgetFixture::TearDown();
    }

    int routeCalls = 0;
    std::optional<json::object> routeAnswer;
    QStringList pickerTitles;
};

} // namespace entry_supplier_picker_test
} // namespace

using EntrySupplierPickerTest = entry_supplier_picker_test::Fixture;

TEST_F(EntrySupplierPickerTest, UsedAndBatchFormsAskTheSelectionRoute)
{
    // The route gives the id as the number 8, while the page state holds it as the text "8".
    routeAnswer = json::object{{"supplier_id", 8}, {"supplier_name", "华强北"}};
    for (const char *path : {"/pages/inventory-entry/inventory-entry", "/pages/batch-entry/batch-entry",
                             "/pages/accessory-entry/accessory-entry"}) {
        auto *page = new InventoryOperationPage(QString::fromUtf8(path), {}, window.get());
        runTask(EntrySupplierPicker::showSupplierPicker(page));
        EXPECT_EQ(page->state().selectedSupplierId, "8") << path;
        EXPECT_EQ(page->state().selectedSupplierName, "华强北") << path;
    }
    // One route call for each of the three paths, and the list picker was not used for any of
    // them.
    EXPECT_EQ(routeCalls, 3);
    EXPECT_TRUE(pickerTitles.isEmpty());
}

TEST_F(EntrySupplierPickerTest, ProductEditPicksFromTheLoadedListOrSaysItIsEmpty)
{
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-edit/product-edit"), {}, window.get());
    // Both supplier addresses succeed with an empty list, so the page has nothing to offer: it
    // must show the message and leave the picker closed.
    backend.on("GET", "/api/get-suppliers.php", TestBackend::json(R"({"success":true,"data":[]})"));
    backend.on("GET", "/api/get-available-suppliers.php", TestBackend::json(R"({"success":true,"data":[]})"));
    runTask(EntrySupplierPicker::showSupplierPicker(page));
    EXPECT_EQ(page->state().inlineMessage, "供应商数据为空，请稍后再试");
    EXPECT_TRUE(pickerTitles.isEmpty());

    // The options go straight into the state. The backend still answers with empty lists, so 乙 can
    // only come from here, picked as the second of two.
    page->state().supplierOptions = parseJson(std::string_view(R"([{"id": "1", "name": "甲"}, {"id": "2", "name": "乙", "notes": ""}])"))->as_array();
    runTask(EntrySupplierPicker::showSupplierPicker(page));
    EXPECT_EQ(pickerTitles, QStringList({"选择供应商"}));
    EXPECT_EQ(page->state().selectedSupplierId, "2");
    EXPECT_EQ(page->state().selectedSupplierName, "乙");
    EXPECT_EQ(routeCalls, 0);
}

TEST_F(EntrySupplierPickerTest, TheListSheetRisesFromTheBottomAndAnswersThePressedOption)
{
    // Removes the answers SetUp installed, so that showOptionPicker opens its own sheet.
    EntrySupplierPicker::resetForTesting();
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-edit/product-edit"), {}, window.get());
    page->setGeometry(window->rect());
    page->show();
    const json::array options = parseJson(std::string_view(R"([{"id": 1, "name": "华强北"}, {"id": 2, "name": "深圳仓"}])"))->as_array();
    // Shared with the detached wait, which may outlive a failed check.
    auto answer = std::make_shared<std::optional<std::optional<json::object>>>();
    // The outer optional tells whether the picker has finished, the inner one whether an option
    // was chosen. Empty means still open; filled with an empty inner value means closed without a
    // choice.
    const auto open = [&] {
        answer->reset();
        // The picker finishes only after a press, so it runs detached while the test goes on to
        // press. Page, list and answer are parameters and not captures: a coroutine keeps its
        // parameters in its own frame, while captures would end with the temporary lambda.
        startDetached([](InventoryOperationPage *p, json::array list,
                         std::shared_ptr<std::optional<std::optional<json::object>>> out) -> QCoro::Task<void> {
            std::optional<json::object> picked =
                co_await EntrySupplierPicker::showOptionPicker(p, list, QStringLiteral("2"),
                                                               QStringLiteral("选择供应商"));
            *out = std::move(picked);
        }(page, options, answer));
    };
    open();
    auto *list = waitFor<QListWidget>(QStringLiteral("entryOptionList"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The selected id is passed as the text "2" and the option holds the number 2, so the two must
    // match across types for the row to turn bold.
    EXPECT_TRUE(list->item(1)->font().bold()) << "the selected supplier";
    EXPECT_FALSE(list->item(0)->font().bold());
    auto *sheet = waitFor<QWidget>(QStringLiteral("entryOptionSheetBody"));
    ASSERT_NE(sheet, nullptr);
    // Settled at the bottom of the window, about 72 % of its height.
    const auto bottomGap = [&] {
        // Both bottom edges are taken in screen coordinates so they can be compared whatever
        // parent the sheet has. A sheet still 40 pixels too low gives -40, and a settled one gives
        // 0.
        return window->mapToGlobal(QPoint(0, window->height())).y() - sheet->mapToGlobal(QPoint(0, sheet->height())).y();
    };
    EXPECT_TRUE(waitUntil([&] { return std::abs(bottomGap()) <= 1; })) << bottomGap();
    // In a window 800 high the sheet should be 576, and 573 to 579 pass.
    EXPECT_NEAR(sheet->height(), window->height() * 0.72, 3);
    QApplication::processEvents();
    test_shots::keep(sheet->window(), QStringLiteral("entry-option-sheet-zh"));
    // Emits the list's signal directly, so no mouse position or scrolling is involved.
    list->itemClicked(list->item(0));
    ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
    ASSERT_TRUE(answer->value().has_value());
    EXPECT_EQ(valueText(answer->value()->at("name")), "华强北");

    // open() empties the answer first; otherwise the result of the first sheet would end the wait
    // below at once.
    open();
    QPushButton *close = waitFor<QPushButton>(QStringLiteral("entryOptionSheetClose"));
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(waitUntil([&] { return answer->has_value(); }));
    // The close button does finish the wait, but with no option inside.
    EXPECT_FALSE(answer->value().has_value());
}
