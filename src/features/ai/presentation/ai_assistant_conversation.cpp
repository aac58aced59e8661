/*
 * Runs the assistant dialog's conversation as coroutines on one QObject: a question becomes a user
 * line, waits for or opens a session, goes to the service with its recent context and comes back
 * as an answer or failure line that is scheduled for saving. Steps that talk to the service copy
 * the counters they depend on before they wait and compare them afterwards; endWithTheSession()
 * and close() raise those counters to cut off work under way. The object can be destroyed during a
 * wait, so the coroutines hold a QPointer to it and test it before they touch a member again.
 */
#include "features/ai/presentation/ai_assistant_conversation.h"

#include "core/auth/session_generation.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "features/ai/data/ai_assistant_history_store.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <qcoro/qcorotimer.h>

#include <boost/json.hpp>

namespace {
namespace ai_assistant_conversation {

using ReplyCall = AiAssistantCall<AiAssistantReply>;

// The Chinese text of every key this flow shows (the translation tables hold the other languages).
const QHash<QString, QString> &chineseTexts()
{
    // Built on the first call and shared afterwards. The key is the link to the translation
    // tables, so a key used in this flow needs its Chinese text here.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("aiAssistant.welcome"),
         QStringLiteral("你好，我是智能客服。你可以问库存、销售、利润、IMEI 追踪和软件操作；我只做查询，不会修改任何业务数据。")},
        {QStringLiteral("aiAssistant.status.preparing"), QStringLiteral("准备中")},
        {QStringLiteral("aiAssistant.status.online"), QStringLiteral("在线")},
        {QStringLiteral("aiAssistant.status.querying"), QStringLiteral("查询中")},
        {QStringLiteral("aiAssistant.status.demo"), QStringLiteral("演示中")},
        {QStringLiteral("aiAssistant.status.unavailable"), QStringLiteral("暂不可用")},
        {QStringLiteral("aiAssistant.emptyInput"), QStringLiteral("请输入问题")},
        {QStringLiteral("aiAssistant.thinking.default"), QStringLiteral("正在思考")},
        {QStringLiteral("aiAssistant.thinking.tracing"), QStringLiteral("正在追踪记录")},
        {QStringLiteral("aiAssistant.thinking.statistics"), QStringLiteral("正在统计经营数据")},
        {QStringLiteral("aiAssistant.thinking.inventory"), QStringLiteral("正在查询库存")},
        {QStringLiteral("aiAssistant.thinking.reading"), QStringLiteral("正在读取只读数据")},
        {QStringLiteral("aiAssistant.thinking.organizing"), QStringLiteral("正在整理回答")},
        {QStringLiteral("aiAssistant.failure.auth"), QStringLiteral("登录已失效，请重新登录后再使用智能客服。")},
        {QStringLiteral("aiAssistant.failure.timeout"), QStringLiteral("响应有点慢，请稍后再试。")},
        {QStringLiteral("aiAssistant.failure.session"), QStringLiteral("会话已重新连接，请再次发送刚才的问题。")},
        {QStringLiteral("aiAssistant.failure.unavailable"), QStringLiteral("智能客服服务暂时未开启，请稍后再试。")},
        {QStringLiteral("aiAssistant.failure.generic"), QStringLiteral("智能客服暂时没有响应，请稍后再试。")},
    };
    return texts;
}

// Turns the Chinese hint chosen for a question into its translation key. The comparison is exact:
// a text that differs by a single character gets the default key, so these literals have to change
// together with the ones aiAssistantThinkingHint() returns.
QString thinkingKey(const QString &hint)
{
    if (hint == QStringView(u"正在追踪记录"))
        return QStringLiteral("aiAssistant.thinking.tracing");
    if (hint == QStringView(u"正在统计经营数据"))
        return QStringLiteral("aiAssistant.thinking.statistics");
    if (hint == QStringView(u"正在查询库存"))
        return QStringLiteral("aiAssistant.thinking.inventory");
    return QStringLiteral("aiAssistant.thinking.default");
}

// True for a failed call that reports the session as gone, either by code or by a 404 with
// whatever code. Other failures, such as AI_ASSISTANT_REQUEST_FAILED with status 0, do not count,
// and the session survives them.
template <typename T>
bool isSessionExpired(const AiAssistantCall<T> &call)
{
    return !call.succeeded()
           && (call.errorCode == QLatin1String("AI_VOICE_SESSION_ENDED")
               || call.errorCode == QLatin1String("AI_VOICE_SESSION_NOT_FOUND") || call.status == 404);
}

// Turns an exception into a failure record, so that send() has one kind of result to judge and
// still reaches the lines that reset its sending state. The parameters are values because they
// must live in the coroutine frame for the whole wait; references could outlive what they refer
// to.
QCoro::Task<ReplyCall> sendMessageSafely(std::shared_ptr<AiAssistantService> service, QString sessionId,
                                         QString text, QList<AiAssistantMessage> context)
{
    try {
        co_return co_await service->sendMessage(sessionId, text, context);
    } catch (...) {
    }
    co_return ReplyCall::failure(QStringLiteral("AI_ASSISTANT_REQUEST_FAILED"), QStringLiteral("网络请求失败，请稍后再试"), 0);
}

// A free function that owns the service pointer and the id, because close() also runs from the
// destructor and this request goes on after the conversation is gone. The service is closed after
// the stop call has ended, also when that call threw.
QCoro::Task<void> stopThenClose(std::shared_ptr<AiAssistantService> service, QString sessionId)
{
    try {
        co_await service->stopSession(sessionId, QStringLiteral("page_dispose"));
    } catch (...) {
    }
    service->close();
}

} // namespace ai_assistant_conversation
} // namespace

AiAssistantConversation::AiAssistantConversation(Translate translate, AiAssistantConversationOptions options,
                                                 QObject *parent)
    : QObject(parent)
    , m_translate(std::move(translate))
    , m_options(options)
    , m_service(std::make_shared<AiAssistantService>(options.limits))
{
    // A timer cannot await, so each tick starts a detached coroutine; sendHeartbeat() itself drops
    // a tick that comes while the previous call is still out.
    connect(&m_heartbeatTimer, &QTimer::timeout, this,
            [this] { startDetached(sendHeartbeat(), QStringLiteral("ai assistant heartbeat")); });
    connect(&m_thinkingTimer, &QTimer::timeout, this, &AiAssistantConversation::thinkingTick);
    SessionGeneration::whenEnded(this, [this] { endWithTheSession(); });
}

AiAssistantConversation::~AiAssistantConversation()
{
    // Does nothing if the dialog has closed the conversation already. Coroutines still waiting
    // find their QPointer null once the QObject is destroyed.
    close();
}

QString AiAssistantConversation::text(const QString &key) const
{
    // An unknown key yields the key itself instead of an empty text. Without a translator the
    // Chinese text is the result.
    const QString chinese = ai_assistant_conversation::chineseTexts().value(key, key);
    return m_translate ? m_translate(key, chinese) : chinese;
}

// The text is translated when the message is built and then kept as plain text, so a later change
// of language leaves an existing welcome line as it is.
AiAssistantMessage AiAssistantConversation::welcomeMessage() const
{
    return {QStringLiteral("assistant"), text(QStringLiteral("aiAssistant.welcome")), {}, {},
            QDateTime::currentDateTime()};
}

// The local history is shown before the session is requested, so the chat does not wait for the
// network. The start is silent: if it fails, only the status changes and no failure line is added.
void AiAssistantConversation::initialize()
{
    if (m_disposed)
        return;
    QList<AiAssistantMessage> stored = AiAssistantHistoryStore::load();
    if (stored.isEmpty())
        stored.append(welcomeMessage());
    m_messages = std::move(stored);
    m_historyLoaded = true;
    Q_EMIT messagesChanged();
    Q_EMIT scrollRequested(false);
    startDetached(startSession(true), QStringLiteral("ai assistant session"));
}

// Signals real changes only, so callers may set the same status repeatedly.
void AiAssistantConversation::setStatus(const QString &key)
{
    if (m_statusKey == key)
        return;
    m_statusKey = key;
    Q_EMIT statusChanged();
}

void AiAssistantConversation::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

QString AiAssistantConversation::sessionStatus() const
{
    if (!m_session)
        return QStringLiteral("aiAssistant.status.unavailable");
    return m_session->isDemo() ? QStringLiteral("aiAssistant.status.demo") : QStringLiteral("aiAssistant.status.online");
}

// Returns true only when the reply to this very call was adopted as the session. Without `silent`
// a failure adds an assistant line and sets *reported, which keeps the caller from adding a second
// one. `reported` must stay valid until the coroutine ends; send() passes a local and awaits the
// call.
QCoro::Task<bool> AiAssistantConversation::startSession(bool silent, bool *reported)
{
    using Call = AiAssistantCall<AiAssistantSession>;
    if (m_startingSession || m_disposed || !AppStorage::isLoggedIn())
        co_return false;
    QPointer<AiAssistantConversation> self(this);
    // Taken before the wait. If this start is number 3 and close() has raised the counter to 4 by
    // the time the reply comes, the reply is stale.
    const int generation = ++m_sessionStartGeneration;
    m_startingSession = true;
    setStatus(QStringLiteral("aiAssistant.status.preparing"));
    // The copy keeps the service alive through the wait even if the conversation is destroyed.
    const std::shared_ptr<AiAssistantService> service = m_service;
    Call result = Call::failure(QStringLiteral("AI_ASSISTANT_REQUEST_FAILED"), QStringLiteral("网络请求失败，请稍后再试"), 0);
    try {
        result = co_await service->startSession();
    } catch (...) {
    }
    // `self` has to be tested first: the short circuit keeps the members of a destroyed object
    // from being read.
    const bool stale = !self || m_disposed || generation != m_sessionStartGeneration;
    if (stale) {
        // A late reply may have opened a session at the backend that nobody here will use. Unless
        // it is the one in use now, a stop request is started for it.
        const QString current = self && m_session ? m_session->sessionId : QString();
        if (result.data && result.data->sessionId != current)
            startDetached(service->stopSession(result.data->sessionId), QStringLiteral("ai assistant stale session"));
        // The flag belongs to the newest start. A superseded one leaves it alone, or a further
        // start could run beside the newest.
        if (self && generation == m_sessionStartGeneration)
            m_startingSession = false;
        co_return false;
    }
    m_startingSession = false;
    if (result.data) {
        // A new epoch for each adopted session makes answers and heartbeats requested under the
        // previous one recognisable as outdated.
        ++m_sessionEpoch;
        m_session = *result.data;
        setStatus(sessionStatus());
        startHeartbeat();
        co_return true;
    }
    setStatus(QStringLiteral("aiAssistant.status.unavailable"));
    if (!silent) {
        appendMessage(QStringLiteral("assistant"), describeFailure(result.errorCode, result.message, result.status));
        if (reported)
            *reported = true;
    }
    co_return false;
}

// Polls the flag, since the running start is a detached coroutine nobody else can await. It
// returns alike on success, failure, closing and timeout, so callers must check the state again.
// By default it looks every 100 ms for up to 16,000 ms, a little longer than the 15,000 ms a start
// may take.
QCoro::Task<void> AiAssistantConversation::waitForSessionStart()
{
    QPointer<AiAssistantConversation> self(this);
    QElapsedTimer clock;
    clock.start();
    const auto poll = m_options.sessionStartPoll;
    const qint64 limit = m_options.sessionStartWait.count();
    while (self && m_startingSession && !m_disposed && clock.elapsed() < limit)
        co_await QCoro::sleepFor(poll);
}

void AiAssistantConversation::startHeartbeat()
{
    stopHeartbeat();
    if (!m_session || m_disposed || !m_appActive)
        return;
    // For example, 30 heartbeat seconds with the default unit of 1000 ms give an interval of
    // 30,000 ms.
    m_heartbeatTimer.start(int(m_session->heartbeatSeconds * m_options.heartbeatUnit.count()));
}

// Also disowns a call under way: the raised counters make its result count for nothing, and the
// cleared flag lets the next period send without waiting for it.
void AiAssistantConversation::stopHeartbeat()
{
    m_heartbeatTimer.stop();
    ++m_heartbeatTimerGeneration;
    ++m_heartbeatGeneration;
    m_heartbeatInFlight = false;
}

// Sends one keep-alive call, never two side by side within a period. Only the answer that the
// session has ended has an effect; a success, another failure or an exception, which leaves
// `result` empty, changes nothing.
QCoro::Task<void> AiAssistantConversation::sendHeartbeat()
{
    if (m_heartbeatInFlight || !m_session || m_session->sessionId.isEmpty() || m_disposed || !m_appActive)
        co_return;
    QPointer<AiAssistantConversation> self(this);
    const int epoch = m_sessionEpoch;
    const int timerGeneration = m_heartbeatTimerGeneration;
    const int generation = ++m_heartbeatGeneration;
    const QString sessionId = m_session->sessionId;
    m_heartbeatInFlight = true;
    const std::shared_ptr<AiAssistantService> service = m_service;
    std::optional<AiAssistantCall<boost::json::object>> result;
    try {
        result = co_await service->heartbeat(sessionId);
    } catch (...) {
    }
    if (!self)
        co_return;
    // During the wait the session may have been replaced, the timer restarted or the window left.
    // Each snapshot must still match, or a late "ended" for an old session would throw out the new
    // one.
    if (result && !m_disposed && m_appActive && epoch == m_sessionEpoch && timerGeneration == m_heartbeatTimerGeneration
        && generation == m_heartbeatGeneration && m_session && m_session->sessionId == sessionId
        && ai_assistant_conversation::isSessionExpired(*result))
        invalidateSession(sessionId);
    // After invalidateSession() the counter has moved on and the flag is already cleared. It may
    // also stand for a newer call by now, and then it must stay set.
    if (generation == m_heartbeatGeneration)
        m_heartbeatInFlight = false;
}

// Acts only while the named session is still the current one, so a late report about an old id
// leaves its successor alone. No stop request is sent, because the backend has just reported the
// session gone. The next question or the window's return opens a new one.
void AiAssistantConversation::invalidateSession(const QString &sessionId)
{
    if (!m_session || m_session->sessionId != sessionId)
        return;
    if (m_disposed) {
        m_session.reset();
        return;
    }
    stopHeartbeat();
    ++m_sessionEpoch;
    m_session.reset();
    setStatus(QStringLiteral("aiAssistant.status.unavailable"));
}

void AiAssistantConversation::endWithTheSession()
{
    // The assistant's session was opened with the ended session's token: it is dropped here and never stopped
    // (a stop would go out after the logout). Every step under way drops its result, so no answer or failure
    // line of the ended session is added.
    if (m_disposed)
        return;
    // Unlike close(), this leaves m_disposed false; only the work under way becomes stale.
    ++m_sessionStartGeneration;
    ++m_messageRequestGeneration;
    ++m_sessionEpoch;
    m_startingSession = false;
    stopHeartbeat();
    stopThinking();
    m_session.reset();
    // send() returns without resetting this once its generation is outdated, so it must happen
    // here, or every later question would be refused.
    setSending(false);
    setStatus(QStringLiteral("aiAssistant.status.unavailable"));
}

void AiAssistantConversation::setApplicationActive(bool active)
{
    if (m_disposed)
        return;
    if (!active) {
        m_appActive = false;
        stopHeartbeat();
        return;
    }
    m_appActive = true;
    if (m_session) {
        // Must come before the immediate heartbeat: it clears the in-flight flag and raises the
        // counters. In the other order the call could be refused, or its result dropped. The extra
        // call finds out at once whether the session survived the pause instead of waiting a full
        // period.
        startHeartbeat();
        startDetached(sendHeartbeat(), QStringLiteral("ai assistant heartbeat"));
    } else if (!m_startingSession) {
        startDetached(startSession(true), QStringLiteral("ai assistant session"));
    }
}

bool AiAssistantConversation::isCurrentMessageRequest(int generation) const
{
    return !m_disposed && generation == m_messageRequestGeneration;
}

// The epoch catches what the id alone would miss: a session dropped and opened again under the
// same id. Without a session the answer is false.
bool AiAssistantConversation::isCurrentSessionSnapshot(const QString &sessionId, int epoch) const
{
    return m_session && m_session->sessionId == sessionId && m_sessionEpoch == epoch;
}

// Shows the question first, then secures a session, then asks at most twice. After every wait it
// stops if the object is gone or its generation is outdated, leaving the state to whoever raised
// the counter.
QCoro::Task<void> AiAssistantConversation::send(QString input)
{
    using namespace ai_assistant_conversation;
    const QString question = input.trimmed();
    if (question.isEmpty()) {
        Q_EMIT toastRequested(text(QStringLiteral("aiAssistant.emptyInput")));
        co_return;
    }
    if (m_sending || m_disposed)
        co_return;
    QPointer<AiAssistantConversation> self(this);
    const int generation = ++m_messageRequestGeneration;
    // Collected before the question is appended, so it holds the earlier lines only; the question
    // itself travels as a separate argument.
    QList<AiAssistantMessage> context;
    for (const AiAssistantMessage &message : std::as_const(m_messages))
        if (message.role == QLatin1String("user") || message.role == QLatin1String("assistant"))
            context.append(message);
    // Keeps the newest eight: of 11 lines, mid(3) drops the first three.
    if (context.size() > 8)
        context = context.mid(context.size() - 8);

    appendMessage(QStringLiteral("user"), question);
    Q_EMIT questionAccepted();
    setSending(true);
    setStatus(QStringLiteral("aiAssistant.status.querying"));
    startThinking(question);

    bool startReported = false;
    // Noted before the first wait. A start already running is waited for rather than doubled; only
    // with neither a session nor a start does the question open one itself, and then not silently.
    const bool haveOrStarting = m_session.has_value() || m_startingSession;
    if (haveOrStarting && m_startingSession)
        co_await waitForSessionStart();
    if (!haveOrStarting)
        co_await startSession(false, &startReported);
    if (!self || !isCurrentMessageRequest(generation))
        co_return;
    if (!m_session) {
        stopThinking();
        setSending(false);
        setStatus(QStringLiteral("aiAssistant.status.unavailable"));
        // A start that was merely waited for was silent or has not finished, so no line explains
        // the missing session yet.
        if (!startReported)
            appendMessage(QStringLiteral("assistant"), text(QStringLiteral("aiAssistant.failure.unavailable")));
        co_return;
    }

    std::optional<ReplyCall> result;
    // The second pass is for a session that ended or changed meanwhile: it sends the same question
    // and context again, after opening a new session if needed. The limit of two stops a backend
    // that keeps ending sessions from causing an endless loop.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool needStart = !m_session && !m_startingSession;
        if (needStart)
            co_await startSession(true);
        else if (m_startingSession)
            co_await waitForSessionStart();
        if (!self || !isCurrentMessageRequest(generation))
            co_return;
        if (!m_session) {
            // describeFailure() has no case for this code, so the message given here is what the
            // chat shows.
            result = ReplyCall::failure(QStringLiteral("AI_VOICE_SESSION_RESTART_FAILED"),
                                        QStringLiteral("智能客服会话恢复失败，请稍后再试。"), 0);
            break;
        }
        const int epoch = m_sessionEpoch;
        const QString sessionId = m_session->sessionId;
        const std::shared_ptr<AiAssistantService> service = m_service;
        ReplyCall call = co_await sendMessageSafely(service, sessionId, question, context);
        if (!self || !isCurrentMessageRequest(generation))
            co_return;
        // The session was replaced during the wait, so even a successful answer is dropped. The
        // failure stored here is shown only if no pass is left.
        if (sessionId.isEmpty() || !isCurrentSessionSnapshot(sessionId, epoch)) {
            result = ReplyCall::failure(QStringLiteral("AI_VOICE_SESSION_CHANGED"),
                                        QStringLiteral("智能客服会话刚刚更新，请重新发送刚才的问题。"), 0);
            continue;
        }
        if (call.succeeded() || !isSessionExpired(call)) {
            result = std::move(call);
            break;
        }
        invalidateSession(sessionId);
        // Kept because this may have been the last pass; otherwise the next one overwrites it.
        result = std::move(call);
    }
    if (!result)
        result = ReplyCall::failure(QStringLiteral("AI_ASSISTANT_REQUEST_FAILED"),
                                    QStringLiteral("智能客服暂时没有响应，请稍后再试。"), 0);
    stopThinking();
    setSending(false);
    // Follows the session that is left: online or demo after an ordinary failure, unavailable if
    // the second pass lost its session too.
    setStatus(sessionStatus());
    if (result->data)
        appendMessage(QStringLiteral("assistant"), result->data->reply, result->data->actions, result->data->imageUrl);
    else
        appendMessage(QStringLiteral("assistant"), describeFailure(result->errorCode, result->message, result->status));
}

// The order decides: a 401 wins over every code, known codes win over the message, and the generic
// text is left for a blank message. Status 401 with AI_ASSISTANT_TIMEOUT therefore gives the login
// text.
QString AiAssistantConversation::describeFailure(const QString &code, const QString &message, int status) const
{
    if (status == 401 || code == QLatin1String("AUTH_REQUIRED"))
        return text(QStringLiteral("aiAssistant.failure.auth"));
    if (code == QLatin1String("AI_ASSISTANT_TIMEOUT"))
        return text(QStringLiteral("aiAssistant.failure.timeout"));
    if (code == QLatin1String("AI_VOICE_SESSION_ENDED") || code == QLatin1String("AI_VOICE_SESSION_NOT_FOUND"))
        return text(QStringLiteral("aiAssistant.failure.session"));
    if (code == QLatin1String("AI_VOICE_DISABLED") || code == QLatin1String("AI_VOICE_CONFIG_MISSING"))
        return text(QStringLiteral("aiAssistant.failure.unavailable"));
    if (!message.trimmed().isEmpty())
        return message.trimmed();
    return text(QStringLiteral("aiAssistant.failure.generic"));
}

void AiAssistantConversation::addAssistantNote(const QString &text)
{
    appendMessage(QStringLiteral("assistant"), text);
}

// New lines pass through here, which trims them, skips blank ones, keeps at most four actions and
// stamps the time.
void AiAssistantConversation::appendMessage(const QString &role, const QString &line,
                                            const QList<AiAssistantAction> &actions, const QString &imageUrl)
{
    if (m_disposed || line.trimmed().isEmpty())
        return;
    AiAssistantMessage message{role, line.trimmed(), actions.mid(0, 4), normalizeAiAssistantImageUrl(imageUrl),
                               QDateTime::currentDateTime()};
    m_messages.append(std::move(message));
    // Over the limit the oldest lines are cut from the front. Every index shifts, so the view is
    // told that the whole list changed.
    if (m_messages.size() > AiAssistantHistoryStore::maxMessages) {
        m_messages = m_messages.mid(m_messages.size() - AiAssistantHistoryStore::maxMessages);
        Q_EMIT messagesChanged();
    } else {
        Q_EMIT messageAppended();
    }
    scheduleSave();
    Q_EMIT scrollRequested(true);
}

void AiAssistantConversation::scheduleSave()
{
    // Saves made in one turn of the event loop (a question and its quick answer) become one write, after the
    // chat has been drawn; the list saved is the newest, so the last write stands.
    if (m_savePending)
        return;
    m_savePending = true;
    QTimer::singleShot(0, this, [this] {
        // close() and clearConversation() cancel the write by clearing the flag: the first has
        // started its own save, and the second is removing the stored history.
        if (!m_savePending)
            return;
        m_savePending = false;
        startDetached(AiAssistantHistoryStore::save(m_messages), QStringLiteral("ai assistant history save"));
    });
}

QCoro::Task<void> AiAssistantConversation::clearConversation()
{
    if (m_disposed)
        co_return;
    QPointer<AiAssistantConversation> self(this);
    m_messages = {welcomeMessage()};
    m_savePending = false;
    Q_EMIT messagesChanged();
    co_await AiAssistantHistoryStore::clear();
    if (self)
        Q_EMIT scrollRequested(false);
}

void AiAssistantConversation::startThinking(const QString &question)
{
    stopThinking();
    m_thinkingHintKey = ai_assistant_conversation::thinkingKey(aiAssistantThinkingHint(question));
    m_thinkingIndex = 0;
    m_thinkingText = text(m_thinkingHintKey);
    Q_EMIT thinkingChanged();
    m_thinkingTimer.start(int(m_options.thinkingStep.count()));
}

// Stops the timer only; the last hint text stays until the next question replaces it.
void AiAssistantConversation::stopThinking()
{
    m_thinkingTimer.stop();
}

void AiAssistantConversation::thinkingTick()
{
    if (m_disposed || !m_sending)
        return;
    // Runs 0, 1, 2, 0: the question's own hint, then reading, then organizing. At the default 1800
    // ms a round takes 5400 ms. The empty first entry of `steps` is never shown, as index 0 uses
    // the stored key.
    m_thinkingIndex = (m_thinkingIndex + 1) % 3;
    static const QString steps[] = {QString(), QStringLiteral("aiAssistant.thinking.reading"),
                                    QStringLiteral("aiAssistant.thinking.organizing")};
    m_thinkingText = text(m_thinkingIndex == 0 ? m_thinkingHintKey : steps[m_thinkingIndex]);
    Q_EMIT thinkingChanged();
    Q_EMIT scrollRequested(true);
}

void AiAssistantConversation::close()
{
    if (m_disposed)
        return;
    // Set before anything else, so that whatever resumes or is called from here on sees a closed
    // conversation.
    m_disposed = true;
    m_appActive = false;
    // The zero timer may not fire any more once the object is destroyed, so a pending save is
    // started now.
    if (m_savePending) {
        m_savePending = false;
        startDetached(AiAssistantHistoryStore::save(m_messages), QStringLiteral("ai assistant history save"));
    }
    ++m_sessionStartGeneration;
    ++m_messageRequestGeneration;
    ++m_sessionEpoch;
    stopHeartbeat();
    stopThinking();
    const QString sessionId = m_session ? m_session->sessionId : QString();
    if (!sessionId.isEmpty())
        startDetached(ai_assistant_conversation::stopThenClose(m_service, sessionId), QStringLiteral("ai assistant stop"));
    else
        m_service->close();
}
