/*
 * Turns the bytes of a backend reply into one JSON record and reads success, message and session
 * state out of such records. normalize() tries the strict parse first, then looser repairs, and
 * ends in an "Invalid response format" record when nothing can be read; decodeBody() takes the
 * same steps but gives the bare value. The payload helpers judge the record: failed or not, what
 * to tell the user, worth caching or not. The session functions work on an ApiException and weigh
 * the hint stored by attachSessionInvalidHint(), the error code, the message and the status. No
 * state is kept between calls.
 */
#include "core/network/api_reply.h"

#include "core/localization/composed_sentence.h"
#include "core/network/loose_json.h"
#include "core/utils/json_value.h"

#include <QStringList>
#include <QUtf8StringView>

#include <algorithm>

namespace ApiReply {
namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// `raw` keeps what came. isInvalidFormat() counts these three keys, so a fourth one would break
// its test.
json::object envelope(bool success, std::string_view message, json::value raw)
{
    json::object record;
    record["success"] = success;
    record["message"] = message;
    record["raw"] = std::move(raw);
    return record;
}

json::object invalidFormat(json::value raw)
{
    return envelope(false, "Invalid response format", std::move(raw));
}

// Lets normalize() tell its own failure record from a real reply after reading a mended body. It
// compares the text and the exact number of keys, so it has to change together with envelope() and
// invalidFormat().
bool isInvalidFormat(const json::object &record)
{
    const json::value *message = record.if_contains("message");
    return record.size() == 3 && message && message->is_string() && message->get_string() == "Invalid response format"
           && record.contains("raw");
}

// Gives a decoded value the shape of a record: an object is kept with its flag coerced, an array
// such as [1,2] becomes {"success":true,"data":[1,2]}, and a lone scalar such as 42 counts as
// unreadable, with `cleaned` as its raw text.
json::object fromDecoded(json::value decoded, std::string_view cleaned)
{
    if (auto *object = decoded.if_object()) {
        json::object record = std::move(*object);
        coerceSuccessFlag(record);
        return record;
    }
    if (decoded.is_array()) {
        json::object record;
        record["success"] = true;
        record["data"] = std::move(decoded);
        return record;
    }
    return invalidFormat(json::string(cleaned));
}

// `wholeTried`: the strict parse and the repair have already failed on this very text, only the slices are left.
json::object normalizeText(std::string_view text, bool wholeTried)
{
    std::string_view cleaned = text;
    if (cleaned.substr(0, byteOrderMark.size()) == byteOrderMark)
        cleaned.remove_prefix(byteOrderMark.size());
    cleaned = LooseJson::trimmed(cleaned);
    // raw takes the text before trimming, so a body of blanks still shows what arrived.
    if (cleaned.empty())
        return envelope(false, "响应为空", json::string(text));
    auto decoded = wholeTried ? LooseJson::decodeSlices(cleaned) : LooseJson::decode(cleaned);
    if (decoded)
        return fromDecoded(std::move(*decoded), cleaned);
    return invalidFormat(json::string(cleaned));
}

QString lowerTrimmed(const QString &text)
{
    return text.trimmed().toLower();
}

// Looked for inside a message that has been lower-cased, so Latin letters have to be lower case
// here: a reply's "Token已失效" is found through "token已失效".
const QStringList &sessionWords()
{
    static const QStringList words = {
        QStringLiteral("登录状态已失效"), QStringLiteral("请重新登录"), QStringLiteral("会话已失效"),
        QStringLiteral("token已失效"),    QStringLiteral("token invalid"), QStringLiteral("invalid token"),
        QStringLiteral("token missing"),  QStringLiteral("设备已被替换"), QStringLiteral("其他设备登录"),
        QStringLiteral("logged in elsewhere"), QStringLiteral("session expired"),
    };
    return words;
}

// Codes reported to the user as a sign-in on another device, a missing or expired token included.
// They are compared with an upper-cased code, so entries have to be upper case.
const QStringList &elsewhereCodes()
{
    static const QStringList codes = {
        QStringLiteral("TOKEN_MISSING"),       QStringLiteral("TOKEN_INVALID"), QStringLiteral("TOKEN_EXPIRED"),
        QStringLiteral("LOGGED_IN_ELSEWHERE"), QStringLiteral("OTHER_DEVICE_LOGIN"), QStringLiteral("AUTH_FAILED"),
        QStringLiteral("MISSING_AUTH"),        QStringLiteral("INVALID_AUTH_FORMAT"),
    };
    return codes;
}

// The codes spelled out here stay out of elsewhereCodes(): moving one there would change the
// sentence and the reason it gets below.
bool isSessionCode(const QString &code)
{
    return code == QLatin1String("DEVICE_REPLACED") || elsewhereCodes().contains(code)
           || code == QLatin1String("SESSION_EXPIRED") || code == QLatin1String("AUTH_EXPIRED")
           || code == QLatin1String("UNAUTHORIZED");
}

// The message names another device or a missing/invalid token.
bool messageNamesElsewhere(const QString &message)
{
    // Expects the message in its own case: the Chinese phrases are matched as written, with the
    // capital T of Token, while "token missing" is found in any case.
    return message.contains(QStringLiteral("其他设备登录")) || message.contains(QStringLiteral("Token已失效"))
           || message.toLower().contains(QLatin1String("token missing"));
}

} // namespace

// Goes from the strictest reading to the loosest and returns at the first that works. The order
// matters: slices come last, since they could pick a part out of a body that can be read whole.
json::object normalize(std::string_view body)
{
    // The fast path: a well-formed body is parsed straight from the bytes (Boost.JSON checks the UTF-8).
    std::string_view cleaned = body;
    if (cleaned.substr(0, byteOrderMark.size()) == byteOrderMark)
        cleaned.remove_prefix(byteOrderMark.size());
    cleaned = LooseJson::trimmed(cleaned);
    // An empty or blank body skips the parsers and gets its "响应为空" record from normalizeText().
    if (!cleaned.empty()) {
        if (auto decoded = parseJson(cleaned))
            return fromDecoded(std::move(*decoded), cleaned);
        // A body that only lacks commas is repaired straight from the bytes as well, before the whole body is
        // checked for malformed UTF-8. When the repaired text parses, the body was well-formed UTF-8 (the parser
        // checks every string, and nothing outside the strings or around the text goes beyond ASCII but the
        // blanks trimmed off), so the replacement below would have changed nothing and the result is the same.
        if (auto decoded = LooseJson::decodeRepaired(cleaned))
            return fromDecoded(std::move(*decoded), cleaned);
        // One escaped half of a surrogate pair without its other half ("\ud83d" alone) makes the parser refuse the
        // whole reply, every record of it lost; it is read as U+FFFD, as a malformed byte is below. When the
        // mended body is no more readable, the body goes on as it came, so that a failure shows what came.
        if (const std::optional<std::string> mended = LooseJson::withLoneSurrogatesReplaced(cleaned)) {
            // The mended text goes through all the steps again. If it decodes to a mere scalar,
            // that also comes back as the failure record and is passed over.
            json::object record = normalize(*mended);
            if (!isInvalidFormat(record))
                return record;
        }
    }
    // Valid UTF-8 has no bytes to replace, so slices of the text are all that is left to try.
    if (QUtf8StringView(body.data(), qsizetype(body.size())).isValidUtf8())
        return normalizeText(body, true);
    // Malformed bytes become U+FFFD, which makes a text not tried yet, hence `false`: it is
    // decoded whole before any slices. The view points into `repaired`, which has to live until
    // the call returns.
    const QByteArray repaired = QString::fromUtf8(body.data(), qsizetype(body.size())).toUtf8();
    return normalizeText(std::string_view(repaired.constData(), std::size_t(repaired.size())), false);
}

// Unlike normalize(), takes a scalar for a value: the body 42 gives 42 here and a failure record
// there. nullopt covers an empty body as well as an unreadable one. A step added to one function
// belongs in the other too, or they disagree about the same body.
std::optional<json::value> decodeBody(std::string_view body)
{
    // The steps of normalize(), in its order, each giving the value instead of its record.
    std::string_view cleaned = body;
    if (cleaned.substr(0, byteOrderMark.size()) == byteOrderMark)
        cleaned.remove_prefix(byteOrderMark.size());
    cleaned = LooseJson::trimmed(cleaned);
    if (cleaned.empty())
        return std::nullopt;
    if (auto decoded = parseJson(cleaned))
        return decoded;
    if (auto decoded = LooseJson::decodeRepaired(cleaned))
        return decoded;
    if (const std::optional<std::string> mended = LooseJson::withLoneSurrogatesReplaced(cleaned)) {
        // As normalize() takes the mended body only when it reads as a record.
        std::optional<json::value> decoded = decodeBody(*mended);
        if (decoded && decoded->is_structured())
            return decoded;
    }
    if (QUtf8StringView(body.data(), qsizetype(body.size())).isValidUtf8())
        return LooseJson::decodeSlices(cleaned);
    const QByteArray repaired = QString::fromUtf8(body.data(), qsizetype(body.size())).toUtf8();
    std::string_view text(repaired.constData(), std::size_t(repaired.size()));
    // `repaired` was made from the whole body, not from `cleaned`, so the mark and the blanks are
    // looked for once more.
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix(byteOrderMark.size());
    text = LooseJson::trimmed(text);
    if (text.empty())
        return std::nullopt;
    return LooseJson::decode(text);
}

json::object normalize(const QByteArray &body)
{
    return normalize(std::string_view(body.constData(), std::size_t(body.size())));
}

// The failure record with a null raw, where a body that came but could not be read leaves its
// text.
json::object normalizeMissing()
{
    return invalidFormat(nullptr);
}

// Rewrites `success` in place. A missing flag stays missing and null stays null, and
// isExplicitFailurePayload() takes neither for a failure. A number is true only when it equals 1,
// so 2 and -1 both become false.
void coerceSuccessFlag(json::object &record)
{
    auto it = record.find("success");
    if (it == record.end())
        return;
    json::value &flag = it->value();
    switch (flag.kind()) {
    case json::kind::null:
    case json::kind::bool_:
        return;
    case json::kind::int64:
        flag = flag.get_int64() == 1;
        return;
    // Boost.JSON's parser uses this kind only for integers too large for int64, so a flag parsed
    // from a body becomes false here.
    case json::kind::uint64:
        flag = flag.get_uint64() == 1;
        return;
    case json::kind::double_:
        flag = flag.get_double() == 1.0;
        return;
    // A string ends as a boolean whatever it says: " OK " gives true, and a word not listed, such
    // as "pending", gives false.
    case json::kind::string: {
        const QString word = lowerTrimmed(toQString(flag.get_string()));
        flag = word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("ok")
               || word == QLatin1String("success") || word == QLatin1String("yes");
        return;
    }
    // Arrays and objects end up here. Unlike a string, one whose text is no listed word is kept as
    // it came.
    default: {
        const QString word = lowerTrimmed(valueText(flag));
        if (word == QLatin1String("true") || word == QLatin1String("1") || word == QLatin1String("ok")
            || word == QLatin1String("success"))
            flag = true;
        else if (word == QLatin1String("false") || word == QLatin1String("0"))
            flag = false;
        return;
    }
    }
}

// Failure has to be stated: no flag, or a null one, passes. On an uncoerced flag the rule is
// milder than coerceSuccessFlag(): 2 or "pending" is no failure here, but normalize() has already
// turned both into false, which is one.
bool isExplicitFailurePayload(const json::object &payload)
{
    const json::value *flag = payload.if_contains("success");
    if (!flag || flag->is_null())
        return false;
    if (flag->is_bool())
        return !flag->get_bool();
    if (flag->is_int64())
        return flag->get_int64() <= 0;
    if (flag->is_uint64())
        return flag->get_uint64() == 0;
    if (flag->is_double())
        return flag->get_double() <= 0;
    static const QStringList failureWords = {QStringLiteral("0"),    QStringLiteral("false"),
                                             QStringLiteral("no"),   QStringLiteral("fail"),
                                             QStringLiteral("failed"), QStringLiteral("error")};
    return failureWords.contains(lowerTrimmed(valueText(*flag)));
}

// The server's own words win, in the order message, msg, error; then the caller's fallback unless
// it is blank; then a sentence made from the status.
QString messageFromResponse(const json::object &payload, std::optional<int> statusCode, const QString &fallback)
{
    const QString message = firstNonEmptyText(payload, {"message", "msg", "error"}, EmptyTexts::blankOrNull);
    if (!message.isEmpty())
        return message;
    if (!fallback.trimmed().isEmpty())
        return fallback;
    // A time-out carries status 0, which is no HTTP status to show; 500 goes on to fill {status}
    // below.
    if (!statusCode || *statusCode < 1)
        return QStringLiteral("网络请求失败");
    return composeSentence(QStringLiteral("sentence.requestFailedStatus"), QStringLiteral("请求失败({status})"),
                           {{.name = QStringLiteral("status"), .text = QString::number(*statusCode)}});
}

// Stores the hint that sessionInvalidHint() reads back once the payload sits in an ApiException. A
// new hint replaces an earlier one; a blank hint leaves the payload as it is.
json::object attachSessionInvalidHint(json::object payload, const QString &hint)
{
    const QString word = lowerTrimmed(hint);
    if (word.isEmpty())
        return payload;
    payload[sessionHintKey] = toJsonString(word);
    return payload;
}

// Looks for data beyond the envelope. {"success":true,"message":"ok","data":[]} has none;
// {"data":{"count":0}} has some, since a number counts whatever its value. An array is judged by
// its size without a look inside, so [null] counts too.
bool hasMeaningfulContent(const json::value &value, int depth)
{
    // Bounds the recursion through nested objects; content deeper than this counts as none.
    if (depth > 6)
        return false;
    switch (value.kind()) {
    case json::kind::null:
        return false;
    case json::kind::array:
        return !value.get_array().empty();
    case json::kind::object: {
        static constexpr std::string_view envelopeKeys[] = {"success", "status", "code", "message",
                                                            "msg",     "error",  "raw"};
        // Envelope keys are skipped at each level, not just the top one:
        // {"data":{"status":"open"}} holds nothing by this rule.
        for (const auto &entry : value.get_object()) {
            const std::string_view key(entry.key().data(), entry.key().size());
            if (std::find(std::begin(envelopeKeys), std::end(envelopeKeys), key) != std::end(envelopeKeys))
                continue;
            if (hasMeaningfulContent(entry.value(), depth + 1))
                return true;
        }
        return false;
    }
    case json::kind::string: {
        const QString text = toQString(value.get_string()).trimmed();
        return !text.isEmpty() && text != QLatin1String("null");
    }
    default:
        return true; // numbers and booleans
    }
}

// nullopt means the reply is not marked as an earlier copy. A marked reply gives a text even when
// that text is empty, so test the optional and not the string.
std::optional<QString> earlierCopyReason(const json::object &reply)
{
    const json::value *copy = reply.if_contains(earlierCopyKey);
    if (!copy || !copy->is_object())
        return std::nullopt;
    return valueText(copy->get_object().if_contains("reason")).trimmed();
}

// A success without data, such as {"success":true,"data":[]}, is not cached either.
bool shouldCachePayload(const json::object &payload)
{
    return !isExplicitFailurePayload(payload) && hasMeaningfulContent(payload);
}

QString sessionInvalidHint(const ApiException &exception)
{
    return lowerTrimmed(valueText(member(exception.payload(), sessionHintKey)));
}

// Upper-cased to fit the code lists: "token_expired" is found as TOKEN_EXPIRED.
QString sessionInvalidErrorCode(const ApiException &exception)
{
    return firstNonEmptyText(exception.payload(), {"error_code", "errorCode"}, EmptyTexts::blank).toUpper();
}

// One sign is enough, so a failure with status 200 counts when its message holds "请重新登录". The
// failure from ApiException::sessionEnded() carries none of these signs and has to be told by
// isSessionEnded().
bool looksLikeSessionInvalid(const ApiException &exception)
{
    const QString hint = sessionInvalidHint(exception);
    if (hint == QLatin1String("logged_in_elsewhere") || hint == QLatin1String("session_invalid"))
        return true;
    const QString message = lowerTrimmed(exception.message());
    for (const QString &word : sessionWords()) {
        if (message.contains(word))
            return true;
    }
    if (isSessionCode(sessionInvalidErrorCode(exception)))
        return true;
    return exception.statusCode() == 401;
}

// The hint goes before the code and the code before the message; the first match gives the
// sentence. The hint session_invalid has no sentence of its own, so code and message still decide.
// Any unrelated failure gets the last sentence, so ask looksLikeSessionInvalid() first.
QString normalizeSessionInvalidMessage(const ApiException &exception)
{
    const QString hint = sessionInvalidHint(exception);
    const QString code = sessionInvalidErrorCode(exception);
    const QString message = exception.message().trimmed();
    if (hint == QLatin1String("logged_in_elsewhere"))
        return QStringLiteral("您的账号已在其他设备上登录，请重新登录");
    if (code == QLatin1String("DEVICE_REPLACED"))
        return QStringLiteral("设备已被替换，请重新登录");
    if (elsewhereCodes().contains(code))
        return QStringLiteral("您的账号已在其他设备登录，请重新登录");
    if (code == QLatin1String("SESSION_EXPIRED"))
        return QStringLiteral("会话已失效，请重新登录");
    // The same sentence as at the end, but returned before the message is looked at: UNAUTHORIZED
    // with "设备已被替换" in the message keeps this one.
    if (code == QLatin1String("AUTH_EXPIRED") || code == QLatin1String("UNAUTHORIZED"))
        return QStringLiteral("登录状态已失效，请重新登录");
    if (message.contains(QStringLiteral("设备已被替换")))
        return QStringLiteral("设备已被替换，请重新登录");
    if (messageNamesElsewhere(message))
        return QStringLiteral("您的账号已在其他设备登录，请重新登录");
    if (message.contains(QStringLiteral("会话已失效")))
        return QStringLiteral("会话已失效，请重新登录");
    return QStringLiteral("登录状态已失效，请重新登录");
}

// Follows the precedence of normalizeSessionInvalidMessage(), but AUTH_EXPIRED and UNAUTHORIZED
// have no branch: with them the message decides, and session_invalid is what remains when it names
// nothing.
QString extractSessionInvalidReason(const ApiException &exception)
{
    const QString hint = sessionInvalidHint(exception);
    const QString code = sessionInvalidErrorCode(exception);
    const QString message = exception.message().trimmed();
    if (hint == QLatin1String("logged_in_elsewhere"))
        return QStringLiteral("logged_in_elsewhere");
    if (code == QLatin1String("DEVICE_REPLACED"))
        return QStringLiteral("device_replaced");
    if (elsewhereCodes().contains(code))
        return QStringLiteral("logged_in_elsewhere");
    if (code == QLatin1String("SESSION_EXPIRED"))
        return QStringLiteral("session_expired");
    if (message.contains(QStringLiteral("设备已被替换")))
        return QStringLiteral("device_replaced");
    if (messageNamesElsewhere(message))
        return QStringLiteral("logged_in_elsewhere");
    if (message.contains(QStringLiteral("会话已失效")))
        return QStringLiteral("session_expired");
    return QStringLiteral("session_invalid");
}

} // namespace ApiReply
