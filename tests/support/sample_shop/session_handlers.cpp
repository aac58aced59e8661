// Sign-in and session: the two sign-in endpoints check phone and password of their own sample account; the user
// record and the account status are given only for a token one of those sign-ins handed out. A staff member's
// user record is their own, with the rights the owner granted.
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

} // namespace

void installSessionHandlers(SampleShopRoutes &routes)
{
    for (const char *path : {"/api/auth/login.php", "/api/staff-login-v2.php"}) {
        routes.open("POST", path, [](SampleShop &shop, const SampleCall &call) { return signIn(shop, call); });
    }
    routes.read("/api/get-user-info.php", [](SampleShop &, const SampleCall &call) {
        return call.account ? TestBackend::json(call.account->userRecord) : sample::signedOut();
    });
    routes.read("/api/check-user-status.php", [](SampleShop &, const SampleCall &call) {
        return call.account ? TestBackend::json(kActive) : sample::signedOut();
    });
}
