// The peer share token of a shop: an opaque text the backend issues for the shop's owner, which a peer share
// carries so that its receiver may see the peer price. resolve() asks "/api/shop-share-token.php" each time
// it is called (nothing is kept afterwards), but callers asking for the same user while a request is under
// way share that one request, across every instance of the service. It never fails: the empty text means no
// token (no user, no login, a failure, a time-out or a reply without a usable token).
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>

class ApiClient;

class ShopShareTokenService
{
public:
    // `client` null: ApiClient::instance(). `timeLimit` bounds the whole request.
    explicit ShopShareTokenService(ApiClient *client = nullptr,
                                   std::chrono::milliseconds timeLimit = std::chrono::seconds(8));

    QCoro::Task<QString> resolve(QString userId) const;

    // The token of a reply: the "peer" entry of a `share_tokens`/`shareTokens` map (at the top, then under
    // `data`) when usable, else the first single `share_token`/`shareToken`, in normal form.
    static QString tokenFromReply(const boost::json::object &reply);
    // Trimmed; empty when blank, "null" or longer than 512 characters (never cut).
    static QString normalizeToken(const QString &text);

private:
    ApiClient *m_client;
    std::chrono::milliseconds m_timeLimit;
};
