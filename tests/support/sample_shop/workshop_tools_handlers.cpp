// The sample shop's warranty query (POST /api/warranty/query.php {identifier, type}). An IMEI of a phone in the
// shop answers with that phone's model, capacity and colour; any other IMEI or serial with a sample iPhone.
// Identifiers ending in "0000" are not found. The reply has the shape real warranty services give: a
// formatted message, the facts under data.data and the outside service's answer under raw.
#include "support/sample_shop/sample_shop_routes.h"

namespace {
namespace workshop_tools_handlers {

TestBackend::Response warrantyQuery(SampleShop &shop, const SampleCall &call)
{
    const std::string identifier = call.param("identifier");
    const std::string type = call.param("type");
    if (identifier.empty() || (type != "imei" && type != "serial"))
        return sample::failure("请输入正确的IMEI或序列号");
    if (identifier.size() >= 4 && identifier.compare(identifier.size() - 4, 4, "0000") == 0)
        return sample::failure("未查询到该设备的保修信息");
    std::string model = "iPhone 15 Pro";
    std::string capacity = "256GB";
    std::string color = "原色钛金属";
    if (type == "imei") {
        for (const json::value &value : shop.products()) {
            const json::object &product = value.as_object();
            if (sample::text(product, "imei") == identifier) {
                model = sample::text(product, "model");
                capacity = sample::text(product, "storage");
                color = sample::text(product, "color");
                break;
            }
        }
    }
    const std::string way = type == "imei" ? "IMEI" : "序列号";
    json::object facts;
    facts["model"] = model;
    facts["capacity"] = capacity;
    facts["color"] = color;
    facts[type == "imei" ? "imei" : "serial"] = identifier;
    json::object coverage;
    coverage["state"] = "保修中";
    coverage["endDate"] = "2026-10-01";
    json::object raw;
    raw["coverage"] = coverage;
    raw["activeDate"] = "2025-10-02";
    raw["appleCare"] = false;
    raw["checked_at"] = "2026-12-01 10:00";
    json::object inner;
    inner["data"] = facts;
    json::object reply;
    reply["success"] = true;
    reply["message"] = "查询成功";
    reply["formatted_message"] = "✅ 查询成功\n📱 设备信息\n查询方式：" + way + "\n" + way + "：" + identifier + "\n型号：" + model +
                                 "\n📋 设备状态\n激活锁：OFF\n网络锁：无锁";
    reply["data"] = inner;
    reply["raw"] = raw;
    return TestBackend::json(json::serialize(reply));
}

} // namespace workshop_tools_handlers
} // namespace

void installWorkshopToolsHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/warranty/query.php", workshop_tools_handlers::warrantyQuery);
}
