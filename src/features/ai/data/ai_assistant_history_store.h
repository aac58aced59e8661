// The AI assistant's chat on this device, one record for each account (the owner, and each staff member of the
// shop): a JSON text in the preferences store under "ai_assistant_chat_history:v2:<user>:owner:owner" or
// "...:<user>:staff:<staff id>". The record keeps the last 100 messages, is forgotten 30 days after its last save,
// has long digit runs and mobile numbers masked before anything is written, and a version 1 record is moved to
// the version 2 key the first time it is read. Without a user id (or a staff id for staff) nothing is kept.
#pragma once

#include "features/ai/data/ai_assistant_models.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

class AiAssistantHistoryStore
{
public:
    static constexpr int maxMessages = 100;

    // The stored chat, read at once; a rewrite or clear it needs is started and runs after it returns.
    static QList<AiAssistantMessage> load();
    // Writes the version 2 record (or clears when no valid message is left) and removes the version 1 key.
    static QCoro::Task<void> save(QList<AiAssistantMessage> messages);
    static QCoro::Task<void> clear();
    // The current account's version 2 key, or "".
    static QString storageKey();
};

// Runs of 14 to 20 digits become "******" and their last 4 digits; then mobile numbers (1, 3-9, nine digits)
// become their first 3 digits, "****" and their last 4. Only runs with no digit directly beside them.
QString maskAiAssistantLocalText(const QString &text);
// The same in place; true when the text changed.
bool maskAiAssistantLocalTextInPlace(QString &text);
