/*
 * Turns loosely typed JSON, from the backend or from the local history, into the assistant's
 * records, and turns messages and actions back into JSON. The fromJson functions share a few
 * readers that accept either key style, coerce numbers, flags and texts, then trim and cut. A
 * missing essential value yields nullopt, while an unusable optional one falls back to a default
 * or is dropped. Replies and messages put their actions and picture address through the same
 * checks. Two further functions serve the sending of a question: one selects earlier chat lines as
 * context, the other picks a hint from words in the question.
 */
#include "features/ai/data/ai_assistant_models.h"

#include "core/routing/app_routes.h"
#include "core/utils/json_value.h"

#include <QRegularExpression>
#include <QUrl>

#include <boost/json.hpp>

#include <climits>
#include <cmath>

namespace {
namespace ai_assistant_models {

QString cut(const QString &text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) : text;
}

// The member under its snake_case key, else its camelCase key when the first is absent or null.
const json::value *field(const json::object &map, std::string_view snake, std::string_view camel = {})
{
    const json::value *value = member(map, snake);
    // Without a camelCase key a null member is returned as it is, so a caller may get a valid
    // pointer to a JSON null.
    if ((!value || value->is_null()) && !camel.empty())
        value = member(map, camel);
    return value;
}

QString fieldText(const json::object &map, std::string_view snake, std::string_view camel = {})
{
    const json::value *value = field(map, snake, camel);
    return value ? valueText(*value).trimmed() : QString();
}

// Reads a whole number from a JSON number or numeric text, with 15 for anything unreadable.
// Out-of-range numbers are clamped before the cast, since converting a double that does not fit an
// int is undefined behaviour. So 30.9 gives 30, "20" gives 20, and "20.5" gives 15 because toInt()
// refuses it.
int readInt(const json::value *value)
{
    if (!value)
        return 15;
    if (value->is_int64())
        return int(std::clamp<std::int64_t>(value->get_int64(), INT_MIN, INT_MAX));
    if (value->is_uint64())
        return int(std::min<std::uint64_t>(value->get_uint64(), INT_MAX));
    if (value->is_double()) {
        const double d = value->get_double();
        return std::isfinite(d) ? int(std::clamp(std::trunc(d), double(INT_MIN), double(INT_MAX))) : 15;
    }
    bool ok = false;
    const int parsed = valueText(*value).trimmed().toInt(&ok);
    return ok ? parsed : 15;
}

// Any non-zero number is true; a text is true only for the four words below, in any case. A
// missing member or any other text is false, so a flag has to be switched on explicitly.
bool readBool(const json::value *value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = valueText(*value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes")
           || text == QLatin1String("on");
}

QList<AiAssistantAction> readActions(const json::value *value)
{
    QList<AiAssistantAction> actions;
    if (!value || !value->is_array())
        return actions;
    for (const json::value &element : value->get_array()) {
        // Unusable elements are skipped without counting towards the limit of four: with six
        // elements of which the first is refused, the second to the fifth are taken.
        if (auto action = AiAssistantAction::fromJson(element)) {
            actions.append(*action);
            if (actions.size() == 4)
                break;
        }
    }
    return actions;
}

// The moment a message was written, and its milliseconds since the epoch in `epochMs` (null when it is the
// fallback): comparing those numbers spares a local-time conversion (a time-zone file check) per message.
QDateTime parseCreatedAt(const json::value *value, const QDateTime &fallback, std::optional<qint64> &epochMs)
{
    epochMs.reset();
    if (!value)
        return fallback;
    std::optional<qint64> number;
    if (value->is_int64())
        number = value->get_int64();
    else if (value->is_uint64())
        number = qint64(std::min<std::uint64_t>(value->get_uint64(), std::uint64_t(LLONG_MAX)));
    else if (value->is_double())
        number = int64OfNumber(value->get_double());
    const QString text = number ? QString() : valueText(*value).trimmed();
    // Digits sent as text are tried as an epoch number before the ISO format, so "1700000000" and
    // 1700000000 give the same moment.
    if (!number) {
        bool ok = false;
        const qint64 parsed = text.toLongLong(&ok);
        if (ok)
            number = parsed;
    }
    if (number) {
        // Values up to 100,000,000,000 are taken as seconds and larger ones as milliseconds:
        // 1700000000 becomes 1700000000000, while 1700000000000 stays as it is. The multiplication
        // saturates, so a hugely negative number cannot overflow; the validity check below then
        // decides whether Qt can represent the moment.
        const qint64 ms = *number <= 100'000'000'000LL ? saturatingMul(*number, 1000) : *number;
        // Kept in UTC: the same moment, without a local-time conversion (a time-zone file check) per message.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        if (!moment.isValid())
            return fallback;
        epochMs = ms;
        return moment;
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    return parsed.isValid() ? parsed : fallback;
}

} // namespace ai_assistant_models
} // namespace

std::optional<AiAssistantSession> AiAssistantSession::fromJson(const json::value &value)
{
    using namespace ai_assistant_models;
    const json::object &map = objectOrEmpty(value);
    const QString id = fieldText(map, "session_id", "sessionId");
    if (id.isEmpty())
        return std::nullopt;
    AiAssistantSession session;
    // Static because `limits` binds a reference to it when the reply has no such object; the
    // heartbeat then takes readInt()'s 15.
    static const json::object noLimits;
    const json::object *limitsMap = memberObject(map, "limits");
    const json::object &limits = limitsMap ? *limitsMap : noLimits;
    // The clamp comes after the default, so a sent 0 becomes 5 and 300 becomes 60, but a missing
    // value stays 15.
    session.heartbeatSeconds = std::clamp(readInt(field(limits, "heartbeat_seconds", "heartbeatSeconds")), 5, 60);
    session.sessionId = cut(id, 160);
    session.textAiEnabled = readBool(field(map, "text_ai_enabled", "textAiEnabled"));
    session.dryRun = readBool(field(map, "dry_run", "dryRun"));
    return session;
}

std::optional<AiAssistantAction> AiAssistantAction::fromJson(const json::value &value)
{
    using namespace ai_assistant_models;
    const json::object &map = objectOrEmpty(value);
    AiAssistantAction action;
    action.label = cut(fieldText(map, "label"), 24);
    // The cut comes before the route check, so what is compared with the app's pages is the
    // shortened path.
    action.path = AppRoutes::normalizeAiAssistantActionRoute(cut(fieldText(map, "path"), 240));
    // The bare sale form has no product to sell: the stock list is where one is picked.
    if (action.path == QLatin1String("/pages/add-sale/add-sale")) {
        // Path and label change together, before the check for empty fields: an action for the
        // sale form that came without a label is therefore kept, with the stock list's label.
        action.path = QStringLiteral("/pages/inventory/inventory");
        action.label = QStringLiteral("去库存");
    }
    if (action.label.isEmpty() || action.path.isEmpty())
        return std::nullopt;
    return action;
}

json::object AiAssistantAction::toJson() const
{
    return {{"label", toJsonString(label)}, {"path", toJsonString(path)}};
}

std::optional<AiAssistantReply> AiAssistantReply::fromJson(const json::value &value)
{
    using namespace ai_assistant_models;
    const json::object &map = objectOrEmpty(value);
    AiAssistantReply reply;
    reply.reply = cut(fieldText(map, "reply"), 2000);
    // Text is essential: an answer holding only actions or a picture gives none.
    if (reply.reply.isEmpty())
        return std::nullopt;
    reply.actions = readActions(member(map, "actions"));
    reply.imageUrl = normalizeAiAssistantImageUrl(field(map, "image_url", "imageUrl"));
    return reply;
}

std::optional<AiAssistantMessage> AiAssistantMessage::fromJson(const json::value &value, QDateTime now,
                                                               std::optional<qint64> retentionMs,
                                                               std::optional<qint64> nowMs)
{
    using namespace ai_assistant_models;
    const json::object &map = objectOrEmpty(value);
    AiAssistantMessage message;
    message.role = fieldText(map, "role");
    if (message.role != QLatin1String("assistant") && message.role != QLatin1String("user"))
        return std::nullopt;
    message.text = cut(fieldText(map, "text"), 2000);
    if (message.text.isEmpty())
        return std::nullopt;
    if (!now.isValid()) {
        now = QDateTime::currentDateTime();
        // A caller's `nowMs` describes the `now` it passed; once `now` is replaced here, keeping
        // it would measure the age from another moment.
        nowMs.reset();
    }
    const json::value *created = field(map, "created_at", "createdAt");
    if (!created || created->is_null())
        created = member(map, "ts");
    std::optional<qint64> createdMs;
    // A missing or unreadable date falls back to `now`, which makes the message count as new
    // rather than expired.
    message.createdAt = parseCreatedAt(created, now, createdMs);
    if (retentionMs) {
        const qint64 nowEpochMs = nowMs ? *nowMs : now.toMSecsSinceEpoch();
        const qint64 createdEpochMs = createdMs ? *createdMs : message.createdAt.toMSecsSinceEpoch();
        // Only an age strictly above the limit drops the message, so one exactly `retentionMs` old
        // stays. A date in the future gives a negative age and stays too.
        if (saturatingSub(nowEpochMs, createdEpochMs) > *retentionMs)
            return std::nullopt;
    }
    message.actions = readActions(member(map, "actions"));
    message.imageUrl = normalizeAiAssistantImageUrl(field(map, "image_url", "imageUrl"));
    return message;
}

json::object AiAssistantMessage::toJson() const
{
    json::object out;
    out["role"] = toJsonString(role);
    out["text"] = toJsonString(text);
    json::array list;
    for (const AiAssistantAction &action : actions)
        list.push_back(action.toJson());
    out["actions"] = std::move(list);
    if (!imageUrl.isEmpty())
        out["image_url"] = toJsonString(imageUrl);
    // Written in milliseconds, which parseCreatedAt() recognises by size: 1700000000000 is above
    // its limit for seconds and is read back unchanged.
    out["created_at"] = createdAt.toMSecsSinceEpoch();
    return out;
}

QString normalizeAiAssistantImageUrl(const json::value *value)
{
    if (!value || value->is_null())
        return {};
    return normalizeAiAssistantImageUrl(valueText(*value));
}

QString normalizeAiAssistantImageUrl(const QString &text)
{
    // The 500 units are counted before encoding. FullyEncoded output can be longer, as one Chinese
    // character in a path becomes nine characters of percent-encoding.
    const QString trimmed = ai_assistant_models::cut(text.trimmed(), 500);
    if (trimmed.isEmpty())
        return {};
    // StrictMode makes QUrl refuse a malformed address, where its tolerant default would try to
    // repair it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty())
        return {};
    return url.toString(QUrl::FullyEncoded);
}

json::array aiAssistantConversationPayload(const QList<AiAssistantMessage> &messages)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QList<std::pair<QString, QString>> lines;
    for (const AiAssistantMessage &message : messages) {
        if (message.role != QLatin1String("user") && message.role != QLatin1String("assistant"))
            continue;
        // Whitespace is collapsed before the cut, so line breaks and runs of spaces do not use up
        // the 400 units, and each line goes out as a single one.
        QString text = message.text.trimmed();
        text.replace(spaces, QStringLiteral(" "));
        if (text.isEmpty())
            continue;
        lines.append({message.role, ai_assistant_models::cut(text, 400)});
    }
    if (lines.size() > 8)
        lines = lines.mid(lines.size() - 8);
    QList<std::pair<QString, QString>> taken;
    qsizetype total = 0;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const qsizetype length = lines.at(i).second.size();
        // A line that does not fit is passed over, not the end of the walk, so a shorter older one
        // may still get in. From newest to oldest, five lines of 400 and one of 350 make 2350; the
        // next of 400 is skipped, and a last one of 50 fills the 2400.
        if (total + length > 2400)
            continue;
        total += length;
        // The walk runs backwards, so prepending restores the order of the chat.
        taken.prepend(lines.at(i));
    }
    json::array out;
    for (const auto &[role, text] : taken)
        out.push_back(json::object{{"role", toJsonString(role)}, {"text", toJsonString(text)}});
    return out;
}

QString aiAssistantThinkingHint(const QString &question)
{
    const QString text = question.trimmed().toLower();
    const auto any = [&text](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (text.contains(QString::fromUtf16(word)))
                return true;
        return false;
    };
    // The groups are tried in this order and the first match wins. "今天库存" contains words of both
    // the sales and the stock group and gets the sales hint; moving a group changes such answers.
    // Latin words must be lower case here, as the question was lowered above.
    if (any({u"imei", u"串号", u"后四位", u"追踪", u"轨迹", u"溯源"}))
        return QStringLiteral("正在追踪记录");
    if (any({u"销售", u"卖了", u"卖出", u"利润", u"毛利", u"收入", u"营业额", u"今天", u"本月", u"昨日", u"昨天"}))
        return QStringLiteral("正在统计经营数据");
    if (any({u"库存", u"在库", u"有没有", u"有无", u"有货", u"现货", u"剩几台", u"剩多少"}))
        return QStringLiteral("正在查询库存");
    return QStringLiteral("正在思考");
}
