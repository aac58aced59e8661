/*
 * Builds the error value for a plain HTTP exchange and classifies finished Qt replies. fromReply
 * combines the transport error, the status and the body into one object, and transportKind maps
 * Qt's network errors to kinds. The text that what() returns is stored in the object, so it has to
 * be rebuilt whenever a part of it changes after construction.
 */
#include "core/network/http_client_error.h"

#include "core/utils/json_value.h"

#include <QNetworkReply>

HttpClientError::HttpClientError(Kind kind, QString message, std::optional<int> statusCode,
                                 std::optional<boost::json::value> responseBody, std::exception_ptr cause)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_responseBody(std::move(responseBody))
    , m_cause(std::move(cause))
{
    // what() hands out a pointer into m_what, so the text must live as long as the error. It is
    // made last because toString() reads m_kind and m_message.
    m_what = toString().toUtf8();
}

HttpClientError HttpClientError::fromReply(const QNetworkReply &reply, const QByteArray &body)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<int> status;
    if (statusAttribute.isValid())
        status = statusAttribute.toInt();

    std::optional<boost::json::value> responseBody;
    // Without a status no reply came, and the body stays unset rather than becoming an empty text.
    if (status) {
        if (auto decoded = parseJson(body))
            responseBody = std::move(*decoded);
        else
            responseBody = boost::json::value(toJsonString(QString::fromUtf8(body)));
    }

    // A transport error outranks the status. A host that is not found gives connectionError, a
    // plain 404 gives badResponse, and a 200 that Qt could not read gives unknown.
    const Kind kind = transportKind(reply).value_or(status && *status >= 400 ? Kind::badResponse : Kind::unknown);

    HttpClientError error(kind, QString(), status, std::move(responseBody));
    error.m_detail = reply.errorString();
    // The constructor ran before m_detail was set, so the log text is composed again with Qt's
    // sentence in brackets.
    error.m_what = (error.toString() + QStringLiteral(" (") + error.m_detail + QLatin1Char(')')).toUtf8();
    return error;
}

std::optional<HttpClientError::Kind> HttpClientError::transportKind(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::TimeoutError:
        return Kind::connectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return Kind::cancel;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError: // Qt's word for an unreachable network, among others
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return Kind::connectionError;
    // Errors that mirror an HTTP status end here, which leaves fromReply to judge by the status
    // itself.
    default:
        return std::nullopt;
    }
}

QString HttpClientError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::connectionTimeout:
        return QStringLiteral("connection timeout");
    case Kind::sendTimeout:
        return QStringLiteral("send timeout");
    case Kind::receiveTimeout:
        return QStringLiteral("receive timeout");
    case Kind::badCertificate:
        return QStringLiteral("bad certificate");
    case Kind::badResponse:
        return QStringLiteral("bad response");
    case Kind::cancel:
        return QStringLiteral("request cancelled");
    case Kind::connectionError:
        return QStringLiteral("connection error");
    case Kind::unknown:
        // Leaving unknown to the shared return, without a default label, lets the compiler warn
        // when a new kind has no name.
        break;
    }
    return QStringLiteral("unknown");
}

QString HttpClientError::toString() const
{
    return QStringLiteral("HttpClientError [%1]: %2").arg(kindName(m_kind), m_message);
}
