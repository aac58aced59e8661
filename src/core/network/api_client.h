// The one client of the backend's JSON API. Every request of every screen and service passes through it:
// it adds the fixed headers and the bearer token, the acting user and store for the endpoints that need
// them, applies the time limits and retries, reads loose replies into records, raises ApiException for
// failures, reports invalid sessions to the SessionExpiryCoordinator, and keeps a small read cache with
// sharing of identical reads in flight, stale copies for failed reads and invalidation after writes. Once a
// session has ended (SessionGeneration), nothing of it goes out and no answer of it comes back: such a call
// fails with ApiException::isSessionEnded().
//
//   auto reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-inventory.php"),
//                                                   {.query = {{"page", 1}}, .cacheTtl = 30s});
#pragma once

#include "core/network/api_read_owner.h"
#include "core/network/session_snapshot_source.h"

#include <QDateTime>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ApiException;
class ApiPendingRead;

struct ApiGetOptions {
    boost::json::object query;
    // Above zero: answer from (and store into) the read cache for this long.
    std::chrono::milliseconds cacheTtl{0};
    // Share an identical read that is already in flight.
    bool dedupe = true;
    // Send no bearer token and raise no session-expiry event.
    bool skipAuth = false;
    // Add no user or store defaults: the query goes out exactly as given.
    bool skipContext = false;
    // Attached to failure payloads for the session test ("logged_in_elsewhere" for the account check).
    QString sessionInvalidHint;
    bool suppressAuthFailureNotification = false;
    // The whole call, retries included, ends with the time-out failure after this long. Without it each
    // exchange has the client's own limit (10 s). A read that joins an identical one in flight shares the
    // first caller's limit.
    std::optional<std::chrono::milliseconds> timeLimit;
    // The screen (or other object) the read is for. Once it is destroyed, no further try of the read goes out:
    // where the client would try again after a failure, the call ends with that failure. A read shared by
    // several callers goes on while any of them has no owner or a living one. Held as a guard from the moment
    // it is set, so options kept across a wait never name a freed page; a read asked for a page already gone
    // is not sent (it fails as a session's end does).
    ApiReadOwner owner;
};

struct ApiPostOptions {
    boost::json::object body;
    bool skipAuth = false;
    bool skipContext = false;
    bool suppressAuthFailureNotification = false;
    // As for reads: the call ends with the time-out failure after this long; without it, the client's limit.
    std::optional<std::chrono::milliseconds> timeLimit;
};

// Time limits and retry pauses of every exchange, set by the application's options (QuindarozAppOptions::network).
struct ApiClientLimits {
    std::chrono::milliseconds request{10'000};  // one exchange, from sending to the complete reply
    std::chrono::milliseconds transfer{20'000}; // no bytes moving (connect, send, receive)
    std::chrono::milliseconds retryStep{500};   // a GET is retried after 1x, then 2x this
    std::chrono::milliseconds staleCopy{std::chrono::hours(48)}; // how old a cached copy may answer a failed read
};

// The one instance lives for the process (never deleted): its coroutines may touch it after every wait.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    explicit ApiClient(ApiClientLimits limits = {}, QObject *parent = nullptr);
    ~ApiClient() override;

    static ApiClient &instance();

    // `endpoint`: "/api/<name>.php", "<name>.php", "/<name>.php" or an absolute http(s) address.
    // Results are the normalised reply records; every failure is an ApiException. A failed read that a recent
    // copy answers comes back as that copy marked with ApiReply::earlierCopyKey.
    QCoro::Task<boost::json::object> get(QString endpoint, ApiGetOptions options = {});
    QCoro::Task<boost::json::object> post(QString endpoint, ApiPostOptions options = {});
    // HTTP DELETE with a JSON body ("delete" is taken by the language).
    QCoro::Task<boost::json::object> deleteRequest(QString endpoint, boost::json::object body);
    // Callers that pass only a body mean the poster template manager, the one endpoint that takes a DELETE.
    QCoro::Task<boost::json::object> deleteRequest(boost::json::object body);

    // Drops cached and in-flight reads whose request key contains `pattern` (an endpoint path such as
    // "/api/get-specs.php"); with no pattern, everything, generations included (logout, login).
    void clearCache(const QString &pattern = {});

    // Where the token and the acting user and store come from (the preferences store by default).
    void setSessionSnapshotSource(std::shared_ptr<SessionSnapshotSource> source);
    SessionSnapshotSource &session() const { return *m_session; }

    QString baseUrl() const { return m_baseUrl; }
    // An absolute address on the admin host (the build's admin address; without one, or once a test backend
    // is set, the backend's base address): `path` with or without its leading slash.
    QString adminUrl(const QString &path) const;
    // The headers every request carries, in the order they are set (the bearer token is not among them).
    static QList<std::pair<QByteArray, QByteArray>> fixedHeaders();
    // Whether the session token may go to `url`: only to the backend and the admin host this build was made
    // for (or the test backend), over https, or over plain http to this machine.
    bool mayCarryBearer(const QUrl &url) const;
    // The one test hook: points the client at a test backend (and trusts it with the bearer token).
    void setBaseUrlForTesting(const QString &baseUrl);
    // Milliseconds since the epoch, for the read cache's times.
    void setClockForTesting(std::function<qint64()> nowMs);
    // The time limits and retry pauses of the requests asked from now on.
    void setLimits(ApiClientLimits limits) { m_limits = limits; }
    ApiClientLimits limits() const { return m_limits; }

    // Requests asked and not yet answered (their retries and pauses included); answers from the cache never
    // count. Tests wait on it for a screen to finish loading.
    int runningRequests() const { return m_running; }

    // The cache generation of a read endpoint: raised by every write that makes its results stale.
    int cacheGeneration(const QString &path) const { return m_generations.value(path); }

private:
    struct RequestSpec {
        QString method;
        QString endpoint; // normalised
        boost::json::object query;
        boost::json::object body;
        QString sessionInvalidHint;
        bool skipAuth = false;
        bool skipContext = false;
        bool suppressAuthFailureNotification = false;
        std::optional<std::chrono::milliseconds> timeLimit;
        // The session generation the request was asked under; none for the sign-in endpoints.
        std::optional<quint64> sessionGeneration;
        // Whether anyone still waits for the answer; a retry goes out only while it says yes. Empty: always.
        std::function<bool()> stillWanted;
    };
    struct CacheEntry {
        boost::json::object data;
        qint64 expiresAt = 0;
        qint64 createdAt = 0;
    };

    QCoro::Task<boost::json::object> request(RequestSpec spec);
    QCoro::Task<boost::json::object> requestOnce(RequestSpec spec, std::chrono::milliseconds limit);
    QCoro::Task<void> runSharedRead(std::shared_ptr<ApiPendingRead> pending, QString key, RequestSpec spec,
                                    int generation, quint64 clearEpoch, std::chrono::milliseconds cacheTtl);

    QString requestKey(const QString &normalizedEndpoint, const ApiGetOptions &options) const;
    QUrl resolveRequestUrl(const QString &endpoint) const;
    void invalidateMutationCaches(const QString &path);
    void dropEntries(const std::function<bool(const QString &key)> &matches);
    void handleAuthFailureIfNeeded(const ApiException &exception, bool skipAuth, bool suppress) const;
    static bool sessionEndedSince(const RequestSpec &spec);
    QCoro::Task<void> writeFinanceTrace(QString stage, QString path, QString method, boost::json::object query,
                                        std::optional<boost::json::object> body, std::optional<int> statusCode,
                                        std::optional<boost::json::object> payload, QString error) const;
    qint64 now() const { return m_now(); }

    ApiClientLimits m_limits;
    QNetworkAccessManager m_http;
    QString m_baseUrl;
    QString m_adminBaseUrl; // empty: the backend's base address
    QStringList m_trustedOrigins;
    std::shared_ptr<SessionSnapshotSource> m_session;
    std::function<qint64()> m_now;

    QHash<QString, CacheEntry> m_cache;
    QHash<QString, std::shared_ptr<ApiPendingRead>> m_inFlight;
    QHash<QString, int> m_generations;
    // Raised by every full clear: a read that was in flight across one is never stored, even though the
    // generations restart at 0.
    quint64 m_clearEpoch = 0;
    int m_running = 0;
};
