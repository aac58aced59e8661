// Repairs and trade-ins: the shop's 30 repair orders (SampleShop::repairs) and 20 trade-in records made at the
// first request; an added order or record goes to the top of its list for the rest of the run. Anyone signed in may add a repair; a trade-in needs the stock-in right. The home
// page's repair counts are counted from the same orders.
#include "support/sample_shop/sample_shop_routes.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <memory>

namespace {
namespace workshop_handlers {

struct Workshop {
    bool made = false;
    json::array recycles;
    std::int64_t lastRepairId = 0;
    std::int64_t lastRecycleId = 0;
};

const char *const kItems[] = {"iPhone 11 64G 黑色", "华为 nova 9 128G", "小米 11 256G", "旧平板 iPad 2019",
                              "OPPO A96 128G", "iPhone XR 128G 白色", "vivo S15 256G", "三星 S21 128G"};
const char *const kSellers[] = {"孙立", "马超", "朱丽", "胡斌", "郭芳", "林涛", "何敏", "高峰"};

// Made at the first request, when the shop is at hand; the repair orders themselves are the shop's.
Workshop &workshopOf(Workshop &workshop, const SampleShop &shop)
{
    if (workshop.made)
        return workshop;
    workshop.made = true;
    for (const json::value &repair : shop.repairs())
        workshop.lastRepairId = std::max(workshop.lastRepairId, sample::integer(repair.as_object(), "id").value_or(0));
    for (int i = 0; i < 20; ++i) {
        json::object record;
        record["id"] = 770001 + i;
        record["store_id"] = shop.storeId();
        record["item_name"] = kItems[i % 8];
        record["real_name"] = kSellers[(i * 3) % 8];
        record["phone"] = "137" + std::to_string(20000000 + i * 4513);
        record["price"] = sample::money(300 + (i * 173) % 2500);
        record["notes"] = i % 4 == 0 ? "屏幕有划痕" : (i % 4 == 2 ? "配件齐全，带原装盒" : "");
        record["created_at"] = sample::dayTime(i, 10 + i % 8, (i * 7) % 60);
        workshop.recycles.push_back(std::move(record));
    }
    workshop.lastRecycleId = 770000 + 20;
    return workshop;
}

// A list of the shop's own store (another store's id gives no rows).
TestBackend::Response list(SampleShop &shop, const SampleCall &call, const json::array &rows, const char *key)
{
    const std::string store = call.param("store_id");
    const json::array shown = !store.empty() && !shop.isOwnStore(store) ? json::array() : rows;
    json::object data;
    data["total"] = std::int64_t(shown.size());
    data[key] = shown;
    return sample::ok(std::move(data));
}

// "WX", the day and the day's order number, three digits at least: one past the highest number of the day, so
// numbers never repeat within a day however many orders it has.
std::string nextRepairNumber(const SampleShop &shop)
{
    const std::string prefix = "WX" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString();
    long long highest = 0;
    for (const json::value &repair : shop.repairs()) {
        const std::string number = sample::text(repair.as_object(), "repair_no");
        if (number.size() <= prefix.size() || number.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool ok = false;
        const long long sequence = QString::fromStdString(number.substr(prefix.size())).toLongLong(&ok);
        if (ok && sequence > highest)
            highest = sequence;
    }
    return prefix + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0')).toStdString();
}

TestBackend::Response addRepair(SampleShop &shop, Workshop &workshop, const SampleCall &call)
{
    if (call.param("device_model").empty() || call.param("fault_desc").empty())
        return sample::failure("请填写设备型号和故障描述");
    const std::int64_t id = ++workshop.lastRepairId;
    json::object repair;
    repair["id"] = id;
    repair["repair_no"] = nextRepairNumber(shop);
    repair["store_id"] = shop.storeId();
    for (const char *key : {"customer_id", "customer_name", "customer_phone", "device_model", "fault_desc", "imei"})
        repair[key] = call.param(key);
    const std::optional<double> cost = sample::number(call.body, "estimated_cost");
    repair["estimated_cost"] = cost ? json::value(sample::money(*cost)) : json::value(nullptr);
    repair["status"] = "pending";
    repair["created_at"] = SampleShop::now();
    shop.repairs().insert(shop.repairs().begin(), repair);
    json::object data;
    data["id"] = id;
    data["repair"] = std::move(repair);
    return sample::ok(std::move(data), "新增成功");
}

TestBackend::Response addRecycle(SampleShop &shop, Workshop &workshop, const SampleCall &call)
{
    if (!call.account->may("add_inventory"))
        return sample::failure("暂无入库权限", 403);
    if (call.param("item_name").empty())
        return sample::failure("请输入回收物品名称");
    const std::int64_t id = ++workshop.lastRecycleId;
    json::object record;
    record["id"] = id;
    record["store_id"] = shop.storeId();
    for (const char *key : {"item_name", "real_name", "phone", "notes"})
        record[key] = call.param(key);
    record["price"] = sample::money(sample::number(call.body, "price").value_or(0));
    record["created_at"] = SampleShop::now();
    workshop.recycles.insert(workshop.recycles.begin(), record);
    json::object data;
    data["id"] = id;
    return sample::ok(std::move(data), "保存成功");
}

// The repair counts of the home page, from the orders the repair list shows: `pendingCount` every open order
// (in repair, 维修中, and ready for pick-up, 待取机), `inProgressCount` those in repair, `waitingCount` those
// ready. Another store's id counts nothing.
TestBackend::Response repairCounts(SampleShop &shop, const SampleCall &call)
{
    const std::string store = call.param("store_id");
    std::int64_t inRepair = 0;
    std::int64_t ready = 0;
    if (store.empty() || shop.isOwnStore(store)) {
        for (const json::value &value : shop.repairs()) {
            const std::string status = sample::text(value.as_object(), "status");
            if (status == "pending" || status == "repairing" || status == "processing")
                ++inRepair;
            else if (status == "waiting" || status == "ready")
                ++ready;
        }
    }
    json::object counts;
    counts["pendingCount"] = inRepair + ready;
    counts["inProgressCount"] = inRepair;
    counts["waitingCount"] = ready;
    return sample::ok(std::move(counts));
}

} // namespace workshop_handlers
} // namespace

void installWorkshopHandlers(SampleShopRoutes &routes)
{
    using namespace workshop_handlers;
    const auto workshop = std::make_shared<Workshop>();
    routes.read("/api/get-repairs.php", [](SampleShop &shop, const SampleCall &call) {
        return list(shop, call, shop.repairs(), "repairs");
    });
    routes.read("/api/get-recycles.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return list(shop, call, workshopOf(*workshop, shop).recycles, "recycles");
    });
    routes.read("/api/get-repair-stats.php", repairCounts);
    routes.write("/api/add-repair.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return addRepair(shop, workshopOf(*workshop, shop), call);
    });
    routes.write("/api/add-recycle-simple.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return addRecycle(shop, workshopOf(*workshop, shop), call);
    });
}
