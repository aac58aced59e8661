// The one failure type of the backend client. Screens turn it into a sentence with the user-facing error
// rules; its text is for logs only.
#pragma once

#include "core/network/http_client_error.h"

#include <QString>
#include <boost/json.hpp>

#include <exception>
#include <optional>

class ApiException : public std::exception
{
public:
    explicit ApiException(QString message, std::optional<int> statusCode = std::nullopt,
                          boost::json::value payload = nullptr,
                          std::optional<HttpClientError::Kind> networkFailure = std::nullopt);

    const QString &message() const { return m_message; }
    // The HTTP status; 0 for the time-out of one exchange; empty where no reply was received.
    std::optional<int> statusCode() const { return m_statusCode; }
    // The normalised reply, or a description of the underlying error; may be null.
    const boost::json::value &payload() const { return m_payload; }
    // Set when the network itself failed, as the reply reported it: the time-out, a refused or unreachable
    // host, a failed secure connection. Empty when a reply came back (whether or not it could be read) and
    // for failures raised outside the client. The sentence the user reads follows this kind, not the message
    // or the payload, which only describe what the client saw.
    std::optional<HttpClientError::Kind> networkFailure() const { return m_networkFailure; }

    // The failure of a request that belongs to a session which has ended on this device (see SessionGeneration):
    // refused before it went out, or its answer dropped. Nothing to show: the user is leaving for the sign-in
    // page; callers that tell it apart stay quiet.
    static ApiException sessionEnded();
    bool isSessionEnded() const { return m_sessionEnded; }

    // "ApiException (500): message" or "ApiException: message".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    boost::json::value m_payload;
    std::optional<HttpClientError::Kind> m_networkFailure;
    QByteArray m_what;
    bool m_sessionEnded = false; // set only by sessionEnded(): no reply can claim it
};
