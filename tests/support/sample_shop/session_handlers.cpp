// Sign-in and session: the two sign-in endpoints check phone and password of their own sample account; the user
// record and the account status are given only for a token one of those sign-ins handed out. A staff member's
// user record is their own, with the rights the owner granted. Asked without any token and with a `user_id`
// (a product page showing whose stock it is), the user record answers that account's public card only: its name
// and avatar, never its phone, store or rights.
#include "support/sample_shop/sample_shop_routes.h"

namespace {

const std::string kRefused = R"({"success":false,"message":"账号或密码错误"})";
const std::string kActive = R"({"success":true,"message":"ok","data":{"status":"active"}})";

TestBackend::Response signIn(const SampleShop &shop, const SampleCall &call)
{
    const std::string phone = firstNonEmptyText(call.body, {"phone"}).toStdString();
    const json::value *password = call.body.if_contains("password");
    for (const SampleAccount &account : shop.accounts()) {
        if (call.request.path == account.loginPath && phone == account.phone && password && password->is_string()
            && password->get_string() == account.password)
            return TestBackend::json(account.loginReply);
    }
    return TestBackend::json(kRefused);
}

// The public card of the account `user_id` names (its user id, or a staff member's id).
TestBackend::Response publicCard(const SampleShop &shop, const std::string &userId)
{
    for (const SampleAccount &account : shop.accounts()) {
        if (userId.empty() || std::to_string(account.id()) != userId)
            continue;
        json::object card;
        card["id"] = account.id();
        card["user_id"] = account.id();
        for (const char *key : {"nickname", "name", "username", "avatar"}) {
            if (const json::value *value = account.user.if_contains(key))
                card[key] = *value;
        }
        return sample::ok(std::move(card));
    }
    return sample::failure("用户不存在");
}

} // namespace

void installSessionHandlers(SampleShopRoutes &routes)
{
    for (const char *path : {"/api/auth/login.php", "/api/staff-login-v2.php"}) {
        routes.open("POST", path, [](SampleShop &shop, const SampleCall &call) { return signIn(shop, call); });
    }
    routes.read("/api/get-user-info.php", [](SampleShop &shop, const SampleCall &call) {
        if (call.account)
            return TestBackend::json(call.account->userRecord);
        // A token the shop does not know stays refused; only a call without one may ask for a public card.
        if (call.request.header("Authorization").empty() && !call.param("user_id").empty())
            return publicCard(shop, call.param("user_id"));
        return sample::signedOut();
    });
    routes.read("/api/check-user-status.php", [](SampleShop &, const SampleCall &call) {
        return call.account ? TestBackend::json(kActive) : sample::signedOut();
    });
}
