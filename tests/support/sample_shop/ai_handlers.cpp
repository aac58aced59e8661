// The AI assistant's session calls: a session opens for any signed-in account, a question about sales, stock or
// an IMEI gets a short answer with suggested actions (one of them an outside address the client must drop), and
// a question to a session the shop does not know ends with "AI_VOICE_SESSION_NOT_FOUND".
#include "support/sample_shop/sample_shop_routes.h"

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

TestBackend::Response message(SampleShop &, const SampleCall &call)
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
    if (has({"卖", "销售", "sales", "Sales"})) {
        data["reply"] = "今天已售出 3 台，销售额 ¥12997，毛利 ¥1860。";
        actions.push_back(action("查看库存", "/pages/inventory/inventory"));
        actions.push_back(action("去开单", "/pages/add-sale/add-sale?productId=1"));
        actions.push_back(action("打开网页", "https://example.com/report"));
    } else if (has({"库存", "inventory", "Inventory"})) {
        data["reply"] = "苹果 15 在库 2 台：黑色 128GB、白色 256GB。";
        actions.push_back(action("查看库存", "/pages/inventory/inventory"));
    } else if (has({"IMEI", "imei", "追踪"})) {
        data["reply"] = "尾号 9012 的机器已于 2026-07-01 售出。";
        actions.push_back(action("员工管理", "/pkg-staff/staff-management/staff-management"));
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
