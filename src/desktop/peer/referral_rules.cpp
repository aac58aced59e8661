#include "desktop/peer/referral_rules.h"

#include "core/network/response_parser.h"

#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace referral {

namespace {
namespace referral_rules {

// A missing member reads as empty text, which lets the number parsers below fail into their
// default without a null check of their own.
QString trimmedText(const json::value *value)
{
    return value ? valueText(*value).trimmed() : QString();
}

// Returns a new object, so a pointer that firstFilled takes from it is valid only while that
// object lives. Callers keep it in a local or finish within one expression.
json::object unwrapped(const json::object &reply)
{
    return ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
}

// The "first non-empty of the reply's top level and its unwrapped data" of the poster facts.
const json::value *posterFact(const json::object &reply, const json::object &data, std::string_view key)
{
    // The top level wins, but a blank entry there does not hide a filled one in the data. The
    // result points into one of the two objects, which must outlive it.
    if (const json::value *top = firstFilled(reply, {key}))
        return top;
    return firstFilled(data, {key});
}

} // namespace referral_rules
} // namespace

// The order of the keys is their priority, and a blank entry is passed over: with {"a": " ", "b":
// "x"} and the keys a, b the member b is returned. The pointer refers into the record, so the
// record must outlive it.
const json::value *firstFilled(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const json::value *value = member(record, key);
        if (value && !value->is_null() && !isEmptyText(valueText(*value).trimmed(), EmptyTexts::blankOrNull))
            return value;
    }
    return nullptr;
}

double toDouble(const json::value *value)
{
    if (value && value->is_double())
        return value->as_double();
    if (value && value->is_int64())
        return double(value->as_int64());
    if (value && value->is_uint64())
        return double(value->as_uint64());
    bool ok = false;
    const double parsed = referral_rules::trimmedText(value).toDouble(&ok);
    // Qt's parser accepts texts such as "inf" and "nan", so a successful parse must also be finite
    // to count. It knows no thousands separators, so "1,000" reads 0.
    return ok && std::isfinite(parsed) ? parsed : 0;
}

bool toBool(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_number())
        return toDouble(value) != 0;
    // A text that is no known yes or no word reads false, just like a missing value.
    if (value->is_string())
        return yesNoWord(toQString(value->as_string()).trimmed()).value_or(false);
    return false;
}

// Numbers and texts take separate paths: the number 3.7 is truncated to 3, while a text must be a
// whole integer within range, so "42" reads 42 and "42 pcs" reads 0.
qint64 toInt(const json::value *value)
{
    if (value && value->is_number())
        return int64OfNumber(*value).value_or(0);
    bool ok = false;
    const qint64 parsed = referral_rules::trimmedText(value).toLongLong(&ok);
    return ok ? parsed : 0;
}

QString amountText(double amount)
{
    // Infinity equals its own floor, so the finite test is needed to keep it out of the integer
    // branch. Rounding happens only in the other branch, where 0.999 becomes "1.00".
    if (std::isfinite(amount) && std::floor(amount) == amount)
        return QString::number(int64OfNumber(amount).value_or(0));
    return QString::number(amount, 'f', 2);
}

// The base is joined without a separator, so it should come without a trailing slash: "/img/a.png"
// already brings its own. Empty text stays empty and never turns into the bare base.
QString httpsAddress(const QString &text, const QString &adminBase)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + trimmed.mid(7);
    if (trimmed.startsWith(QLatin1Char('/')))
        return adminBase + trimmed;
    return trimmed;
}

// ---- state and cache -------------------------------------------------------------------------------------

bool shouldRefreshCachedPoster(const QString &qrcodeUrl, const json::object &posterData, const QString &posterHost)
{
    const QString address = qrcodeUrl.trimmed();
    if (address.isEmpty())
        return true;
    // Strict mode makes a malformed address invalid, where the default mode would try to repair
    // it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return true;
    if (url.scheme() != QLatin1String("https"))
        return true;
    // Only the host name is compared, so posterHost must be given without scheme, port or path.
    if (url.host().toLower() != posterHost.trimmed().toLower())
        return true;
    // The closing slash is part of the test, so a path such as "/referral_poster_old/a.png" does
    // not pass.
    if (!url.path().startsWith(QLatin1String("/referral_poster/")))
        return true;
    // A well-formed address is still not reused when the message stored with it reports a failure
    // ("失败").
    const QString message = firstNonEmptyText(posterData, {"message"}, EmptyTexts::blankOrNull);
    return message.contains(QStringLiteral("失败")) || message.contains(QLatin1String("api unauthorized"));
}

bool hydrateFromCache(ReferralState &state, const std::optional<json::object> &cache, const QString &posterHost)
{
    // Returns before the first write, so an absent record leaves the state exactly as it was.
    if (!cache || cache->empty())
        return false;
    const json::object &c = *cache;
    state.isStaff = toBool(member(c, "is_staff"));
    state.hasPendingWithdraw = toBool(member(c, "has_pending_withdraw"));
    state.totalEarnings = toDouble(member(c, "total_earnings"));
    state.withdrawnAmount = toDouble(member(c, "withdrawn_amount"));
    state.referralRate = toDouble(member(c, "referral_rate"));
    const json::value *minimum = member(c, "min_withdraw_amount");
    // A missing minimum keeps the one in the state, while one that is present but unreadable reads
    // 0 and so becomes 1. With 10 in the state, no member gives 10 and "abc" gives 1.
    const double min = minimum ? toDouble(minimum) : state.minWithdrawAmount;
    state.minWithdrawAmount = min > 0 ? min : 1;
    state.referralCount = toInt(member(c, "referral_count"));
    state.inviteCode = firstNonEmptyText(c, {"invite_code"}, EmptyTexts::blankOrNull);
    state.qrcodeUrl = firstNonEmptyText(c, {"qrcode_url"}, EmptyTexts::blankOrNull);
    state.posterUrl = firstNonEmptyText(c, {"poster_url"}, EmptyTexts::blankOrNull);
    // The old list is replaced only when the record holds an array. Entries that are not objects
    // are dropped, and the rest are taken as stored, without normalising them again.
    if (const json::array *list = memberArray(c, "referral_list")) {
        state.referralList.clear();
        for (const json::value &entry : *list)
            if (entry.is_object())
                state.referralList.push_back(entry.as_object());
    }
    if (const json::object *poster = memberObject(c, "poster_data"))
        state.posterData = *poster;
    // Must run after both the address and the poster data are filled, since it judges the two
    // together. Only qrcodeUrl is tested, but both addresses are cleared, so they are kept or
    // dropped as a pair; posterData stays.
    if (shouldRefreshCachedPoster(state.qrcodeUrl, state.posterData, posterHost)) {
        state.qrcodeUrl.clear();
        state.posterUrl.clear();
    }
    // From here on withdrawReacts can answer from the cached figures.
    state.loading = false;
    return true;
}

// The keys must match those in hydrateFromCache, where a renamed one would simply read as 0, false
// or empty. The loading and posterBusy flags are left out because they describe the running
// screen, and hydrateFromCache does not read "ts".
json::object cacheRecord(const ReferralState &state, qint64 nowMs)
{
    return json::object{{"is_staff", state.isStaff},
                        {"has_pending_withdraw", state.hasPendingWithdraw},
                        {"total_earnings", state.totalEarnings},
                        {"withdrawn_amount", state.withdrawnAmount},
                        {"referral_rate", state.referralRate},
                        {"min_withdraw_amount", state.minWithdrawAmount},
                        {"referral_count", state.referralCount},
                        {"invite_code", toJsonString(state.inviteCode)},
                        {"qrcode_url", toJsonString(state.qrcodeUrl)},
                        {"poster_url", toJsonString(state.posterUrl)},
                        {"referral_list", state.referralList},
                        {"poster_data", state.posterData},
                        {"ts", nowMs}};
}

// ---- replies ---------------------------------------------------------------------------------------------

Earnings readEarnings(const json::object &reply, double currentMinimum)
{
    const json::object data = referral_rules::unwrapped(reply);
    Earnings e;
    // Pending earnings come before the total, so the field holds the amount still open when the
    // reply gives both: {"pending_earnings": 30, "total_earnings": 100} reads 30.
    e.totalEarnings = toDouble(
        firstFilled(data, {"pending_earnings", "pendingEarnings", "total_earnings", "totalEarnings"}));
    e.withdrawnAmount = toDouble(firstFilled(data, {"paid_earnings", "withdrawn_amount", "withdrawnAmount"}));
    e.referralCount = toInt(firstFilled(data, {"referralCount", "referral_count", "count"}));
    e.referralRate = toDouble(
        firstFilled(data, {"referralRate", "referral_rate", "commissionRate", "commission_rate"}));
    bool ok = false;
    const double minimum =
        firstNonEmptyText(data, {"minWithdrawAmount", "min_withdraw_amount"}, EmptyTexts::blankOrNull).toDouble(&ok);
    e.minWithdrawAmount = ok && std::isfinite(minimum) ? minimum : currentMinimum;
    e.isStaff = toBool(firstFilled(data, {"is_staff", "isStaff"}));
    e.hasPendingWithdraw = toBool(
        firstFilled(data, {"has_pending_withdraw", "hasPendingWithdraw", "pending_withdraw"}));
    return e;
}

std::optional<QString> readInviteCode(const json::object &reply)
{
    const QString code = firstNonEmptyText(referral_rules::unwrapped(reply), {"invite_code"}, EmptyTexts::blankOrNull);
    // An empty optional, not an empty text, reports a missing code, so a returned code always has
    // content.
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

bool readPendingWithdraw(const json::object &reply)
{
    // The unwrapped temporary lives until the end of this whole expression, so the pointer from
    // firstFilled is still valid when toBool reads it.
    return toBool(
        firstFilled(referral_rules::unwrapped(reply), {"has_pending", "has_pending_withdraw", "hasPendingWithdraw"}));
}

// Works on its own copy of the row and reads all values before writing, since several source keys
// are also targets. Other spellings and unknown members stay in the row. For example, {"rebate":
// "3.5"} gains a reward of 3.5 and a rewardDisplay of "3.50".
json::object normalizeReferralRecord(json::object row, const QString &adminBase)
{
    const QString avatar = httpsAddress(firstNonEmptyText(row, {"avatar"}, EmptyTexts::blankOrNull), adminBase);
    const QString registerTime = firstNonEmptyText(row, {"registerTime", "register_time", "created_at"},
                                                   EmptyTexts::blankOrNull);
    const QString memberTime = firstNonEmptyText(row, {"memberTime", "member_time"}, EmptyTexts::blankOrNull);
    const bool isMember = toBool(firstFilled(row, {"isMember", "is_member", "member"}));
    const double reward = toDouble(firstFilled(row, {"reward", "rebate", "earnings"}));
    row["avatar"] = toJsonString(avatar);
    row["registerTime"] = toJsonString(registerTime);
    row["memberTime"] = toJsonString(memberTime);
    row["isMember"] = isMember;
    row["reward"] = reward;
    row["rewardDisplay"] = toJsonString(QString::number(reward, 'f', 2));
    return row;
}

json::array readReferralList(const json::object &reply, const QString &adminBase)
{
    const json::object data = referral_rules::unwrapped(reply);
    json::array rows;
    const json::value *chosen = nullptr;
    // The first key that is present and not null decides, even when its value is no array; later
    // keys are then not tried.
    for (std::string_view key : {"referralList", "referral_list", "list", "data"}) {
        const json::value *value = member(data, key);
        if (value && !value->is_null()) {
            chosen = value;
            break;
        }
    }
    // The fallback searches the whole reply again, not just the unwrapped data. The list is
    // copied, so it does not depend on where it was found.
    const json::array source = chosen && chosen->is_array() ? chosen->as_array() : ResponseParser::extractList(reply);
    for (const json::value &entry : source) {
        // Entries that yield no members are left out, so no row consists of defaults alone.
        json::object row = ResponseParser::asMap(entry);
        if (!row.empty())
            rows.push_back(normalizeReferralRecord(std::move(row), adminBase));
    }
    return rows;
}

// ---- withdrawal ------------------------------------------------------------------------------------------

WithdrawStep withdrawStep(const ReferralState &state)
{
    // The order matters: a staff account gets the staff answer even with a request pending, and a
    // pending request comes before any look at the amount. Reaching the minimum exactly is enough:
    // 10 with a minimum of 10 gives confirm, 9.99 gives insufficient.
    if (state.isStaff)
        return WithdrawStep::staffLimit;
    if (state.hasPendingWithdraw)
        return WithdrawStep::pending;
    if (state.totalEarnings >= state.minWithdrawAmount)
        return WithdrawStep::confirm;
    return WithdrawStep::insufficient;
}

bool withdrawReacts(const ReferralState &state)
{
    // Compares with 0, not with the minimum, so a press with 5 earned of 10 needed still goes
    // through and withdrawStep can answer insufficient.
    return !state.loading && (state.isStaff || state.hasPendingWithdraw || state.totalEarnings > 0);
}

bool withdrawFaded(const ReferralState &state)
{
    // Not the opposite of withdrawReacts: a loaded staff account or a pending request is both
    // faded and reacting. Earnings above 0 but below the minimum do not fade the button.
    return state.loading || state.isStaff || state.hasPendingWithdraw || !(state.totalEarnings > 0);
}

std::pair<QString, QString> withdrawButtonLabel(const ReferralState &state)
{
    if (state.isStaff)
        return {QStringLiteral("referralPage.actions.withdrawDisabledStaff"), QStringLiteral("店员不可提现")};
    // Zero earnings are tested before the pending flag, so an account with nothing left and a
    // request under way gets the no-amount label, although withdrawStep answers pending for it.
    if (!(state.totalEarnings > 0))
        return {QStringLiteral("referralPage.actions.withdrawNoAmount"), QStringLiteral("没有提现的额度")};
    if (state.hasPendingWithdraw)
        return {QStringLiteral("referralPage.actions.withdrawPending"), QStringLiteral("提现处理中")};
    return {QStringLiteral("referralPage.actions.withdraw"), QStringLiteral("提现")};
}

// The pending text is used for staff too. A staff account without a pending request gets the
// general last text, whatever it has earned.
QString rewardsHint(const ReferralState &state)
{
    if (!state.isStaff && !state.hasPendingWithdraw && state.totalEarnings > 0)
        return QStringLiteral("可提现");
    if (state.hasPendingWithdraw)
        return QStringLiteral("提现处理中");
    return QStringLiteral("累计可提现返利");
}

// The amount goes out as a JSON number and the user id as text. The WeChat method is named twice,
// at the top and inside account_info, so both must change together.
json::object withdrawRequestBody(const QString &userId, double amount)
{
    return json::object{{"user_id", toJsonString(userId)},
                        {"amount", amount},
                        {"withdraw_type", "wechat"},
                        {"account_info", json::object{{"type", "wechat"}, {"note", "微信提现"}}}};
}

// ---- poster and sharing ----------------------------------------------------------------------------------

QString posterAddress(const json::object &reply, const QString &adminBase)
{
    const json::object data = referral_rules::unwrapped(reply);
    // At the top level only poster_url counts; the QR code addresses are accepted from the
    // unwrapped data alone, and only after its own poster_url.
    QString address = firstNonEmptyText(reply, {"poster_url"}, EmptyTexts::blankOrNull);
    if (address.isEmpty())
        address = firstNonEmptyText(data, {"poster_url", "qrcode_url", "qr_code_url"}, EmptyTexts::blankOrNull);
    return httpsAddress(address, adminBase);
}

json::object posterFacts(const json::object &reply, const QString &titleFallback)
{
    const json::object data = referral_rules::unwrapped(reply);
    // shouldRefreshCachedPoster reads this same key, so a failure text kept here as poster data
    // causes a new poster to be generated. That also applies to the fallback title.
    const QString message = referral_rules::trimmedText(referral_rules::posterFact(reply, data, "message"));
    return json::object{
        {"message", toJsonString(message.isEmpty() ? titleFallback : message)},
        {"cached", toBool(referral_rules::posterFact(reply, data, "cached"))},
        {"uploaded_to_wechat", toBool(referral_rules::posterFact(reply, data, "uploaded_to_wechat"))},
        {"uploaded_to_qiniu", toBool(referral_rules::posterFact(reply, data, "uploaded_to_qiniu"))},
        {"type", toJsonString(referral_rules::trimmedText(referral_rules::posterFact(reply, data, "type")))}};
}

QString miniProgramPath(const QString &inviteCode, const QString &referrerId)
{
    // Percent-encoding keeps a value from breaking the query: "a&b" becomes "a%26b" instead of
    // starting a new pair. The result is plain ASCII, so the Latin-1 conversion loses nothing.
    const auto encode = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    const QStringList pairs{QStringLiteral("invite_code=") + encode(inviteCode.trimmed()),
                            QStringLiteral("referrer_id=") + encode(referrerId.trimmed()),
                            QStringLiteral("source=wechat_share")};
    return QStringLiteral("pages/index/index?") + pairs.join(QLatin1Char('&'));
}

QString timelineText(const std::optional<json::object> &userInfo, const QString &inviteCode)
{
    QString name = userInfo ? firstNonEmptyText(*userInfo, {"nickname", "name", "username"}, EmptyTexts::blankOrNull)
                            : QString();
    if (name.isEmpty())
        name = QStringLiteral("我");
    QString last = QStringLiteral("长按识别海报二维码即可注册");
    // A blank code only shortens the last line; the line itself stays, so the text keeps its three
    // parts.
    if (!inviteCode.trimmed().isEmpty())
        last += QStringLiteral("，邀请码：") + inviteCode.trimmed(); // joined-text: ok (shared to other apps, in Chinese)
    return QStringList{name + QStringLiteral("邀请你使用Quindaroz"), // joined-text: ok (as above)
                       QStringLiteral("专业手机进销存管理系统，库存、同行圈、门店展示、维修管理都能用。"), last}
        .join(QLatin1Char('\n'));
}

// Unlike timelineText this does not fall back to username, so a user who has nothing else is shown
// by the general word here but by the username there.
QString shareName(const std::optional<json::object> &userInfo)
{
    const QString name = userInfo ? firstNonEmptyText(*userInfo, {"nickname", "name"}, EmptyTexts::blankOrNull)
                                  : QString();
    return name.isEmpty() ? QStringLiteral("好友") : name;
}

// ---- withdrawal records ----------------------------------------------------------------------------------

json::array extractWithdrawalRecords(const json::object &reply)
{
    // Entries that are not objects are dropped, so later steps can treat each row as a record.
    const auto maps = [](const json::array &list) {
        json::array rows;
        for (const json::value &entry : list)
            if (entry.is_object())
                rows.push_back(entry.as_object());
        return rows;
    };
    // Walks down the nested "data" objects by pointer, without copying them. On each level an
    // array under "records" wins over "data"; a "records" of another type is ignored. With
    // {"data": {"data": {"records": [...]}}} the list is found on the third and last level.
    const json::object *level = &reply;
    for (int depth = 0; depth < 3 && level; ++depth) {
        if (const json::array *records = memberArray(*level, "records"))
            return maps(*records);
        const json::value *data = member(*level, "data");
        if (!data)
            return {};
        if (data->is_array())
            return maps(data->as_array());
        if (!data->is_object())
            return {};
        level = &data->as_object();
    }
    return {};
}

// The amount stays text and is never parsed, so it is shown with the digits the reply gave. All
// values are read before any is written, since apply_time and others are both source and target;
// created_at wins over an apply_time already present.
json::object normalizeWithdrawalRecord(json::object row)
{
    const QString amount = firstNonEmptyText(row, {"amount"}, EmptyTexts::blankOrNull);
    const QString apply = firstNonEmptyText(row, {"created_at", "apply_time", "create_time"}, EmptyTexts::blankOrNull);
    const QString complete = firstNonEmptyText(row, {"completed_at", "complete_time"}, EmptyTexts::blankOrNull);
    // Lower case is needed because the status functions below compare exactly: "SUCCESS" becomes
    // "success" and then reads "已到账".
    const QString status = firstNonEmptyText(row, {"status"}, EmptyTexts::blankOrNull).toLower();
    const QString remark = firstNonEmptyText(row, {"remark"}, EmptyTexts::blankOrNull);
    row["amount"] = toJsonString(amount.isEmpty() ? QStringLiteral("0") : amount);
    row["apply_time"] = toJsonString(apply);
    row["complete_time"] = toJsonString(complete);
    row["status"] = toJsonString(status);
    row["status_text"] = toJsonString(withdrawalStatusText(status));
    row["remark"] = toJsonString(remark);
    return row;
}

QString withdrawalStatusText(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QStringLiteral("待处理");
    if (status == QLatin1String("processing"))
        return QStringLiteral("处理中");
    if (status == QLatin1String("success"))
        return QStringLiteral("已到账");
    if (status == QLatin1String("failed"))
        return QStringLiteral("失败");
    if (status == QLatin1String("cancelled"))
        return QStringLiteral("已取消");
    // An unknown status is shown as it came rather than hidden, so a new one such as "refunded"
    // stays visible; only an empty one reads "未知".
    return status.isEmpty() ? QStringLiteral("未知") : status;
}

// The text colour that goes with withdrawalStatusBackground. Both list the same five words as
// withdrawalStatusText, so a new status needs an entry in all three. They expect the lower-case
// status that normalizeWithdrawalRecord stores.
QColor withdrawalStatusColor(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QColor(0xB4, 0x53, 0x09);
    if (status == QLatin1String("processing"))
        return QColor(0x03, 0x69, 0xA1);
    if (status == QLatin1String("success"))
        return QColor(0x04, 0x78, 0x57);
    if (status == QLatin1String("failed"))
        return QColor(0xB9, 0x1C, 0x1C);
    if (status == QLatin1String("cancelled"))
        return QColor(0x6B, 0x72, 0x80);
    return QColor(0x4B, 0x55, 0x63);
}

QColor withdrawalStatusBackground(const QString &status)
{
    if (status == QLatin1String("pending"))
        return QColor(0xFF, 0xFB, 0xEB);
    if (status == QLatin1String("processing"))
        return QColor(0xEF, 0xF6, 0xFF);
    if (status == QLatin1String("success"))
        return QColor(0xEC, 0xFD, 0xF5);
    if (status == QLatin1String("failed"))
        return QColor(0xFE, 0xF2, 0xF2);
    if (status == QLatin1String("cancelled"))
        return QColor(0xF3, 0xF4, 0xF6);
    // Unknown and empty statuses get a neutral pale tint, matching the grey fallback of the text
    // colour.
    return QColor(0xF8, 0xFA, 0xFC);
}

} // namespace referral
