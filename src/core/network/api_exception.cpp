/*
 * Builds the failure's text once, at construction, and makes the special failure for an ended
 * session.
 */
#include "core/network/api_exception.h"

ApiException::ApiException(QString message, std::optional<int> statusCode, boost::json::value payload,
                           std::optional<HttpClientError::Kind> networkFailure)
    : m_message(std::move(message))
    , m_statusCode(statusCode)
    , m_payload(std::move(payload))
    , m_networkFailure(networkFailure)
{
    // Has to follow the initialisers, as toString() reads them. Stored, so that the pointer from
    // what() stays valid while the exception lives.
    m_what = toString().toUtf8();
}

QString ApiException::toString() const
{
    QString text = QStringLiteral("ApiException");
    if (m_statusCode)
        text += QStringLiteral(" (%1)").arg(*m_statusCode);
    return text + QStringLiteral(": ") + m_message;
}

ApiException ApiException::sessionEnded()
{
    // Carries no status and a null payload; isSessionEnded() is what marks it.
    ApiException failure(QStringLiteral("已退出登录"));
    failure.m_sessionEnded = true;
    return failure;
}
