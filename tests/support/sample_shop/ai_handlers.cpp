// The AI assistant's session calls: a session opens for any signed-in account, a question about sales, profit,
// stock or an IMEI gets a short answer from the shop's own figures and records with suggested actions (one of them
// an outside address the client must drop), and a question to a session the shop does not know ends with
// "AI_VOICE_SESSION_NOT_FOUND".
#include "support/sample_shop/sample_shop_routes.h"

#include <cmath>
#include <mutex>
#include <set>

namespace {
namespace ai_handlers {

struct Sessions {
    std::mutex lock;
    std::set<std::string> open;
    int next = 0;
};

Sessions &sessions()
{
    static Sessions s;
    return s;
}

json::object action(const char *label, const char *path)
{
    return {{"label", label}, {"path", path}};
}

TestBackend::Response start(SampleShop &, const SampleCall &)
{
    Sessions &s = sessions();
    std::lock_guard guard(s.lock);
    const std::string id = "sample_ai_" + std::to_string(++s.next);
    s.open.insert(id);
    json::object data{{"session_id", id},
                      {"limits", json::object{{"heartbeat_seconds", 15}}},
                      {"text_ai_enabled", true},
                      {"dry_run", false}};
    return sample::ok(data);
}

bool known(const std::string &id)
{
    Sessions &s = sessions();
    std::lock_guard guard(s.lock);
    return s.open.count(id) > 0;
}

TestBackend::Response notFound()
{
    json::object body{{"success", false}, {"error_code", "AI_VOICE_SESSION_NOT_FOUND"}, {"message", "会话不存在"}};
    return {404, json::serialize(body), "application/json; charset=utf-8", {}, 0};
}

// An amount as the answers write it: "¥" and whole yuan, or two decimals when there are cents.
std::string yuan(const json::object &figures, const char *key)
{
    const double amount = sample::number(figures, key).value_or(0);
    const double whole = std::round(amount);
    return "¥" + (std::abs(amount - whole) < 0.005 ? std::to_string(std::int64_t(whole)) : sample::money(amount));
}

std::string count(const json::object &figures, const char *key)
{
    return std::to_string(std::llround(sample::number(figures, key).value_or(0)));
}

// The answer on a period's sales: `opening` ("今天已售出 "), the count, the amount and, when the figures hold it,
// the profit.
std::string salesAnswer(const json::object &figures, const char *opening)
{
    std::string reply = opening + count(figures, "sales") + " 件，销售额 " + yuan(figures, "amount");
    if (figures.contains("profit"))
        reply += "，毛利 " + yuan(figures, "profit");
    return reply + "。";
}

// The newest product still in stock that is a phone, else any in stock; null when the shop has none.
const json::object *productToSell(SampleShop &shop)
{
    const json::object *any = nullptr;
    for (const json::value &value : shop.products()) {
        const json::object &product = value.as_object();
        if (sample::unitsInStock(product) < 1)
            continue;
        if (!sample::isAccessory(product))
            return &product;
        if (!any)
            any = &product;
    }
    return any;
}

// The last run of four digits of the question ("追踪 IMEI 后四位 9012" -> "9012"); "" when none.
std::string lastFourDigits(const std::string &text)
{
    std::string found;
    std::string run;
    for (const char c : text + ' ') {
        if (c >= '0' && c <= '9') {
            run += c;
            continue;
        }
        if (run.size() >= 4)
            found = run.substr(run.size() - 4);
        run.clear();
    }
    return found;
}

// Where the phone whose IMEI ends in `tail` is: sold on a day, in stock since a day, or not in the shop.
std::string traceAnswer(SampleShop &shop, const std::string &tail, json::array &actions)
{
    if (tail.empty())
        return "请告诉我 IMEI 的后四位，我来查这台机器的去向。";
    for (const json::value &value : shop.products()) {
        const json::object &product = value.as_object();
        const std::string imei = sample::text(product, "imei");
        if (imei.size() < 4 || imei.compare(imei.size() - 4, 4, tail) != 0)
            continue;
        const std::string id = sample::text(product, "product_id").empty() ? sample::text(product, "id")
                                                                            : sample::text(product, "product_id");
        actions.push_back(action("查看商品", ("/pages/product-detail/product-detail?id=" + id).c_str()));
        const std::string name = sample::text(product, "product_name");
        if (sample::unitsInStock(product) >= 1)
            return "尾号 " + tail + " 的机器是 " + name + "，在库，" + sample::text(product, "created_at").substr(0, 10) +
                   " 入库。";
        for (const json::value &sale : shop.sales()) {
            if (sample::text(sale.as_object(), "product_id") == id)
                return "尾号 " + tail + " 的机器是 " + name + "，已于 " +
                       sample::text(sale.as_object(), "sale_date").substr(0, 10) + " 售出。";
        }
        return "尾号 " + tail + " 的机器是 " + name + "，已不在库。";
    }
    return "没有找到 IMEI 尾号 " + tail + " 的机器。";
}

// The answers come from the shop itself: the figures are those the home page shows for the same period, and an
// action names a record the shop has.
TestBackend::Response message(SampleShop &shop, const SampleCall &call)
{
    if (!known(call.param("session_id")))
        return notFound();
    const std::string text = call.param("text");
    const auto has = [&text](std::initializer_list<const char *> words) {
        for (const char *word : words)
            if (text.find(word) != std::string::npos)
                return true;
        return false;
    };
    json::object data;
    json::array actions;
    if (has({"利润", "毛利", "profit", "Profit"})) {
        data["reply"] = salesAnswer(sample::periodFigures(shop, call, "month"), "本月已售出 ");
        actions.push_back(action("查看统计", "/pages/statistics/statistics"));
    } else if (has({"卖", "销售", "sales", "Sales"})) {
        data["reply"] = salesAnswer(sample::periodFigures(shop, call, "today"), "今天已售出 ");
        actions.push_back(action("查看库存", "/pages/inventory/inventory"));
        if (const json::object *product = productToSell(shop)) {
            const std::string id = sample::text(*product, "product_id");
            actions.push_back(action("去开单", ("/pages/add-sale/add-sale?productId=" + id).c_str()));
        }
        actions.push_back(action("打开网页", "https://example.com/report"));
    } else if (has({"库存", "inventory", "Inventory"})) {
        const json::object all = sample::periodFigures(shop, call, "all");
        std::string reply = "当前在库 " + count(all, "inventoryCount") + " 件：二手 " + count(all, "usedInventoryCount") +
                            " 台，全新 " + count(all, "newInventoryCount") + " 台，配件 " +
                            count(all, "accessoryInventoryCount") + " 件";
        if (all.contains("totalCost"))
            reply += "，库存成本 " + yuan(all, "totalCost");
        data["reply"] = reply + "。";
        actions.push_back(action("查看库存", "/pages/inventory/inventory"));
    } else if (has({"IMEI", "imei", "追踪"})) {
        data["reply"] = traceAnswer(shop, lastFourDigits(text), actions);
    } else {
        data["reply"] = "我可以帮你查询库存、销售和利润。";
    }
    data["actions"] = std::move(actions);
    return sample::ok(data);
}

TestBackend::Response heartbeat(SampleShop &, const SampleCall &call)
{
    if (!known(call.param("session_id")))
        return notFound();
    return sample::ok(json::object{{"alive", true}});
}

TestBackend::Response stop(SampleShop &, const SampleCall &call)
{
    Sessions &s = sessions();
    std::lock_guard guard(s.lock);
    s.open.erase(call.param("session_id"));
    return sample::ok(nullptr, "stopped");
}

} // namespace ai_handlers
} // namespace

void installAiHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/ai-voice/session/start.php", ai_handlers::start);
    routes.write("/api/ai-voice/session/message.php", ai_handlers::message);
    routes.write("/api/ai-voice/session/heartbeat.php", ai_handlers::heartbeat);
    routes.write("/api/ai-voice/session/stop.php", ai_handlers::stop);
}
