/*
 * Carries the assistant's conversation with the backend: opening a session, asking a question,
 * keeping the session alive and ending it. Each of these builds a JSON body and awaits post(),
 * which handles the address, the headers, the time limits and the reading of the answer. Expected
 * failures and exceptions inside post() come back as a failed AiAssistantCall with a code, a
 * sentence to show and a status, where 0 stands for a failure without an HTTP status. The calls
 * share one network manager, which close() gives up, and each call is bound to the login session
 * in which it began.
 */
#include "features/ai/data/ai_assistant_service.h"

#include "core/auth/session_generation.h"
#include "core/network/api_client.h"
#include "core/network/api_reply.h"
#include "core/network/api_exception.h"
#include "core/network/reply_wait.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>
#include <QPointer>
#include <QScopeGuard>

#include <boost/json.hpp>

namespace {
namespace ai_assistant_service {

const QString requestFailed = QStringLiteral("AI_ASSISTANT_REQUEST_FAILED");
const QString networkFailed = QStringLiteral("网络请求失败，请稍后再试");

// Takes the value from the fixed headers that post() also sends, so the platform named in the body
// matches the one in the request header.
QString platformToken()
{
    for (const auto &[name, value] : ApiClient::fixedHeaders())
        if (name == "X-Client-Platform")
            return QString::fromLatin1(value);
    return {};
}

struct Decoded {
    json::object payload;
    bool plainText = false; // the body was text that is not JSON (an error page)
};

// The body read as every other reply (loose JSON repaired, a lone escaped surrogate read as U+FFFD); a text
// that holds no JSON is an error page.
Decoded decodePayload(const QByteArray &body)
{
    if (const std::optional<json::value> value =
            ApiReply::decodeBody(std::string_view(body.constData(), std::size_t(body.size())))) {
        if (value->is_object())
            return {value->get_object(), false};
        // Valid JSON that is not an object, such as a list, leaves the payload empty and is not
        // treated as an error page.
        return {};
    }
    const QString text = QString::fromUtf8(body).trimmed();
    if (text.isEmpty())
        return {};
    // The text is stored under "message", where errorMessage() looks for it just as in a JSON
    // answer.
    return {json::object{{"message", toJsonString(text)}}, true};
}

// Success needs both the HTTP status and the payload's own flag: a 200 carrying "success": "0" is
// a failure, and a 500 carrying true is one as well. Without a flag the status alone decides.
// Status 0, set when no HTTP answer arrived, fails the first check.
bool readSuccess(const json::object &payload, int status)
{
    if (status < 200 || status > 399)
        return false;
    const json::value *success = member(payload, "success");
    if (!success || success->is_null())
        return true;
    if (success->is_bool())
        return success->get_bool();
    if (success->is_number())
        return success->to_number<double>() != 0;
    const QString text = valueText(*success).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

// The backend's own code wins over one derived from the status. The generic request code covers
// whatever is below 500 except 401, including status 0 and a 200 whose flag says failure.
QString errorCode(const json::object &payload, int status)
{
    const json::value *code = member(payload, "error_code");
    if (!code || code->is_null())
        code = member(payload, "errorCode");
    const QString text = code ? valueText(*code).trimmed() : QString();
    if (!text.isEmpty())
        return text;
    if (status == 401)
        return QStringLiteral("AUTH_REQUIRED");
    return status < 500 ? requestFailed : QStringLiteral("AI_ASSISTANT_SERVER_ERROR");
}

QString fixedMessage(int status)
{
    if (status == 401)
        return QStringLiteral("登录已失效，请重新登录");
    return status < 500 ? networkFailed : QStringLiteral("智能客服服务暂时不可用");
}

// The body of an error page becomes a chat line and enters the history: only a short plain line is kept.
QString plainBodyMessage(const QString &text, int status)
{
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        return {};
    const QString cleaned = sanitizeUserFacingMessage(text, {}, status).trimmed();
    // A line over the limit is refused as a whole, not shortened: 80 units pass, 81 give an empty
    // text, and errorMessage() then uses the sentence for the status.
    if (cleaned.isEmpty() || cleaned.contains(QLatin1Char('\n')) || cleaned.size() > 80)
        return {};
    return cleaned;
}

QString errorMessage(const Decoded &decoded, int status)
{
    const json::value *message = member(decoded.payload, "message");
    QString text = message ? valueText(*message).trimmed() : QString();
    // The line is shown in the chat and kept in its history: cleaned and cut as every failure sentence, and
    // the sentence of the status in place of one that shows internals.
    if (decoded.plainText)
        text = plainBodyMessage(text, status);
    else if (!text.isEmpty())
        text = sanitizeUserFacingMessage(text, fixedMessage(status));
    // Covers an answer without a message as well as a plain text that was refused above.
    return text.isEmpty() ? fixedMessage(status) : text;
}

// The call of a session that has ended on this device: nothing was sent, or its answer was dropped.
AiAssistantCall<json::object> sessionEndedCall()
{
    return AiAssistantCall<json::object>::failure(QStringLiteral("AI_ASSISTANT_SESSION_ENDED"),
                                                  ApiException::sessionEnded().message(), 0);
}

// Uses the digits and lower-case letters, so 35 becomes "z" and 36 becomes "10".
QString base36(quint64 value)
{
    return QString::number(value, 36);
}

} // namespace ai_assistant_service
} // namespace

AiAssistantService::AiAssistantService(AiAssistantServiceLimits limits, QString baseUrl)
    : m_limits(limits)
    , m_baseUrl(baseUrl.isEmpty() ? ApiClient::instance().baseUrl() : std::move(baseUrl))
    , m_http(std::make_shared<QNetworkAccessManager>())
{
    // Qt's transfer timeout measures a stretch without any data, not the whole call, so an answer
    // that trickles in is not stopped by it. The overall limit is the one post() gives to
    // ReplyFinished.
    m_http->setTransferTimeout(int(m_limits.connect.count()));
}

AiAssistantService::~AiAssistantService() = default;

QString AiAssistantService::clientSessionId()
{
    using namespace ai_assistant_service;
    // The clock is read in milliseconds and scaled, so two ids made within one millisecond share
    // this part and differ only through the random number.
    const quint64 micros = quint64(QDateTime::currentMSecsSinceEpoch()) * 1000ULL;
    const quint32 random = QRandomGenerator::system()->bounded(2147483647u);
    return QStringLiteral("app_ai_") + base36(micros) + QLatin1Char('_') + base36(random);
}

QString AiAssistantService::locale()
{
    const QString language = AppStorage::language();
    if (language == QLatin1String("ug"))
        return QStringLiteral("ug-CN");
    if (language == QLatin1String("en"))
        return QStringLiteral("en-US");
    // Any other stored language, including none, is sent as Chinese.
    return QStringLiteral("zh-CN");
}

QCoro::Task<AiAssistantCall<AiAssistantSession>> AiAssistantService::startSession()
{
    json::object body;
    body["client_session_id"] = toJsonString(clientSessionId());
    body["platform"] = toJsonString(ai_assistant_service::platformToken());
    body["locale"] = toJsonString(locale());
    body["capabilities"] = json::object{{"structured_cards", true}, {"text_command", true}, {"rtc_media", false}};
    const auto limit = m_limits.start;
    const AiAssistantCall<json::object> call = co_await post(QStringLiteral("/api/ai-voice/session/start.php"),
                                                             std::move(body), limit);
    if (!call.succeeded())
        co_return AiAssistantCall<AiAssistantSession>::failure(call.errorCode, call.message, call.status);
    // The answer can be a success for post() and still lack a session id; it is then reported as a
    // failure, so a caller that sees success always has an id to use.
    if (auto session = AiAssistantSession::fromJson(*call.data))
        co_return AiAssistantCall<AiAssistantSession>::success(*session);
    co_return AiAssistantCall<AiAssistantSession>::failure(QStringLiteral("INVALID_SESSION_RESPONSE"),
                                                           QStringLiteral("智能客服会话响应不完整"), 0);
}

// The parameters are taken by value because the coroutine may still be suspended after the
// caller's own objects are gone; references would dangle.
QCoro::Task<AiAssistantCall<AiAssistantReply>> AiAssistantService::sendMessage(QString sessionId, QString text,
                                                                               QList<AiAssistantMessage> messages)
{
    json::object body;
    body["session_id"] = toJsonString(sessionId.trimmed());
    body["text"] = toJsonString(text.trimmed());
    json::array conversation = aiAssistantConversationPayload(messages);
    // The key is left out altogether when no earlier line qualifies, so no empty list is sent.
    if (!conversation.empty())
        body["conversation"] = std::move(conversation);
    const auto limit = m_limits.message;
    const AiAssistantCall<json::object> call = co_await post(QStringLiteral("/api/ai-voice/session/message.php"),
                                                             std::move(body), limit);
    if (!call.succeeded())
        co_return AiAssistantCall<AiAssistantReply>::failure(call.errorCode, call.message, call.status);
    if (auto reply = AiAssistantReply::fromJson(*call.data))
        co_return AiAssistantCall<AiAssistantReply>::success(*reply);
    co_return AiAssistantCall<AiAssistantReply>::failure(QStringLiteral("INVALID_MESSAGE_RESPONSE"),
                                                         QStringLiteral("智能客服没有返回可展示的回答"), 0);
}

// Returns the backend's object unparsed. A blank id is answered here with status 400, without a
// request.
QCoro::Task<AiAssistantCall<json::object>> AiAssistantService::heartbeat(QString sessionId)
{
    const QString id = sessionId.trimmed();
    if (id.isEmpty())
        co_return AiAssistantCall<json::object>::failure(QStringLiteral("SESSION_ID_REQUIRED"),
                                                         QStringLiteral("缺少 session_id"), 400);
    json::object body{{"session_id", toJsonString(id)}};
    const auto limit = m_limits.heartbeat;
    co_return co_await post(QStringLiteral("/api/ai-voice/session/heartbeat.php"), std::move(body), limit);
}

// The outcome of the call is dropped, so a caller cannot tell whether the backend ended the
// session. A blank id sends nothing, and a blank reason is replaced by "page_dispose".
QCoro::Task<void> AiAssistantService::stopSession(QString sessionId, QString reason)
{
    const QString id = sessionId.trimmed();
    if (id.isEmpty())
        co_return;
    const QString why = reason.trimmed().isEmpty() ? QStringLiteral("page_dispose") : reason.trimmed();
    json::object body{{"session_id", toJsonString(id)}, {"reason", toJsonString(why)}};
    const auto limit = m_limits.stop;
    co_await post(QStringLiteral("/api/ai-voice/session/stop.php"), std::move(body), limit);
}

void AiAssistantService::close()
{
    // Calls still under way hold their own reference to the client.
    m_http.reset();
}

// Runs one request from start to finish. Members are read only before the wait; after it the code
// works on locals, and keeping to that lets a call under way finish without depending on the
// service object.
QCoro::Task<AiAssistantCall<json::object>> AiAssistantService::post(QString endpoint, json::object body,
                                                                    std::chrono::milliseconds limit)
{
    using namespace ai_assistant_service;
    using Call = AiAssistantCall<json::object>;
    // This copy keeps the manager alive during the wait even when close() drops the member. The
    // manager is the parent of its replies, so losing it would delete the reply being awaited.
    const std::shared_ptr<QNetworkAccessManager> http = m_http;
    // After close() every new call ends here, with no request made.
    if (!http)
        co_return Call::failure(requestFailed, networkFailed, 0);
    // Each call carries the token it reads here, so it belongs to that session: none leaves once the session has
    // ended, the end aborts the call under way, and whatever comes back after the end is dropped.
    if (SessionGeneration::ended())
        co_return sessionEndedCall();
    // Taken before the token is read, so a session change at any later point shows up as a
    // different number after the wait.
    const quint64 session = SessionGeneration::current();
    try {
        QString address = endpoint;
        // A full address is used as given. Otherwise slashes are stripped on both sides of the
        // joint and one is put back: "base/" and "/api/x" give "base/api/x".
        if (!endpoint.startsWith(QLatin1String("http://")) && !endpoint.startsWith(QLatin1String("https://"))) {
            QString base = m_baseUrl;
            while (base.endsWith(QLatin1Char('/')))
                base.chop(1);
            QString path = endpoint;
            while (path.startsWith(QLatin1Char('/')))
                path.remove(0, 1);
            address = base + QLatin1Char('/') + path;
        }
        const QUrl url(address);
        QNetworkRequest request(url);
        for (const auto &[name, value] : ApiClient::fixedHeaders())
            request.setRawHeader(name, value);
        const QString token = AppStorage::token().value_or(QString()).trimmed();
        // The token is attached only when mayCarryBearer() accepts this address, which matters
        // because an endpoint may be a full address of its own.
        if (!token.isEmpty() && ApiClient::instance().mayCarryBearer(url))
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setTransferTimeout(int(m_limits.connect.count()));
        QNetworkReply *reply = http->post(request, toJsonBytes(body));
        // Deleted later once this call is over, unless the session's end or the time-out ended (deleted) it
        // already. Ended, not aborted: a failure the network thread has already queued for it would reach a
        // reply failed as cancelled, which Qt reports as its own fault (endUnfinished).
        const QPointer<QNetworkReply> heldReply(reply);
        // Runs on each co_return below and on an exception. The QPointer turns null once the reply
        // is deleted, so the reply is not touched a second time.
        const auto releaseReply = qScopeGuard([heldReply] {
            if (heldReply)
                heldReply->deleteLater();
        });
        SessionGeneration::whenEnded(reply, [reply] { endUnfinished(reply); });
        ReplyFinished replyWait(reply, limit);
        const bool finished = co_await replyWait;
        // Checked first, before the time-out and before `reply` is used: the handler registered
        // above may have deleted the reply, leaving the raw pointer dangling. For the same reason
        // the reply is asked of replyWait here and in the next branch.
        if (SessionGeneration::current() != session) {
            endUnfinished(replyWait.reply());
            co_return sessionEndedCall();
        }
        // The overall limit ran out while the reply was still open; ending it stops the transfer
        // instead of letting it run on unobserved.
        if (!finished) {
            endUnfinished(replyWait.reply());
            co_return Call::failure(QStringLiteral("AI_ASSISTANT_TIMEOUT"), QStringLiteral("AI 响应超时，请稍后再试"), 0);
        }
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.isValid() ? statusValue.toInt() : 0;
        // Qt reports an expired transfer timeout as a cancelled operation, so both errors get the
        // same code as the overall limit. Other errors go on: Qt also flags a 404 or 500 as an
        // error, yet its body may hold the backend's own code and message.
        if (reply->error() == QNetworkReply::TimeoutError || reply->error() == QNetworkReply::OperationCanceledError)
            co_return Call::failure(QStringLiteral("AI_ASSISTANT_TIMEOUT"), QStringLiteral("AI 响应超时，请稍后再试"), status);
        const Decoded decoded = decodePayload(reply->readAll());
        if (readSuccess(decoded.payload, status)) {
            const json::value *data = member(decoded.payload, "data");
            json::object result = data && data->is_object() ? data->get_object() : json::object();
            // When "data" is missing, empty or not an object, the whole payload is handed over, so
            // {"success":true,"session_id":"a"} still gives startSession() its id.
            if (result.empty())
                result = decoded.payload;
            co_return Call::success(std::move(result));
        }
        // For a 503 with an HTML page, the code becomes AI_ASSISTANT_SERVER_ERROR and the message
        // the fixed sentence for server errors, since a text with angle brackets is refused.
        co_return Call::failure(errorCode(decoded.payload, status), errorMessage(decoded, status), status);
    } catch (...) {
        // Whatever is thrown while building the request or reading the answer becomes an ordinary
        // failure, so callers check succeeded() and need no handler for exceptions from here.
        co_return Call::failure(requestFailed, networkFailed, 0);
    }
}
