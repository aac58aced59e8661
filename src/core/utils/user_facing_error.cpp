#include "core/utils/user_facing_error.h"

#include "core/network/api_exception.h"
#include "core/network/http_client_error.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "core/utils/message_cleaning.h"
#include "core/utils/timeout_exception.h"
#include "core/channels/method_channel.h"
#include "core/localization/app_i18n.h"
#include "core/localization/composed_sentence.h"

#include <boost/system/system_error.hpp>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <typeinfo>
#include <variant>

namespace {
namespace user_facing_error {

// The Chinese rows of a failed action's two sentences (userFacingError.actionFailed, .actionRetry).
const QString &failedRow()
{
    static const QString row = QStringLiteral("{action}失败：{reason}");
    return row;
}
const QString &retryRow()
{
    static const QString row = QStringLiteral("{action}失败，请稍后重试");
    return row;
}

// The failed action inside a sentence: its rows under "userFacingError.action.", the literal tables after them.
ComposedSentence::Part actionPart(const QString &action)
{
    return {.name = QStringLiteral("action"),
            .text = action,
            .clientWords = true,
            .rowPrefix = QStringLiteral("userFacingError.action.")};
}

// "<action>失败，请稍后重试", read in the user's language from its parts.
QString retrySentence(const QString &action)
{
    return composeSentence(QStringLiteral("userFacingError.actionRetry"), retryRow(), {actionPart(action)});
}

const QString &timeoutSentence()
{
    static const QString s = QStringLiteral("请求超时，请检查网络后重试");
    return s;
}
const QString &certificateSentence()
{
    static const QString s = QStringLiteral("安全连接异常，请稍后重试");
    return s;
}
const QString &networkSentence()
{
    static const QString s = QStringLiteral("网络连接失败，请检查网络后重试");
    return s;
}
const QString &cancelledSentence()
{
    static const QString s = QStringLiteral("操作已取消");
    return s;
}
const QString &authExpiredSentence()
{
    static const QString s = QStringLiteral("登录状态已失效，请重新登录");
    return s;
}
const QString &forbiddenSentence()
{
    static const QString s = QStringLiteral("暂无权限执行此操作");
    return s;
}
const QString &notFoundSentence()
{
    static const QString s = QStringLiteral("请求的内容不存在或已被删除");
    return s;
}
const QString &tooManySentence()
{
    static const QString s = QStringLiteral("操作过于频繁，请稍后重试");
    return s;
}
const QString &serverBusySentence()
{
    static const QString s = QStringLiteral("服务器暂时繁忙，请稍后重试");
    return s;
}
const QString &invalidResponseSentence()
{
    static const QString s = QStringLiteral("服务器返回数据异常，请稍后重试");
    return s;
}
const QString &tooLongSentence()
{
    static const QString s = QStringLiteral("请求内容过长，请缩短后重试");
    return s;
}

// The statuses of a request the server would not take for its size: the body (413), the address with its query
// (414) or the headers (431).
bool isTooLongStatus(std::optional<int> status)
{
    return status == 413 || status == 414 || status == 431;
}

constexpr int maxMessageLength = 240;
constexpr int maxPayloadDepth = 6;

bool containsAny(const QString &text, std::initializer_list<const char16_t *> markers)
{
    for (const char16_t *marker : markers) {
        if (text.contains(QString::fromUtf16(marker)))
            return true;
    }
    return false;
}

bool isNullWord(const QString &trimmed)
{
    return trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

QString normalizedFallback(const QString &fallback)
{
    const QString trimmed = ecmaTrim(fallback);
    return trimmed.isEmpty() ? defaultUserFacingFallback() : trimmed;
}

// A bare backend code such as NO_PERMISSION: not a sentence for the user.
bool looksLikeErrorCodeOnly(const QString &text)
{
    static const QRegularExpression code = ecmaRegex(QStringLiteral(R"(^[A-Z][A-Z0-9_\-]{2,}$)"));
    return code.match(text).hasMatch();
}

QString messageFromPayload(const json::value &value, int depth);

// Only a text that is shaped like a JSON object or list is decoded; anything else gives nothing.
QString messageFromJsonText(const QString &text)
{
    const QString trimmed = ecmaTrim(text);
    const bool objectShaped = trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}'));
    const bool listShaped = trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
    if (!objectShaped && !listShaped)
        return {};
    const std::optional<json::value> decoded = parseJson(trimmed);
    if (!decoded)
        return {};
    return messageFromPayload(*decoded, 0);
}

QString messageFromText(const QString &text)
{
    const QString trimmed = ecmaTrim(text);
    if (trimmed.isEmpty() || isNullWord(trimmed))
        return {};
    const QString fromJson = messageFromJsonText(trimmed);
    return fromJson.isEmpty() ? trimmed : fromJson;
}

QString messageFromPayload(const json::value &value, int depth)
{
    if (value.is_null() || depth >= maxPayloadDepth)
        return {};
    if (value.is_string())
        return messageFromText(toQString(value.get_string()));
    if (const json::object *map = value.if_object()) {
        static constexpr std::string_view messageKeys[] = {"message",           "msg",          "reason",
                                                           "detail",            "error_description",
                                                           "errorMessage",      "error_message", "error"};
        for (std::string_view key : messageKeys) {
            const auto it = map->find(key);
            if (it == map->end())
                continue;
            const QString found = messageFromPayload(it->value(), depth + 1);
            if (!found.isEmpty() && !looksLikeErrorCodeOnly(ecmaTrim(found)))
                return found;
        }
        static constexpr std::string_view nestedKeys[] = {"data", "result", "response", "errors"};
        for (std::string_view key : nestedKeys) {
            const auto it = map->find(key);
            if (it == map->end())
                continue;
            const QString found = messageFromPayload(it->value(), depth + 1);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    if (const json::array *list = value.if_array()) {
        for (const json::value &item : *list) {
            const QString found = messageFromPayload(item, depth + 1);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

bool looksLikeAuthExpired(const QString &text, std::optional<int> statusCode)
{
    if (statusCode == 401)
        return true;
    if (containsAny(text, {u"登录状态已失效", u"会话已失效", u"请重新登录", u"其他设备登录"}))
        return true;
    return containsAny(text.toLower(), {u"token expired", u"invalid token", u"session expired", u"unauthorized"});
}

bool looksLikeTimeout(const QString &text)
{
    return text.contains(QStringLiteral("超时")) || containsAny(text.toLower(), {u"timeout", u"timed out"});
}

bool looksLikeNetworkFailure(const QString &text)
{
    // "qabstractsocket": Qt's socket error names as they appear in logged texts.
    return containsAny(text.toLower(),
                       {u"qabstractsocket", u"failed host lookup", u"connection refused", u"connection reset",
                        u"connection failed", u"network is unreachable", u"network error",
                        u"no address associated with hostname"});
}

bool looksLikeCertificateFailure(const QString &text)
{
    // "ssl handshake failed" and "qsslerror": how Qt's TLS layer words a failed handshake.
    return containsAny(text.toLower(),
                       {u"bad certificate", u"certificate_verify_failed", u"ssl handshake failed", u"qsslerror"});
}

bool looksLikeInvalidResponse(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("invalid response format"))
        return true;
    if (containsAny(lower, {u"unexpected character", u"unexpected end of input", u"invalid json", u"response format"}))
        return true;
    if (text == QStringLiteral("响应为空"))
        return true;
    return (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))
        && (text.endsWith(QLatin1Char('}')) || text.endsWith(QLatin1Char(']')));
}

// One letter of "https" in any case, as a case-blind pattern reads it (the long s "ſ" folds to "s").
bool isLetterOf(QChar c, char16_t lower)
{
    const char16_t u = c.unicode();
    return u == lower || u == lower - (u'a' - u'A') || (lower == u's' && u == u'\u017f');
}

// The length of "http://" or "https://" at `at` in any case, or 0.
qsizetype schemeLengthAt(const QString &text, qsizetype at)
{
    qsizetype i = at;
    for (const char16_t letter : {u'h', u't', u't', u'p'}) {
        if (i >= text.size() || !isLetterOf(text.at(i), letter))
            return 0;
        ++i;
    }
    if (i < text.size() && isLetterOf(text.at(i), u's'))
        ++i;
    if (text.size() - i < 3 || text.at(i) != u':' || text.at(i + 1) != u'/' || text.at(i + 2) != u'/')
        return 0;
    return i + 3 - at;
}

// An address with a query, "http://host/path?key=": within one run of non-blank characters, an "http://" or
// "https://", at least one character, a "?", at least one character and an "=". The first address of a run
// leaves the most room for the rest, so one walk over each run decides it.
bool containsAddressWithQuery(const QString &text)
{
    qsizetype at = 0;
    while (at < text.size()) {
        if (isEcmaWhiteSpace(text.at(at))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        while (end < text.size() && !isEcmaWhiteSpace(text.at(end)))
            ++end;
        qsizetype rest = -1; // just after the run's first "://"
        for (qsizetype i = at; i < end && rest < 0; ++i) {
            if (const qsizetype length = schemeLengthAt(text, i); length > 0 && i + length <= end)
                rest = i + length;
        }
        if (rest >= 0 && rest + 1 < end) {
            const qsizetype question = QStringView(text).sliced(rest + 1, end - rest - 1).indexOf(u'?');
            const qsizetype from = rest + 1 + question + 2;
            if (question >= 0 && from < end && QStringView(text).sliced(from, end - from).contains(u'='))
                return true;
        }
        at = end;
    }
    return false;
}

bool containsTechnicalDetails(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("no element"))
        return true;
    if (containsAny(lower,
                    {u"sqlstate", u"pdoexception", u"mysqli_", u"stack trace", u"assertion failed",
                     u"unhandled exception", u"fatal error", u"undefined index", u"undefined array key",
                     u"call to undefined", u"file://", u"/www/wwwroot/", u"/users/", u"/private/var/"}))
        return true;
    // What this program's own runtime and libraries put into failure texts: C++ standard library and Boost
    // names, the platform channels' failures, coroutine and Qt internals.
    if (containsAny(lower,
                    {u"std::", u"terminate called", u"bad_alloc", u"bad_cast", u"bad_function_call",
                     u"bad_optional_access", u"bad optional access", u"bad_variant_access", u"bad variant access",
                     u"bad_weak_ptr", u"_m_range_check", u"basic_string::", u"boost::", u"[boost.", u"qcoro::",
                     u"missingpluginexception", u"no implementation found for method", u"platformexception(",
                     u"qt_assert", u"q_assert"}))
        return true;

    static const QRegularExpression patterns[] = {
        ecmaRegex(QStringLiteral(R"([a-z]:\\[^\s]+)"), {.caseInsensitive = true}),
        ecmaRegex(QStringLiteral(R"(\.php(?:\s+on\s+line|:)\s*\d+)"), {.caseInsensitive = true}),
        ecmaRegex(QStringLiteral(R"(\berr(?:or)?code\s*=)"), {.caseInsensitive = true}),
        ecmaRegex(QStringLiteral(R"(\berrstr\s*=)"), {.caseInsensitive = true}),
        ecmaRegex(QStringLiteral(R"(\bhttp\s+[45]\d\d\b)"), {.caseInsensitive = true}),
        ecmaRegex(QStringLiteral(R"(<(?:!doctype|html|body|head)\b)"), {.caseInsensitive = true}),
        ecmaRegex(QStringLiteral(R"((^|\s)#[0-9]+\s+)")), // a stack frame number; case matters here
    };
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return containsAddressWithQuery(text);
}

bool isGenericServerMessage(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QString lower = text.toLower();
    for (const char *generic :
         {"internal server error", "server error", "request failed", "forbidden", "not found", "too many requests"}) {
        if (lower == QLatin1String(generic))
            return true;
    }
    static const QRegularExpression bareStatus =
        ecmaRegex(QStringLiteral(R"(^(?:http\s*)?[45]\d\d(?:\s+\w+)*$)"), {.caseInsensitive = true});
    static const QRegularExpression clientWording =
        ecmaRegex(QStringLiteral(R"(^request failed with status code [45]\d\d$)"));
    static const QRegularExpression chineseWording = ecmaRegex(QStringLiteral(R"(^请求失败\s*\(?5\d\d\)?$)"));
    return bareStatus.match(text).hasMatch() || clientWording.match(lower).hasMatch()
        || chineseWording.match(text).hasMatch();
}

// The actions a technical text may name, in the order they are looked for.
const std::array<const char16_t *, 8> &contextualActionWords()
{
    static constexpr std::array<const char16_t *, 8> words = {u"加载", u"保存", u"上传", u"删除",
                                                              u"查询", u"出库", u"入库", u"分享"};
    return words;
}

// In place of a technical text: the server sentence for 5xx, else the failed action that the text names,
// else the caller's fallback.
QString contextualFallback(const QString &text, const QString &fallback, std::optional<int> statusCode)
{
    if (statusCode && *statusCode >= 500)
        return serverBusySentence();
    const QString trimmed = ecmaTrim(text);
    for (const char16_t *word : contextualActionWords()) {
        const QString action = QString::fromUtf16(word);
        if (trimmed.contains(action))
            return retrySentence(action);
    }
    return fallback;
}

// Strips the prefixes that exception text forms put in front of the message, and folds white space and
// repeated colons, until nothing changes (in time linear in the text: core/utils/message_cleaning).
QString cleanedText(const QString &text)
{
    return cleanedMessageText(text);
}

QString shortened(const QString &text)
{
    if (text.size() <= maxMessageLength)
        return text;
    qsizetype cut = maxMessageLength - 3;
    // Never cut between the two halves of a surrogate pair: that would leave a broken character.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
}

QString httpClientErrorMessage(const HttpClientError &error, const QString &fallback);
QString messageForException(const std::exception &error, const QString &fallback);

QString messageForExceptionPtr(std::exception_ptr error, const QString &fallback)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &exception) {
        return messageForException(exception, fallback);
    } catch (...) {
        // Nothing readable in it.
        return sanitizeUserFacingMessage(QString(), fallback);
    }
}

QString httpClientErrorMessage(const HttpClientError &error, const QString &fallback)
{
    using Kind = HttpClientError::Kind;
    switch (error.kind()) {
    case Kind::connectionTimeout:
    case Kind::sendTimeout:
    case Kind::receiveTimeout:
        return timeoutSentence();
    case Kind::badCertificate:
        return certificateSentence();
    case Kind::badResponse: {
        const int status = error.statusCode().value_or(0);
        if (isTooLongStatus(status))
            return tooLongSentence();
        if (status == 401)
            return authExpiredSentence();
        if (status == 403)
            return forbiddenSentence();
        if (status == 404)
            return notFoundSentence();
        if (status == 429)
            return tooManySentence();
        if (status >= 500)
            return serverBusySentence();
        return sanitizeUserFacingMessage(error.message(), fallback, status);
    }
    case Kind::cancel:
        return cancelledSentence();
    case Kind::connectionError:
        return networkSentence();
    case Kind::unknown:
        break;
    }
    if (error.cause())
        return messageForExceptionPtr(error.cause(), fallback);
    return networkSentence();
}

// Faults of the program or its libraries: their texts describe internals, never the user's situation.
bool isLibraryFault(const std::exception &error)
{
    return dynamic_cast<const std::logic_error *>(&error) || dynamic_cast<const std::bad_alloc *>(&error)
        || dynamic_cast<const std::bad_cast *>(&error) || dynamic_cast<const std::bad_typeid *>(&error)
        || dynamic_cast<const std::bad_function_call *>(&error) || dynamic_cast<const std::bad_weak_ptr *>(&error)
        || dynamic_cast<const std::bad_optional_access *>(&error)
        || dynamic_cast<const std::bad_variant_access *>(&error) || dynamic_cast<const std::bad_exception *>(&error)
        || dynamic_cast<const std::system_error *>(&error)
        || dynamic_cast<const boost::system::system_error *>(&error);
}

QString messageForException(const std::exception &error, const QString &fallback)
{
    if (dynamic_cast<const TimeoutException *>(&error))
        return timeoutSentence();

    if (const auto *http = dynamic_cast<const HttpClientError *>(&error)) {
        const QString text = http->responseBody() ? messageFromPayload(*http->responseBody(), 0) : QString();
        if (text.isEmpty())
            return httpClientErrorMessage(*http, fallback);
        return sanitizeUserFacingMessage(text, fallback, http->statusCode());
    }

    if (const auto *api = dynamic_cast<const ApiException *>(&error)) {
        // The network failed: its kind is what happened; the payload is only what the client made of no reply.
        if (const std::optional<HttpClientError::Kind> kind = api->networkFailure())
            return httpClientErrorMessage(HttpClientError(*kind), fallback);
        // A request too long for the server is refused before anything of it is read: whatever the refusal's
        // body says, the cause is the request's size.
        if (isTooLongStatus(api->statusCode()))
            return tooLongSentence();
        QString text = messageFromPayload(api->payload(), 0);
        if (text.isEmpty())
            text = api->message();
        const QString sentence = sanitizeUserFacingMessage(text, fallback, api->statusCode());
        // A server error whose page is no reply of the API (an HTML error page, an empty body) is the server's
        // failure, not data it sent.
        if (api->statusCode().value_or(0) >= 500 && sentence == invalidResponseSentence())
            return serverBusySentence();
        return sentence;
    }

    // The platform channels' failures read like their type: technical, so the caller's fallback shows.
    if (dynamic_cast<const MissingPluginException *>(&error))
        return sanitizeUserFacingMessage(QStringLiteral("MissingPluginException(%1)").arg(QString::fromUtf8(error.what())),
                                         fallback);

    if (isLibraryFault(error))
        return contextualFallback(QString::fromUtf8(error.what()), fallback, std::nullopt);

    // Any other failure (PlatformException included): its text form.
    return sanitizeUserFacingMessage(QString::fromUtf8(error.what()), fallback);
}

// The functions below promise a sentence; a text that cleaning emptied becomes the fallback.
QString orFallback(const QString &message, const QString &fallback)
{
    return message.isEmpty() ? fallback : message;
}

// Whether `message` is one of this client's own sentences (a fixed sentence or a fallback), which read in the
// user's language, rather than a text the backend wrote, which is shown as it came.
bool isClientSentence(const QString &message, const QString &fallback)
{
    if (message == fallback || message == defaultUserFacingFallback())
        return true;
    for (const QString *fixed : {&timeoutSentence(), &certificateSentence(), &networkSentence(), &cancelledSentence(),
                                 &authExpiredSentence(), &forbiddenSentence(), &notFoundSentence(), &tooManySentence(),
                                 &serverBusySentence(), &invalidResponseSentence(), &tooLongSentence()}) {
        if (message == *fixed)
            return true;
    }
    for (const char16_t *word : contextualActionWords()) {
        if (message == AppI18n::fill(retryRow(), {{QStringLiteral("action"), QString::fromUtf16(word)}}))
            return true;
    }
    return false;
}

QString actionMessage(const QString &action, const QString &fallback,
                      const std::function<QString(const QString &fallback)> &messageFor)
{
    const QString trimmedAction = ecmaTrim(action);
    QString effectiveFallback = fallback;
    if (ecmaTrim(effectiveFallback).isEmpty()) {
        effectiveFallback = trimmedAction.isEmpty()
                                ? defaultUserFacingFallback()
                                : AppI18n::fill(retryRow(), {{QStringLiteral("action"), trimmedAction}});
    }
    effectiveFallback = normalizedFallback(effectiveFallback);
    const QString message = messageFor(effectiveFallback);
    if (trimmedAction.isEmpty())
        return message;
    if (message == effectiveFallback) {
        // The action's own fallback, when this function made it, reads in the user's language from its parts;
        // a fallback the caller gave is the caller's sentence and has rows of its own.
        if (ecmaTrim(fallback).isEmpty())
            rememberComposedSentence(message, {.key = QStringLiteral("userFacingError.actionRetry"),
                                               .parts = {actionPart(trimmedAction)}});
        return message;
    }
    if (message.startsWith(trimmedAction + QStringLiteral("失败"))) // joined-text: ok (a comparison, nothing shown)
        return message;
    return composeSentence(QStringLiteral("userFacingError.actionFailed"), failedRow(),
                           {actionPart(trimmedAction),
                            {.name = QStringLiteral("reason"),
                             .text = message,
                             .clientWords = isClientSentence(message, effectiveFallback)}});
}

} // namespace user_facing_error
} // namespace

bool isClientFailureSentence(const QString &message, const QString &fallback)
{
    return user_facing_error::isClientSentence(message, user_facing_error::normalizedFallback(fallback));
}

QString defaultUserFacingFallback()
{
    return QStringLiteral("操作失败，请稍后重试");
}

QString userFacingErrorMessage(std::exception_ptr error, const QString &fallback)
{
    const QString normalized = user_facing_error::normalizedFallback(fallback);
    return user_facing_error::orFallback(user_facing_error::messageForExceptionPtr(std::move(error), normalized), normalized);
}

QString userFacingErrorMessage(const std::exception &error, const QString &fallback)
{
    const QString normalized = user_facing_error::normalizedFallback(fallback);
    return user_facing_error::orFallback(user_facing_error::messageForException(error, normalized), normalized);
}

QString userFacingErrorMessage(const boost::json::value &error, const QString &fallback)
{
    const QString normalized = user_facing_error::normalizedFallback(fallback);
    if (error.is_null())
        return normalized;
    QString text = user_facing_error::messageFromPayload(error, 0);
    if (text.isEmpty())
        text = valueText(error);
    return user_facing_error::orFallback(sanitizeUserFacingMessage(text, normalized), normalized);
}

QString userFacingErrorMessage(const QString &message, const QString &fallback)
{
    const QString normalized = user_facing_error::normalizedFallback(fallback);
    QString text = user_facing_error::messageFromText(message);
    if (text.isEmpty())
        text = message;
    return user_facing_error::orFallback(sanitizeUserFacingMessage(text, normalized), normalized);
}

QString userFacingActionErrorMessage(std::exception_ptr error, const QString &action, const QString &fallback)
{
    return user_facing_error::actionMessage(action, fallback, [&](const QString &f) { return userFacingErrorMessage(error, f); });
}

QString userFacingActionErrorMessage(const std::exception &error, const QString &action, const QString &fallback)
{
    return user_facing_error::actionMessage(action, fallback, [&](const QString &f) { return userFacingErrorMessage(error, f); });
}

QString userFacingActionErrorMessage(const boost::json::value &error, const QString &action,
                                     const QString &fallback)
{
    return user_facing_error::actionMessage(action, fallback, [&](const QString &f) { return userFacingErrorMessage(error, f); });
}

QString userFacingActionErrorMessage(const QString &message, const QString &action, const QString &fallback)
{
    return user_facing_error::actionMessage(action, fallback, [&](const QString &f) { return userFacingErrorMessage(message, f); });
}

QString sanitizeUserFacingMessage(const QString &text, const QString &fallback, std::optional<int> statusCode)
{
    const QString normalized = user_facing_error::normalizedFallback(fallback);
    const QString original = ecmaTrim(text);
    if (original.isEmpty() || user_facing_error::isNullWord(original))
        return normalized;

    QString t = original;
    const QString fromJson = user_facing_error::messageFromJsonText(t);
    if (!fromJson.isEmpty() && fromJson != t)
        t = fromJson;

    t = user_facing_error::cleanedText(t);
    static const QRegularExpression leadingColon = ecmaRegex(QStringLiteral(R"(^[\uff1a:]\s*)"));
    t = ecmaTrim(t.remove(leadingColon));

    if (user_facing_error::looksLikeAuthExpired(t, statusCode))
        return user_facing_error::authExpiredSentence();
    if (user_facing_error::looksLikeTimeout(t))
        return user_facing_error::timeoutSentence();
    if (user_facing_error::looksLikeNetworkFailure(t))
        return user_facing_error::networkSentence();
    if (user_facing_error::looksLikeCertificateFailure(t))
        return user_facing_error::certificateSentence();
    if (user_facing_error::looksLikeInvalidResponse(t))
        return user_facing_error::invalidResponseSentence();
    if (user_facing_error::containsTechnicalDetails(t))
        return user_facing_error::contextualFallback(original, normalized, statusCode);
    if (user_facing_error::isGenericServerMessage(t) && statusCode) {
        if (*statusCode >= 500)
            return user_facing_error::serverBusySentence();
        if (*statusCode == 403)
            return user_facing_error::forbiddenSentence();
        if (*statusCode == 404)
            return user_facing_error::notFoundSentence();
        if (*statusCode == 429)
            return user_facing_error::tooManySentence();
    }
    return user_facing_error::shortened(t);
}

QString stepFailureSentence(const QString &step, const QString &reason)
{
    using user_facing_error::actionPart;
    QList<ComposedSentence::Part> parts{actionPart(step),
                                        {.name = QStringLiteral("reason"),
                                         .text = reason,
                                         .clientWords = composedSentence(reason).has_value()
                                                        || isClientFailureSentence(reason)}};
    // A reason that is itself a failed action's sentence ("发布失败：<why>", "发布失败，请稍后重试") says the failure
    // once, in every language, Chinese included: the step's failure with the inner reason, or the step's own
    // retry sentence.
    if (const std::optional<ComposedSentence> inner = composedSentence(reason); inner && !inner->parts.isEmpty()) {
        if (inner->key == QLatin1String("userFacingError.actionFailed") && inner->parts.size() == 2)
            parts[1] = inner->parts[1];
        else if (inner->key == QLatin1String("userFacingError.actionRetry"))
            return user_facing_error::retrySentence(step);
    }
    return composeSentence(QStringLiteral("userFacingError.actionFailed"), user_facing_error::failedRow(),
                           std::move(parts));
}

QString earlierCopySentence(const QString &reason)
{
    const QString lead = QStringLiteral("更新失败，当前显示上次数据");
    const QString trimmed = ecmaTrim(reason);
    if (trimmed.isEmpty())
        return lead;
    return composeSentence(QStringLiteral("userFacingError.earlierCopy"), QStringLiteral("更新失败，当前显示上次数据：{reason}"),
                           {{.name = QStringLiteral("reason"),
                             .text = trimmed,
                             .clientWords = composedSentence(trimmed).has_value() || isClientFailureSentence(trimmed)}});
}

QString stockedInButSentence(const QStringList &lines)
{
    // The lines joined from the last: each join is "{first}；{rest}", so every line is looked up on its own.
    QString rest;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (rest.isEmpty()) {
            rest = lines[i];
            continue;
        }
        rest = composeSentence(QStringLiteral("userFacingError.clauses"), QStringLiteral("{first}；{rest}"),
                               {{.name = QStringLiteral("first"), .text = lines[i], .clientWords = true},
                                {.name = QStringLiteral("rest"), .text = rest, .clientWords = true}});
    }
    return composeSentence(QStringLiteral("userFacingError.stockedInBut"), QStringLiteral("商品已入库，但{lines}"),
                           {{.name = QStringLiteral("lines"), .text = rest, .clientWords = true}});
}
