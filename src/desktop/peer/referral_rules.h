// The referral workbench's rules without a screen: the loose value readers, the earnings, referred-user and
// withdrawal-record readers, the one-per-device cache, the poster's reuse test, the withdrawal decisions and
// the texts it hands to the clipboard and WeChat. The workbench and its dialogs only show what these decide.
#pragma once

#include "core/utils/json_value.h"

#include <QColor>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace referral {

// The preferences key of the cache: one record per device, removed at logout.
inline constexpr const char *cacheKey = "cache_referral_v3";

// ---- value readers ---------------------------------------------------------------------------------------

// The first member of `record` named in `keys` whose text, trimmed, is not empty and not "null" (any case);
// null when none is. Typed readers below then read that member.
const json::value *firstFilled(const json::object &record, std::initializer_list<std::string_view> keys);
// Its trimmed text is the shared reader's: firstNonEmptyText(record, keys, EmptyTexts::blankOrNull).
// A double or integer as it is; anything else parsed from its text (null: ""), 0 when that fails.
double toDouble(const json::value *value);
// A bool as it is; a number is true when not 0; "1"/"true"/"yes" and "0"/"false"/"no" (trimmed, any case);
// anything else (null included) false.
bool toBool(const json::value *value);
// An integer as it is; another number truncated; anything else parsed as an integer from its text, 0 when
// that fails (so the text "3.0" reads 0).
qint64 toInt(const json::value *value);
// A whole number without decimals ("12"), any other with exactly two ("12.50").
QString amountText(double amount);
// The text trimmed; "http://" becomes "https://"; a text starting with "/" gets `adminBase` in front.
QString httpsAddress(const QString &text, const QString &adminBase);

// ---- state and cache -------------------------------------------------------------------------------------

struct ReferralState {
    bool loading = true;
    bool posterBusy = false;
    bool isStaff = false;
    bool hasPendingWithdraw = false;
    double totalEarnings = 0;
    double withdrawnAmount = 0;
    double referralRate = 0;
    double minWithdrawAmount = 1;
    qint64 referralCount = 0;
    QString inviteCode;
    QString qrcodeUrl;
    QString posterUrl;
    json::array referralList;
    json::object posterData;
};

// Whether the poster in `qrcodeUrl` must be generated again: anything but an https address on `posterHost`
// under "/referral_poster/" whose poster message reports no failure.
bool shouldRefreshCachedPoster(const QString &qrcodeUrl, const json::object &posterData, const QString &posterHost);

// Fills `state` from a cache record; false (nothing changes, still loading) when it is absent or empty. A cached
// minimum that is not above 0 reads 1; a poster that fails the reuse test is dropped.
bool hydrateFromCache(ReferralState &state, const std::optional<json::object> &cache, const QString &posterHost);
json::object cacheRecord(const ReferralState &state, qint64 nowMs);

// ---- replies ---------------------------------------------------------------------------------------------

struct Earnings {
    double totalEarnings = 0;
    double withdrawnAmount = 0;
    qint64 referralCount = 0;
    double referralRate = 0;
    double minWithdrawAmount = 1;
    bool isStaff = false;
    bool hasPendingWithdraw = false;
};
// The earnings reply (unwrapped); `currentMinimum` stays when the reply's minimum is empty or no number.
Earnings readEarnings(const json::object &reply, double currentMinimum);
// The invite code of the code reply; null when it holds none.
std::optional<QString> readInviteCode(const json::object &reply);
// The pending flag of the status reply; false when it holds none of its keys.
bool readPendingWithdraw(const json::object &reply);
// The referred users of the list reply, each normalised (avatar by the https rule, times, member flag, reward).
json::array readReferralList(const json::object &reply, const QString &adminBase);
json::object normalizeReferralRecord(json::object row, const QString &adminBase);

// ---- withdrawal ------------------------------------------------------------------------------------------

enum class WithdrawStep { staffLimit, pending, confirm, insufficient };
WithdrawStep withdrawStep(const ReferralState &state);
// Whether the withdrawal button reacts (a staff account or a pending request still gets its explanation), and
// whether it is drawn faded.
bool withdrawReacts(const ReferralState &state);
bool withdrawFaded(const ReferralState &state);
// The button's label as a dictionary key and the Chinese shown when the key has no text.
std::pair<QString, QString> withdrawButtonLabel(const ReferralState &state);
// The hint under the rewards figure.
QString rewardsHint(const ReferralState &state);
json::object withdrawRequestBody(const QString &userId, double amount);

// ---- poster and sharing ----------------------------------------------------------------------------------

// The poster address of a successful generation reply (https rule applied); "" when it names none.
QString posterAddress(const json::object &reply, const QString &adminBase);
// The facts of a generated poster; `titleFallback` stands in for a missing message.
json::object posterFacts(const json::object &reply, const QString &titleFallback);
// "pages/index/index?invite_code=..&referrer_id=..&source=wechat_share", each value encoded.
QString miniProgramPath(const QString &inviteCode, const QString &referrerId);
// The three lines for the WeChat timeline.
QString timelineText(const std::optional<json::object> &userInfo, const QString &inviteCode);
// The name a share card greets with: nickname, name, else "好友".
QString shareName(const std::optional<json::object> &userInfo);

// ---- withdrawal records ----------------------------------------------------------------------------------

// The rows of a records reply: a list under `records` or `data`, looked for on at most three levels.
json::array extractWithdrawalRecords(const json::object &reply);
json::object normalizeWithdrawalRecord(json::object row);
QString withdrawalStatusText(const QString &status);
QColor withdrawalStatusColor(const QString &status);
QColor withdrawalStatusBackground(const QString &status);

} // namespace referral
