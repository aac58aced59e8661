/*
 * Fetches a shop's peer token and lets simultaneous callers share one request. resolve() looks up
 * the user's entry in a static table, starts a detached runRequest() if there is none, and waits
 * for the entry's signal. runRequest() turns success and failure alike into a token text, takes
 * the entry out of the table and wakes the waiters. The order of these steps matters, because the
 * request may end before resolve() starts waiting.
 */
#include "features/shop/data/shop_share_token_service.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"

#include <QHash>
#include <QObject>
#include <QCoroSignal>

#include <memory>

namespace json = boost::json;

namespace shop_share_token_service {

constexpr qsizetype maxTokenLength = 512;

// One request in flight for one user, shared by everyone who asks meanwhile.
class PendingShareToken : public QObject
{
    Q_OBJECT
public:
    // Set before finished() is emitted; it tells a caller that arrives at the wait too late that
    // no signal will follow.
    bool done = false;
    QString token;

Q_SIGNALS:
    void finished();
};

QHash<QString, std::shared_ptr<PendingShareToken>> &pendingTable()
{
    static QHash<QString, std::shared_ptr<PendingShareToken>> table;
    return table;
}

QCoro::Task<void> runRequest(std::shared_ptr<PendingShareToken> pending, QString key, ApiClient *client,
                             QString userId, std::chrono::milliseconds timeLimit)
{
    QString token;
    // Each exception ends in an empty token, so the steps after the block still run; otherwise the
    // waiters would hang and the entry would stay in the table.
    try {
        ApiPostOptions options;
        options.body["user_id"] = toJsonString(userId);
        options.body["share_type"] = "peer";
        options.skipContext = true;
        options.suppressAuthFailureNotification = true;
        options.timeLimit = timeLimit;
        const json::object reply = co_await client->post(QStringLiteral("/api/shop-share-token.php"), options);
        token = ShopShareTokenService::tokenFromReply(reply);
    } catch (...) {
        // No token: the caller decides what a share without one does.
    }
    // The entry goes first, so a waiter that calls resolve() again on waking starts a new request
    // rather than finding the finished one. The comparison makes sure that only this request's own
    // entry is removed. `pending` keeps the object alive after that.
    auto &table = pendingTable();
    if (table.value(key) == pending)
        table.remove(key);
    // Token and flag are set before the signal, as waiters may resume inside the emit and read the
    // token at once.
    pending->token = token;
    pending->done = true;
    Q_EMIT pending->finished();
}

} // namespace shop_share_token_service

ShopShareTokenService::ShopShareTokenService(ApiClient *client, std::chrono::milliseconds timeLimit)
    : m_client(client)
    , m_timeLimit(timeLimit)
{
}

QString ShopShareTokenService::normalizeToken(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The length is measured after trimming: 512 characters pass, 513 give the empty text.
    if (trimmed.isEmpty() || trimmed == QLatin1String("null") || trimmed.size() > shop_share_token_service::maxTokenLength)
        return {};
    return trimmed;
}

QString ShopShareTokenService::tokenFromReply(const json::object &reply)
{
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    const json::object &data = objectOrEmpty(unwrapped);
    for (const json::object *map : {&reply, &data}) {
        for (std::string_view key : {"share_tokens", "shareTokens"}) {
            const json::value *tokens = map->if_contains(key);
            if (!tokens || !tokens->is_object())
                continue;
            // An unusable peer entry does not end the search: with "null" here and a single
            // `share_token` of "abc", the result is "abc".
            const QString peer = normalizeToken(valueText(tokens->as_object().if_contains("peer")));
            if (!peer.isEmpty())
                return peer;
        }
    }
    return normalizeToken(firstNonEmptyText({firstNonEmptyText(reply, {"share_token", "shareToken"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(data, {"share_token", "shareToken"}, EmptyTexts::blankOrNull)},
                                            EmptyTexts::blankOrNull));
}

QCoro::Task<QString> ShopShareTokenService::resolve(QString userId) const
{
    using namespace shop_share_token_service;
    const QString id = userId.trimmed();
    ApiClient *client = m_client ? m_client : &ApiClient::instance();
    // Without a user or a login the answer is empty at once and no request is sent.
    if (id.isEmpty() || client->session().token().trimmed().isEmpty())
        co_return QString();

    const QString key = id + QStringLiteral(":peer");
    std::shared_ptr<PendingShareToken> pending = pendingTable().value(key);
    // Later callers join the entry as it is, so the client and time limit of the caller who
    // started the request apply to them too.
    if (!pending) {
        pending = std::make_shared<PendingShareToken>();
        // Inserted before the request starts: a request that ends at once must find its entry to
        // remove it, or a finished entry would stay and hand out its old token.
        pendingTable().insert(key, pending);
        startDetached(runRequest(pending, key, client, id, m_timeLimit), QStringLiteral("shop share token"));
    }
    // If the request has already ended inside startDetached(), its signal is gone and waiting for
    // it would never return.
    if (!pending->done)
        co_await qCoro(pending.get(), &PendingShareToken::finished);
    // Through a const reference: every caller of the shared request reads the same token.
    const QString &token = pending->token;
    co_return token;
}

#include "shop_share_token_service.moc"
