// The supplier of a stock-in: the selection route on the used and batch forms, the loaded list elsewhere.
#include "features/inventory/presentation/entry_options_loader.h"
#include "features/inventory/presentation/entry_supplier_picker.h"
#include "features/inventory/presentation/inventory_operation_page.h"
#include "features/inventory/presentation/inventory_operation_state.h"
#include "support/widget_fixture.h"

namespace {
namespace entry_supplier_picker_test {

// Puts recording coroutines in place of the route and the list picker, so each test sees which of
// the two a page asked and decides what comes back.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // Starts from an empty option cache, since that single instance outlives each test and
        // could still hold suppliers.
        EntryOptionCache::instance().clearForTesting();
        storeBoss();
        // The route answers from a map of route kinds; the list picker takes the second option.
        EntrySupplierPicker::setForTesting(
            [this](InventoryOperationPage &) -> QCoro::Task<std::optional<json::object>> {
                ++routeCalls;
                std::optional<json::object> answer = routeAnswer; // a copy: the answer is handed on by moving
                co_return answer;
            },
            [this](InventoryOperationPage &, json::array options, QString, QString title) -> QCoro::Task<std::optional<json::object>> {
                pickerTitles << title;
                // The second option is taken so that a page which simply used the first would be
                // noticed. With one option or none the answer is empty.
                co_return options.size() > 1 ? std::optional<json::object>(options[1].as_object()) : std::nullopt;
            });
    }
    void TearDown() override
    {
        // The installed coroutines refer to this fixture's members and must not be called after it
        // is gone.
        EntrySupplierPicker::resetForTesting();
        WidgetFixture::TearDown();
    }

    int routeCalls = 0;
    // Empty by default, which stands for leaving the route without choosing a supplier.
    std::optional<json::object> routeAnswer;
    QStringList pickerTitles;
};

} // namespace entry_supplier_picker_test
} // namespace

using EntrySupplierPickerTest = entry_supplier_picker_test::Fixture;

TEST_F(EntrySupplierPickerTest, UsedAndBatchFormsAskTheSelectionRoute)
{
    // A numeric id on purpose: the state must turn 8 into the text "8".
    routeAnswer = json::object{{"supplier_id", 8}, {"supplier_name", "华强北"}};
    for (const char *path : {"/pages/inventory-entry/inventory-entry", "/pages/batch-entry/batch-entry",
                             "/pages/accessory-entry/accessory-entry"}) {
        // The window is the page's parent and owns it, so the loop deletes nothing itself.
        auto *page = new InventoryOperationPage(QString::fromUtf8(path), {}, window.get());
        runTask(EntrySupplierPicker::showSupplierPicker(page));
        EXPECT_EQ(page->state().selectedSupplierId, "8") << path;
        EXPECT_EQ(page->state().selectedSupplierName, "华强北") << path;
    }
    EXPECT_EQ(routeCalls, 3);
    // An empty title list shows that none of the three forms also opened the list picker.
    EXPECT_TRUE(pickerTitles.isEmpty());
}

TEST_F(EntrySupplierPickerTest, ProductEditPicksFromTheLoadedListOrSaysItIsEmpty)
{
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/product-edit/product-edit"), {}, window.get());
    // With both addresses answering an empty list, the first call below ends in the message and
    // not in a picker without rows.
    backend.on("GET", "/api/get-suppliers.php", TestBackend::json(R"({"success":true,"data":[]})"));
    backend.on("GET", "/api/get-available-suppliers.php", TestBackend::json(R"({"success":true,"data":[]})"));
    runTask(EntrySupplierPicker::showSupplierPicker(page));
    EXPECT_EQ(page->state().inlineMessage, "供应商数据为空，请稍后再试");
    EXPECT_TRUE(pickerTitles.isEmpty());

    // Filling the state directly gives the second call two suppliers, although the backend still
    // has none to send.
    page->state().supplierOptions = parseJson(std::string_view(R"([{"id": "1", "name": "甲"}, {"id": "2", "name": "乙", "notes": ""}])"))->as_array();
    runTask(EntrySupplierPicker::showSupplierPicker(page));
    // Exactly one title over both calls: the first, with no suppliers, added nothing.
    EXPECT_EQ(pickerTitles, QStringList({"选择供应商"}));
    EXPECT_EQ(page->state().selectedSupplierId, "2");
    EXPECT_EQ(page->state().selectedSupplierName, "乙");
    // Product edit did not ask the selection route in either call.
    EXPECT_EQ(routeCalls, 0);
}
