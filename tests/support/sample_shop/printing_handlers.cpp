// Printing: the repair order a repair label reads (any of the shop's, an added one too) and the print log of
// product labels.
#include "support/sample_shop/sample_shop_routes.h"

namespace {
namespace printing_handlers {

TestBackend::Response repairDetail(SampleShop &shop, const SampleCall &call)
{
    const std::string id = call.param("id");
    if (id.empty())
        return sample::failure("缺少维修单ID");
    const std::string store = call.param("store_id");
    if (!store.empty() && !shop.isOwnStore(store))
        return sample::ok(nullptr, "维修单不存在");
    for (const json::value &row : shop.repairs())
        if (row.is_object() && sample::text(row.get_object(), "id") == id)
            return sample::ok(row);
    return sample::ok(nullptr, "维修单不存在");
}

TestBackend::Response recordPrintLog(SampleShop &, const SampleCall &call)
{
    if (call.param("product_id").empty())
        return sample::failure("缺少商品ID");
    json::object logged;
    logged["product_id"] = call.param("product_id");
    logged["print_type"] = call.param("print_type");
    return sample::ok(logged, "已记录");
}

} // namespace printing_handlers
} // namespace

void installPrintingHandlers(SampleShopRoutes &routes)
{
    routes.read("/api/get-repair-detail.php", printing_handlers::repairDetail);
    routes.write("/api/record-print-log.php", printing_handlers::recordPrintLog);
}
