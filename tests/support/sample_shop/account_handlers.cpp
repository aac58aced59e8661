// Account maintenance: SMS codes (every code is "123456"), the estimate and the clearing of store data, the
// factory reset, both account deletions, the deletion logs with restore and purge, the profile save, the
// registration and a bound marketplace account whose authorisation has expired.
//
// The deletion logs are 45 records of all eight kinds, newest first, each with a snapshot and, for the kinds that
// have pictures, addresses of the shop's product pictures. Restoring or purging changes a log; clearing removes
// the active logs of one kind (or all). Only the owner (or a staff member with the "manage_deletion" right) may
// read or change them.
#include "support/sample_shop/sample_shop_routes.h"

#include <QRegularExpression>

#include <memory>

namespace {
namespace account_handlers {

// The SMS checks in these handlers all compare the sent text with this one value, so sendSms has
// nothing to remember, and a code is neither tied to a phone number nor used up.
constexpr const char *kSmsCode = "123456";

// State shared by the deletion log and marketplace handlers, made once per installAccountHandlers
// call. A restored log stays in the array and can go on to purged, while purging an active log
// takes it out of the array.
struct AccountState {
    json::array logs;
    bool marketplaceBound = true;
};

// Accepts a 1, then a digit from 3 to 9, then nine more digits. 13912345678 passes, 12912345678
// fails on its second digit, and a number written with spaces or a +86 prefix fails too.
bool isPhone(const std::string &phone)
{
    static const QRegularExpression rule(QStringLiteral("^1[3-9]\\d{9}$"));
    return rule.match(QString::fromStdString(phone)).hasMatch();
}

// Keeps the first three and last four characters of an 11-character number, so 13912345678 becomes
// 139****5678. Text of another length comes back unchanged, which also keeps substr from throwing
// on short text.
std::string masked(const std::string &phone)
{
    return phone.size() == 11 ? phone.substr(0, 3) + "****" + phone.substr(7) : phone;
}

// Reads a flag that may arrive as a JSON boolean or as text. A missing key is false, and so is
// text other than exactly "1" or "true", such as "yes" or "TRUE".
bool isTrue(const json::object &body, std::string_view key)
{
    const json::value *value = body.if_contains(key);
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    const std::string text = sample::text(body, key);
    return text == "1" || text == "true";
}

// The code and the confirmation phrase of a dangerous write; an empty text when both are right.
std::string refusalOf(const SampleCall &call, const std::string &phrase)
{
    // The phrase is tested before the code, so a call with both wrong hears about the phrase.
    // Callers treat a non-empty result as the message of a 400 reply and must stop there.
    if (call.param("confirm_text") != phrase)
        return "确认文字不正确";
    if (call.param("sms_code") != kSmsCode)
        return "验证码错误或已过期";
    return {};
}

// ---- store data ---------------------------------------------------------------------------------------------

const std::vector<std::string> &targetKeys()
{
    // chosenTargets filters by this list and factoryReset adds up all of it. A key added here also
    // needs its own figure in recordsOf, or it falls through to the 3 that "stocktake" gets.
    static const std::vector<std::string> keys = {"inventory", "customers", "finance",
                                                  "repairs",   "recycles",  "stocktake"};
    return keys;
}

// Records per target: the stock and sales the shop holds, fixed figures for the rest.
std::int64_t recordsOf(SampleShop &shop, const std::string &target)
{
    // Counts rows, not units: 40 products and 10 sales give 50 whatever quantities they hold.
    if (target == "inventory")
        return std::int64_t(shop.products().size() + shop.sales().size());
    if (target == "customers")
        return std::int64_t(shop.suppliers().size()) + 12;
    if (target == "finance")
        return 36;
    if (target == "repairs")
        return 9;
    if (target == "recycles")
        return 5;
    return 3;
}

// Takes the known names from the "targets" array in the order sent and drops the others without an
// error. A missing or non-array "targets" gives an empty list, which leads to a clearing of
// nothing, not of everything.
std::vector<std::string> chosenTargets(const json::object &body)
{
    std::vector<std::string> targets;
    if (const json::array *list = body.contains("targets") ? body.at("targets").if_array() : nullptr) {
        for (const json::value &value : *list) {
            // Trimmed before the lookup, so " finance " still matches "finance".
            const std::string key = valueText(value).trimmed().toStdString();
            if (std::find(targetKeys().begin(), targetKeys().end(), key) != targetKeys().end())
                targets.push_back(key);
        }
    }
    return targets;
}

// Refuses staff, then works out the figures before anything changes, so the dry run and the real
// run report the same total for the same shop. Among the targets only "inventory" alters the shop;
// the others just add to the figures in the reply.
TestBackend::Response clearStoreData(SampleShop &shop, const SampleCall &call)
{
    if (call.account->isStaff())
        return sample::failure("店员账号不能清理门店数据", 403);
    const std::vector<std::string> targets = chosenTargets(call.body);
    std::int64_t total = 0;
    json::object perTarget;
    for (const std::string &target : targets) {
        const std::int64_t count = recordsOf(shop, target);
        total += count;
        perTarget[target] = json::object{{"count", count}};
    }
    // The dry run returns ahead of refusalOf, so an estimate needs neither the phrase nor the
    // code.
    if (isTrue(call.body, "dry_run")) {
        // The file estimate is a third of the records, rounded down: finance with 36 and repairs
        // with 9 give a total of 45 and 15 files.
        json::object data{{"dry_run", true},
                          {"estimated_total", total},
                          {"estimated_files", std::int64_t(total / 3)},
                          {"estimated_targets", perTarget}};
        return sample::ok(std::move(data));
    }
    if (const std::string refusal = refusalOf(call, "清空数据"); !refusal.empty())
        return sample::failure(refusal, 400);
    // Products and sales go together because recordsOf counts both under this target. The total is
    // already taken at this point; counted after the clearing, it would leave these records out.
    if (std::find(targets.begin(), targets.end(), "inventory") != targets.end()) {
        shop.products().clear();
        shop.sales().clear();
    }
    return sample::ok(json::object{{"total_deleted_records", total}}, "清理完成");
}

// Follows the same steps as clearStoreData but over every key of targetKeys, whatever targets the
// call names, and its dry run gives no split per target.
TestBackend::Response factoryReset(SampleShop &shop, const SampleCall &call)
{
    if (call.account->isStaff())
        return sample::failure("店员账号不能恢复初始", 403);
    // Summed before the lists are emptied. The fixed parts are 12, 36, 9, 5 and 3, so a shop
    // without products, sales or suppliers still reports 65 records and 21 files.
    std::int64_t total = 0;
    for (const std::string &target : targetKeys())
        total += recordsOf(shop, target);
    if (isTrue(call.body, "dry_run"))
        return sample::ok(json::object{{"estimated_total", total}, {"estimated_files", std::int64_t(total / 3)}});
    if (const std::string refusal = refusalOf(call, "恢复初始"); !refusal.empty())
        return sample::failure(refusal, 400);
    shop.products().clear();
    shop.sales().clear();
    return sample::ok(json::object{{"total_deleted_records", total}}, "已恢复初始");
}

// Serves both deletion routes, with staffEndpoint telling them apart. The account must be of the
// route's kind, so staff on the owner route and an owner on the staff route get 403 before the
// phrase and code are looked at. Success is only a reply: neither the account nor the shop is
// changed here.
TestBackend::Response deleteAccount(const SampleCall &call, bool staffEndpoint)
{
    if (call.account->isStaff() != staffEndpoint)
        return sample::failure(staffEndpoint ? "仅店员账号可用" : "店员请使用店员注销", 403);
    if (const std::string refusal = refusalOf(call, "注销账号"); !refusal.empty())
        return sample::failure(refusal, 400);
    return sample::ok(json::object{{"note", staffEndpoint ? "店员账号已注销，工作记录已匿名保留。"
                                                          : "门店账号已注销，数据已删除。"}},
                      "注销成功");
}

// ---- deletion logs ------------------------------------------------------------------------------------------

struct LogKind {
    // Sent as "entity_type" and compared exactly by the type filters of logList and purgeAll.
    const char *type;
    // Start of the title; makeLogs appends the log's number, so no two logs share a title.
    const char *title;
    // When false, makeLogs leaves the "photos" key out altogether instead of sending an empty
    // array.
    bool photos;
};

// The order matters: makeLogs gives log i the kind at i % 8, so the first five kinds get six of
// the 45 logs and the last three get five.
const std::vector<LogKind> &logKinds()
{
    static const std::vector<LogKind> kinds = {
        {"product", "iPhone 13 128G 蓝色", true}, {"customer", "王先生", false}, {"supplier", "华强北通讯", false},
        {"repair", "维修单 R", true},             {"recycle", "回收 iPhone 12", true}, {"debt", "欠款 张女士", false},
        {"finance", "收入 配件零售", false},       {"staff", "店员 小李", false},
    };
    return kinds;
}

// Derives each log from its index alone, so every start yields the same data: ids 9001 to 9045 for
// entities 500 to 544. Tests can rely on these values until a handler changes the logs.
json::array makeLogs()
{
    json::array logs;
    for (int i = 0; i < 45; ++i) {
        const LogKind &kind = logKinds()[std::size_t(i) % logKinds().size()];
        const std::int64_t entityId = 500 + i;
        // 100 + i keeps three digits up to the last log, so the phones stay 11 digits long, ending
        // in 100 to 144. Prices run from 1000.00 to 1440.00.
        json::object snapshot{{"name", std::string(kind.title) + " " + std::to_string(i + 1)},
                              {"phone", "13912345" + std::to_string(100 + i)},
                              {"price", std::to_string(1000 + i * 10) + ".00"},
                              {"remark", "样例快照"},
                              {"password", "never-shown"}};
        // The day is built from two digits: 11 to 19 for the first 36 logs, 01 to 09 for the last
        // nine. Log 40, for example, gets day 05 at 10:50. Raising the number of logs past 50
        // would push the minute beyond 59. The snapshot goes in as serialized text, so a client
        // has to parse it a second time.
        json::object log{{"id", std::int64_t(9001 + i)},
                         {"entity_type", kind.type},
                         {"entity_id", entityId},
                         {"entity_title", std::string(kind.title) + " " + std::to_string(i + 1)},
                         {"entity_summary", "删除前的记录，保留 30 天"},
                         {"status", "active"},
                         {"created_at", "2026-12-" + std::string(i < 36 ? "1" : "0") + std::to_string(i % 9 + 1)
                                            + " 10:" + std::to_string(10 + i) + ":00"},
                         {"operator_name", i % 3 == 0 ? "演示店员" : "演示店主"},
                         {"operator_type", i % 3 == 0 ? "staff" : "owner"},
                         {"client_source", i % 2 == 0 ? "desktop" : "miniapp"},
                         {"can_restore", 1},
                         {"can_purge", 1},
                         {"snapshot", json::serialize(snapshot)}};
        if (kind.photos) {
            // Picture numbers wrap within 1 to 40 and get a leading zero below 10: log 8 has p09
            // and p10, log 40 has p01 and p02.
            json::array photos;
            photos.push_back(json::string("/images/products/p" + std::string(i % 40 < 9 ? "0" : "")
                                          + std::to_string(i % 40 + 1) + ".png"));
            photos.push_back(json::string("/images/products/p" + std::string((i + 1) % 40 < 9 ? "0" : "")
                                          + std::to_string((i + 1) % 40 + 1) + ".png"));
            log["photos"] = std::move(photos);
        }
        logs.push_back(std::move(log));
    }
    return logs;
}

// A call without an account is refused here. restoreLog and purgeLog read the account's name later
// without testing the pointer, so this check has to come first.
bool mayManageLogs(const SampleCall &call)
{
    return call.account && call.account->may("manage_deletion");
}

// Built by hand so that the body carries "error_code" and "code" next to the message; the 403 is
// given to TestBackend::json as well.
TestBackend::Response forbidden()
{
    json::object reply{{"success", false},
                       {"code", 403},
                       {"error_code", "FORBIDDEN"},
                       {"message", "仅店主或获授权店员可查看最近删除"}};
    return TestBackend::json(json::serialize(reply), 403);
}

// Returns a pointer into state.logs, so changes made through it are stored, and it must not be
// used after the array is erased from or replaced. An empty id finds nothing.
json::object *findLog(AccountState &state, const std::string &id)
{
    for (json::value &value : state.logs) {
        json::object &log = value.as_object();
        if (!id.empty() && sample::text(log, "id") == id)
            return &log;
    }
    return nullptr;
}

// Walks the logs once, counting the active ones per kind and collecting those that pass the
// filters, then cuts the page out of the matches. "total" is the number of matches before paging.
TestBackend::Response logList(AccountState &state, const SampleCall &call)
{
    if (!mayManageLogs(call))
        return forbidden();
    // A missing or unreadable page becomes 1, and so does 0 or a negative one. The size defaults
    // to 20 and is held between 1 and 100, so the page arithmetic below never works with a size of
    // 0.
    const std::int64_t page = std::max<std::int64_t>(1, sample::integer(call.param("page")).value_or(1));
    const std::int64_t size =
        std::clamp<std::int64_t>(sample::integer(call.param("page_size")).value_or(20), 1, 100);
    const std::string type = call.param("entity_type");
    const std::string operatorType = call.param("operator_type");
    const QString keyword = QString::fromStdString(call.param("keyword"));
    json::array matching;
    json::object counts;
    for (const json::value &value : state.logs) {
        const json::object &log = value.as_object();
        if (sample::text(log, "status") != "active")
            continue;
        const std::string kind = sample::text(log, "entity_type");
        // Counted ahead of the filters, so the counts per kind stay complete while the list shows
        // one kind. A kind not counted yet reads as 0.
        counts[kind] = sample::integer(counts, kind).value_or(0) + 1;
        if (!type.empty() && kind != type)
            continue;
        const std::string op = sample::text(log, "operator_type");
        // Only "staff" is told apart: another non-empty value selects the logs not written by
        // staff, so "owner" and "boss" give the same list.
        if (!operatorType.empty() && (operatorType == "staff") != (op == "staff"))
            continue;
        if (!keyword.isEmpty()
            && !QString::fromStdString(sample::text(log, "entity_title")).contains(keyword, Qt::CaseInsensitive))
            continue;
        matching.push_back(log);
    }
    json::array records;
    // With 45 matches and a size of 20, page 3 covers indexes 40 to 44. A page past the end gives
    // an empty list with the true total.
    for (std::int64_t i = (page - 1) * size; i < std::int64_t(matching.size()) && i < page * size; ++i)
        records.push_back(matching[std::size_t(i)]);
    json::object data{{"records", std::move(records)},
                      {"total", std::int64_t(matching.size())},
                      {"page", page},
                      {"page_size", size},
                      {"retention_days", 30},
                      {"note", "删除的数据保留 30 天，到期自动清理"},
                      {"type_counts", std::move(counts)}};
    return sample::ok(std::move(data));
}

// Does not look at the status, so a restored or purged log that is still in the array can be
// opened although logList hides it.
TestBackend::Response logDetail(AccountState &state, const SampleCall &call)
{
    if (!mayManageLogs(call))
        return forbidden();
    json::object *log = findLog(state, call.param("id"));
    if (!log)
        return sample::failure("记录不存在");
    return sample::ok(json::object{{"detail", *log}});
}

// Only an active log can be restored, so a second restore of the same log fails. The change is
// confined to the log: no product or other record is put back into the shop. "can_purge" stays 1,
// which leaves purgeLog as the next step.
TestBackend::Response restoreLog(AccountState &state, const SampleCall &call)
{
    if (!mayManageLogs(call))
        return forbidden();
    json::object *log = findLog(state, call.param("id"));
    if (!log || sample::text(*log, "status") != "active")
        return sample::failure("该记录不可恢复");
    (*log)["status"] = "restored";
    (*log)["restored_at"] = SampleShop::now();
    (*log)["restored_by_name"] = call.account->name();
    (*log)["restored_entity_id"] = (*log)["entity_id"];
    (*log)["can_restore"] = 0;
    return sample::ok(json::object{{"log", *log}}, "恢复成功");
}

// A restored log stays listed in its detail as purged; an active one is removed for good.
TestBackend::Response purgeLog(AccountState &state, const SampleCall &call)
{
    if (!mayManageLogs(call))
        return forbidden();
    const std::string id = call.param("id");
    json::object *log = findLog(state, id);
    if (!log)
        return sample::failure("记录不存在");
    if (sample::text(*log, "status") == "restored") {
        (*log)["status"] = "purged";
        (*log)["purged_at"] = SampleShop::now();
        (*log)["purged_by_name"] = call.account->name();
        (*log)["can_purge"] = 0;
        (*log)["can_restore"] = 0;
        return sample::ok(json::object{{"log", *log}}, "已清理");
    }
    // Searches again because erase needs an iterator and findLog gives a pointer. That pointer is
    // invalid after the erase, so the reply below does not use it.
    for (auto it = state.logs.begin(); it != state.logs.end(); ++it) {
        if (sample::text(it->as_object(), "id") == id) {
            state.logs.erase(it);
            break;
        }
    }
    return sample::ok(json::object{{"removed", true}}, "已彻底清理并移除");
}

// Splits the logs into those to drop and those to keep, then swaps in the kept ones in their old
// order. Restored and purged logs are kept whatever the type. On the initial logs, "finance"
// purges 5 and leaves 40; an empty type purges all 45.
TestBackend::Response purgeAll(AccountState &state, const SampleCall &call)
{
    if (!mayManageLogs(call))
        return forbidden();
    // Both flags must be exactly "1", so a call that carries just one of them removes nothing.
    if (call.param("confirm") != "1" || call.param("clear_all") != "1")
        return sample::failure("缺少确认参数", 400);
    const std::string type = call.param("entity_type");
    std::int64_t purged = 0;
    json::array kept;
    for (json::value &value : state.logs) {
        const json::object &log = value.as_object();
        if (sample::text(log, "status") == "active" && (type.empty() || sample::text(log, "entity_type") == type))
            ++purged;
        else
            kept.push_back(std::move(value));
    }
    state.logs = std::move(kept);
    return sample::ok(json::object{{"purged", purged}}, "已清空 " + std::to_string(purged) + " 条记录");
}

// ---- profile, registration, marketplace -----------------------------------------------------------------------

TestBackend::Response updateProfile(const SampleCall &call)
{
    // A code is asked for only when the phone really changes; sending the current number along
    // with a new nickname needs none.
    const std::string phone = call.param("phone");
    if (!phone.empty() && phone != call.account->phone) {
        if (!isPhone(phone))
            return sample::failure("手机号格式不正确", 400);
        if (call.param("sms_code") != kSmsCode)
            return sample::failure("原手机号验证码错误", 400);
    }
    // A copy: the reply shows the new values, but the account itself keeps the old ones. Empty
    // fields leave the copied value in place.
    json::object user = call.account->user;
    if (const std::string nickname = call.param("nickname"); !nickname.empty())
        user["nickname"] = nickname;
    if (!phone.empty())
        user["phone"] = phone;
    return sample::ok(std::move(user), "保存成功");
}

// The checks run in the order format, code, number already taken. The two taken numbers end in 0
// themselves, so their test must stay ahead of the branch for such numbers, or they would
// register. 13700000010 gets no token, 13700000011 does.
TestBackend::Response registerOwner(const SampleCall &call)
{
    const std::string phone = call.param("phone");
    if (!isPhone(phone))
        return sample::failure("手机号格式不正确");
    if (call.param("sms_code") != kSmsCode)
        return sample::failure("验证码错误或已过期");
    if (phone == "13800000000" || phone == "13900000000")
        return sample::failure("该手机号已注册");
    // A registration by a number ending in 0 needs a sign-in afterwards (no token in the reply).
    if (phone.back() == '0')
        return sample::ok(json::object{{"user_id", 10099}}, "注册成功，请登录");
    json::object user{{"id", 10088},
                      {"user_id", 10088},
                      {"phone", phone},
                      {"nickname", call.param("nickname")},
                      {"user_type", "boss"},
                      {"store_name", call.param("store_name")}};
    return sample::ok(json::object{{"token", "sample-register-token-10088"}, {"user", user}, {"userInfo", user}},
                      "注册成功");
}

// Sends no message; it checks the number and echoes the type. The number has passed isPhone, so
// masked does hide its middle.
TestBackend::Response sendSms(const SampleCall &call)
{
    const std::string phone = call.param("phone");
    if (!isPhone(phone))
        return sample::failure("手机号格式不正确");
    return sample::ok(json::object{{"masked_phone", masked(phone)}, {"type", call.param("type")}}, "验证码已发送");
}

// The bound reply mixes numbers and text on purpose of its consumers' parsing: "is_bound" is the
// text "1" but the number 0 when unbound, and "published_count" is text beside a numeric
// "sold_count". The token is reported as not valid in both cases.
TestBackend::Response marketplaceStatus(const AccountState &state)
{
    if (!state.marketplaceBound)
        return sample::ok(json::object{{"is_bound", 0}, {"is_token_valid", 0}});
    return sample::ok(json::object{{"is_bound", "1"},
                                   {"is_token_valid", 0},
                                   {"nickname", ""},
                                   {"xianyu_nickname", "演示店的闲鱼"},
                                   {"xianyu_user_id", "xy_2208800"},
                                   {"bind_time", "2026-11-02 15:20:00"},
                                   {"published_count", "12"},
                                   {"sold_count", 4},
                                   {"pending_count", 1}});
}

} // namespace account_handlers
} // namespace

void installAccountHandlers(SampleShopRoutes &routes)
{
    using namespace account_handlers;
    // The lambdas below capture this pointer by value, so the state lives as long as one of them
    // does. Each call of this function starts over with fresh logs and a bound marketplace
    // account.
    auto state = std::make_shared<AccountState>();
    state->logs = makeLogs();

    routes.open("POST", "/api/send-sms.php", [](SampleShop &, const SampleCall &call) { return sendSms(call); });
    routes.open("POST", "/api/auth/register.php",
                [](SampleShop &, const SampleCall &call) { return registerOwner(call); });
    routes.write("/api/clear-store-data.php", clearStoreData);
    routes.write("/api/factory-reset-store.php", factoryReset);
    routes.write("/api/emergency-delete-account.php",
                 [](SampleShop &, const SampleCall &call) { return deleteAccount(call, false); });
    routes.write("/api/delete-staff-account.php",
                 [](SampleShop &, const SampleCall &call) { return deleteAccount(call, true); });

    routes.write("/api/get-deletion-logs.php",
                 [state](SampleShop &, const SampleCall &call) { return logList(*state, call); });
    routes.write("/api/get-deletion-log-detail.php",
                 [state](SampleShop &, const SampleCall &call) { return logDetail(*state, call); });
    routes.write("/api/restore-deletion-log.php",
                 [state](SampleShop &, const SampleCall &call) { return restoreLog(*state, call); });
    routes.write("/api/purge-deletion-log.php",
                 [state](SampleShop &, const SampleCall &call) { return purgeLog(*state, call); });
    routes.write("/api/purge-all-deletion-logs.php",
                 [state](SampleShop &, const SampleCall &call) { return purgeAll(*state, call); });

    routes.write("/api/update-profile.php", [](SampleShop &, const SampleCall &call) { return updateProfile(call); });
    routes.write("/api/update-avatar.php", [](SampleShop &, const SampleCall &call) {
        return sample::ok(json::object{{"avatar", call.param("avatar")}}, "头像已更新");
    });

    routes.read("/api/xianyu/get-auth-status.php",
                [state](SampleShop &, const SampleCall &) { return marketplaceStatus(*state); });
    routes.read("/api/xianyu/get-oauth-url.php", [](SampleShop &, const SampleCall &) {
        return sample::ok(json::object{{"auth_url", "https://auth.example.com/xianyu/authorize?state=demo"}});
    });
    // Flips the flag that the status route reads, so the next status reply is unbound. No handler
    // here sets it back.
    routes.write("/api/xianyu/unbind.php", [state](SampleShop &, const SampleCall &) {
        state->marketplaceBound = false;
        return sample::ok(json::object{}, "解绑成功");
    });
}
