#include "core/network/api_client.h"

#include "build_config.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/auth/session_generation.h"
#include "core/network/api_endpoints.h"
#include "core/network/api_exception.h"
#include "core/network/api_reply.h"
#include "core/network/reply_wait.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QCoroSignal>
#include <QCoroTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcApi, "qnz.network.api")

// Shares one read among every caller that asks for the same request key while it runs.
class ApiPendingRead : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<json::object> result;
    std::exception_ptr error;
    // The objects the read's callers gave as its owners; a caller without one keeps the read wanted for good.
    QList<QPointer<QObject>> owners;
    bool ownerless = false;

    void addCaller(const ApiReadOwner &owner)
    {
        if (owner.given)
            owners.append(owner.object);
        else
            ownerless = true;
    }
    bool wanted() const
    {
        return ownerless || std::any_of(owners.cbegin(), owners.cend(), [](const QPointer<QObject> &o) { return !o.isNull(); });
    }

Q_SIGNALS:
    void finished();
};

namespace {
namespace api_client {

const QString timeoutMessage = QStringLiteral("请求超时，请检查网络连接");
const QString networkFailedMessage = QStringLiteral("网络请求失败");
// Marks a reply that belongs to a session (every request but the sign-in endpoints).
constexpr const char *sessionReplyProperty = "qnzSessionGeneration";

const std::initializer_list<std::string_view> userKeys = {"user_id", "userId", "boss_user_id", "targetUserId",
                                                              "owner_user_id"};
const std::initializer_list<std::string_view> storeKeys = {"store_id", "storeId", "targetStoreId"};
const std::initializer_list<std::string_view> userTypeKeys = {"user_type", "userType"};
const QString storeUserPrefix = QStringLiteral("store_user_");

bool isNullWord(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("undefined");
}

// The first value under `keys` in the query, then in the body, whose trimmed text is neither empty nor
// "null" nor "undefined"; that trimmed text, or empty.
QString firstUsable(const json::object &query, const json::object &body, std::initializer_list<std::string_view> keys)
{
    for (const json::object *map : {&query, &body}) {
        for (std::string_view key : keys) {
            const json::value *value = map->if_contains(json::string_view(key.data(), key.size()));
            if (!value || value->is_null())
                continue;
            const QString text = valueText(*value).trimmed();
            if (!isNullWord(text))
                return text;
        }
    }
    return {};
}

// Whether the query or the body carries a present value (not null, not blank, not "null") under `keys`.
bool hasAnyKey(const json::object &query, const json::object &body, std::initializer_list<std::string_view> keys)
{
    for (const json::object *map : {&query, &body}) {
        for (std::string_view key : keys) {
            const json::value *value = map->if_contains(json::string_view(key.data(), key.size()));
            if (!value || value->is_null())
                continue;
            const QString text = valueText(*value).trimmed();
            if (!text.isEmpty() && text != QLatin1String("null"))
                return true;
        }
    }
    return false;
}

QString normalizeUserId(const QString &value)
{
    QString text = value.trimmed();
    if (isNullWord(text))
        return {};
    if (text.startsWith(storeUserPrefix) && text.size() > storeUserPrefix.size())
        text = text.mid(storeUserPrefix.size()).trimmed();
    return isNullWord(text) ? QString() : text;
}

QString normalizeStoreId(const QString &value)
{
    const QString text = value.trimmed();
    if (isNullWord(text))
        return {};
    if (text.startsWith(storeUserPrefix)) {
        const QString user = normalizeUserId(text);
        return user.isEmpty() ? text : storeUserPrefix + user;
    }
    return text;
}

QString resolveRequestUserId(const json::object &query, const json::object &body, const SessionSnapshotSource &session)
{
    for (const QString &candidate : {firstUsable(query, body, userKeys), firstUsable(query, body, storeKeys)}) {
        const QString id = normalizeUserId(candidate);
        if (!id.isEmpty())
            return id;
    }
    const QString stored = normalizeUserId(session.userId());
    return stored.isEmpty() ? normalizeUserId(session.storeId()) : stored;
}

QString resolveRequestStoreId(const json::object &query, const json::object &body, const QString &userId,
                              const SessionSnapshotSource &session)
{
    const QString given = normalizeStoreId(firstUsable(query, body, storeKeys));
    if (!given.isEmpty())
        return given;
    const QString user = normalizeUserId(userId);
    if (user.isEmpty())
        return normalizeStoreId(session.storeId());
    const QString resolved = normalizeStoreId(session.resolveStoreIdByUserId(user));
    return resolved.isEmpty() ? storeUserPrefix + user : resolved;
}

void setPrimaryByMethod(const QString &method, json::object &query, json::object &body, std::string_view key,
                        const QString &value)
{
    json::object &target = method == QLatin1String("GET") ? query : body;
    const json::string_view name(key.data(), key.size());
    if (!target.contains(name))
        target[name] = toJsonString(value);
}

// The acting user and store (and, for referral endpoints, the account type) for the endpoints that take them.
void applyContextDefaults(json::object &query, json::object &body, const QString &path, const QString &method,
                          const SessionSnapshotSource &session)
{
    if (ApiEndpoints::isPublicContextFree(path))
        return;
    const QString userId = resolveRequestUserId(query, body, session);
    const QString storeId = resolveRequestStoreId(query, body, userId, session);
    if (!hasAnyKey(query, body, userKeys) && !userId.isEmpty() && ApiEndpoints::takesUserId(path))
        setPrimaryByMethod(method, query, body, "user_id", userId);
    if (!hasAnyKey(query, body, storeKeys) && !storeId.isEmpty() && ApiEndpoints::takesStoreId(path))
        setPrimaryByMethod(method, query, body, "store_id", storeId);
    if (!hasAnyKey(query, body, userTypeKeys) && path.contains(QLatin1String("/api/referral/")))
        setPrimaryByMethod(method, query, body, "user_type",
                           session.isStaff() ? QStringLiteral("staff") : QStringLiteral("user"));
}

// Query values are percent-encoded here rather than by QUrlQuery, which leaves "+" as it is (and servers
// read a bare "+" as a blank).
QString encodedQuery(const json::object &query)
{
    QStringList pairs;
    for (const auto &entry : query) {
        const QByteArray key = QUrl::toPercentEncoding(toQString(entry.key()));
        const QByteArray value = QUrl::toPercentEncoding(valueText(entry.value()));
        pairs << QString::fromLatin1(key + '=' + value);
    }
    return pairs.join(QLatin1Char('&'));
}

QString origin(const QUrl &url)
{
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    return url.scheme() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
           + QString::number(url.port(defaultPort));
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool shouldRetry(const QString &method, const ApiException &exception, int attempt)
{
    if (attempt > 1)
        return false;
    const QString verb = method.trimmed().toUpper();
    if (verb != QLatin1String("GET") && verb != QLatin1String("HEAD"))
        return false;
    const int status = exception.statusCode().value_or(0);
    if (status == 0 || status == 408 || status == 429 || status >= 500)
        return true;
    const QString message = exception.message().toLower();
    return message.contains(QLatin1String("timeout")) || message.contains(QStringLiteral("超时"))
           || message.contains(QLatin1String("network")) || message.contains(QLatin1String("socket"));
}

// The kind of a failure of the network itself. A request's transfer limit reports a cancel, and the client
// cancels nothing else without ending the session first (which is told apart before): it is a time-out.
std::optional<HttpClientError::Kind> networkFailureKind(const QNetworkReply &reply)
{
    const std::optional<HttpClientError::Kind> kind = HttpClientError::transportKind(reply);
    return kind == HttpClientError::Kind::cancel ? HttpClientError::Kind::receiveTimeout : kind;
}

// 401 and 403 and every other sign of an ended session must reach the caller: a cached copy would hide
// that the user is no longer signed in.
bool mayAnswerFromStaleCopy(const ApiException &exception)
{
    if (exception.isSessionEnded())
        return false;
    const int status = exception.statusCode().value_or(0);
    return status != 401 && status != 403 && !ApiReply::looksLikeSessionInvalid(exception);
}

// After a logout the pages open without a login still get what they read, asked as a visitor would: no token,
// no user or store of the ended session.
bool goesAsSignedOutVisitor(const QString &path)
{
    return SessionGeneration::signedOut() && ApiEndpoints::isOpenWhenSignedOut(path);
}

QCoro::Task<json::object> awaitRead(std::shared_ptr<ApiPendingRead> pending)
{
    if (!pending->done)
        co_await qCoro(pending.get(), &ApiPendingRead::finished);
    if (pending->error)
        std::rethrow_exception(pending->error);
    // Through a const reference: QCoro 0.8 moves from a non-const lvalue given to co_return, which would
    // empty the shared result for the next caller.
    const json::object &result = *pending->result;
    co_return result;
}

} // namespace api_client
} // namespace

ApiClient::ApiClient(ApiClientLimits limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_session(std::make_shared<AppStorageSessionSnapshot>())
    , m_now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    m_http.setAutoDeleteReplies(false);
    // Qt sends at most six requests to one host at a time and queues the rest: at the end of a session what is
    // still out or queued is ended, so nothing of the ended session leaves the client. Each is ended as a time-out
    // ends it (endUnfinished, never an abort that a failure the network thread has queued could meet): its wait
    // resumes as the reply goes. Newest first: the queued requests are the newest, and ending one still out frees
    // its connection, to which the network thread would hand a queued request whose end had not reached it yet.
    SessionGeneration::whenEnded(this, [this] {
        QList<QPointer<QNetworkReply>> replies;
        for (QNetworkReply *reply : m_http.findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
            replies.append(reply);
        for (auto it = replies.crbegin(); it != replies.crend(); ++it)
            if (*it && (*it)->property(api_client::sessionReplyProperty).isValid() && (*it)->isRunning())
                endUnfinished(it->data());
    });
    m_baseUrl = QString::fromUtf8(BuildConfig::apiBaseUrl);
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    m_trustedOrigins << api_client::origin(QUrl(m_baseUrl));
    m_adminBaseUrl = QString::fromUtf8(BuildConfig::adminBaseUrl).trimmed();
    while (m_adminBaseUrl.endsWith(QLatin1Char('/')))
        m_adminBaseUrl.chop(1);
    if (!m_adminBaseUrl.isEmpty())
        m_trustedOrigins << api_client::origin(QUrl(m_adminBaseUrl));
}

ApiClient::~ApiClient() = default;

ApiClient &ApiClient::instance()
{
    static ApiClient *client = new ApiClient(); // lives for the whole process
    return *client;
}

void ApiClient::setSessionSnapshotSource(std::shared_ptr<SessionSnapshotSource> source)
{
    m_session = source ? std::move(source) : std::make_shared<AppStorageSessionSnapshot>();
}

void ApiClient::setBaseUrlForTesting(const QString &baseUrl)
{
    m_baseUrl = baseUrl;
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    m_trustedOrigins.prepend(api_client::origin(QUrl(m_baseUrl)));
    // The admin saves of a test go to the test backend too, never to a real admin host.
    m_adminBaseUrl.clear();
}

QString ApiClient::adminUrl(const QString &path) const
{
    const QString base = m_adminBaseUrl.isEmpty() ? m_baseUrl : m_adminBaseUrl;
    QString tail = path.trimmed();
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return tail.isEmpty() ? base : base + QLatin1Char('/') + tail;
}

QList<std::pair<QByteArray, QByteArray>> ApiClient::fixedHeaders()
{
    const QByteArray platform = QByteArray(BuildConfig::platformToken);
    const QByteArray version = QByteArray(BuildConfig::clientVersion);
    QByteArray agentPlatform = platform;
    if (!agentPlatform.isEmpty())
        agentPlatform[0] = QChar::toUpper(char32_t(agentPlatform[0]));
    return {
        {"Content-Type", "application/json; charset=utf-8"},
        {"Accept", "application/json, text/plain, */*"},
        {"X-Client-Platform", platform},
        {"X-Client-Channel", "desktop"},
        {"X-Client-Version", version},
        {"X-Client-Build", QByteArray(BuildConfig::clientBuild)},
        {"X-Auth-Rollout", "v1"},
        {"User-Agent", "Quindaroz" + agentPlatform + '/' + version},
        {"Connection", "keep-alive"},
        {"Cache-Control", "no-cache"},
        {"Pragma", "no-cache"},
    };
}

void ApiClient::setClockForTesting(std::function<qint64()> nowMs)
{
    m_now = std::move(nowMs);
}

QUrl ApiClient::resolveRequestUrl(const QString &endpoint) const
{
    const QString trimmed = endpoint.trimmed();
    if (ApiEndpoints::isAbsolute(trimmed))
        return QUrl(trimmed);
    QString address = m_baseUrl;
    if (!trimmed.isEmpty()) {
        if (!trimmed.startsWith(QLatin1Char('/')))
            address += QLatin1Char('/');
        address += trimmed;
    }
    return QUrl(address);
}

// The token goes only to the backend and the admin host this build was made for, and never in the clear
// except to a test backend on this machine.
bool ApiClient::mayCarryBearer(const QUrl &url) const
{
    if (!url.isValid() || !m_trustedOrigins.contains(api_client::origin(url)))
        return false;
    return url.scheme() == QLatin1String("https")
           || (url.scheme() == QLatin1String("http") && api_client::isLoopbackHost(url.host()));
}

QString ApiClient::requestKey(const QString &normalizedEndpoint, const ApiGetOptions &options) const
{
    QList<QPair<QString, QString>> entries;
    for (const auto &entry : options.query) {
        const QString value = entry.value().is_null() ? QStringLiteral("null") : valueText(entry.value());
        entries.append({toQString(entry.key()), value});
    }
    if (options.skipContext)
        entries.append({QStringLiteral("__skip_context__"), QStringLiteral("1")});
    if (options.skipAuth)
        entries.append({QStringLiteral("__skip_auth__"), QStringLiteral("1")});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList ordered;
    for (const auto &[key, value] : entries)
        ordered << key + QLatin1Char('=') + value;
    return QStringLiteral("GET|") + normalizedEndpoint + QLatin1Char('|') + ordered.join(QLatin1Char('&'))
           + QStringLiteral("||uid=") + m_session->userId() + QStringLiteral("|sid=") + m_session->storeId();
}

QCoro::Task<json::object> ApiClient::get(QString endpoint, ApiGetOptions options)
{
    const QString normalized = ApiEndpoints::normalize(endpoint);
    const QString path = ApiEndpoints::path(normalized);
    const int generation = m_generations.value(path);
    const quint64 clearEpoch = m_clearEpoch;
    const bool asVisitor = api_client::goesAsSignedOutVisitor(path);
    if (asVisitor) {
        options.skipAuth = true;
        options.skipContext = true;
    }
    const QString key = requestKey(normalized, options);
    // Not even a cached copy answers for a session that has ended.
    if (SessionGeneration::ended() && !ApiEndpoints::isPublicContextFree(path) && !asVisitor)
        throw ApiException::sessionEnded();
    // Nobody is left to read it for.
    if (options.owner.gone())
        throw ApiException::sessionEnded();

    if (options.cacheTtl.count() > 0) {
        const auto cached = m_cache.constFind(key);
        if (cached != m_cache.constEnd() && cached->expiresAt > now())
            co_return cached->data;
    }

    std::shared_ptr<ApiPendingRead> pending = options.dedupe ? m_inFlight.value(key) : nullptr;
    if (pending) {
        pending->addCaller(options.owner);
    } else {
        pending = std::make_shared<ApiPendingRead>();
        pending->addCaller(options.owner);
        m_inFlight.insert(key, pending);
        RequestSpec spec{QStringLiteral("GET"), normalized, std::move(options.query), {},
                         options.sessionInvalidHint, options.skipAuth, options.skipContext,
                         options.suppressAuthFailureNotification, options.timeLimit, std::nullopt, {}};
        spec.stillWanted = [read = std::weak_ptr<ApiPendingRead>(pending)] {
            const std::shared_ptr<ApiPendingRead> shared = read.lock();
            return shared && shared->wanted();
        };
        startDetached(runSharedRead(pending, key, std::move(spec), generation, clearEpoch, options.cacheTtl),
                      QStringLiteral("api read"));
    }

    std::optional<ApiException> failure;
    try {
        co_return co_await api_client::awaitRead(pending);
    } catch (const ApiException &error) {
        failure = error;
    }
    if (api_client::mayAnswerFromStaleCopy(*failure)) {
        const auto cached = m_cache.constFind(key);
        if (cached != m_cache.constEnd() && now() - cached->createdAt <= m_limits.staleCopy.count()) {
            qCInfo(lcApi).noquote() << "answered from a cached copy after a failure:" << path;
            // Marked as the copy it is, with the failure it stands in for: a screen says its figures are the last
            // ones rather than showing them as this read's.
            json::object copy = cached->data;
            copy[ApiReply::earlierCopyKey] =
                json::object{{"stored_at", cached->createdAt},
                             {"reason", toJsonString(userFacingErrorMessage(*failure))}};
            co_return copy;
        }
    }
    throw *failure;
}

QCoro::Task<void> ApiClient::runSharedRead(std::shared_ptr<ApiPendingRead> pending, QString key, RequestSpec spec,
                                           int generation, quint64 clearEpoch, std::chrono::milliseconds cacheTtl)
{
    const QString path = ApiEndpoints::path(spec.endpoint);
    try {
        json::object result = co_await request(std::move(spec));
        if (cacheTtl.count() > 0 && clearEpoch == m_clearEpoch && m_generations.value(path) == generation
            && ApiReply::shouldCachePayload(result)) {
            const qint64 stored = now();
            m_cache.insert(key, CacheEntry{result, stored + cacheTtl.count(), stored});
        }
        pending->result = std::move(result);
    } catch (...) {
        pending->error = std::current_exception();
    }
    const auto registered = m_inFlight.constFind(key);
    if (registered != m_inFlight.constEnd() && *registered == pending)
        m_inFlight.erase(registered);
    pending->done = true;
    Q_EMIT pending->finished();
}

QCoro::Task<json::object> ApiClient::post(QString endpoint, ApiPostOptions options)
{
    RequestSpec spec{QStringLiteral("POST"), ApiEndpoints::normalize(endpoint), {}, std::move(options.body), {},
                     options.skipAuth, options.skipContext, options.suppressAuthFailureNotification,
                     options.timeLimit, std::nullopt};
    co_return co_await request(std::move(spec));
}

QCoro::Task<json::object> ApiClient::deleteRequest(QString endpoint, json::object body)
{
    RequestSpec spec{QStringLiteral("DELETE"), ApiEndpoints::normalize(endpoint), {}, std::move(body), {}, false, false,
                     false, std::nullopt, std::nullopt};
    co_return co_await request(std::move(spec));
}

QCoro::Task<json::object> ApiClient::deleteRequest(json::object body)
{
    return deleteRequest(QStringLiteral("/api/poster-template-manager.php"), std::move(body));
}

QCoro::Task<json::object> ApiClient::request(RequestSpec spec)
{
    ++m_running;
    struct Running {
        int &count;
        ~Running() { --count; }
    } running{m_running};
    // Everything but the sign-in endpoints belongs to the session it was asked under: refused once that session
    // has ended, its answer dropped when the session ends while it is out.
    const QString path = ApiEndpoints::path(spec.endpoint);
    if (api_client::goesAsSignedOutVisitor(path)) {
        // Belongs to no session: nothing of the ended one goes with it, and no later end drops its answer.
        spec.skipAuth = true;
        spec.skipContext = true;
    } else if (!ApiEndpoints::isPublicContextFree(path)) {
        if (SessionGeneration::ended()) {
            qCInfo(lcApi).noquote() << "not sent, the session has ended:" << spec.method << path;
            throw ApiException::sessionEnded();
        }
        spec.sessionGeneration = SessionGeneration::current();
    }
    // A caller's own limit bounds the whole call, retries and their pauses included; the client's own limit
    // bounds each exchange.
    std::optional<QDeadlineTimer> deadline;
    if (spec.timeLimit)
        deadline = QDeadlineTimer(*spec.timeLimit);
    for (int attempt = 0;; ++attempt) {
        const std::chrono::milliseconds limit =
            deadline ? std::chrono::milliseconds(std::max<qint64>(1, deadline->remainingTime())) : m_limits.request;
        std::optional<ApiException> failure;
        try {
            json::object result = co_await requestOnce(spec, limit);
            if (spec.method != QLatin1String("GET") && !ApiReply::isExplicitFailurePayload(result))
                invalidateMutationCaches(ApiEndpoints::path(spec.endpoint));
            co_return result;
        } catch (const ApiException &error) {
            failure = error;
        }
        if (failure->isSessionEnded() || !api_client::shouldRetry(spec.method, *failure, attempt))
            throw *failure;
        const std::chrono::milliseconds pause = m_limits.retryStep * (attempt + 1);
        if (deadline && deadline->remainingTime() <= pause.count())
            throw *failure;
        // Nobody waits for the answer any more (the screen that asked has closed): no further try goes out.
        const auto abandoned = [&spec] { return spec.stillWanted && !spec.stillWanted(); };
        if (abandoned())
            throw *failure;
        co_await QCoro::sleepFor(pause);
        if (abandoned())
            throw *failure;
    }
}

QCoro::Task<json::object> ApiClient::requestOnce(RequestSpec spec, std::chrono::milliseconds limit)
{
    const QString path = ApiEndpoints::path(spec.endpoint);
    // A retry after the session ended does not go out.
    if (sessionEndedSince(spec))
        throw ApiException::sessionEnded();
    json::object query = spec.query;
    json::object body = spec.body;
    if (!spec.skipContext)
        api_client::applyContextDefaults(query, body, path, spec.method, *m_session);

    bool skipAuth = spec.skipAuth;
    if (!skipAuth && ApiEndpoints::isPublicContextFree(path)) {
        const bool dangerSms = path == QLatin1String("/api/send-sms.php")
                               && ApiEndpoints::isDangerSmsType(valueText(member(json::value(body), "type")));
        skipAuth = !dangerSms;
    }

    QUrl url = resolveRequestUrl(spec.endpoint);
    if (!query.empty())
        url.setQuery(api_client::encodedQuery(query), QUrl::StrictMode);
    const bool traced = ApiEndpoints::isFinanceTraced(path);
    if (traced)
        co_await writeFinanceTrace(QStringLiteral("http_request_start"), path, spec.method, query, body,
                                   std::nullopt, std::nullopt, {});

    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_limits.transfer.count()));
    // Redirects stay on the same origin, so the token cannot be carried to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    const QString token = m_session->token();
    const bool trustedHost = mayCarryBearer(url);
    if (!skipAuth && !token.isEmpty()) {
        if (trustedHost)
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        else
            qCWarning(lcApi).noquote() << "token withheld from a host this build does not trust:" << url.host();
    }
    for (const auto &[name, value] : fixedHeaders())
        request.setRawHeader(name, value);
    // A reply to a request that went out without our token says nothing about our session.
    const bool sessionCheckOff = skipAuth || !trustedHost;

    QNetworkReply *reply = nullptr;
    if (spec.method == QLatin1String("GET"))
        reply = m_http.get(request);
    else if (spec.method == QLatin1String("POST"))
        reply = m_http.post(request, toJsonBytes(body));
    else
        reply = m_http.sendCustomRequest(request, spec.method.toLatin1(), toJsonBytes(body));
    // Deleted later once this exchange is over, unless it was ended (deleted) already.
    const QPointer<QNetworkReply> heldReply(reply);
    const auto releaseReply = qScopeGuard([heldReply] {
        if (heldReply)
            heldReply->deleteLater();
    });
    if (spec.sessionGeneration)
        reply->setProperty(api_client::sessionReplyProperty, QVariant::fromValue(*spec.sessionGeneration));
    qCDebug(lcApi).noquote() << spec.method << path;

    // Awaited as a named awaiter: its timer and connections end with this wait, so nothing of the reply resumes
    // this frame a second time or after it is gone.
    ReplyFinished replyWait(reply, limit);
    const bool finished = co_await replyWait;
    if (sessionEndedSince(spec)) {
        // The session this request belonged to ended while it was out: whatever came back is no one's.
        if (!finished)
            endUnfinished(replyWait.reply());
        qCInfo(lcApi).noquote() << "answer dropped, the session has ended:" << spec.method << path;
        throw ApiException::sessionEnded();
    }
    if (!finished) {
        endUnfinished(replyWait.reply());
        if (traced)
            co_await writeFinanceTrace(QStringLiteral("http_timeout"), path, spec.method, query, std::nullopt,
                                       std::nullopt, std::nullopt, api_client::timeoutMessage);
        qCWarning(lcApi).noquote() << "time-out:" << spec.method << path;
        throw ApiException(api_client::timeoutMessage, 0, nullptr, HttpClientError::Kind::receiveTimeout);
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status = statusAttribute.isValid() ? std::optional<int>(statusAttribute.toInt())
                                                                : std::nullopt;
    // Errors below 100 are transport failures (refused, closed, time-out, TLS); the others mirror the status.
    const bool transportFailed = reply->error() != QNetworkReply::NoError
                                 && reply->error() < QNetworkReply::ProxyConnectionRefusedError;
    const bool accepted = status && *status >= 200 && *status <= 599 && !transportFailed;

    QString unexpected;
    try {
        if (!accepted) {
            // An aborted or cancelled reply is closed: it has nothing to read.
            const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
            const json::object payload = status || !bytes.isEmpty() ? ApiReply::normalize(bytes)
                                                                    : ApiReply::normalizeMissing();
            const QString clientMessage = reply->errorString().trimmed();
            const QString networkMessage = clientMessage.isEmpty() ? api_client::networkFailedMessage : clientMessage;
            if (traced)
                co_await writeFinanceTrace(QStringLiteral("http_client_error"), path, spec.method, query,
                                           std::nullopt, status, payload, networkMessage);
            // The network's own failure (refused, host not found, unreachable, timed out, no secure connection)
            // travels as its kind, so the user reads what happened rather than "the server sent bad data"; only
            // a reply that came back and cannot be read is the server's.
            const std::optional<HttpClientError::Kind> kind = api_client::networkFailureKind(*reply);
            ApiException failure(kind ? networkMessage : ApiReply::messageFromResponse(payload, status, networkMessage),
                                 status, payload, kind);
            qCWarning(lcApi).noquote() << "transport failure:" << spec.method << path << reply->error();
            handleAuthFailureIfNeeded(failure, sessionCheckOff, spec.suppressAuthFailureNotification);
            throw failure;
        }

        const json::object payload = ApiReply::normalize(reply->readAll());
        if (traced)
            co_await writeFinanceTrace(QStringLiteral("http_response"), path, spec.method, query, std::nullopt,
                                       status, payload, {});
        const bool explicitFailure = ApiReply::isExplicitFailurePayload(payload);
        if (*status < 400 && !explicitFailure)
            co_return payload;
        if (*status < 400 && ApiEndpoints::isPublicContextFree(path))
            co_return payload; // logins, registration and SMS answer their callers with the failure record
        // A server error (5xx) is no verdict on the session: the caller's hint only marks 4xx replies and
        // explicit failure records, so a status check that meets a 503 does not log the user out.
        const json::object hinted = *status < 500 ? ApiReply::attachSessionInvalidHint(payload, spec.sessionInvalidHint)
                                                  : payload;
        ApiException failure(ApiReply::messageFromResponse(hinted, status), status, hinted);
        qCInfo(lcApi).noquote() << "failed:" << spec.method << path << *status;
        handleAuthFailureIfNeeded(failure, sessionCheckOff, spec.suppressAuthFailureNotification);
        throw failure;
    } catch (const ApiException &) {
        throw;
    } catch (const std::exception &error) {
        unexpected = QString::fromUtf8(error.what());
    }
    if (traced)
        co_await writeFinanceTrace(QStringLiteral("http_unknown_error"), path, spec.method, query, std::nullopt,
                                   std::nullopt, std::nullopt, unexpected);
    throw ApiException(unexpected, std::nullopt, toJsonString(unexpected));
}

bool ApiClient::sessionEndedSince(const RequestSpec &spec)
{
    return spec.sessionGeneration && *spec.sessionGeneration != SessionGeneration::current();
}

void ApiClient::handleAuthFailureIfNeeded(const ApiException &exception, bool skipAuth, bool suppress) const
{
    if (skipAuth || suppress)
        return;
    if (m_session->token().trimmed().isEmpty())
        return;
    if (ApiReply::looksLikeSessionInvalid(exception))
        SessionExpiryCoordinator::instance().notify(ApiReply::normalizeSessionInvalidMessage(exception),
                                                    ApiReply::extractSessionInvalidReason(exception));
}

void ApiClient::dropEntries(const std::function<bool(const QString &key)> &matches)
{
    m_cache.removeIf([&matches](const auto &entry) { return matches(entry.key()); });
    m_inFlight.removeIf([&matches](const auto &entry) { return matches(entry.key()); });
}

void ApiClient::clearCache(const QString &pattern)
{
    if (!pattern.isEmpty()) {
        dropEntries([&pattern](const QString &key) { return key.contains(pattern); });
        return;
    }
    m_cache.clear();
    m_inFlight.clear();
    m_generations.clear();
    ++m_clearEpoch;
}

void ApiClient::invalidateMutationCaches(const QString &path)
{
    const std::optional<QStringList> reads = ApiEndpoints::readsInvalidatedBy(path);
    if (!reads) {
        clearCache();
        return;
    }
    QStringList markers;
    for (const QString &read : *reads) {
        ++m_generations[read];
        markers << QLatin1Char('|') + read + QLatin1Char('|');
    }
    dropEntries([&markers](const QString &key) {
        return std::any_of(markers.cbegin(), markers.cend(), [&key](const QString &m) { return key.contains(m); });
    });
}

QCoro::Task<void> ApiClient::writeFinanceTrace(QString stage, QString path, QString method, json::object query,
                                               std::optional<json::object> body, std::optional<int> statusCode,
                                               std::optional<json::object> payload, QString error) const
{
    QString text;
    QString endpointKey = path;
    try {
        json::object record;
        record["ts"] = toJsonString(millisecondStamp(QDateTime::currentDateTime()));
        record["stage"] = toJsonString(stage);
        record["endpoint"] = toJsonString(path);
        record["method"] = toJsonString(method);
        record["statusCode"] = statusCode ? json::value(*statusCode) : json::value(nullptr);
        record["query"] = query.empty() ? json::value(nullptr) : json::value(query);
        record["body"] = body && !body->empty() ? json::value(*body) : json::value(nullptr);
        json::value keys = nullptr;
        json::value success = nullptr;
        json::value message = nullptr;
        if (payload) {
            json::array names;
            for (const auto &entry : *payload) {
                if (names.size() == 8)
                    break;
                names.emplace_back(entry.key());
            }
            keys = std::move(names);
            if (const json::value *flag = payload->if_contains("success"))
                success = *flag;
            if (const json::value *text = payload->if_contains("message"))
                message = *text;
        }
        record["payloadKeys"] = std::move(keys);
        record["success"] = std::move(success);
        record["message"] = std::move(message);
        record["error"] = error.isEmpty() ? json::value(nullptr) : json::value(toJsonString(error));
        record["storedUserId"] = toJsonString(m_session->userId());
        record["storedStoreId"] = toJsonString(m_session->storeId());
        text = toJsonText(record);
        endpointKey.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        while (endpointKey.startsWith(QLatin1Char('_')))
            endpointKey.remove(0, 1);
        while (endpointKey.endsWith(QLatin1Char('_')))
            endpointKey.chop(1);
    } catch (...) {
        co_return; // the trace never fails a request
    }
    std::shared_ptr<SessionSnapshotSource> session = m_session;
    try {
        co_await session->storeDebugText(QStringLiteral("finance_debug_http"), text);
        const QString traceKey = QStringLiteral("finance_debug_http_") + endpointKey;
        co_await session->storeDebugText(traceKey, text);
    } catch (...) {
    }
}

#include "api_client.moc"
