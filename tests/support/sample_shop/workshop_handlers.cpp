// Repairs and trade-ins: 30 repair orders (the two the repair label knows first, then 28 more, newest first) and
// 20 trade-in records, made when the handlers are installed; an added order or record goes to the top of its
// list for the rest of the run. Anyone signed in may add a repair; a trade-in needs the stock-in right. The home
// page's repair counts are counted from the same orders.
#include "support/sample_shop/sample_shop_routes.h"

#include <QDate>
#include <QString>

#include <fstream>
#include <memory>
#include <sstream>

namespace {
namespace workshop_handlers {

struct Workshop {
    bool made = false;
    json::array repairs;
    json::array recycles;
    std::int64_t lastRepairId = 0;
    std::int64_t lastRecycleId = 0;
};

const char *const kCustomers[] = {"张伟", "李娜", "王芳", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周婷", "吴军"};
const char *const kModels[] = {"iPhone 13", "iPhone 14 Pro", "华为 Mate 50", "小米 13", "OPPO Reno 9",
                               "vivo X90", "荣耀 80", "iPhone 12", "华为 P50", "iPhone 15"};
const char *const kFaults[] = {"屏幕碎裂", "电池续航差，需更换电池", "充电口接触不良", "摔后无法开机", "后置摄像头模糊",
                               "听筒无声", "进水后触摸失灵", "Face ID 不可用"};
const char *const kStatuses[] = {"pending", "waiting", "completed", "pending", "cancelled", "completed"};
const char *const kItems[] = {"iPhone 11 64G 黑色", "华为 nova 9 128G", "小米 11 256G", "旧平板 iPad 2019",
                              "OPPO A96 128G", "iPhone XR 128G 白色", "vivo S15 256G", "三星 S21 128G"};
const char *const kSellers[] = {"孙立", "马超", "朱丽", "胡斌", "郭芳", "林涛", "何敏", "高峰"};

json::array labelRepairs(const SampleShop &shop)
{
    std::ifstream file(shop.fixturesDir() + "/shop/print_repairs.json");
    std::stringstream content;
    content << file.rdbuf();
    boost::system::error_code error;
    json::value value = json::parse(content.str(), error);
    if (error || !value.is_array())
        throw std::runtime_error("print_repairs.json is not a list");
    return value.get_array();
}

std::string dayTime(int daysBack, int hour, int minute)
{
    const QDate day = QDate(2026, 3, 16).addDays(-daysBack);
    return QStringLiteral("%1 %2:%3:00")
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .toStdString();
}

// Made at the first request, when the shop (and its fixture folder) is at hand.
Workshop &workshopOf(Workshop &held, const SampleShop &shop)
{
    if (held.made)
        return held;
    held.made = true;
    Workshop *made = &held;
    Workshop *workshop = made;
    workshop->repairs = labelRepairs(shop);
    for (int i = 0; i < 28; ++i) {
        const int daysBack = i / 2 + (i % 2);
        json::object repair;
        repair["id"] = 990003 + i;
        repair["repair_no"] = "WX" + QDate(2026, 3, 16).addDays(-daysBack).toString(QStringLiteral("yyyyMMdd")).toStdString() +
                              QStringLiteral("%1").arg(i + 3, 3, 10, QLatin1Char('0')).toStdString();
        repair["store_id"] = shop.storeId();
        repair["customer_name"] = kCustomers[i % 10];
        repair["customer_phone"] = "139" + std::to_string(10000000 + i * 7919);
        repair["device_model"] = kModels[(i * 3) % 10];
        repair["fault_desc"] = kFaults[i % 8];
        repair["imei"] = i % 3 == 0 ? "" : "35" + std::to_string(6938035643000LL + i * 97);
        repair["estimated_cost"] = sample::money(80 + (i * 37) % 600);
        repair["status"] = kStatuses[i % 6];
        repair["created_at"] = dayTime(daysBack, 9 + i % 9, (i * 13) % 60);
        workshop->repairs.push_back(std::move(repair));
    }
    workshop->lastRepairId = 990002 + 28;
    for (int i = 0; i < 20; ++i) {
        json::object record;
        record["id"] = 770001 + i;
        record["store_id"] = shop.storeId();
        record["item_name"] = kItems[i % 8];
        record["real_name"] = kSellers[(i * 3) % 8];
        record["phone"] = "137" + std::to_string(20000000 + i * 4513);
        record["price"] = sample::money(300 + (i * 173) % 2500);
        record["notes"] = i % 4 == 0 ? "屏幕有划痕" : (i % 4 == 2 ? "配件齐全，带原装盒" : "");
        record["created_at"] = dayTime(i, 10 + i % 8, (i * 7) % 60);
        workshop->recycles.push_back(std::move(record));
    }
    workshop->lastRecycleId = 770000 + 20;
    return *made;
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

TestBackend::Response addRepair(SampleShop &shop, Workshop &workshop, const SampleCall &call)
{
    if (call.param("device_model").empty() || call.param("fault_desc").empty())
        return sample::failure("请填写设备型号和故障描述");
    const std::int64_t id = ++workshop.lastRepairId;
    json::object repair;
    repair["id"] = id;
    repair["repair_no"] = "WX" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString() + std::to_string(id % 1000);
    repair["store_id"] = shop.storeId();
    for (const char *key : {"customer_id", "customer_name", "customer_phone", "device_model", "fault_desc", "imei"})
        repair[key] = call.param(key);
    const std::optional<double> cost = sample::number(call.body, "estimated_cost");
    repair["estimated_cost"] = cost ? json::value(sample::money(*cost)) : json::value(nullptr);
    repair["status"] = "pending";
    repair["created_at"] = SampleShop::now();
    workshop.repairs.insert(workshop.repairs.begin(), repair);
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
TestBackend::Response repairCounts(SampleShop &shop, const Workshop &workshop, const SampleCall &call)
{
    const std::string store = call.param("store_id");
    std::int64_t inRepair = 0;
    std::int64_t ready = 0;
    if (store.empty() || shop.isOwnStore(store)) {
        for (const json::value &value : workshop.repairs) {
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
    routes.read("/api/get-repairs.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return list(shop, call, workshopOf(*workshop, shop).repairs, "repairs");
    });
    routes.read("/api/get-recycles.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return list(shop, call, workshopOf(*workshop, shop).recycles, "recycles");
    });
    routes.read("/api/get-repair-stats.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return repairCounts(shop, workshopOf(*workshop, shop), call);
    });
    routes.write("/api/add-repair.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return addRepair(shop, workshopOf(*workshop, shop), call);
    });
    routes.write("/api/add-recycle-simple.php", [workshop](SampleShop &shop, const SampleCall &call) {
        return addRecycle(shop, workshopOf(*workshop, shop), call);
    });
}
