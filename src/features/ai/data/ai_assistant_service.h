// The client of the backend's AI assistant session API: four POSTs under "/api/ai-voice/session/" that open a
// conversation session, send one question, keep the session alive and close it. It keeps an HTTP client of its
// own with its own time limits, so none of the shared API client's caching, retries, context parameters or
// session-expiry events apply; it sends the same fixed headers, and the bearer token only where the shared
// client would send it. Like the shared client it stops with the session (SessionGeneration): once the session
// has ended on this device no call leaves, the end aborts the calls under way, and they end in the failure
// "AI_ASSISTANT_SESSION_ENDED". It never raises: every call ends in an AiAssistantCall record.
#pragma once

#include "features/ai/data/ai_assistant_models.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

// Time limits of the calls; tests shorten them.
struct AiAssistantServiceLimits {
    std::chrono::milliseconds connect{15'000}; // no bytes moving
    std::chrono::milliseconds start{15'000};
    std::chrono::milliseconds message{45'000};
    std::chrono::milliseconds heartbeat{12'000};
    std::chrono::milliseconds stop{12'000};
};

class AiAssistantService
{
public:
    // `baseUrl` empty: the shared API client's base address.
    explicit AiAssistantService(AiAssistantServiceLimits limits = {}, QString baseUrl = {});
    ~AiAssistantService();

    QCoro::Task<AiAssistantCall<AiAssistantSession>> startSession();
    QCoro::Task<AiAssistantCall<AiAssistantReply>> sendMessage(QString sessionId, QString text,
                                                               QList<AiAssistantMessage> messages);
    QCoro::Task<AiAssistantCall<boost::json::object>> heartbeat(QString sessionId);
    // A blank id sends nothing; the outcome is dropped.
    QCoro::Task<void> stopSession(QString sessionId, QString reason = {});
    // Releases the HTTP client once the calls under way have finished.
    void close();

    // "app_ai_" + the time in µs (base 36) + "_" + a secure random number (base 36).
    static QString clientSessionId();
    // "ug-CN", "en-US" or "zh-CN" by the stored language.
    static QString locale();

private:
    QCoro::Task<AiAssistantCall<boost::json::object>> post(QString endpoint, boost::json::object body,
                                                           std::chrono::milliseconds limit);

    AiAssistantServiceLimits m_limits;
    QString m_baseUrl;
    std::shared_ptr<QNetworkAccessManager> m_http;
};
