// The inventory reader against a real HTTP server: which store ids and status words it tries and in what
// order, when a reply counts as data, what each list request carries, and that failures stay quiet.
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "features/inventory/inventory_service.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {
namespace inventory_service_test {

const std::string inventoryPath = "/api/get-inventory.php";
const std::string operatorPath = "/api/get-products-by-operator.php";

// Bad JSON is reported without stopping the test, and the empty object keeps the caller from
// reading a missing value.
json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    return value && value->is_object() ? value->as_object() : json::object();
}

// The service runs with a real ApiClient against a local HTTP backend, so the tests judge it by
// the requests that arrive. The session belongs to user 12 with store_user_12; passing another
// store id to fetch() gives the service a second store to try.
class InventoryServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        // Storage must be ready before the login is saved. The same token and user id go into the
        // session snapshot below, so both sources describe one login.
        runTask(AppStorage::saveAuth(QStringLiteral("tok-1"), obj(R"({"id":12,"nickname":"店主"})"),
                                     QStringLiteral("boss")));
        backend.start();
        // The address is asked for after start(), when the backend is running.
        client.setBaseUrlForTesting(backend.baseUrl());
        auto session = std::make_shared<MemorySessionSnapshot>();
        session->tokenValue = QStringLiteral("tok-1");
        session->userIdValue = QStringLiteral("12");
        session->storeIdValue = QStringLiteral("store_user_12");
        client.setSessionSnapshotSource(session);
        // A fixed time makes the "t" value of a forced reload predictable.
        service.setClockForTesting([] { return qint64(1'700'000'000'123); });
    }
    void TearDown() override { AppStorage::resetForTesting(); }

    // The page size of 20 and user 12 are the same in every call, so a test states only what it
    // varies.
    json::object fetch(int page, const QString &status, const QString &storeId, InventoryFetchOptions options = {})
    {
        return runTask(service.fetchInventory(page, 20, status, storeId, QStringLiteral("12"), std::move(options)));
    }
    // (store_id, status) of every list request, in the order sent.
    std::vector<std::pair<std::string, std::string>> storeAttempts() const
    {
        // Retries by the client show up here as repeated pairs, so a full comparison suits only
        // tests in which no reply fails.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto &request : backend.requestsTo(inventoryPath))
            pairs.emplace_back(request.queryValue("store_id"), request.queryValue("status"));
        return pairs;
    }

    // Members are built in this order and destroyed in reverse: the service takes the client in
    // its constructor, and the backend outlives the client that talks to it.
    QTemporaryDir dir;
    TestBackend backend;
    // Failed reads are retried, and the 2 ms step keeps the tests with failing replies short.
    ApiClient client{ApiClientLimits{.request = 20s, .transfer = 20s, .retryStep = 2ms}};
    InventoryService service{client};
};

// A successful reply that still does not count as data, as it has no rows and a total of 0. It
// makes the service go on to its next try.
const char *emptyPage = R"({"success":true,"data":{"products":[],"total":0}})";

} // namespace inventory_service_test
// gtest pastes a fixture's name into its own names: the fixture is named without its namespace.
using inventory_service_test::InventoryServiceTest;
} // namespace

TEST_F(InventoryServiceTest, UnfilteredListTriesEveryStoreWithBothStatusWordsUntilOneHasRows)
{
    // Only the last of the four combinations has rows, so stopping early would return the empty
    // page and fail the comparison of the reply.
    backend.on("GET", inventory_service_test::inventoryPath, [](const TestBackend::Request &request) {
        if (request.queryValue("store_id") == "store_legacy_9" && request.queryValue("status") == "in_stock")
            return TestBackend::json(R"({"success":true,"data":{"products":[{"id":5,"model":"iPhone 13"}]}})");
        return TestBackend::json(inventory_service_test::emptyPage);
    });

    const json::object reply = fetch(1, QStringLiteral(" In_Stock "), QStringLiteral("store_legacy_9"));

    // The session's store comes before the one passed in, and "available" before "in_stock" for
    // each store. The caller's " In_Stock " does not change that order.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"store_user_12", "available"},
        {"store_user_12", "in_stock"},
        {"store_legacy_9", "available"},
        {"store_legacy_9", "in_stock"},
    };
    EXPECT_EQ(storeAttempts(), expected);
    EXPECT_EQ(toJsonText(reply), QStringLiteral(R"({"success":true,"data":{"products":[{"id":5,"model":"iPhone 13"}]}})"));
}

TEST_F(InventoryServiceTest, APositiveTotalCountsAsDataAndAZeroTotalDoesNot)
{
    // The store passed in is the session's own, so the two collapse into one and only the two
    // status words are left to try. One request means that the first reply was accepted as data.
    const struct {
        const char *reply;
        size_t requests; // unfiltered, one store: at most two tries
        bool data;
    } cases[] = {
        {R"({"success":true,"data":{"products":[],"total":"12"}})", 1, true},
        {R"({"success":true,"products":[],"total_count":" 3 "})", 1, true},
        {R"({"success":true,"data":{"list":[{"id":1}]}})", 1, true},
        {R"({"success":true,"data":{"products":[],"total":0}})", 2, false},
        {R"({"success":true,"data":{"products":[],"total":"0"}})", 2, false},
        {R"({"success":true,"data":{"products":[],"total":"lots"}})", 2, false},
    };
    // Rows count without any total, as in the "list" case. A total may also be text with blanks,
    // so " 3 " is positive, while "0" and "lots" lead to the second status word.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        backend.clearRequests();
        // The cases send the same request, so without this a page cached in one round could answer
        // the next.
        client.clearCache();
        backend.on("GET", inventory_service_test::inventoryPath, TestBackend::json(c.reply));
        const json::object reply = fetch(1, QStringLiteral("available"), QStringLiteral("store_user_12"));
        EXPECT_EQ(backend.countTo(inventory_service_test::inventoryPath), int(c.requests));
        // With no data anywhere the last reply is answered as it came.
        EXPECT_EQ(toJsonText(reply), toJsonText(inventory_service_test::obj(c.reply)));
    }
}

TEST_F(InventoryServiceTest, AStaffIdAsksOnlyTheOperatorEndpointOnce)
{
    backend.on("GET", inventory_service_test::operatorPath, TestBackend::json(inventory_service_test::emptyPage));

    // The padded id is sent as "7". The reply is an empty page, and still nothing else is asked:
    // with a staff id there is no second status word and no fall back to the store list.
    fetch(1, QStringLiteral("available"), QStringLiteral("store_user_12"), {.staffId = QStringLiteral(" 7 ")});

    ASSERT_EQ(backend.countTo(inventory_service_test::operatorPath), 1);
    EXPECT_EQ(backend.countTo(inventory_service_test::inventoryPath), 0);
    const auto sent = backend.requestsTo(inventory_service_test::operatorPath).front();
    EXPECT_EQ(sent.queryValue("user_id"), "12");
    EXPECT_EQ(sent.queryValue("operator_id"), "7");
    EXPECT_EQ(sent.queryValue("status"), "available");
    EXPECT_FALSE(sent.hasQuery("store_id"));

    // The word "all" means no staff filter, so the call goes back to the store list.
    backend.clearRequests();
    fetch(1, QStringLiteral("available"), QStringLiteral("store_user_12"), {.staffId = QStringLiteral("all")});
    EXPECT_EQ(backend.countTo(inventory_service_test::operatorPath), 0);
    EXPECT_GE(backend.countTo(inventory_service_test::inventoryPath), 1);
}

TEST_F(InventoryServiceTest, FailuresEverywhereGiveAnEmptyResultWithoutRaising)
{
    backend.on("GET", inventory_service_test::inventoryPath, TestBackend::json(R"({"success":false,"message":"boom"})", 500));

    json::object reply;
    // An empty object, without even a "success" field, tells the caller that no reply came at all.
    // That differs from an empty page, which is returned as it was received.
    EXPECT_NO_THROW(reply = fetch(1, QString(), QStringLiteral("store_legacy_9")));
    EXPECT_TRUE(reply.empty());
    // Both stores, both status words, each tried (the client retries a failed read on its own).
    EXPECT_EQ(storeAttempts().front(), std::make_pair(std::string("store_user_12"), std::string("available")));
    // Only the first and last attempts are compared, because the client's own retries add repeated
    // pairs between them.
    EXPECT_EQ(storeAttempts().back(), std::make_pair(std::string("store_legacy_9"), std::string("in_stock")));

    // A failure between two empty replies is skipped; the last reply that did come is answered.
    backend.clearRequests();
    client.clearCache();
    // The first try gets the empty page and the replies after it are 404. The answer must be that
    // first page, so a later failure may not wipe out a reply already received.
    backend.onSequence("GET", inventory_service_test::inventoryPath,
                       {TestBackend::json(inventory_service_test::emptyPage), TestBackend::json("{}", 404), TestBackend::json("{}", 404),
                        TestBackend::json("{}", 404)});
    reply = fetch(1, QString(), QStringLiteral("store_legacy_9"));
    EXPECT_EQ(toJsonText(reply), toJsonText(inventory_service_test::obj(inventory_service_test::emptyPage)));
}

// Each row is one call with the request it must produce. The store passed in differs from the
// session's store, so an unfiltered call makes 2 x 2 = 4 requests, while a filtered one makes a
// single request.
TEST_F(InventoryServiceTest, WhatEachListRequestCarries)
{
    const struct {
        const char *name;
        // Page 1 asks for the summary and later pages do not. With serverPaginationV2 off the
        // paging values are left out, except in the row for sold used phones, which still sends
        // page 3 with include_summary 0.
        int page;
        const char *status;
        // Category ids are cleaned before sending: "12, local_category:abc, ,15" becomes "12,15",
        // since blanks and local categories are dropped. A lone local category sends no id at all,
        // yet it still counts as a filter and limits the call to one request.
        InventoryFetchOptions options;
        // A filter counts even when it is not sent. A start date without an end and "unsettled" on
        // available stock are both left out of the query, and each still gives one request instead
        // of four. Virtual filters are sent but leave the call unfiltered.
        int requests; // unfiltered: two stores, two status words; filtered: one of each
        // Text is trimmed and lowered on the way: " SOLD " is sent as "sold" and " Unsettled " as
        // "unsettled". Virtual filters travel as compact JSON text.
        std::vector<std::pair<std::string, std::string>> has; // decoded query values
        // include_zero_stock_accessory belongs to available accessories only, so the sold rows
        // must lack it. The key "t" must be missing from an ordinary first page.
        std::vector<std::string> lacks;
    } cases[] = {
        {"first page", 1, "available", {}, 4,
         {{"supplier_id", "all"}, {"pagination_v2", "1"}, {"page", "1"}, {"limit", "20"}, {"include_summary", "1"},
          {"fields", "list"}},
         {"product_type", "category_id", "t", "search"}},
        {"page two", 2, "available", {}, 4, {{"include_summary", "0"}, {"page", "2"}}, {}},
        {"sold in any case", 1, " SOLD ", {}, 1, {{"status", "sold"}}, {"include_zero_stock_accessory"}},
        {"available accessories", 1, "available", {.productType = QStringLiteral("accessory")}, 1,
         {{"product_type", "accessory"}, {"include_zero_stock_accessory", "1"}}, {}},
        {"sold accessories", 1, "sold", {.productType = QStringLiteral("accessory")}, 1,
         {{"product_type", "accessory"}}, {"include_zero_stock_accessory"}},
        {"several categories", 1, "available",
         {.categoryId = QStringLiteral("multiple"), .categoryIds = QStringLiteral("12, local_category:abc, ,15")}, 1,
         {{"category_ids", "12,15"}}, {"category_id"}},
        {"local category", 1, "available", {.categoryId = QStringLiteral(" local_category:7 ")}, 1, {},
         {"category_id", "category_ids"}},
        {"one category", 1, "available", {.categoryId = QStringLiteral(" 31 ")}, 1, {{"category_id", "31"}}, {}},
        {"start without end", 1, "available", {.startDate = QStringLiteral("2026-01-01")}, 1, {},
         {"start_date", "end_date"}},
        {"both dates", 1, "sold",
         {.creditStatus = QStringLiteral(" Unsettled "), .endDate = QStringLiteral("2026-01-31"),
          .startDate = QStringLiteral("2026-01-01")},
         1, {{"start_date", "2026-01-01"}, {"end_date", "2026-01-31"}, {"credit_status", "unsettled"}}, {}},
        {"unsettled needs sold", 1, "available", {.creditStatus = QStringLiteral("unsettled")}, 1, {},
         {"credit_status"}},
        {"search", 1, "available", {.search = QStringLiteral("  iphone 13 ")}, 1, {}, {}},
        {"old paging with local filtering", 1, "available", {.serverPaginationV2 = false}, 4, {{"fields", "list"}},
         {"page", "limit", "include_summary", "pagination_v2"}},
        {"old paging, sold used phones", 3, "sold",
         {.productType = QStringLiteral("used"), .serverPaginationV2 = false}, 1,
         {{"page", "3"}, {"include_summary", "0"}}, {"pagination_v2"}},
        {"virtual filters", 1, "available",
         {.virtualCategoryFilters = json::array{json::object{{"brand", "Apple"}}}}, 4,
         {{"virtual_filters", R"([{"brand":"Apple"}])"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        // Some rows could produce a request that an earlier row already made, and a cached page
        // would then make the count too low.
        client.clearCache();
        backend.on("GET", inventory_service_test::inventoryPath, TestBackend::json(inventory_service_test::emptyPage));
        fetch(c.page, QString::fromUtf8(c.status), QStringLiteral("store_legacy_9"), c.options);
        const auto sent = backend.requestsTo(inventory_service_test::inventoryPath);
        ASSERT_EQ(int(sent.size()), c.requests);
        // This holds for the filtered rows as well: their single request goes to the session's
        // store and not to the one passed in.
        EXPECT_EQ(sent.front().queryValue("store_id"), "store_user_12");
        // Only the first request is examined; for unfiltered rows the later ones are covered by
        // the count alone.
        for (const auto &[key, value] : c.has)
            EXPECT_EQ(sent.front().queryValue(key), value) << key;
        for (const std::string &key : c.lacks)
            EXPECT_FALSE(sent.front().hasQuery(key)) << key;
    }
}

TEST_F(InventoryServiceTest, SearchSendsTheServerKeywordAndIsNeverCached)
{
    backend.on("GET", inventory_service_test::inventoryPath, TestBackend::json(inventory_service_test::emptyPage));
    // A search counts as a filter, so each call makes one request even though the page is empty.
    // Two equal calls must therefore give exactly two.
    fetch(1, QStringLiteral("available"), {}, {.search = QStringLiteral("  iPhone 13 ")});
    fetch(1, QStringLiteral("available"), {}, {.search = QStringLiteral("  iPhone 13 ")});
    const auto sent = backend.requestsTo(inventory_service_test::inventoryPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent.front().queryValue("search").empty());
    // The exact keyword is left open. It must not be empty, and the double blank in front of the
    // typed text must not reach the server.
    EXPECT_EQ(sent.front().queryValue("search").find("  "), std::string::npos);
}

TEST_F(InventoryServiceTest, PlainPagesAreCachedAndAForcedReloadBypassesTheCacheWithATimeStamp)
{
    // The reply has a row, so the first try ends the search and each uncached call costs exactly
    // one request. The counts below rely on that: 1 after two plain reads, 2 after the forced one,
    // 3 after the last.
    backend.on("GET", inventory_service_test::inventoryPath,
               TestBackend::json(R"({"success":true,"data":{"products":[{"id":1}],"total":1}})"));
    fetch(1, QStringLiteral("available"), {});
    fetch(1, QStringLiteral("available"), {});
    EXPECT_EQ(backend.countTo(inventory_service_test::inventoryPath), 1);

    fetch(1, QStringLiteral("available"), {}, {.forceRefresh = true});
    const auto sent = backend.requestsTo(inventory_service_test::inventoryPath);
    ASSERT_EQ(sent.size(), 2u);
    // The value is the fixture's fixed clock in milliseconds; only the forced request carries it.
    EXPECT_EQ(sent.back().queryValue("t"), "1700000000123");
    EXPECT_FALSE(sent.front().hasQuery("t"));

    // The forced reload dropped the cached page: the next plain read asks again.
    fetch(1, QStringLiteral("available"), {});
    EXPECT_EQ(backend.countTo(inventory_service_test::inventoryPath), 3);
}

TEST_F(InventoryServiceTest, FacetsAreAskedOnlyForOneProductTypeAndPassFailuresOn)
{
    const std::string facetsPath = "/api/get-inventory-category-facets.php";
    backend.on("GET", facetsPath, TestBackend::json(R"({"success":true,"data":{"facets":[{"id":3}]}})"));

    // "all" in any case, an unknown type and no type at all give an empty object without a
    // request.
    for (const QString &type : {QStringLiteral("all"), QStringLiteral(" ALL "), QStringLiteral("phones"), QString()}) {
        EXPECT_TRUE(runTask(service.fetchInventoryCategoryFacets(QStringLiteral("s1"), type, QStringLiteral("sold")))
                        .empty());
    }
    EXPECT_EQ(backend.countTo(facetsPath), 0);

    // The type is trimmed and lowered to "used" and the unknown status "x" falls back to
    // "available", but the store id goes out exactly as given, blanks included.
    const json::object reply = runTask(
        service.fetchInventoryCategoryFacets(QStringLiteral(" s1 "), QStringLiteral(" USED "), QStringLiteral("x")));
    EXPECT_EQ(toJsonText(reply), QStringLiteral(R"({"success":true,"data":{"facets":[{"id":3}]}})"));
    const auto sent = backend.requestsTo(facetsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].queryValue("store_id"), " s1 ");
    EXPECT_EQ(sent[0].queryValue("product_type"), "used");
    EXPECT_EQ(sent[0].queryValue("status"), "available");

    backend.on("GET", facetsPath, TestBackend::json(R"({"success":false,"message":"no"})", 403));
    // Unlike the list calls, facets let the ApiException through, so a caller has to handle it.
    // Store and type differ from the call answered above, so that answer cannot stand in for this
    // one.
    EXPECT_THROW(runTask(service.fetchInventoryCategoryFacets({}, QStringLiteral("new"), {})), ApiException);
}

TEST_F(InventoryServiceTest, CategoryListsFallBackAcrossStoresAndSwallowFailures)
{
    for (const std::string path : {"/api/get-categories-with-stock.php", "/api/get-available-categories.php"}) {
        SCOPED_TRACE(path);
        // The session's store, which is asked first, fails every time. A list can only come from
        // the second store, so a result proves both the fall back and that the failure was
        // swallowed.
        backend.on("GET", path, [](const TestBackend::Request &request) {
            if (request.queryValue("store_id") == "store_user_12")
                return TestBackend::json("{}", 500);
            return TestBackend::json(R"({"success":true,"data":{"categories":[{"id":1,"name":"苹果"}]}})");
        });
        // One closure for both service methods, so that the second call below repeats the first
        // with exactly the same arguments and can be answered from the cache.
        const auto call = [&] {
            return path == "/api/get-categories-with-stock.php"
                       ? runTask(service.fetchCategoriesWithStock(QStringLiteral("store_legacy_9"),
                                                                  QStringLiteral("New"), QStringLiteral("in_stock")))
                       : runTask(service.fetchAvailableCategories(QStringLiteral("store_legacy_9"),
                                                                  QStringLiteral("New"), QStringLiteral("in_stock")));
        };
        const json::object reply = call();
        EXPECT_EQ(ResponseParser::extractList(json::value(reply), {"categories"}).size(), 1u);
        const auto sent = backend.requestsTo(path);
        // Stops the test here when nothing was sent, because back() on an empty list is undefined.
        ASSERT_FALSE(sent.empty());
        // The last request is the one that brought the data. "New" went out as "new", and
        // "in_stock" as "available".
        EXPECT_EQ(sent.back().queryValue("store_id"), "store_legacy_9");
        EXPECT_EQ(sent.back().queryValue("product_type"), "new");
        EXPECT_EQ(sent.back().queryValue("status"), "available");

        // The answer with data is cached for a while: the same call asks that store no more.
        const auto askedLegacy = [&] {
            // Only requests to the store that answered are counted, so it does not matter whether
            // the failing store is asked again.
            int count = 0;
            for (const auto &request : backend.requestsTo(path))
                count += request.queryValue("store_id") == "store_legacy_9" ? 1 : 0;
            return count;
        };
        EXPECT_EQ(askedLegacy(), 1);
        call();
        EXPECT_EQ(askedLegacy(), 1);
    }
}
