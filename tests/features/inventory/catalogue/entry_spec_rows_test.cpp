// Choosing a category and its attribute rows: order, the repair-status row, stale replies, the trail and adding a spec;
// the parent's and the model's own rows merged, the form reset by another model, and an edited accessory's rows
// carrying its stored values.
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/widget_fixture.h"

namespace {
namespace entry_spec_rows_test {

// Follows a chosen category from the backend's reply to the rows of the form, and a new attribute
// from the form back to the backend. Sorting, the order value and the accessory rows are checked
// as plain functions on JSON. Loading, choosing a category and adding an attribute run as tasks on
// a used-entry page with stubbed replies, and their results are read from the page's state. Since
// that state outlives a single load, the tests also cover what a late reply, a repeated choice or
// a different model may change in it.
QStringList names(const json::array &rows)
{
    QStringList out;
    for (const json::value &row : rows)
        out << valueText(row.as_object().if_contains("name"));
    return out;
}

class Fixture : public WidgetFixture
{
protected:
    InventoryOperationPage *usedEntry()
    {
        return new InventoryOperationPage(QStringLiteral("/pages/inventory-entry/inventory-entry"),
                                          RouteQuery{{QStringLiteral("type"), QStringLiteral("used")}}, window.get());
    }

    // The rows text is pasted into the reply as it stands, so it must be a valid JSON array. The
    // delay lets one reply arrive after another that was asked for later.
    static TestBackend::Response specs(const std::string &rows, int delayMs = 0)
    {
        TestBackend::Response response = TestBackend::json(R"({"success":true,"data":)" + rows + "}");
        response.delayMs = delayMs;
        return response;
    }
};

} // namespace entry_spec_rows_test
} // namespace

using entry_spec_rows_test::names;
using EntrySpecRowsTest = entry_spec_rows_test::Fixture;

// The field outranks the given order: 序列号 has the lowest sort_order, 1, yet ends up last, and 型号
// comes first with no order at all.
TEST(EntrySpecRows, OrderByFieldThenStableOrderThenPosition)
{
    const json::array rows = parseJson(std::string_view(R"([{"id": 1, "name": "备注"}, {"id": 2, "name": "颜色", "sort_order": 5},
        {"id": 3, "name": "型号"}, {"id": 4, "name": "序列号", "sort_order": 1}, {"id": 5, "name": "内存"}])"))->as_array();
    const json::array sorted = EntrySpecRows::sortedCategorySpecs(rows);
    EXPECT_EQ(names(sorted), QStringList({"型号", "颜色", "内存", "备注", "序列号"}));
    // The display order is written as consecutive numbers from 0, here 0 to 4, whatever sort_order
    // held.
    for (int k = 0; k < int(sorted.size()); ++k)
        EXPECT_EQ(sorted[std::size_t(k)].as_object().at("__displayOrder").as_int64(), k);
    // Ordering again keeps the order (the written display order wins over sort_order).
    EXPECT_EQ(names(EntrySpecRows::sortedCategorySpecs(sorted)), names(sorted));
    // With both keys present the answer is 7, taken from order, and not 3 from sort_order or the 9
    // passed in. Numbers given as text are accepted.
    EXPECT_EQ(EntrySpecRows::stableOrder(parseJson(std::string_view(R"({"sort_order": "3.0", "order": "7"})"))->as_object(), 9), 7);
}

TEST_F(EntrySpecRowsTest, UsedEntryGetsRepairStatusAndStaleRepliesAreDropped)
{
    storeBoss();
    InventoryOperationPage *page = usedEntry();
    backend.on("GET", "/api/get-specs.php", [](const TestBackend::Request &request) {
        // A's reply is held back 400 ms while B's has no delay, so A's arrives when B's rows are
        // already in place.
        if (request.queryValue("category_id") == "A")
            return specs(R"([{"id": 1, "name": "来自A"}])", 400);
        return specs(R"([{"id": 2, "name": "颜色"}])");
    });
    // A is started but not awaited, then B runs to its end. Awaiting A afterwards makes sure its
    // late reply has been handled before the state is checked.
    auto first = EntrySpecRows::loadCategorySpecs(page, QStringLiteral("A"));
    runTask(EntrySpecRows::loadCategorySpecs(page, QStringLiteral("B")));
    runTask(std::move(first));
    const InventoryOperationState &s = page->state();
    // 来自A is absent because a newer load had begun. 维修状态 is in neither reply: the used form adds
    // it itself.
    EXPECT_EQ(names(s.specRows), QStringList({"颜色", "维修状态"}));
    EXPECT_TRUE(s.specsLoaded);
    // The late reply must not leave the loading flag set or undo the finished state of B.
    EXPECT_FALSE(s.specsLoading);
}

TEST_F(EntrySpecRowsTest, FailedOrImpossibleLoadsLeaveTheFailedState)
{
    InventoryOperationPage *page = usedEntry();
    // Two spaces count as no category. The load still has to end in the failed state, so the form
    // does not go on waiting.
    runTask(EntrySpecRows::loadCategorySpecs(page, QStringLiteral("  ")));
    EXPECT_TRUE(page->state().specsLoadFailed);

    storeBoss();
    backend.on("GET", "/api/get-specs.php", TestBackend::json(R"({"success":false,"message":"坏了"})"));
    runTask(EntrySpecRows::loadCategorySpecs(page, QStringLiteral("B")));
    EXPECT_TRUE(page->state().specsLoadFailed);
    EXPECT_FALSE(page->state().specsLoaded);
    // Only the start of the message is pinned, which leaves the rest of its wording free.
    EXPECT_TRUE(page->state().inlineMessage.startsWith(QStringLiteral("规格加载")));
}

// The trail is read with nothing chosen and again with brand and model set. Then one attribute is
// refused because its name exists and another is added.
TEST_F(EntrySpecRowsTest, TrailAndAddingASpec)
{
    storeBoss();
    InventoryOperationPage *page = usedEntry();
    InventoryOperationState &s = page->state();
    EXPECT_EQ(EntrySpecRows::categoryTrail(s), "未选择分类");
    s.selectedBrandId = QStringLiteral("201");
    s.selectedBrandName = QStringLiteral("苹果二手");
    s.selectedCategoryId = QStringLiteral("2011");
    s.selectedCategoryName = QStringLiteral("iPhone 13 Pro");
    EXPECT_EQ(EntrySpecRows::categoryTrail(s), "苹果二手 > iPhone 13 Pro");
    s.specRows = parseJson(std::string_view(R"([{"id": 2, "name": "颜色"}])"))->as_array();

    runTask(EntrySpecRows::saveEntrySpec(page, QStringLiteral("颜色")));
    EXPECT_EQ(s.inlineMessage, "规格已存在");

    // The new id sits two levels down, in data.data.spec_id. It has to be found there, since the
    // row added to the form carries it as its id.
    backend.on("POST", "/api/add-spec.php", TestBackend::json(R"({"success":true,"data":{"data":{"spec_id":55}}})"));
    runTask(EntrySpecRows::saveEntrySpec(page, QStringLiteral("网络")));
    // Stops the test here if the row was not added, because the next line reads index 1.
    ASSERT_EQ(s.specRows.size(), 2u);
    EXPECT_EQ(valueText(s.specRows[1].as_object().at("id")), "55");
    EXPECT_EQ(s.inlineMessage, "规格保存成功");
    // On the used route a new spec goes to the brand, so every model of it has the field.
    const json::object body = parseJson(backend.requests().back().body)->as_object();
    EXPECT_EQ(body.at("category_id").as_string(), "201");
    EXPECT_EQ(body.at("name").as_string(), "网络");
}

// The accessory rows are built from the configured ones, and the stored product fills in their
// values. The rows are the same in each case, even when nothing is stored.
TEST(EntrySpecRows, AnEditedAccessorysRowsCarryItsStoredValues)
{
    // The category's configured rows (the model's own "材质" and the kind's "规格", "颜色" and the applicable model).
    const json::array configured = parseJson(std::string_view(
        R"([{"id":"961","name":"材质","sourceCategoryId":"3014"},{"id":"921","name":"规格","sourceCategoryId":"301"},
            {"id":"930","name":"适用机型"},{"id":"922","name":"颜色"}])"))->as_array();
    struct Case {
        const char *title;
        const char *product;
        QStringList values; // 材质, 规格, 颜色
    };
    // custom_specs comes as JSON text in the first case and as an object in the second. Labels
    // match despite stray spaces, so "规 格" fills 规格 with 1m and "颜色 " fills 颜色 with 透明. A row
    // without a stored pair reads as empty.
    const std::vector<Case> cases = {
        {"stored pairs", R"({"model":"华为 Mate 60","custom_specs":"{\"材质\":\"TPU\",\"规格\":\"6.69英寸\"}"})",
         {"TPU", "6.69英寸", ""}},
        {"pairs under labels of the same field", R"({"custom_specs":{"颜色 ":"透明","规 格":"1m"}})", {"", "1m", "透明"}},
        {"nothing stored", R"({"model":"华为 Mate 60"})", {"", "", ""}},
    };
    for (const Case &c : cases) {
        const json::array rows =
            EntrySpecRows::buildAccessoryEditableSpecs(parseJson(std::string_view(c.product))->as_object(), configured,
                                                       QStringLiteral("3014"));
        EXPECT_EQ(names(rows), QStringList({"材质", "规格", "颜色"})) << c.title; // the applicable model is no row
        QStringList values;
        for (const json::value &row : rows)
            values << valueText(row.as_object().if_contains("initialValue"));
        EXPECT_EQ(values, c.values) << c.title;
        QStringList sources;
        for (const json::value &row : rows)
            sources << valueText(row.as_object().if_contains("sourceCategoryId"));
        // 材质 and 规格 keep the category they came with. 颜色 has none in the configured list and takes
        // the 3014 passed to the call.
        EXPECT_EQ(sources, QStringList({"3014", "301", "3014"})) << c.title;
    }
}

// Chooses model 21, then 21 again, then 22, all under brand 20. The first choice tests the merge,
// the second that a reload keeps input, and the third that the form is cleared.
TEST_F(EntrySpecRowsTest, ParentAndOwnRowsMergeAndAnotherModelResetsTheForm)
{
    storeBoss();
    InventoryOperationPage *page = usedEntry();
    InventoryOperationState &s = page->state();
    backend.on("GET", "/api/get-specs.php", [](const TestBackend::Request &request) {
        TestBackend::Response response = TestBackend::json(
            R"({"success":true,"parent_category_id":"20","data":[{"id":"o1","name":"颜色","placeholder":"本机型"},)"
            R"({"id":"o2","name":"序列号"}],"parent_data":[{"id":"p1","name":"内存"},{"id":"p2","name":"颜色"},)"
            R"({"id":"p3","name":"网络"}]})");
        // Category 22 has a single row and no parent rows. Any other category gets the full reply
        // above.
        if (request.queryValue("category_id") == "22")
            response = TestBackend::json(R"({"success":true,"data":[{"id":"q1","name":"颜色"}],"parent_data":[]})");
        return response;
    });
    const json::object brand = parseJson(std::string_view(R"({"id":"20","name":"苹果二手"})"))->as_object();
    const json::object first = parseJson(std::string_view(R"({"id":"21","name":"iPhone 13"})"))->as_object();
    runTask(EntrySpecRows::selectEntryCategory(page, brand, first));
    ASSERT_TRUE(s.specsLoaded);
    // One colour row, the model's own; the parent's other rows stay.
    EXPECT_EQ(names(s.specRows), QStringList({"颜色", "内存", "网络", "维修状态", "序列号"}));
    EXPECT_EQ(valueText(s.specRows[0].as_object().at("id")), "o1");
    // No row in the reply names its category. The model's own rows take the requested id, 21, and
    // the parent's rows take parent_category_id, 20, so a later change can be sent to the right
    // one.
    EXPECT_EQ(valueText(s.specRows[0].as_object().at("sourceCategoryId")), "21");
    EXPECT_EQ(valueText(s.specRows[1].as_object().at("sourceCategoryId")), "20");
    // Choosing the category also moves the form on to step 2 and fills in the model's name as the
    // product name.
    EXPECT_EQ(s.entryStep, 2);
    EXPECT_EQ(s.name->text(), "iPhone 13");

    // The same model again keeps what was typed; another model starts the form afresh.
    s.specControllerFor(QStringLiteral("o1"))->setText(QStringLiteral("远峰蓝"));
    // The fixed fields are filled as well as the attribute row, because a reset has to clear both
    // kinds.
    s.imei->setText(QStringLiteral("356789012345678"));
    s.costPrice->setText(QStringLiteral("3000"));
    runTask(EntrySpecRows::selectEntryCategory(page, brand, first));
    EXPECT_EQ(s.specControllerFor(QStringLiteral("o1"))->text(), "远峰蓝");
    EXPECT_EQ(s.imei->text(), "356789012345678");
    runTask(EntrySpecRows::selectEntryCategory(page, brand,
                                               parseJson(std::string_view(R"({"id":"22","name":""})"))->as_object()));
    // 内存 and 网络 came from the parent's rows for model 21 and must not linger. 维修状态 is added again.
    EXPECT_EQ(names(s.specRows), QStringList({"颜色", "维修状态"}));
    EXPECT_EQ(s.specControllerFor(QStringLiteral("q1"))->text(), "");
    EXPECT_EQ(s.color->text(), "");
    EXPECT_EQ(s.imei->text(), "");
    EXPECT_EQ(s.costPrice->text(), "");
    // The fresh value of the quantity is 1, while the other fields start empty.
    EXPECT_EQ(s.quantity->text(), "1");
    EXPECT_EQ(s.name->text(), "手机商品"); // a model without a name
}
