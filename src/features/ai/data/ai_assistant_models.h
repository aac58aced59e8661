// The records the AI assistant exchanges with the backend and keeps in its local history, and the rules that
// make untrusted replies safe to show: every text is cut to a fixed length (in UTF-16 units), every suggested
// action must name one of the app's own pages, and only https picture addresses survive. Also the conversation
// context sent with each question and the "thinking" hint shown while an answer is awaited.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <boost/json/fwd.hpp>
#include <boost/json/object.hpp>

#include <optional>

// The result of every call of the assistant's client: a call succeeded exactly when `data` is present.
template <typename T>
struct AiAssistantCall {
    std::optional<T> data;
    QString errorCode;
    QString message;
    int status = 200;

    bool succeeded() const { return data.has_value(); }
    static AiAssistantCall success(T value) { return {std::move(value), {}, {}, 200}; }
    static AiAssistantCall failure(QString code, QString message, int status)
    {
        return {std::nullopt, std::move(code), std::move(message), status};
    }
};

// An open conversation session on the backend.
struct AiAssistantSession {
    QString sessionId;         // trimmed, non-empty, at most 160 units
    int heartbeatSeconds = 15; // 5 to 60
    bool textAiEnabled = false;
    bool dryRun = false;

    // No usable session id gives none.
    static std::optional<AiAssistantSession> fromJson(const boost::json::value &value);
    // A dry run without the text AI is shown as a demonstration.
    bool isDemo() const { return dryRun && !textAiEnabled; }
};

// A suggested jump to one of the app's pages.
struct AiAssistantAction {
    QString label; // at most 24 units
    QString path;  // an allowed route, at most 240 units

    static std::optional<AiAssistantAction> fromJson(const boost::json::value &value);
    boost::json::object toJson() const;
    bool operator==(const AiAssistantAction &) const = default;
};

// The answer to one question.
struct AiAssistantReply {
    QString reply; // at most 2000 units
    QList<AiAssistantAction> actions;
    QString imageUrl;

    static std::optional<AiAssistantReply> fromJson(const boost::json::value &value);
};

// One line of the chat.
struct AiAssistantMessage {
    QString role; // "user" or "assistant"
    QString text;
    QList<AiAssistantAction> actions;
    QString imageUrl;
    QDateTime createdAt; // a stored epoch time is read in UTC: show it through toLocalTime()

    // `now` defaults to the current time; with `retentionMs`, a message older than that gives none. `nowMs`:
    // `now` in milliseconds since the epoch, when the caller reads many messages at one moment (each
    // conversion of a local time checks the time-zone file).
    static std::optional<AiAssistantMessage> fromJson(const boost::json::value &value, QDateTime now = {},
                                                      std::optional<qint64> retentionMs = std::nullopt,
                                                      std::optional<qint64> nowMs = std::nullopt);
    // {role, text, actions, image_url (when not empty), created_at (ms)}
    boost::json::object toJson() const;
};

// A safe https address (normalised), or "".
QString normalizeAiAssistantImageUrl(const boost::json::value *value);
QString normalizeAiAssistantImageUrl(const QString &text);
// The `conversation` list sent with a question: at most the last 8 lines, each cut to 400 units, and at most
// 2400 units in all, the newest kept first.
boost::json::array aiAssistantConversationPayload(const QList<AiAssistantMessage> &messages);
// One of "正在追踪记录", "正在统计经营数据", "正在查询库存", "正在思考".
QString aiAssistantThinkingHint(const QString &question);
