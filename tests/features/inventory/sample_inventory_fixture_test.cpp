// The sample shop's stock, as `make run` serves it: the inventory reader finds a full first page on the first
// try, and the phones carry IMEIs that any IMEI check accepts.
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/recognition/local_text_recognition.h"
#include "core/utils/json_value.h"
#include "features/inventory/inventory_service.h"
#include "support/async_test.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_backend.h"

#include <QSet>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

TEST(SampleInventoryFixture, ServesARealisticStockOfPhonesAndAccessories)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    TestBackend backend;
    installSampleShop(shop, backend);
    backend.start();
    // The short retry step keeps a retried request quick, so a failing first answer shows up in
    // the request count below and not as a long wait.
    ApiClient client{ApiClientLimits{.request = 20s, .transfer = 20s, .retryStep = 2ms}};
    client.setBaseUrlForTesting(backend.baseUrl());
    // The session only holds the user id; the store id is handed to each service call as an
    // argument.
    auto session = std::make_shared<MemorySessionSnapshot>();
    session->userIdValue = QStringLiteral("10001");
    client.setSessionSnapshotSource(session);
    InventoryService service(client);

    const json::object reply = runTask(service.fetchInventory(1, 20, QStringLiteral("available"),
                                                              QStringLiteral("store_user_10001"), QStringLiteral("10001")));
    // Without this count a load that succeeded on a retry would look the same, since its rows
    // would be just as good.
    EXPECT_EQ(backend.countTo("/api/get-inventory.php"), 1);
    const json::array rows = ResponseParser::extractList(json::value(reply), InventoryService::inventoryListKeys());
    // The request asked for page 1 with 20 rows, so exactly 20 means a full page. The check is
    // fatal because a short or empty list would let the loop pass while testing little.
    ASSERT_EQ(rows.size(), 20u);

    QSet<QString> ids;
    QSet<QString> types;
    QSet<QString> brands;
    for (const json::value &row : rows) {
        const QString id = firstNonEmptyText(row, {"id"});
        // Checked before the insert, so the second row with the same id fails and is named in the
        // message.
        EXPECT_FALSE(ids.contains(id)) << id.toStdString();
        ids.insert(id);
        const QString type = firstNonEmptyText(row, {"product_type"});
        types.insert(type);
        brands.insert(firstNonEmptyText(row, {"brand"}));
        EXPECT_FALSE(firstNonEmptyText(row, {"model"}).isEmpty());
        bool priced = false;
        EXPECT_GT(firstNonEmptyText(row, {"price"}).toDouble(&priced), 0);
        EXPECT_TRUE(priced);
        const QString imei = firstNonEmptyText(row, {"imei"});
        // Accessories must have no IMEI at all and skip the phone checks; new and used rows both
        // go on to the length and validity checks.
        if (type == QLatin1String("accessory")) {
            EXPECT_TRUE(imei.isEmpty());
            continue;
        }
        EXPECT_EQ(imei.size(), 15) << imei.toStdString();
        EXPECT_TRUE(LocalTextRecognition::isValidImei(imei)) << imei.toStdString();
    }
    // Set equality works both ways: the three types must all occur on this first page, and no
    // fourth may.
    EXPECT_EQ(types, (QSet<QString>{"new", "used", "accessory"}));
    EXPECT_GE(brands.size(), 6);

    // The category lists and facets answer with data as well.
    EXPECT_FALSE(ResponseParser::extractList(json::value(runTask(service.fetchCategoriesWithStock(
                                                 QStringLiteral("store_user_10001"), QStringLiteral("used"), {}))),
                                             {"categories"})
                     .empty());
    EXPECT_FALSE(runTask(service.fetchInventoryCategoryFacets(QStringLiteral("store_user_10001"),
                                                              QStringLiteral("used"), {}))
                     .empty());
}
