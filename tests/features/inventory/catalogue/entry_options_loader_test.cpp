// The stock-in option reads against the test backend: the tolerant list fetch, the stock facets, suppliers and
// the accessory main category.
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "support/widget_fixture.h"

namespace {
namespace entry_options_loader_test {

// Starts each test with an empty option cache and a stored login, and offers helpers to build list
// answers and to count the requests a loader sent.
class Fixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        EntryOptionCache::instance().clearForTesting();
        storeBoss();
    }

    // Returns copies in the order the backend recorded them, counted from the start of the test.
    // Counts taken after a second fetch therefore include the first one.
    std::vector<TestBackend::Request> requestsTo(const std::string &path) const
    {
        std::vector<TestBackend::Request> out;
        for (const TestBackend::Request &request : backend.requests())
            if (request.path == path)
                out.push_back(request);
        return out;
    }

    // The rows must be a JSON array in text form; they are placed under data.list, one of the
    // places the loaders look for rows.
    static TestBackend::Response list(const std::string &rows)
    {
        return TestBackend::json(R"({"success":true,"data":{"list":)" + rows + "}}");
    }

    // The used facet lists category 12 twice, with different field names for the id and the count,
    // so its counts must be added: 3 + 2 = 5. Other product types get an empty but successful
    // answer.
    void serveFacets(bool usedFails = false)
    {
        // The flag is captured by value because the handler runs long after this function has
        // returned.
        backend.on("GET", "/api/get-inventory-category-facets.php", [usedFails](const TestBackend::Request &request) {
            if (request.queryValue("product_type") == "used")
                return usedFails ? TestBackend::json(R"({"success":false,"message":"down"})")
                                 : list(R"([{"category_id": 12, "stock_count": "3"}, {"id": 12, "quantity": 2}])");
            return list("[]");
        });
    }
};

} // namespace entry_options_loader_test
} // namespace

using EntryOptionsLoaderTest = entry_options_loader_test::Fixture;

TEST_F(EntryOptionsLoaderTest, TolerantFetchTriesEachDistinctVariantUntilOneHasRows)
{
    // The first variant succeeds without rows, so the loader has to go on. The second has one real
    // row and one empty object.
    backend.onSequence("GET", "/api/get-categories.php", {list("[]"), list(R"([{"id": 1, "name": "苹果"}, {}])")});
    json::object base{{"store_id", "store_user_12"}, {"user_id", "12"}};
    const EntryOptionRows found = runTask(EntryOptionsLoader::fetchOptionMaps(
        {QStringLiteral("/api/get-categories.php")}, {"categories", "list"}, base));
    // The empty object is dropped, which leaves one row.
    EXPECT_EQ(found.rows.size(), 1u);
    EXPECT_TRUE(found.anySucceeded);
    const auto reads = requestsTo("/api/get-categories.php");
    // Two requests and no more: the search stops at the first variant that delivers a row.
    ASSERT_EQ(reads.size(), 2u);

    // Always empty: base, {store_id}, {user_id}, {store_id, userId}; the fourth variant repeats the base.
    backend.on("GET", "/api/get-suppliers.php", list("[]"));
    const EntryOptionRows none = runTask(EntryOptionsLoader::fetchOptionMaps(
        {QStringLiteral("/api/get-suppliers.php")}, {"list"}, base));
    EXPECT_TRUE(none.rows.empty());
    // An empty answer is still a success. Callers need this to tell "there is nothing" from "the
    // read failed".
    EXPECT_TRUE(none.anySucceeded);
    EXPECT_EQ(requestsTo("/api/get-suppliers.php").size(), 4u);

    backend.on("GET", "/api/get-available-suppliers.php", TestBackend::json(R"({"success":false})"));
    const EntryOptionRows failed = runTask(EntryOptionsLoader::fetchOptionMaps(
        {QStringLiteral("/api/get-available-suppliers.php")}, {"list"}, base, true));
    // A refused answer doesn't count as a success and comes back as a flag, so runTask returns
    // normally here.
    EXPECT_FALSE(failed.anySucceeded);
}

TEST_F(EntryOptionsLoaderTest, FacetCountsAddUpAndWithStockIsOnlyAskedWhenAFacetFailed)
{
    backend.on("GET", "/api/get-categories.php",
               list(R"([{"id": 1, "name": "苹果二手", "children": [{"id": 12, "name": "iPhone 13", "product_count": 1},
                                                             {"id": 13, "name": "iPhone 14", "product_count": 4}]}])"));
    backend.on("GET", "/api/get-categories-with-stock.php", list(R"([{"id": 13, "count": 9}])"));
    serveFacets();
    const EntryOptionRows rows = runTask(EntryOptionsLoader::fetchEntryCategories(
        false, QStringLiteral("store_user_12"), QStringLiteral("12"), QStringLiteral("used")));
    ASSERT_EQ(rows.rows.size(), 1u);
    const json::array &children = rows.rows[0].as_object().at("children").as_array();
    // The facet's sum of 5 replaces the delivered 1; it is not added to it, which would give 6.
    EXPECT_EQ(children[0].as_object().at("product_count").as_int64(), 5);
    EXPECT_EQ(children[1].as_object().at("product_count").as_int64(), 4); // not in the facet: as delivered
    // With the facets answered, the slower path through the stock list isn't needed and must not
    // cost a request.
    EXPECT_TRUE(requestsTo("/api/get-categories-with-stock.php").empty());
    EXPECT_EQ(requestsTo("/api/get-inventory-category-facets.php").size(), 3u);

    ApiClient::instance().clearCache(); // no stale copy may stand in for the failed facet
    // Registers the handler again, so that the used facet now fails while the other product types
    // still answer.
    serveFacets(true);
    const EntryOptionRows fallback = runTask(EntryOptionsLoader::fetchEntryCategories(
        true, QStringLiteral("store_user_12"), QStringLiteral("12"), QStringLiteral("used")));
    const json::array &merged = fallback.rows[0].as_object().at("children").as_array();
    // The stock list's 9 takes the place of the delivered 4, the same replacement rule as for
    // facet counts.
    EXPECT_EQ(merged[1].as_object().at("product_count").as_int64(), 9);
    EXPECT_FALSE(requestsTo("/api/get-categories-with-stock.php").empty());
}

TEST(EntryOptionsLoader, CountValuesAndSupplierOptions)
{
    const auto row = [](std::string_view text) { return parseJson(text)->as_object(); };
    // A blank first field is passed over and the next one is read. Text with decimals is accepted,
    // so the result is a floating-point number.
    EXPECT_EQ(EntryOptionsLoader::countValue(row(R"({"product_count": " ", "stock_count": "3.5"})")), 3.5);
    EXPECT_EQ(EntryOptionsLoader::countValue(row(R"({"product_count": null, "source_rows": 2})")), 2.0);
    // Text that isn't a number gives no value at all, which callers can tell apart from a count of
    // 0.
    EXPECT_FALSE(EntryOptionsLoader::countValue(row(R"({"count": "many"})")));

    // Five rows shrink to one: the first is dropped for its id "all", the second for its name
    // meaning all suppliers, the fourth because id 8 was already seen, and the last because it has
    // no name.
    const json::array options = EntryOptionsLoader::normalizeSupplierOptions(parseJson(std::string_view(R"([
        {"id": "all", "name": "全部"}, {"id": 5, "name": "全部供应商"},
        {"supplier_id": 8, "supplier_name": "A", "remark": "r"}, {"id": 8, "name": "B"}, {"id": 9}])"))->as_array());
    ASSERT_EQ(options.size(), 1u);
    // The surviving row has uniform field names: the numeric supplier_id becomes the text id "8",
    // and remark becomes notes.
    EXPECT_EQ(options[0].as_object(), row(R"({"id": "8", "name": "A", "notes": "r"})"));
}

TEST_F(EntryOptionsLoaderTest, AccessoryRootIsCreatedOnlyAfterAReadThatFoundNone)
{
    auto *page = new InventoryOperationPage(QStringLiteral("/pages/accessory-entry/accessory-entry"), {}, window.get());
    serveFacets();
    // A failed read says nothing about whether the category exists. Creating one at this point
    // could add a second root, so the loader must return an empty id and send no POST.
    backend.on("GET", "/api/get-categories.php", TestBackend::json(R"({"success":false,"message":"timeout"})"));
    backend.on("POST", "/api/add-category.php", TestBackend::json(R"({"success":true,"data":{"id":77}})"));
    EXPECT_EQ(runTask(EntryOptionsLoader::ensureAccessoryMainCategory(page, QStringLiteral("store_user_12"))), "");
    EXPECT_TRUE(requestsTo("/api/add-category.php").empty());

    // The first read succeeds without an accessory category, which permits the creation. The
    // second, after the POST, contains the new row with id 77.
    backend.onSequence("GET", "/api/get-categories.php",
                       {list(R"([{"id": 1, "name": "苹果二手", "children": []}])"),
                        list(R"([{"id": 1, "name": "苹果二手"}, {"id": 77, "name": "手机配件", "is_accessory": 1}])")});
    EXPECT_EQ(runTask(EntryOptionsLoader::ensureAccessoryMainCategory(page, QStringLiteral("store_user_12"))), "77");
    const auto posts = requestsTo("/api/add-category.php");
    // Exactly one creation across both calls, since the first call stopped at the failed read.
    ASSERT_EQ(posts.size(), 1u);
    const json::object body = parseJson(posts[0].body)->as_object();
    EXPECT_EQ(body.at("name").as_string(), "手机配件");
    // Compared as text, so the flags may be sent as numbers or as strings.
    EXPECT_EQ(valueText(body.at("is_accessory")), "1");
    EXPECT_EQ(valueText(body.at("for_new_phone")), "0");
    EXPECT_EQ(body.at("entry_type").as_string(), "accessory");
}
