// The referral program of the sample shop's owner (user 10001): an invite code, the reward figures, four referred
// dealers (two activated), three withdrawal requests and a referral poster. A withdrawal request of the owner is
// kept as pending for the rest of the run, so a second request is explained rather than sent; a staff member's
// reads say staff, and the staff member's request is refused. Other users have no referral figures.
#include "support/sample_shop/sample_shop_routes.h"

#include <memory>

namespace {
namespace referral_handlers {

// Compared as text, since request parameters arrive as strings.
constexpr const char *kOwner = "10001";

// What this run changed: one state per installed shop.
struct Program {
    // Set by the first accepted withdrawal request and not reset by any handler here, so it holds
    // until the routes are installed anew.
    bool pending = false;
    json::array requests; // withdrawal requests of this run, newest first
};

bool isOwner(const SampleCall &call)
{
    return call.param("user_id") == kOwner;
}

// Builds one row of the referral list. The nickname doubles as the row's id, so a nameless dealer
// has an empty id too.
json::object referred(const char *nickname, const char *avatar, const char *registered, const char *memberSince,
                      bool member, const char *reward)
{
    json::object row{{"id", nickname}, {"nickname", nickname}, {"avatar", avatar}, {"register_time", registered}};
    // A null memberSince leaves "member_time" out altogether instead of sending an empty value.
    if (memberSince)
        row["member_time"] = memberSince;
    row["is_member"] = member ? 1 : 0;
    row["reward"] = reward;
    return row;
}

// The two members' rewards, 88 and 40.5, add up to the 128.50 that get-earnings reports as
// pending, and the four rows match its referral_count; change them together.
json::array referredUsers()
{
    return json::array{
        referred("李记通讯", "/images/referral/a1.png", "2026-11-28 10:12", "2026-11-28 10:40", true, "88"),
        referred("旺角数码", "/images/referral/a2.png", "2026-11-02 16:05", "2026-11-03 09:30", true, "40.5"),
        referred("张师傅手机维修", "/images/referral/a3.png", "2026-10-19 12:48", nullptr, false, "0"),
        referred("", "", "2026-09-30 08:21", nullptr, false, "0"),
    };
}

// The rows differ in shape on purpose of variety in the data: the status appears as "SUCCESS" and
// "success", the oldest has "apply_time" in place of "created_at", and completed_at or remark may
// be absent. Readers of the list have to cope with each form.
json::array earlierRequests()
{
    return json::array{
        json::object{{"id", 3}, {"amount", "120.00"}, {"created_at", "2026-10-08 09:12"}, {"completed_at", "2026-10-09 15:30"},
                     {"status", "SUCCESS"}, {"remark", "微信零钱"}},
        json::object{{"id", 2}, {"amount", "80.00"}, {"created_at", "2026-08-02 18:40"}, {"status", "rejected"},
                     {"remark", "收款账户未实名"}},
        json::object{{"id", 1}, {"amount", "100.00"}, {"apply_time", "2026-06-15 11:05"}, {"completed_at", "2026-06-16 10:00"},
                     {"status", "success"}},
    };
}

} // namespace referral_handlers
} // namespace

void installReferralHandlers(SampleShopRoutes &routes)
{
    using namespace referral_handlers;
    // The handlers that need the state capture this pointer by value, so it outlives this function
    // and they all see the same object. Each install call creates a new one, which keeps shops
    // apart.
    auto program = std::make_shared<Program>();

    // Nothing is stored: the owner gets the same code on each call, any other user an empty one.
    routes.write("/api/referral/generate-invite-code.php", [](SampleShop &, const SampleCall &call) {
        return sample::ok(json::object{{"invite_code", isOwner(call) ? "QDZ10001" : ""}});
    });
    routes.read("/api/referral/get-earnings.php", [program](SampleShop &, const SampleCall &call) {
        const bool owner = isOwner(call);
        // The figures are fixed and must agree: 128.50 pending plus 300 paid makes the 428.50
        // total. A withdrawal request changes only has_pending_withdraw. Amounts come partly as
        // strings and partly as numbers.
        return sample::ok(json::object{{"pending_earnings", owner ? "128.50" : "0"},
                                       {"total_earnings", owner ? "428.50" : "0"},
                                       {"paid_earnings", owner ? 300 : 0},
                                       {"referral_count", owner ? 4 : 0},
                                       {"referral_rate", 10},
                                       {"min_withdraw_amount", "50"},
                                       {"is_staff", call.param("user_type") == "staff"},
                                       {"has_pending_withdraw", owner && program->pending}});
    });
    routes.read("/api/referral/get-referral-list.php", [](SampleShop &, const SampleCall &call) {
        return sample::ok(json::object{{"list", isOwner(call) ? referredUsers() : json::array()}});
    });
    routes.read("/api/referral/get-withdraw-status.php", [program](SampleShop &, const SampleCall &call) {
        // Another user sees false even while the owner's request is pending.
        return sample::ok(json::object{{"has_pending", isOwner(call) && program->pending}});
    });
    routes.read("/api/referral/get-withdrawal-records.php", [program](SampleShop &, const SampleCall &call) {
        json::array records;
        if (isOwner(call)) {
            // This run's requests go first and the earlier ones follow, which keeps the whole list
            // newest first.
            records = program->requests;
            for (const json::value &row : earlierRequests())
                records.push_back(row);
        }
        return sample::ok(json::object{{"records", records}});
    });
    // Refuses staff first and a second request next; only then is the state changed, so a refused
    // call leaves no record.
    routes.write("/api/referral/apply-withdraw.php", [program](SampleShop &, const SampleCall &call) {
        if (call.account && call.account->isStaff())
            return sample::failure("店员无法提现", 403);
        if (program->pending)
            return sample::failure("您有提现申请正在审核中");
        // The flag and the stored request are set in the same call, so the status reads and the
        // records list agree.
        program->pending = true;
        // Ids continue after the earlier requests, which end at 3, so the first request of a run
        // gets 4.
        json::object request{{"id", 4 + std::int64_t(program->requests.size())},
                             {"amount", call.param("amount")},
                             {"created_at", "2026-12-17 10:00"},
                             {"status", "pending"}};
        // Inserted at the front to keep newest first. The request is copied, not moved, because
        // its id is read for the reply below.
        program->requests.insert(program->requests.begin(), request);
        return sample::ok(json::object{{"id", request["id"]}}, "提现申请已提交");
    });
    routes.write("/api/generate-referral-poster-final.php", [](SampleShop &, const SampleCall &call) {
        // The poster exists for the owner only; any other user id gets the failure message about a
        // missing invite code.
        if (call.param("user_id") != kOwner)
            return sample::failure("生成失败：未找到邀请码");
        return sample::ok(json::object{{"poster_url", "/images/referral/poster.png"},
                                       {"type", "referral_poster"},
                                       {"cached", false}},
                          "推荐海报");
    });
}
