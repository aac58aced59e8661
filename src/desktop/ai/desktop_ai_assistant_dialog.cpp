/*
 * Shows an assistant conversation in a desktop dialog: status row, chat, composer and, on a wide
 * card, a side pane of quick questions. AiAssistantConversation holds the messages and the sending
 * state; the dialog passes questions to it and redraws parts of itself on its signals. An action
 * chip under an answer goes through openAction(), which checks support, staff permission and the
 * named record before it opens a module or a page. Much of this runs in coroutines that can
 * outlast the dialog, so after an await they test a QPointer and m_closed before touching it.
 */
#include "desktop/ai/desktop_ai_assistant_dialog.h"

#include "core/auth/staff_permission.h"
#include "core/network/api_client.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/routing/desktop_module_request.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/utils/json_value.h"
#include "core/widgets/dialog_finished.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
namespace desktop_ai_assistant_dialog {

// A translation key with its Chinese fallback. Plain pointers let the table be constexpr; the key
// is read as Latin-1, but the fallback has to be decoded as UTF-8.
struct Quick {
    const char *key;
    const char *chinese;
};
constexpr Quick quickQuestions[] = {
    {"aiAssistant.quick.sales", "今天卖了多少"},
    {"aiAssistant.quick.inventory", "查库存 苹果 15"},
    {"aiAssistant.quick.trace", "追踪 IMEI 后四位 9012"},
    {"aiAssistant.quick.profit", "本月利润怎么样"},
};

// Adapts cardSize() to the signature the base dialog's constructor takes; the second argument
// plays no part.
QSize sizeRule(const QSize &windowSize, int)
{
    return DesktopAiAssistantDialog::cardSize(windowSize);
}

// Unknown keys fall through to grey. The branches mirror those of statusChinese(), so a new status
// needs an entry in both, or its colour and fallback text will not agree.
QString statusColor(const QString &key)
{
    if (key == QLatin1String("aiAssistant.status.online"))
        return QStringLiteral("#16A34A");
    if (key == QLatin1String("aiAssistant.status.querying"))
        return QStringLiteral("#2563EB");
    if (key == QLatin1String("aiAssistant.status.demo"))
        return QStringLiteral("#D97706");
    if (key == QLatin1String("aiAssistant.status.unavailable"))
        return QStringLiteral("#DC2626");
    return QStringLiteral("#6B7280");
}

// Gives the fallback text that refreshStatus() passes along with the key to t().
QString statusChinese(const QString &key)
{
    if (key == QLatin1String("aiAssistant.status.online"))
        return QStringLiteral("在线");
    if (key == QLatin1String("aiAssistant.status.querying"))
        return QStringLiteral("查询中");
    if (key == QLatin1String("aiAssistant.status.demo"))
        return QStringLiteral("演示中");
    if (key == QLatin1String("aiAssistant.status.unavailable"))
        return QStringLiteral("暂不可用");
    return QStringLiteral("准备中");
}

QLabel *plainLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Message texts pass through here as well. Plain text keeps QLabel from guessing the format,
    // so an answer containing "<b>" shows those characters and does not turn bold.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QLabel *avatar(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(34, 34);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(appIcon(QStringLiteral("headphones"), QColor(0x20, 0x21, 0x24)).pixmap(20, 20));
    label->setStyleSheet(QStringLiteral("background: #FFDF18; border-radius: 10px;"));
    return label;
}

// A picture of an answer: a press opens the full-screen preview.
class ClickableImage : public QWidget
{
public:
    ClickableImage(const QString &url, QWidget *parent)
        : QWidget(parent)
        , m_url(url)
    {
        setFixedSize(180, 180);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        AppNetworkImageOptions options;
        options.fit = AppImageFit::cover;
        options.borderRadius = 10;
        // Twice the 180 side of the widget.
        options.cacheWidth = 360;
        options.cacheNamespace = QStringLiteral("ai_assistant");
        layout->addWidget(new AppNetworkImage(url, options, this));
    }

protected:
    // Accepting the event ends the press here and keeps it from the bubble behind. The preview
    // gets the top-level window as its parent, not this small widget, and runs detached because an
    // event handler cannot await it.
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        startDetached(showAppImagePreview(window(), {m_url}, 0), QStringLiteral("ai assistant image"));
    }

private:
    QString m_url;
};

// Enter sends; Shift+Enter breaks the line.
class ComposerFilter : public QObject
{
public:
    // The callback keeps the filter independent of the dialog. The parent owns the filter, so it
    // should be the watched field or something that lives as long.
    ComposerFilter(std::function<void()> send, QObject *parent)
        : QObject(parent)
        , m_send(std::move(send))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Key_Return is the main key and Key_Enter the one on the keypad; both send.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
                m_send();
                // Returning true swallows the key, so the field does not add a line break as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_send;
};

} // namespace desktop_ai_assistant_dialog
} // namespace

// Large windows get a fixed card, smaller ones the window less a margin. A window of 1280 x 1000
// gives 1100 x 760, and one of 1024 x 700 gives 984 x 664. The floor of 0 covers windows smaller
// than the margin.
QSize DesktopAiAssistantDialog::cardSize(const QSize &windowSize)
{
    const int width = windowSize.width() >= 1180 ? 1100 : windowSize.width() - 40;
    const int height = windowSize.height() >= 900 ? 760 : windowSize.height() - 36;
    return {std::max(width, 0), std::max(height, 0)};
}

// Maps a page path to the desktop module that stands for it. The match is exact, so the query must
// be cut off first. An unlisted page gives an empty string, which makes openAction() push it as a
// route instead.
QString DesktopAiAssistantDialog::moduleForPage(const QString &page)
{
    static const QHash<QString, QString> modules = {
        {QStringLiteral("/pages/inventory/inventory"), QStringLiteral("inventory")},
        {QStringLiteral("/pkg-customer/customer-list/customer-list"), QStringLiteral("customers")},
        {QStringLiteral("/pkg-staff/staff-management/staff-management"), QStringLiteral("staff")},
        {QStringLiteral("/pkg-finance/reports/reports"), QStringLiteral("statistics")},
        {QStringLiteral("/pages/statistics/statistics"), QStringLiteral("statistics")},
        {QStringLiteral("/pkg-finance/finance-list/finance-list"), QStringLiteral("finance")},
        {QStringLiteral("/pkg-repair/repair-list/repair-list"), QStringLiteral("repairs")},
        {QStringLiteral("/pkg-account/tonghangquan/tonghangquan"), QStringLiteral("community")},
    };
    return modules.value(page);
}

// Builds the widgets first, then connects the conversation, then draws the first state, and leaves
// loading to a later turn of the event loop. The refresh slots use the widgets without null checks
// in many places, so this order has to stay.
DesktopAiAssistantDialog::DesktopAiAssistantDialog(QWidget *parent, AiAssistantConversationOptions options)
    : DesktopBarrierDialog(parent, AppScope::t(parent, QStringLiteral("aiAssistant.title"), QStringLiteral("智能客服")),
                           AppScope::literal(parent, QStringLiteral("只读经营助手")), &desktop_ai_assistant_dialog::sizeRule)
{
    using namespace desktop_ai_assistant_dialog;
    setObjectName(QStringLiteral("desktopAiAssistantDialog"));
    // The conversation keeps the translating callback, so the callback holds a guarded pointer and
    // falls back to the Chinese text once the dialog is gone.
    QPointer<DesktopAiAssistantDialog> self(this);
    m_conversation = new AiAssistantConversation(
        [self](const QString &key, const QString &chinese) {
            return self ? AppScope::t(self.data(), key, chinese) : chinese;
        },
        options, this);

    buildHeaderRow();
    // Without a parent a window of 1280 x 800 is assumed, which gives a card of 1100 x 764 and the
    // side pane.
    const QSize card = cardSize(parent ? parent->window()->size() : QSize(1280, 800));
    // Both choices are made once, here, and are not revisited on a resize. A window 1000 wide
    // gives a card of 960, and 960 - 32 = 928 is enough for the side pane. One 860 wide leaves
    // 788, so there is no pane, and the quick questions appear as chips above the field.
    const bool side = card.width() - 32 >= 900;
    const bool quickRow = (parent ? parent->window()->width() : 1280) < 900;
    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    if (side)
        body->addWidget(buildSidePane());
    auto *chatColumn = new QVBoxLayout;
    m_chatScroll = new QScrollArea(this);
    m_chatScroll->setObjectName(QStringLiteral("aiAssistantChat"));
    m_chatScroll->setWidgetResizable(true);
    m_chatScroll->setFrameShape(QFrame::NoFrame);
    m_chatScroll->setStyleSheet(QStringLiteral("QScrollArea { background: #F5F6F8; border-radius: 12px; }"));
    m_chat = new QWidget;
    m_chat->setObjectName(QStringLiteral("aiAssistantChatBody"));
    m_chat->setStyleSheet(QStringLiteral("#aiAssistantChatBody { background: #F5F6F8; }"));
    m_chatLayout = new QVBoxLayout(m_chat);
    m_chatLayout->setContentsMargins(14, 14, 14, 14);
    m_chatLayout->setSpacing(12);
    m_chatScroll->setWidget(m_chat);
    chatColumn->addWidget(m_chatScroll, 1);
    chatColumn->addWidget(buildComposer(quickRow));
    body->addLayout(chatColumn, 1);
    bodyLayout()->addLayout(body, 1);

    // A new message is added on its own through messageAppended, while messagesChanged throws the
    // rows away and builds them all again.
    connect(m_conversation, &AiAssistantConversation::messagesChanged, this, &DesktopAiAssistantDialog::rebuildChat);
    connect(m_conversation, &AiAssistantConversation::messageAppended, this, &DesktopAiAssistantDialog::appendLastMessage);
    connect(m_conversation, &AiAssistantConversation::statusChanged, this, &DesktopAiAssistantDialog::refreshStatus);
    connect(m_conversation, &AiAssistantConversation::sendingChanged, this, &DesktopAiAssistantDialog::refreshSending);
    connect(m_conversation, &AiAssistantConversation::thinkingChanged, this, &DesktopAiAssistantDialog::refreshThinking);
    connect(m_conversation, &AiAssistantConversation::scrollRequested, this, &DesktopAiAssistantDialog::scrollToBottom);
    // The field is emptied on this signal and not when the question is handed over, so the typed
    // text stays in place until the conversation takes it.
    connect(m_conversation, &AiAssistantConversation::questionAccepted, this, [this] { m_input->clear(); });
    connect(m_conversation, &AiAssistantConversation::toastRequested, this,
            [this](const QString &message) { AppToast::show(this, message); });
    // With `this` as context the connection ends with the dialog, although qGuiApp lives on.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        m_conversation->setApplicationActive(state == Qt::ApplicationActive);
    });

    // Signals report only later changes, so the starting state is drawn by hand. Until the history
    // has loaded, rebuildChat() shows a placeholder.
    rebuildChat();
    refreshStatus();
    refreshSending();
    // After the first frame, as the history may be long.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_closed)
            self->m_conversation->initialize();
    });
}

// Covers a dialog that is destroyed without done(), for example along with its parent. The
// conversation is a child object and still exists at this point, as children are deleted by the
// base destructors. After a normal close this is the second call of close(), so close() must bear
// being repeated.
DesktopAiAssistantDialog::~DesktopAiAssistantDialog()
{
    m_closed = true;
    m_conversation->close();
}

QString DesktopAiAssistantDialog::t(const QString &key, const QString &chinese) const
{
    return AppScope::t(this, key, chinese);
}

// accept() and reject() end up here too. The flag is set before the base class closes the dialog,
// so a coroutine that resumes afterwards sees it even while the object still exists.
void DesktopAiAssistantDialog::done(int result)
{
    m_closed = true;
    m_conversation->close();
    DesktopBarrierDialog::done(result);
}

void DesktopAiAssistantDialog::buildHeaderRow()
{
    using namespace desktop_ai_assistant_dialog;
    auto *row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 2, 4);
    m_statusDot = new QLabel(this);
    m_statusDot->setFixedSize(8, 8);
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("aiAssistantStatus"));
    row->addWidget(m_statusDot);
    row->addWidget(m_statusText);
    row->addStretch();
    m_clear = new QPushButton(this);
    m_clear->setObjectName(QStringLiteral("aiAssistantClear"));
    m_clear->setIcon(appIcon(QStringLiteral("deletion"), QColor(0x6B, 0x72, 0x80)));
    m_clear->setToolTip(t(QStringLiteral("aiAssistant.clear.tooltip"), QStringLiteral("清空本地聊天")));
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        QPointer<DesktopAiAssistantDialog> self(this);
        // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied
        // into the coroutine frame, whereas captures would stay in the temporary lambda, which is
        // destroyed while the confirmation is still open.
        startDetached([](QPointer<DesktopAiAssistantDialog> self) -> QCoro::Task<void> {
            AppConfirmDialogOptions options;
            options.title = self->t(QStringLiteral("aiAssistant.clear.title"), QStringLiteral("清空聊天记录"));
            options.message = self->t(QStringLiteral("aiAssistant.clear.content"),
                                      QStringLiteral("只会清空本机当前账号的智能客服聊天记录，不会删除任何业务数据。"));
            options.confirmText = self->t(QStringLiteral("aiAssistant.clear.confirm"), QStringLiteral("清空"));
            options.cancelText = self->t(QStringLiteral("common.cancel"), QStringLiteral("取消"));
            options.confirmTextColor = QColor(0xDC, 0x26, 0x26);
            const bool confirmed = co_await showAppConfirmDialog(self, options);
            // The dialog may have been closed or destroyed while the question was open, so an
            // earlier "yes" counts only if it is still there.
            if (confirmed && self && !self->m_closed)
                co_await self->m_conversation->clearConversation();
        }(self), QStringLiteral("ai assistant clear"));
    });
    row->addWidget(m_clear);
    bodyLayout()->addLayout(row);
}

// Returns the scroll area for the constructor to place. Its tiles join m_quickButtons, through
// which refreshSending() disables them during a question.
QWidget *DesktopAiAssistantDialog::buildSidePane()
{
    using namespace desktop_ai_assistant_dialog;
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aiAssistantSidePane"));
    scroll->setFixedWidth(300);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: none; }"));
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("aiAssistantSidePaneBody"));
    // The selector names the object, so the background does not spread to the labels and tiles
    // inside, as a bare rule would.
    pane->setStyleSheet(QStringLiteral("#aiAssistantSidePaneBody { background: white; }"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    auto *intro = new QFrame(pane);
    intro->setObjectName(QStringLiteral("aiAssistantIntro"));
    intro->setStyleSheet(QStringLiteral("#aiAssistantIntro { background: #FFF9DB; border-radius: 12px; }"));
    auto *introLayout = new QVBoxLayout(intro);
    introLayout->addWidget(plainLabel(AppScope::literal(this, QStringLiteral("只读经营助手")),
                                      QStringLiteral("font-size: 15px; font-weight: 700; color: #202124;"), intro));
    introLayout->addWidget(plainLabel(t(QStringLiteral("aiAssistant.welcome"), QString()),
                                      QStringLiteral("font-size: 13px; color: #4B5563;"), intro));
    column->addWidget(intro);
    column->addWidget(plainLabel(AppScope::literal(this, QStringLiteral("快捷提问")),
                                 QStringLiteral("font-size: 14px; font-weight: 700; color: #202124; margin-top: 6px;"), pane));
    for (const Quick &quick : quickQuestions) {
        auto *tile = new QPushButton(appIcon(QStringLiteral("bolt"), QColor(0xD9, 0x77, 0x06)),
                                     t(QString::fromLatin1(quick.key), QString::fromUtf8(quick.chinese)), pane);
        tile->setObjectName(QStringLiteral("aiAssistantQuickTile"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(40);
        tile->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border: 1px solid #EEF0F3;"
                                           " border-radius: 10px; background: white; font-size: 13px; color: #202124; }"
                                           "QPushButton:disabled { color: #9CA3AF; }"));
        // The strings are copied into the click handler and translated again at the click, so the
        // question sent is in the language in force then.
        const QString key = QString::fromLatin1(quick.key);
        const QString chinese = QString::fromUtf8(quick.chinese);
        connect(tile, &QPushButton::clicked, this, [this, key, chinese] {
            startDetached(m_conversation->send(t(key, chinese)), QStringLiteral("ai assistant quick"));
        });
        m_quickButtons.append(tile);
        column->addWidget(tile);
    }
    column->addWidget(plainLabel(AppScope::literal(this, QStringLiteral("可问内容")),
                                 QStringLiteral("font-size: 14px; font-weight: 700; color: #202124; margin-top: 6px;"), pane));
    for (const char *tip : {"库存 / 销售 / 利润", "IMEI 追踪", "软件操作指引", "不会修改业务数据"}) {
        auto *row = new QHBoxLayout;
        auto *check = new QLabel(pane);
        check->setPixmap(appIcon(QStringLiteral("check"), QColor(0x16, 0xA3, 0x4A)).pixmap(16, 16));
        row->addWidget(check);
        row->addWidget(plainLabel(AppScope::literal(this, QString::fromUtf8(tip)), QStringLiteral("font-size: 13px; color: #4B5563;"), pane), 1);
        column->addLayout(row);
    }
    // Takes up the spare height, so the entries stay together at the top.
    column->addStretch();
    scroll->setWidget(pane);
    return scroll;
}

// Creates m_input and m_send, so it has to run before the first refreshSending(). The chips are
// added only when asked for; they send the same questions as the side pane's tiles and are
// disabled together with them.
QWidget *DesktopAiAssistantDialog::buildComposer(bool quickRow)
{
    using namespace desktop_ai_assistant_dialog;
    auto *composer = new QWidget(this);
    auto *column = new QVBoxLayout(composer);
    column->setContentsMargins(0, 8, 0, 0);
    if (quickRow) {
        auto *chips = new QHBoxLayout;
        for (const Quick &quick : quickQuestions) {
            const QString key = QString::fromLatin1(quick.key);
            const QString chinese = QString::fromUtf8(quick.chinese);
            auto *chip = new QPushButton(t(key, chinese), composer);
            chip->setObjectName(QStringLiteral("aiAssistantQuickChip"));
            connect(chip, &QPushButton::clicked, this, [this, key, chinese] {
                startDetached(m_conversation->send(t(key, chinese)), QStringLiteral("ai assistant quick"));
            });
            m_quickButtons.append(chip);
            chips->addWidget(chip);
        }
        chips->addStretch();
        column->addLayout(chips);
    }
    auto *row = new QHBoxLayout;
    m_input = new QPlainTextEdit(composer);
    m_input->setObjectName(QStringLiteral("aiAssistantInput"));
    m_input->setPlaceholderText(t(QStringLiteral("aiAssistant.inputHint"), QStringLiteral("问库存、销售、利润或软件操作...")));
    m_input->setFixedHeight(64);
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid #E5E7EB; border-radius: 12px; padding: 6px;"
                                          " font-size: 14px; background: white; }"));
    // The field is both the watched object and the filter's parent, so the filter goes away with
    // it and the captured `this` is not used after the dialog's widgets are gone.
    m_input->installEventFilter(new ComposerFilter([this] { sendFromField(); }, m_input));
    row->addWidget(m_input, 1);
    m_send = new QPushButton(composer);
    m_send->setObjectName(QStringLiteral("aiAssistantSend"));
    m_send->setFixedSize(64, 64);
    m_send->setIcon(appIcon(QStringLiteral("arrow_forward"), QColor(0x20, 0x21, 0x24)));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(QStringLiteral("QPushButton { background: #FFDF18; border: none; border-radius: 12px; }"
                                         "QPushButton:disabled { background: #FDEFA0; }"));
    connect(m_send, &QPushButton::clicked, this, &DesktopAiAssistantDialog::sendFromField);
    row->addWidget(m_send);
    column->addLayout(row);
    return composer;
}

// Shared by the button and the Enter key. The text is passed on as typed; whether it becomes a
// question is left to the conversation, which answers with questionAccepted.
void DesktopAiAssistantDialog::sendFromField()
{
    startDetached(m_conversation->send(m_input->toPlainText()), QStringLiteral("ai assistant send"));
}

// The dot and the text take their colour from one status key, so they cannot disagree.
void DesktopAiAssistantDialog::refreshStatus()
{
    using namespace desktop_ai_assistant_dialog;
    const QString key = m_conversation->statusKey();
    const QString color = statusColor(key);
    m_statusDot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(color));
    m_statusText->setText(t(key, statusChinese(key)));
    m_statusText->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(color));
}

// Brings the controls in line with isSending(). The field, the send button and the quick questions
// are locked together, so a second question cannot be started from one of them while the first is
// running.
void DesktopAiAssistantDialog::refreshSending()
{
    const bool sending = m_conversation->isSending();
    m_input->setEnabled(!sending);
    m_send->setEnabled(!sending);
    // Text and icon take turns: "…" without an icon while sending, the arrow without text
    // otherwise.
    m_send->setText(sending ? QStringLiteral("…") : QString());
    m_send->setIcon(sending ? QIcon() : appIcon(QStringLiteral("arrow_forward"), QColor(0x20, 0x21, 0x24)));
    for (QPushButton *button : std::as_const(m_quickButtons))
        button->setEnabled(!sending);
    // There is no thinking row while the history is loading. rebuildChat() sets its visibility
    // when it creates the row.
    if (m_thinkingRow) {
        m_thinkingRow->setVisible(sending);
        refreshThinking();
    }
}

// Does nothing while the label is missing. An empty thinking text is replaced by the default one,
// so the bubble is not blank between updates.
void DesktopAiAssistantDialog::refreshThinking()
{
    if (m_thinkingLabel) {
        const QString text = m_conversation->thinkingText();
        m_thinkingLabel->setText(text.isEmpty() ? t(QStringLiteral("aiAssistant.thinking.default"), QStringLiteral("正在思考")) : text);
    }
}

// Builds one row and leaves placing it to the caller. Any role other than "user" is drawn as an
// answer, with the avatar and a light bubble.
QWidget *DesktopAiAssistantDialog::messageRow(const AiAssistantMessage &message)
{
    using namespace desktop_ai_assistant_dialog;
    const bool user = message.role == QLatin1String("user");
    auto *row = new QWidget(m_chat);
    row->setObjectName(user ? QStringLiteral("aiAssistantUserRow") : QStringLiteral("aiAssistantAnswerRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The stretch decides the side: before the bubble it pushes a question to the right, after it
    // (see the end of the method) it keeps an answer on the left.
    if (user)
        layout->addStretch();
    else
        layout->addWidget(avatar(row), 0, Qt::AlignTop);
    auto *bubble = new QFrame(row);
    bubble->setObjectName(QStringLiteral("aiAssistantBubble"));
    bubble->setMaximumWidth(680);
    bubble->setStyleSheet(user ? QStringLiteral("#aiAssistantBubble { background: #202124; border-radius: 14px;"
                                                " border-bottom-right-radius: 4px; }")
                               : QStringLiteral("#aiAssistantBubble { background: white; border: 1px solid #E5E7EB;"
                                                " border-radius: 14px; border-bottom-left-radius: 4px; }"));
    auto *inner = new QVBoxLayout(bubble);
    inner->setContentsMargins(12, 9, 12, 9);
    inner->setSpacing(8);
    QLabel *text = plainLabel(message.text, user ? QStringLiteral("color: white; font-size: 14px; border: none;")
                                                 : QStringLiteral("color: #202124; font-size: 14px; border: none;"),
                              bubble);
    text->setObjectName(QStringLiteral("aiAssistantMessageText"));
    // Lets the text be selected and copied with the mouse, which a QLabel does not allow by
    // default.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(text);
    if (!message.imageUrl.isEmpty()) {
        inner->addWidget(new ClickableImage(message.imageUrl, bubble));
        inner->addWidget(plainLabel(t(QStringLiteral("aiAssistant.imagePreview"), QStringLiteral("点击放大客服二维码")),
                                    QStringLiteral("color: #9CA3AF; font-size: 12px; border: none;"), bubble));
    }
    if (!message.actions.isEmpty()) {
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        for (const AiAssistantAction &action : message.actions) {
            auto *chip = new QPushButton(action.label, bubble);
            chip->setObjectName(QStringLiteral("aiAssistantActionChip"));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: #FFF9DB; border: 1px solid #FDE68A; border-radius: 14px;"
                                               " padding: 5px 12px; font-size: 13px; color: #92400E; }"));
            // The action is captured by value, because the message it came from may be replaced
            // while the chip is still on screen.
            connect(chip, &QPushButton::clicked, this, [this, action] {
                startDetached(openAction(action), QStringLiteral("ai assistant action"));
            });
            chips->addWidget(chip);
        }
        chips->addStretch();
        inner->addLayout(chips);
    }
    layout->addWidget(bubble, 0);
    if (!user)
        layout->addStretch();
    return row;
}

// Throws away all rows and builds them again from the conversation. This is also the fallback of
// appendLastMessage(), so it must work from any state, with or without a loaded history.
void DesktopAiAssistantDialog::rebuildChat()
{
    using namespace desktop_ai_assistant_dialog;
    // The button is enabled from the second message on; a single message does not count as
    // something to clear.
    m_clear->setEnabled(m_conversation->messages().size() > 1);
    // Painting is held back so the half-built chat does not show. Each way out has to switch it on
    // again, the early return for a missing history included, or the chat would stay frozen.
    m_chat->setUpdatesEnabled(false);
    // takeAt() hands over the layout item but does not delete the widget in it, so both are
    // deleted. A stretch has no widget, hence the test.
    while (QLayoutItem *item = m_chatLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        delete item;
    }
    // The loop has just deleted the thinking row and its label. Cleared here, the pointers make
    // refreshSending() and refreshThinking() skip them until new ones exist.
    m_thinkingRow = nullptr;
    m_thinkingLabel = nullptr;
    if (!m_conversation->historyLoaded()) {
        auto *spinner = plainLabel(QStringLiteral("…"), QStringLiteral("color: #9CA3AF; font-size: 20px;"), m_chat);
        spinner->setAlignment(Qt::AlignCenter);
        m_chatLayout->addWidget(spinner, 1);
        m_chat->setUpdatesEnabled(true);
        return;
    }
    for (const AiAssistantMessage &message : m_conversation->messages())
        m_chatLayout->addWidget(messageRow(message));
    // The thinking bubble stays at the end, shown while a question is under way.
    m_thinkingRow = new QWidget(m_chat);
    m_thinkingRow->setObjectName(QStringLiteral("aiAssistantThinking"));
    auto *layout = new QHBoxLayout(m_thinkingRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(avatar(m_thinkingRow), 0, Qt::AlignTop);
    m_thinkingLabel = plainLabel(QString(), QStringLiteral("background: white; border: 1px solid #E5E7EB; border-radius: 14px;"
                                                           " padding: 9px 12px; color: #6B7280; font-size: 13px;"),
                                 m_thinkingRow);
    m_thinkingLabel->setObjectName(QStringLiteral("aiAssistantThinkingText"));
    layout->addWidget(m_thinkingLabel);
    layout->addStretch();
    m_chatLayout->addWidget(m_thinkingRow);
    // A rebuild can happen in the middle of a question, so the row takes its visibility from the
    // current state and does not simply start hidden.
    m_thinkingRow->setVisible(m_conversation->isSending());
    refreshThinking();
    // The thinking row and this stretch must remain the last two items, as appendLastMessage()
    // counts back from the end to find its place.
    m_chatLayout->addStretch();
    m_chat->setUpdatesEnabled(true);
}

// Adds a row for the newest message without touching the others. With three messages shown the
// layout holds five items, so the new row goes to index 5 - 2 = 3, right after the third message.
// Without a thinking row the chat is not in that shape, and it is rebuilt instead.
void DesktopAiAssistantDialog::appendLastMessage()
{
    if (!m_thinkingRow || m_conversation->messages().isEmpty()) {
        rebuildChat();
        return;
    }
    m_clear->setEnabled(m_conversation->messages().size() > 1);
    // Before the thinking bubble and the closing stretch.
    m_chatLayout->insertWidget(m_chatLayout->count() - 2, messageRow(m_conversation->messages().constLast()));
}

// Waits for the next turn of the event loop, so that rows added just before the request are in the
// layout when the height is read. The dialog may close in the meantime, hence the checks inside.
void DesktopAiAssistantDialog::scrollToBottom(bool animated)
{
    QPointer<DesktopAiAssistantDialog> self(this);
    QTimer::singleShot(0, this, [self, animated] {
        if (!self || self->m_closed)
            return;
        QScrollBar *bar = self->m_chatScroll->verticalScrollBar();
        // Gives the chat body its new height first, since the bar's maximum follows from it.
        self->m_chat->adjustSize();
        if (!animated) {
            bar->setValue(bar->maximum());
            return;
        }
        // The animation belongs to the scroll bar it moves and deletes itself when it ends, so
        // repeated requests leave nothing behind. Its end value is the maximum at this moment;
        // content added later needs a new request.
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(220);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->setStartValue(bar->value());
        animation->setEndValue(bar->maximum());
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Returns the reason why the current user may not open `page`, or an empty string when there is
// none. Accounts that are not staff skip the checks and the refresh. The page is taken by value,
// as a coroutine must own what it reads after an await.
QCoro::Task<QString> DesktopAiAssistantDialog::actionRestriction(QString page)
{
    if (!AppStorage::isStaff())
        co_return QString();
    QPointer<DesktopAiAssistantDialog> self(this);
    // Awaited before the permission checks below, so they run after the refresh and not ahead of
    // it.
    co_await refreshStaffPermissionsIfNeeded(true);
    // Here the empty string means that nobody is left to ask, not that the page is allowed.
    // openAction() makes the same check after its await and stops before it reads the result.
    if (!self || m_closed)
        co_return QString();
    static const QStringList ownerOnly = {
        QStringLiteral("/pkg-account/clear-data/clear-data"), QStringLiteral("/pkg-staff/add-staff/add-staff"),
        QStringLiteral("/pkg-staff/staff-management/staff-management"), QStringLiteral("/pkg-tools/store/store")};
    static const QStringList stockIn = {
        QStringLiteral("/pages/accessory-entry/accessory-entry"), QStringLiteral("/pages/batch-entry/batch-entry"),
        QStringLiteral("/pages/inventory-entry/inventory-entry"), QStringLiteral("/pkg-tools/smart-entry/smart-entry")};
    static const QStringList sale = {QStringLiteral("/pages/add-sale/add-sale"),
                                     QStringLiteral("/pkg-tools/batch-sale/batch-sale")};
    // The lists hold bare paths, so a page passed with its query would match none of them and go
    // through unrestricted.
    if (ownerOnly.contains(page))
        co_return t(QStringLiteral("aiAssistant.ownerOnlyAction"), QStringLiteral("该功能仅店主账号可操作"));
    if (stockIn.contains(page) && !checkAddInventoryPermission())
        co_return t(QStringLiteral("inventory.entry.noPermissionContent"), QStringLiteral("您没有入库权限，请联系店主开通"));
    if (sale.contains(page) && !checkSellPermission())
        co_return t(QStringLiteral("common.noPermissionDesc"), QStringLiteral("您没有权限进行此操作，请联系店主授权"));
    co_return QString();
}

// Tells which record a path refers to and how to fetch it.
// "/pages/product-detail/product-detail?id=12" gives the product endpoint with product_id 12.
// Other pages, and a listed page without an id, give nullopt, and openAction() then opens them
// without a lookup.
std::optional<DesktopAiAssistantDialog::NamedRecord> DesktopAiAssistantDialog::namedRecord(const QString &path)
{
    const QString page = path.section(QLatin1Char('?'), 0, 0);
    const QUrlQuery query(path.section(QLatin1Char('?'), 1));
    // Shared by the sale form and the product page, which name the same kind of record under
    // different query keys.
    const auto product = [](const QString &id) {
        return NamedRecord{QStringLiteral("/api/get-product-detail.php"), QStringLiteral("product_id"), id,
                           QStringLiteral("aiAssistant.productUnavailable"),
                           QStringLiteral("无法加载编号为 %1 的商品，未能打开此操作。")};
    };
    QString id;
    if (page == QLatin1String("/pages/add-sale/add-sale"))
        id = query.queryItemValue(QStringLiteral("productId"), QUrl::FullyDecoded);
    else if (page == QLatin1String("/pages/product-detail/product-detail"))
        id = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    else if (page == QLatin1String("/pkg-tools/sale-detail/sale-detail"))
        id = query.queryItemValue(QStringLiteral("saleRecordId"), QUrl::FullyDecoded);
    // Trimmed after decoding, so "id=%2012" becomes "12" and an id made of blanks counts as
    // missing.
    id = id.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    if (page == QLatin1String("/pkg-tools/sale-detail/sale-detail"))
        return NamedRecord{QStringLiteral("/api/get-sale-record.php"), QStringLiteral("sale_record_id"), id,
                           QStringLiteral("aiAssistant.saleUnavailable"),
                           QStringLiteral("无法加载编号为 %1 的销售记录，未能打开此操作。")};
    return product(id);
}

// True only when the reply has a `data` object with something in it: {"data": {}}, {"data": null}
// and a reply without `data` all give false. A failed request does too, so the caller cannot tell
// a missing record from a lost connection.
QCoro::Task<bool> DesktopAiAssistantDialog::recordLoads(QString endpoint, QString queryKey, QString id, ApiReadOwner owner)
{
    ApiGetOptions options;
    options.owner = owner;
    options.query[queryKey.toStdString()] = toJsonString(id);
    try {
        const json::object reply = co_await ApiClient::instance().get(endpoint, options);
        const json::value *data = reply.if_contains("data");
        co_return data && data->is_object() && !data->as_object().empty();
    } catch (...) {
        co_return false;
    }
}

// The checks run from cheap to costly: supported path, staff permission, then the record itself. A
// refusal at one stage ends the action with a toast or, for a record, a note in the chat, and the
// dialog stays open.
QCoro::Task<void> DesktopAiAssistantDialog::openAction(AiAssistantAction action)
{
    QPointer<DesktopAiAssistantDialog> self(this);
    const QString unavailable = t(QStringLiteral("aiAssistant.routeUnavailable"), QStringLiteral("这个入口暂时打不开"));
    if (!AppRoutes::isAiAssistantActionSupported(action.path)) {
        AppToast::show(this, unavailable);
        co_return;
    }
    const QString path = action.path.trimmed();
    // The bare page serves the permission lists and the module table, while `path` keeps the query
    // for namedRecord() and the pushed route.
    const QString page = path.section(QLatin1Char('?'), 0, 0);
    const QString restriction = co_await actionRestriction(page);
    // `self` has to be tested first: m_closed is a member, and reading it after the dialog is
    // destroyed would touch freed memory. The same order applies after the later awaits.
    if (!self || m_closed)
        co_return;
    if (!restriction.isEmpty()) {
        AppToast::show(this, restriction);
        co_return;
    }
    // An action that names a record opens only once the record loads: a page of a record that is gone would show
    // an empty form that the backend then refuses. The chat says why nothing opened.
    // The texts are named locals: no value with owning members is built inside the awaited call.
    const std::optional<NamedRecord> record = namedRecord(path);
    if (record) {
        const QString endpoint = record->endpoint;
        const QString queryKey = record->queryKey;
        const QString id = record->id;
        // Worded before the request starts, from the key, the fallback and the id; the id replaces
        // %1 in the text.
        const QString note = t(record->noteKey, record->noteChinese).arg(id);
        const ApiReadOwner owner(this);
        const bool loaded = co_await recordLoads(endpoint, queryKey, id, owner);
        if (!self || m_closed)
            co_return;
        if (!loaded) {
            m_conversation->addAssistantNote(note);
            co_return;
        }
    }
    const QString module = moduleForPage(page);
    // Pages with a module of their own open in it and close the dialog, unlike pushed pages, which
    // leave it in place. Just the module name is passed on, so a query in the path has no effect
    // here.
    if (!module.isEmpty()) {
        DesktopModuleRequest::open(module);
        accept();
        co_return;
    }
    // Looked up from the parent, because the page belongs to the window beneath and not to this
    // dialog. A missing navigator and a path without a route end in the same toast.
    AppNavigator *navigator = AppNavigator::of(parentWidget());
    AppRoute *route = navigator ? navigator->pushNamed(path) : nullptr;
    if (!route) {
        AppToast::show(this, unavailable);
        co_return;
    }
    // The dialog stays open beneath the page, with its conversation, until the page is closed. A transparent
    // route (a dialog host) leaves it in sight under its own dialog; a full page in the main window covers it,
    // and as a window of its own above the main window it can only be out of sight by stepping aside meanwhile.
    const bool covered = route->isOpaque();
    if (covered)
        hide();
    // The route may be destroyed while its result is awaited, so it is held by a guarded pointer.
    // isOpaque() was read before that for the same reason.
    const QPointer<AppRoute> opened(route);
    co_await AppNavigator::resultOf(opened);
    // Brought back only if this method hid it and it was not closed meanwhile; otherwise a
    // finished dialog would reappear.
    if (covered && self && !m_closed)
        show();
}

// Opens the dialog without blocking and completes once it has finished. This coroutine also
// disposes of it, so a caller has nothing to delete.
QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent)
{
    // Guarded because the parent owns the dialog and may destroy it during the wait; the pointer
    // is then null and the deletion below is skipped.
    QPointer<DesktopAiAssistantDialog> dialog = new DesktopAiAssistantDialog(parent);
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
}
