// The AI assistant dialog ("智能客服"): a read-only business assistant in a chat. The header carries the session
// status and the clear button; a side pane (when the body is at least 900 wide) offers the quick questions; the
// chat shows plain-text bubbles with action chips and pictures; the composer sends a question. A suggested action
// leads to a desktop module (closing the dialog) or opens its page over the dialog, within the staff rights.
// The conversation itself lives in AiAssistantConversation.
#pragma once

#include "core/network/api_read_owner.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "features/ai/presentation/ai_assistant_conversation.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class DesktopAiAssistantDialog : public DesktopBarrierDialog
{
    Q_OBJECT
public:
    DesktopAiAssistantDialog(QWidget *parent, AiAssistantConversationOptions options = {});
    ~DesktopAiAssistantDialog() override;

    // 1100 × 760 in a window of at least 1180 × 900; otherwise the window less 40 × 36.
    static QSize cardSize(const QSize &windowSize);
    // The desktop module of a page ("/pages/inventory/inventory" -> "inventory"), or "".
    static QString moduleForPage(const QString &page);

    AiAssistantConversation *conversation() const { return m_conversation; }
    // Opens a suggested action. One that names a product or a sale record opens only when that record loads;
    // otherwise the chat gains a line saying it could not be loaded.
    QCoro::Task<void> openAction(AiAssistantAction action);
    // The sentence that forbids a staff account `page`, or "" (refreshes the staff rights first).
    QCoro::Task<QString> actionRestriction(QString page);
    void sendFromField();

protected:
    void done(int result) override;

private:
    // The record an action's page shows: where it is read, by which id, and the sentence (a key and its Chinese,
    // with the id as %1) that says it could not be loaded.
    struct NamedRecord {
        QString endpoint;
        QString queryKey;
        QString id;
        QString noteKey;
        QString noteChinese;
    };
    static std::optional<NamedRecord> namedRecord(const QString &path);
    // Whether `endpoint` answers the record `id` (asked as `queryKey`) with a record.
    static QCoro::Task<bool> recordLoads(QString endpoint, QString queryKey, QString id, ApiReadOwner owner);

    void buildHeaderRow();
    QWidget *buildSidePane();
    QWidget *buildComposer(bool quickRow);
    void rebuildChat();
    void appendLastMessage();
    void refreshStatus();
    void refreshSending();
    void refreshThinking();
    void scrollToBottom(bool animated);
    QWidget *messageRow(const AiAssistantMessage &message);
    QString t(const QString &key, const QString &chinese) const;

    AiAssistantConversation *m_conversation = nullptr;
    QLabel *m_statusDot = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_clear = nullptr;
    QScrollArea *m_chatScroll = nullptr;
    QWidget *m_chat = nullptr;
    QVBoxLayout *m_chatLayout = nullptr;
    QWidget *m_thinkingRow = nullptr;
    QLabel *m_thinkingLabel = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QPushButton *m_send = nullptr;
    QList<QPushButton *> m_quickButtons;
    bool m_closed = false;
};

QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent);
