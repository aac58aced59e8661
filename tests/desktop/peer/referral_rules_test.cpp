// The referral workbench's rules: the loose readers, the earnings and referred-user replies, the device cache
// and its poster reuse test, the withdrawal decisions, the share texts and the withdrawal records.
#include "desktop/peer/referral_rules.h"

#include <gtest/gtest.h>

namespace {
namespace referral_rules_test {

// Checks the referral rules as plain functions, with no widget and no backend. Literal JSON is
// parsed into objects and passed to the readers, whose results are compared field by field; the
// cache and withdrawal tests go through a ReferralState that is filled first and then questioned.
// Most rules stand in case tables whose failures print the input. Tests share only constant
// values, so they can run in any order.
json::object obj(std::string_view text)
{
    const auto value = parseJson(text);
    EXPECT_TRUE(value && value->is_object()) << text;
    // A text that does not parse to an object has already failed the check above; the empty object
    // lets the test go on without reading a missing value.
    return value && value->is_object() ? value->as_object() : json::object();
}

// The two addresses have different jobs: host is what a cached poster's address is compared with,
// base is put in front of addresses that start with a slash.
const QString host = QStringLiteral("img.quindaroz.com");
const QString base = QStringLiteral("https://admin.example");

} // namespace referral_rules_test
} // namespace


TEST(ReferralRules, LooseReadersFollowTheirTypes)
{
    struct Case {
        const char *json;
        double number;
        bool flag;
        qint64 integer;
    };
    // One value can suit one reader and not another. 3.7 is cut to the integer 3, the text "3" is
    // a number but not a true flag, and "3.0" reads as the double 3 yet gives the integer 0. A
    // JSON true sets only the flag, and " yes " is trimmed before it is judged.
    const Case cases[] = {
        {"{\"v\":3}", 3, true, 3},
        {"{\"v\":3.7}", 3.7, true, 3},
        {"{\"v\":\"3\"}", 3, false, 3},
        {"{\"v\":\"3.0\"}", 3, false, 0},
        {"{\"v\":\" yes \"}", 0, true, 0},
        {"{\"v\":\"0\"}", 0, false, 0},
        {"{\"v\":true}", 0, true, 0},
        {"{\"v\":null}", 0, false, 0},
        {"{\"v\":\"abc\"}", 0, false, 0},
    };
    for (const Case &c : cases) {
        const json::object o = referral_rules_test::obj(c.json);
        EXPECT_DOUBLE_EQ(referral::toDouble(member(o, "v")), c.number) << c.json;
        EXPECT_EQ(referral::toBool(member(o, "v")), c.flag) << c.json;
        EXPECT_EQ(referral::toInt(member(o, "v")), c.integer) << c.json;
    }
    // Whole amounts are written without decimals, others with exactly two.
    EXPECT_EQ(referral::amountText(12), QStringLiteral("12"));
    EXPECT_EQ(referral::amountText(0.5), QStringLiteral("0.50"));
    EXPECT_EQ(referral::amountText(12.5), QStringLiteral("12.50"));
    // 1e20 lies beyond the range of qint64, and C++ leaves such a conversion undefined, so the
    // limit has to be applied before the cast.
    EXPECT_EQ(referral::amountText(1e20), QStringLiteral("9223372036854775807")) << "clamped, never wrapped";
    EXPECT_EQ(referral::httpsAddress(QStringLiteral(" http://a/b.png "), referral_rules_test::base), QStringLiteral("https://a/b.png"));
    EXPECT_EQ(referral::httpsAddress(QStringLiteral("/p/x.png"), referral_rules_test::base), QStringLiteral("https://admin.example/p/x.png"));
    // Only an address with a leading slash gets the base; a bare file name comes back unchanged.
    EXPECT_EQ(referral::httpsAddress(QStringLiteral("x.png"), referral_rules_test::base), QStringLiteral("x.png"));
    // "null" in any case counts as empty; 0 does not.
    EXPECT_EQ(firstNonEmptyText(referral_rules_test::obj(R"({"a":"NULL","b":0})"), {"a", "b"}, EmptyTexts::blankOrNull),
              QStringLiteral("0"));
}

TEST(ReferralRules, EarningsReplyPrefersPendingAndPaidAndKeepsAnUnreadableMinimum)
{
    const referral::Earnings e = referral::readEarnings(
        referral_rules_test::obj(R"({"success":true,"data":{"pending_earnings":0,"total_earnings":90,"paid_earnings":"12.5",
               "withdrawn_amount":99,"referral_count":"3.0","count":7,"minWithdrawAmount":0,"is_staff":"1",
               "pending_withdraw":"no"}})"),
        5);
    // Being present decides, not being above zero: the pending 0 is taken although total_earnings
    // says 90. In the same way the paid 12.5 goes before the withdrawn 99.
    EXPECT_DOUBLE_EQ(e.totalEarnings, 0);
    EXPECT_DOUBLE_EQ(e.withdrawnAmount, 12.5);
    // The unreadable referral_count does not give way to the 7 under count.
    EXPECT_EQ(e.referralCount, 0); // the text 3.0 is no integer
    // A minimum of 0 in the reply is a real value and replaces the 5 passed in.
    EXPECT_DOUBLE_EQ(e.minWithdrawAmount, 0);
    EXPECT_TRUE(e.isStaff);
    EXPECT_FALSE(e.hasPendingWithdraw);
    // Empty or unreadable text leaves the caller's minimum of 5 in place instead of turning into
    // 0, which would lower the limit.
    for (const char *reply : {R"({"data":{"min_withdraw_amount":""}})", R"({"data":{"min_withdraw_amount":"abc"}})"})
        EXPECT_DOUBLE_EQ(referral::readEarnings(referral_rules_test::obj(reply), 5).minWithdrawAmount, 5) << reply;
    EXPECT_EQ(referral::readEarnings(referral_rules_test::obj(R"({"data":{"referralCount":3}})"), 1).referralCount, 3);

    // An empty code is reported as no code at all, so a caller need not test for blank text as
    // well.
    EXPECT_FALSE(referral::readInviteCode(referral_rules_test::obj(R"({"data":{"invite_code":""}})")).has_value());
    EXPECT_EQ(referral::readInviteCode(referral_rules_test::obj(R"({"data":{"invite_code":" AB12 "}})")).value_or(QString()), QStringLiteral("AB12"));
    EXPECT_FALSE(referral::readPendingWithdraw(referral_rules_test::obj(R"({"data":{"other":1}})")));
    EXPECT_TRUE(referral::readPendingWithdraw(referral_rules_test::obj(R"({"data":{"has_pending":1}})")));
}

TEST(ReferralRules, ReferralListDropsNonMapsAndNormalisesRecords)
{
    const json::array rows = referral::readReferralList(
        referral_rules_test::obj(R"({"data":{"referral_list":[1,{},{"nickname":"A","avatar":"http://x/a.png","created_at":"2024-01-02",
               "is_member":"1","rebate":"8.5"},{"nickname":"B","avatar":"/a/b.png","memberTime":"t","reward":3}]}})"),
        referral_rules_test::base);
    // Four entries go in and two come out: the number 1 is no object, and the empty object is
    // dropped too.
    ASSERT_EQ(rows.size(), 2u);
    const json::object &a = rows[0].as_object();
    EXPECT_EQ(valueText(member(a, "avatar")), QStringLiteral("https://x/a.png"));
    EXPECT_EQ(valueText(member(a, "registerTime")), QStringLiteral("2024-01-02"));
    EXPECT_TRUE(member(a, "isMember")->as_bool());
    // The reward comes from rebate here and from reward in the second record. It has two decimals
    // even when whole, so 3 becomes 3.00, unlike amountText.
    EXPECT_EQ(valueText(member(a, "rewardDisplay")), QStringLiteral("8.50"));
    const json::object &b = rows[1].as_object();
    EXPECT_EQ(valueText(member(b, "avatar")), QStringLiteral("https://admin.example/a/b.png"));
    // A memberTime alone does not make a member; the first record has is_member set.
    EXPECT_FALSE(member(b, "isMember")->as_bool());
    EXPECT_EQ(valueText(member(b, "rewardDisplay")), QStringLiteral("3.00"));
    // A list elsewhere in the reply is still found.
    EXPECT_EQ(referral::readReferralList(referral_rules_test::obj(R"({"data":{"items":[{"nickname":"C"}]}})"), referral_rules_test::base).size(), 1u);
}

TEST(ReferralRules, CacheReadsTheMinimumAsOneAndDropsAPosterThatCannotBeReused)
{
    referral::ReferralState untouched;
    // No cache and an empty cache are treated alike: the call returns false and the state stays
    // loading.
    EXPECT_FALSE(referral::hydrateFromCache(untouched, std::nullopt, referral_rules_test::host));
    EXPECT_FALSE(referral::hydrateFromCache(untouched, json::object(), referral_rules_test::host));
    EXPECT_TRUE(untouched.loading);

    // A cached minimum of 0, of -3 or none at all is read as 1, whereas the earnings reply may set
    // 0. Each fragment brings its own comma, so the text stays valid JSON when the fragment is
    // empty.
    for (const char *minimum : {R"("min_withdraw_amount":0,)", R"("min_withdraw_amount":-3,)", ""}) {
        referral::ReferralState state;
        const std::string cache = std::string("{") + minimum + R"("total_earnings":"2.5","referral_list":[1,{"a":1}]})";
        EXPECT_TRUE(referral::hydrateFromCache(state, referral_rules_test::obj(cache), referral_rules_test::host));
        EXPECT_DOUBLE_EQ(state.minWithdrawAmount, 1) << cache;
        EXPECT_DOUBLE_EQ(state.totalEarnings, 2.5);
        EXPECT_EQ(state.referralList.size(), 1u);
        EXPECT_FALSE(state.loading);
    }

    struct Case {
        const char *address;
        const char *message;
        bool kept;
    };
    // A cached poster is kept when its address is https, its host matches in any letter case, its
    // path lies under referral_poster and its message reports no failure. Each false row breaks
    // one of these conditions, except the last, which is a local file path with neither scheme nor
    // host.
    const Case cases[] = {
        {"https://img.quindaroz.com/referral_poster/1.png", "推荐海报", true},
        {"https://IMG.quindaroz.com/referral_poster/1.png", "", true},
        {"http://img.quindaroz.com/referral_poster/1.png", "", false},
        {"https://other.example/referral_poster/1.png", "", false},
        {"https://img.quindaroz.com/posters/1.png", "", false},
        {"https://img.quindaroz.com/referral_poster/1.png", "生成失败", false},
        {"https://img.quindaroz.com/referral_poster/1.png", "api unauthorized", false},
        {"/tmp/referral_poster_1.jpg", "", false},
    };
    for (const Case &c : cases) {
        referral::ReferralState state;
        json::object cache{{"qrcode_url", c.address}, {"poster_url", c.address},
                           {"poster_data", json::object{{"message", c.message}}}};
        // The return value is not looked at, since a poster that is dropped shows only in the two
        // emptied addresses.
        referral::hydrateFromCache(state, cache, referral_rules_test::host);
        EXPECT_EQ(state.qrcodeUrl.isEmpty(), !c.kept) << c.address << " " << c.message;
        EXPECT_EQ(state.posterUrl.isEmpty(), !c.kept) << c.address;
    }

    referral::ReferralState state;
    state.inviteCode = QStringLiteral("AB");
    state.totalEarnings = 3;
    const json::object record = referral::cacheRecord(state, 42);
    // The record is read into a fresh state, so the values compared below can only have come
    // through the cache.
    referral::ReferralState back;
    referral::hydrateFromCache(back, record, referral_rules_test::host);
    EXPECT_EQ(back.inviteCode, QStringLiteral("AB"));
    EXPECT_DOUBLE_EQ(back.totalEarnings, 3);
    EXPECT_EQ(valueText(member(record, "ts")), QStringLiteral("42"));
}

TEST(ReferralRules, WithdrawalDecisionsAndLabels)
{
    struct Case {
        bool staff;
        bool pending;
        double total;
        double minimum;
        referral::WithdrawStep step;
        const char *labelKey;
        bool reacts;
        bool faded;
        const char *hint;
    };
    using S = referral::WithdrawStep;
    // Staff is tested first, then a pending request, then the amount. The label follows its own
    // order: with a request pending and a total of 0 the step is still pending, but the label says
    // there is no amount. Reacting and looking faded are separate too. Staff and pending buttons
    // are faded yet answer a click, 0.5 under a minimum of 1 looks normal and leads to the
    // insufficient step, and only a plain total of 0 does not react.
    const Case cases[] = {
        {true, false, 50, 1, S::staffLimit, "withdrawDisabledStaff", true, true, "累计可提现返利"},
        {false, true, 50, 1, S::pending, "withdrawPending", true, true, "提现处理中"},
        {false, true, 0, 1, S::pending, "withdrawNoAmount", true, true, "提现处理中"},
        {false, false, 0.5, 1, S::insufficient, "withdraw", true, false, "可提现"},
        {false, false, 20, 1, S::confirm, "withdraw", true, false, "可提现"},
        {false, false, 0, 1, S::insufficient, "withdrawNoAmount", false, true, "累计可提现返利"},
    };
    for (const Case &c : cases) {
        referral::ReferralState state;
        state.loading = false;
        state.isStaff = c.staff;
        state.hasPendingWithdraw = c.pending;
        state.totalEarnings = c.total;
        state.minWithdrawAmount = c.minimum;
        EXPECT_EQ(referral::withdrawStep(state), c.step) << c.total;
        EXPECT_EQ(referral::withdrawButtonLabel(state).first, QStringLiteral("referralPage.actions.") + QLatin1String(c.labelKey));
        EXPECT_EQ(referral::withdrawReacts(state), c.reacts) << c.total;
        EXPECT_EQ(referral::withdrawFaded(state), c.faded) << c.total;
        EXPECT_EQ(referral::rewardsHint(state), QString::fromUtf8(c.hint)) << c.total;
        // Loading overrides every case: even a button that reacted a moment ago must ignore
        // clicks.
        state.loading = true;
        EXPECT_FALSE(referral::withdrawReacts(state));
    }
    // The body is compared as text, so the order of its members counts, as does the type of each
    // value: user_id is a string and amount a number.
    EXPECT_EQ(toJsonText(referral::withdrawRequestBody(QStringLiteral("7"), 20)),
              QStringLiteral(R"({"user_id":"7","amount":20,"withdraw_type":"wechat","account_info":{"type":"wechat","note":"微信提现"}})"));
}

TEST(ReferralRules, PosterAndShareTexts)
{
    // Within data, qrcode_url goes before qr_code_url although it comes later in the reply, so a
    // fixed order of keys decides and not the position.
    EXPECT_EQ(referral::posterAddress(referral_rules_test::obj(R"({"success":true,"data":{"qr_code_url":"http://h/q.png","qrcode_url":"/p.png"}})"), referral_rules_test::base),
              QStringLiteral("https://admin.example/p.png"));
    // An address at the top level goes before the one inside data.
    EXPECT_EQ(referral::posterAddress(referral_rules_test::obj(R"({"poster_url":"http://h/top.png","data":{"poster_url":"/p.png"}})"), referral_rules_test::base),
              QStringLiteral("https://h/top.png"));
    EXPECT_TRUE(referral::posterAddress(referral_rules_test::obj(R"({"success":true,"data":{"other":"x"}})"), referral_rules_test::base).isEmpty());

    // The reply has no message, so the text passed as the second argument fills it; cached arrives
    // as the text "1" and becomes a bool.
    const json::object facts = referral::posterFacts(referral_rules_test::obj(R"({"success":true,"data":{"cached":"1","type":"referral_poster"}})"),
                                                     QStringLiteral("推荐二维码"));
    EXPECT_EQ(valueText(member(facts, "message")), QStringLiteral("推荐二维码"));
    EXPECT_TRUE(member(facts, "cached")->as_bool());
    EXPECT_EQ(valueText(member(facts, "type")), QStringLiteral("referral_poster"));

    // The code is trimmed first and percent-encoded afterwards, so only the inner space of " A B "
    // survives, as %20.
    EXPECT_EQ(referral::miniProgramPath(QStringLiteral(" A B "), QStringLiteral("12")),
              QStringLiteral("pages/index/index?invite_code=A%20B&referrer_id=12&source=wechat_share"));
    // With no user the text speaks as 我, and with no code the closing clause is left out instead
    // of ending in an empty code.
    EXPECT_EQ(referral::timelineText(std::nullopt, QString()),
              QStringLiteral("我邀请你使用Quindaroz\n专业手机进销存管理系统，库存、同行圈、门店展示、维修管理都能用。\n长按识别海报二维码即可注册"));
    EXPECT_TRUE(referral::timelineText(referral_rules_test::obj(R"({"username":"店长"})"), QStringLiteral(" QD1 "))
                    .startsWith(QStringLiteral("店长邀请你使用Quindaroz")));
    EXPECT_TRUE(referral::timelineText(std::nullopt, QStringLiteral("QD1")).endsWith(QStringLiteral("，邀请码：QD1")));
    // A username is enough for the timeline text but not here, where a record without a name gives
    // 好友.
    EXPECT_EQ(referral::shareName(referral_rules_test::obj(R"({"username":"x"})")), QStringLiteral("好友"));
    EXPECT_EQ(referral::shareName(referral_rules_test::obj(R"({"name":"老王"})")), QStringLiteral("老王"));
}

TEST(ReferralRules, WithdrawalRecordsAreFoundOnThreeLevelsAndNormalised)
{
    struct Case {
        const char *reply;
        size_t rows;
    };
    // The list may stand under records or be data itself, at up to three nested levels. The third
    // row's array hangs from the third object and is found; the fourth row's records sit one
    // object deeper and are not. Entries that are no objects, such as the 2 in the first row, are
    // dropped.
    const Case cases[] = {
        {R"({"data":{"records":[{"id":1},2]}})", 1},
        {R"({"data":[{"id":1},{"id":2}]})", 2},
        {R"({"data":{"data":{"data":[{"id":1}]}}})", 1},
        {R"({"data":{"data":{"data":{"records":[{"id":1}]}}}})", 0},
        {R"({"records":"none","data":"x"})", 0},
        {R"({"success":true})", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(referral::extractWithdrawalRecords(referral_rules_test::obj(c.reply)).size(), c.rows) << c.reply;

    // The status is matched without regard to case, so SUCCESS gets the same label as success.
    const json::object success = referral::normalizeWithdrawalRecord(referral_rules_test::obj(R"({"status":"SUCCESS","apply_time":"t1","amount":"12.00"})"));
    EXPECT_EQ(valueText(member(success, "status_text")), QStringLiteral("已到账"));
    EXPECT_EQ(valueText(member(success, "apply_time")), QStringLiteral("t1"));
    EXPECT_EQ(referral::withdrawalStatusColor(QStringLiteral("success")), QColor(0x04, 0x78, 0x57));
    // A status without a label of its own is shown in lower case as it came. The missing amount
    // becomes 0, while the missing time stays empty.
    const json::object other = referral::normalizeWithdrawalRecord(referral_rules_test::obj(R"({"status":"Rejected"})"));
    EXPECT_EQ(valueText(member(other, "status_text")), QStringLiteral("rejected"));
    EXPECT_EQ(valueText(member(other, "amount")), QStringLiteral("0"));
    EXPECT_EQ(valueText(member(other, "apply_time")), QString());
    EXPECT_EQ(referral::withdrawalStatusColor(QStringLiteral("rejected")), QColor(0x4B, 0x55, 0x63));
    // A record with no status at all gets a label too, so its row is never left without one.
    EXPECT_EQ(valueText(member(referral::normalizeWithdrawalRecord(json::object()), "status_text")), QStringLiteral("未知"));
}
