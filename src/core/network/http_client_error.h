// A failure of a plain HTTP exchange made outside the backend client (image downloads, CDN uploads): what kind
// of failure it was, the reply's status and body when a reply came, and the underlying error where there is
// one. The user-facing error rules read it; its text form is for logs only.
#pragma once

#include <QByteArray>
#include <QString>
#include <boost/json.hpp>

#include <exception>
#include <optional>

class QNetworkReply;

class HttpClientError : public std::exception
{
public:
    enum class Kind {
        connectionTimeout,
        sendTimeout,
        receiveTimeout,
        badCertificate,
        badResponse, // a reply whose status the caller does not accept
        cancel,
        connectionError,
        unknown,
    };

    explicit HttpClientError(Kind kind, QString message = {}, std::optional<int> statusCode = std::nullopt,
                             std::optional<boost::json::value> responseBody = std::nullopt,
                             std::exception_ptr cause = nullptr);

    // The failure of a finished reply. `body` is what the caller read from it. A reply aborted by the caller's
    // own time limit (QNetworkRequest::setTransferTimeout reports OperationCanceledError) is not recognisable
    // here: build a receiveTimeout error for it instead. Qt's error text goes to detail(), never to message(),
    // because message() may be shown to the user.
    static HttpClientError fromReply(const QNetworkReply &reply, const QByteArray &body);
    // The kind of a failure of the network itself (refused, host not found, unreachable, closed, timed out,
    // cancelled, a failed secure connection, a proxy that failed); empty for errors that mirror a reply's
    // status and for a reply that came back and could not be read.
    static std::optional<Kind> transportKind(const QNetworkReply &reply);

    Kind kind() const { return m_kind; }
    // A sentence the client chose for the user; empty for failures read from a reply.
    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    // The reply's body: the decoded JSON when it is JSON, otherwise its text; empty when no reply came.
    const std::optional<boost::json::value> &responseBody() const { return m_responseBody; }
    std::exception_ptr cause() const { return m_cause; }
    // Technical detail for logs (Qt's error text).
    const QString &detail() const { return m_detail; }

    static QString kindName(Kind kind);
    // "HttpClientError [bad response]: message"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<boost::json::value> m_responseBody;
    std::exception_ptr m_cause;
    QString m_detail;
    QByteArray m_what;
};
