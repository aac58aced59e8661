/*
 * Requests one inventory page over the API client, with paging and filters as query values, and
 * returns the reply object unchanged.
 */
#include "features/inventory/data/inventory_service_stub.h"

#include "core/network/api_client.h"
#include "core/utils/json_value.h"

QCoro::Task<boost::json::object> InventoryService::fetchInventory(int page, int pageSize, QString status,
                                                                  QString storeId, QString userId)
{
    ApiGetOptions options;
    options.query["page"] = page;
    options.query["limit"] = pageSize;
    // Empty filters are put into the query as well; the caller's blank text is not left out here.
    options.query["status"] = toJsonString(status);
    options.query["store_id"] = toJsonString(storeId);
    options.query["user_id"] = toJsonString(userId);
    options.cacheTtl = std::chrono::seconds(10);
    co_return co_await m_client->get(QStringLiteral("/api/get-inventory.php"), std::move(options));
}
