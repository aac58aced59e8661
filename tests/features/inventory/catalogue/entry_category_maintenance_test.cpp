// Category maintenance against the test backend: the guard for a model without a brand, the add bodies of the
// three stock-in routes, and the focus after a new brand.
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/widget_fixture.h"

namespace {
namespace entry_category_maintenance_test {

class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        EntryOptionCache::instance().clearForTesting();
        storeBoss();
        EntryCategoryMaintenance::setPromptsForTesting(
            [this](InventoryOperationPage &, const EntryTextPrompt &prompt) -> std::optional<QString> {
                prompts.push_back(prompt.title);
                return answer;
            },
            [](InventoryOperationPage &, const QString &) { return true; });
        backend.on("GET", "/api/get-inventory-category-facets.php", TestBackend::json(R"({"success":true,"data":[]})"));
    }

    InventoryOperationPage *open(const char *path, RouteQuery query = {})
    {
        return new InventoryOperationPage(QString::fromUtf8(path), std::move(query), window.get());
    }

    json::object lastBody(const std::string &path) const
    {
        json::object body;
        for (const TestBackend::Request &request : backend.requests())
            if (request.path == path)
                body = parseJson(request.body)->as_object();
        return body;
    }

    std::vector<QString> prompts;
    std::optional<QString> answer = QStringLiteral("新型号");
};

} // namespace entry_category_maintenance_test
} // namespace

using EntryCategoryMaintenanceTest = entry_category_maintenance_test::Fixture;

TEST_F(EntryCategoryMaintenanceTest, AModelNeedsABrandOnTheUsedRoute)
{
    InventoryOperationPage *page = open("/pages/inventory-entry/inventory-entry", {{"type", "used"}});
    runTask(EntryCategoryMaintenance::showCategoryDialog(page, false));
    EXPECT_EQ(page->state().inlineMessage, "请先选择品牌");
    EXPECT_TRUE(prompts.empty());
}

TEST_F(EntryCategoryMaintenanceTest, NewModelBodiesFollowTheRoute)
{
    backend.on("POST", "/api/add-category.php", TestBackend::json(R"({"success":true,"data":{"id":501}})"));
    backend.on("GET", "/api/get-categories.php",
               TestBackend::json(R"({"success":true,"data":[{"id":7,"name":"苹果","for_new_phone":1,"children":[]},
                                                         {"id":9,"name":"手机配件","is_accessory":1,"children":[]}]})"));
    InventoryOperationPage *batch = open("/pages/batch-entry/batch-entry");
    batch->state().selectedBrandId = QStringLiteral("7");
    batch->state().selectedBrandName = QStringLiteral("苹果");
    runTask(EntryCategoryMaintenance::showCategoryDialog(batch, false));
    json::object body = lastBody("/api/add-category.php");
    EXPECT_EQ(body.at("parent_id").as_string(), "7");
    EXPECT_EQ(valueText(body.at("for_new_phone")), "1");
    EXPECT_FALSE(body.contains("is_accessory"));
    EXPECT_EQ(prompts.back(), "添加型号");

    InventoryOperationPage *accessory = open("/pages/accessory-entry/accessory-entry");
    accessory->state().selectedBrandId = QStringLiteral("9");
    runTask(EntryCategoryMaintenance::showCategoryDialog(accessory, false));
    body = lastBody("/api/add-category.php");
    EXPECT_EQ(valueText(body.at("for_new_phone")), "0");
    EXPECT_EQ(valueText(body.at("is_accessory")), "1");
    EXPECT_EQ(body.at("entry_type").as_string(), "accessory");
    EXPECT_EQ(body.at("name").as_string(), "新型号");
}

TEST_F(EntryCategoryMaintenanceTest, ANewBrandBecomesActiveAndClearsTheSearch)
{
    backend.on("POST", "/api/add-category.php", TestBackend::json(R"({"success":true,"data":{"data":{"id":88}}})"));
    backend.on("GET", "/api/get-categories.php",
               TestBackend::json(R"({"success":true,"data":[{"id":1,"name":"苹果","children":[]},{"id":88,"name":"新牌子","children":[]}]})"));
    InventoryOperationPage *page = open("/pages/inventory-entry/inventory-entry", {{"type", "used"}});
    InventoryOperationState &s = page->state();
    s.categoryKeyword = QStringLiteral("苹");
    s.categorySearch->setText(QStringLiteral("苹"));
    answer = QStringLiteral("新牌子");
    runTask(EntryCategoryMaintenance::showCategoryDialog(page, true));
    EXPECT_FALSE(lastBody("/api/add-category.php").contains("parent_id"));
    EXPECT_EQ(s.selectedBrandId, "88");
    EXPECT_EQ(s.selectedBrandName, "新牌子");
    EXPECT_TRUE(s.categoryKeyword.isEmpty());
    EXPECT_TRUE(s.categorySearch->text().isEmpty());
    EXPECT_EQ(s.inlineMessage, "分类保存成功");
}
