// The state and flow behind the AI assistant dialog, without widgets: the local history, the conversation
// session and its keep-alive calls, a question with its context and one retry when the session has ended, the
// "thinking" hint, failures turned into chat lines, and the stop request when the dialog closes. The end of the
// app's session (a logout) stops everything at once: the question under way adds nothing, no keep-alive or stop
// call follows.
//
// Every result is judged against generation counters (session starts, questions, keep-alive calls, session
// changes), so a result of a superseded step or of a closed conversation changes nothing.
#pragma once

#include "features/ai/data/ai_assistant_models.h"
#include "features/ai/data/ai_assistant_service.h"

#include <QObject>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Timers and waits; tests shorten them.
struct AiAssistantConversationOptions {
    std::chrono::milliseconds thinkingStep{1800};
    std::chrono::milliseconds sessionStartWait{16'000};
    std::chrono::milliseconds sessionStartPoll{100};
    std::chrono::milliseconds heartbeatUnit{1000}; // one "second" of the session's keep-alive period
    AiAssistantServiceLimits limits;
};

class AiAssistantConversation : public QObject
{
    Q_OBJECT
public:
    // Translates a key, given its Chinese text.
    using Translate = std::function<QString(const QString &key, const QString &chinese)>;

    explicit AiAssistantConversation(Translate translate, AiAssistantConversationOptions options = {},
                                     QObject *parent = nullptr);
    ~AiAssistantConversation() override;

    // Reads the history (or shows the welcome line) and opens a session silently.
    void initialize();
    // Sends `text`; a blank one asks for a toast, and nothing happens while a question is under way.
    QCoro::Task<void> send(QString text);
    // Empties the chat to a new welcome line and removes the stored history (after the user confirmed).
    QCoro::Task<void> clearConversation();
    // The application window came to the foreground, or left it.
    void setApplicationActive(bool active);
    // The dialog closes: every pending step drops its result, and an open session is stopped.
    void close();
    // A line of the assistant's own (an action that could not be carried out), kept with the history.
    void addAssistantNote(const QString &text);

    const QList<AiAssistantMessage> &messages() const { return m_messages; }
    const std::optional<AiAssistantSession> &session() const { return m_session; }
    bool isSending() const { return m_sending; }
    bool isStartingSession() const { return m_startingSession; }
    bool historyLoaded() const { return m_historyLoaded; }
    bool isClosed() const { return m_disposed; }
    QString statusKey() const { return m_statusKey; }
    QString thinkingText() const { return m_thinkingText; }
    bool heartbeatRunning() const { return m_heartbeatTimer.isActive(); }

    // The text of a failure line.
    QString describeFailure(const QString &code, const QString &message, int status) const;
    QString text(const QString &key) const;

Q_SIGNALS:
    void messagesChanged();       // the whole list changed
    void messageAppended();       // one message was added at the end (nothing else changed)
    void statusChanged();
    void sendingChanged();
    void thinkingChanged();
    void questionAccepted(); // the question field is emptied
    void scrollRequested(bool animated);
    void toastRequested(const QString &message);

private:
    QCoro::Task<bool> startSession(bool silent, bool *reported = nullptr);
    QCoro::Task<void> waitForSessionStart();
    void startHeartbeat();
    void stopHeartbeat();
    QCoro::Task<void> sendHeartbeat();
    void invalidateSession(const QString &sessionId);
    // The session of the app ended on this device (a logout): everything of it stops.
    void endWithTheSession();
    bool isCurrentMessageRequest(int generation) const;
    bool isCurrentSessionSnapshot(const QString &sessionId, int epoch) const;
    void appendMessage(const QString &role, const QString &text, const QList<AiAssistantAction> &actions = {},
                       const QString &imageUrl = {});
    AiAssistantMessage welcomeMessage() const;
    void startThinking(const QString &question);
    void stopThinking();
    void thinkingTick();
    void setStatus(const QString &key);
    void setSending(bool sending);
    void scheduleSave();
    QString sessionStatus() const;

    Translate m_translate;
    AiAssistantConversationOptions m_options;
    std::shared_ptr<AiAssistantService> m_service;
    QList<AiAssistantMessage> m_messages;
    std::optional<AiAssistantSession> m_session;
    QTimer m_heartbeatTimer;
    QTimer m_thinkingTimer;
    bool m_startingSession = false;
    bool m_sending = false;
    bool m_heartbeatInFlight = false;
    bool m_historyLoaded = false;
    bool m_disposed = false;
    bool m_appActive = true;
    bool m_savePending = false;
    int m_sessionStartGeneration = 0;
    int m_messageRequestGeneration = 0;
    int m_heartbeatGeneration = 0;
    int m_heartbeatTimerGeneration = 0;
    int m_sessionEpoch = 0;
    int m_thinkingIndex = 0;
    QString m_thinkingHintKey;
    QString m_thinkingText;
    QString m_statusKey = QStringLiteral("aiAssistant.status.preparing");
};
