/*
 * Takes one typed identifier through check, request and result. The button and the Enter key both
 * start query, which classifies the text with checkWarrantyIdentifier, posts it and hands the
 * reply to showWarrantyResultDialog. The m_querying flag admits one request at a time and is
 * cleared before the result dialog opens. Since the coroutines outlive the events that start them,
 * they hold guarded pointers across their waits.
 */
#include "desktop/workshop/desktop_warranty_workbench.h"

#include "core/network/api_client.h"
#include "core/recognition/local_text_recognition.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/widgets/literal_texts.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/workshop/workshop_tools_overlay.h"
#include "features/imei/presentation/warranty_query_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace json = boost::json;

namespace {
namespace desktop_warranty_workbench {

// Keeps a margin around the dialog in small windows: a 1280 x 800 window gives the full 720 x 760,
// while 700 x 600 gives 660 x 564.
QSize resultSize(const QSize &window, int)
{
    return QSize(qMin(720, window.width() - 40), qMin(760, window.height() - 36));
}

} // namespace desktop_warranty_workbench
} // namespace

// Exactly one half of the result is filled: an identifier with an empty problem, or no identifier
// with a sentence to show.
WarrantyIdentifierCheck checkWarrantyIdentifier(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {std::nullopt, QStringLiteral("请输入IMEI或序列号")};
    // Only exactly fifteen ASCII digits count as an IMEI; fourteen or sixteen digits fall through
    // to the serial branch.
    static const QRegularExpression fifteenDigits(QStringLiteral("^[0-9]{15}$"));
    if (fifteenDigits.match(text).hasMatch()) {
        // A failed check ends here and does not fall back to a serial query, so a mistyped IMEI is
        // reported to the user.
        if (!LocalTextRecognition::isValidImei(text))
            return {std::nullopt, QStringLiteral("IMEI校验失败，请检查输入")};
        return {WarrantyIdentifier{text, QStringLiteral("imei")}, QString()};
    }
    const QString serial = LocalTextRecognition::normalizeSerialIdentifierInput(text);
    // If normalizing leaves nothing, the trimmed text is sent as typed, so the identifier is never
    // empty.
    return {WarrantyIdentifier{serial.isEmpty() ? text : serial, QStringLiteral("serial")}, QString()};
}

DesktopWarrantyWorkbench::DesktopWarrantyWorkbench(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopWarrantyWorkbench"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_field = new QLineEdit(form);
    m_field->setObjectName(QStringLiteral("warrantyIdentifier"));
    m_field->setMinimumHeight(42);
    m_field->setMaxLength(40);
    desktopFieldDecoration(m_field, QStringLiteral("输入15位IMEI或设备序列号"));
    auto *literals = new LiteralTexts(this);
    literals->addPlaceholder(m_field, QStringLiteral("输入15位IMEI或设备序列号"));
    // The page is built before the shell places it under the scope.
    new AppScopeBinding(this, [literals] { literals->bind(); });
    literals->bind();
    row->addWidget(m_field, 1);
    m_submit = new DesktopPrimaryButton(QStringLiteral("查询"), appIcon(QStringLiteral("security")), form);
    m_submit->setObjectName(QStringLiteral("warrantySubmit"));
    row->addWidget(m_submit);
    column->addLayout(row);
    auto *hint = new Text(QStringLiteral("15位数字按IMEI查询并校验，其余按序列号查询"), form);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
    column->addWidget(hint);
    auto *panel = new DesktopPanel(QStringLiteral("IMEI / 序列号"), form);

    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->addWidget(panel);
    bodyColumn->addStretch(1);
    workshopToolFrame(this, QStringLiteral("保修查询"), QStringLiteral("查询设备的保修与激活状态"), std::move(onClose), body);

    QPointer<DesktopWarrantyWorkbench> self(this);
    // Shared by both signals, so a click and the Enter key pass through the same checks in query.
    const auto run = [self] {
        if (self)
            startDetached(self->query(), QStringLiteral("warranty query"));
    };
    connect(m_submit, &QPushButton::clicked, this, run);
    connect(m_field, &QLineEdit::returnPressed, this, run);
}

// Hides QObject::tr inside this class: the Chinese sentence itself is what gets looked up, through
// the scope this widget sits in.
QString DesktopWarrantyWorkbench::tr(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

QCoro::Task<void> DesktopWarrantyWorkbench::query()
{
    QPointer<DesktopWarrantyWorkbench> self(this);
    // Disabling the button does not stop the Enter key in the field, so this flag is what blocks a
    // second request. This return emits no queryFinished, because the running query will emit its
    // own.
    if (m_querying)
        co_return;
    const WarrantyIdentifierCheck check = checkWarrantyIdentifier(m_field->text());
    if (!check.identifier) {
        AppToast::show(this, tr(check.problem), 2000);
        // Also emitted when nothing was sent, so a listener sees an end for rejected input too.
        Q_EMIT queryFinished();
        co_return;
    }
    // Kept for the whole query: the field stays editable during the request, and the dialog must
    // show what was asked, not what is typed by then.
    const WarrantyIdentifier identifier = *check.identifier;
    m_querying = true;
    m_submit->setEnabled(false);
    // Stays empty when the request throws, which is how the code after the catch knows to open no
    // dialog.
    std::optional<json::object> reply;
    try {
        ApiPostOptions options;
        options.body["identifier"] = toJsonString(identifier.identifier);
        options.body["type"] = toJsonString(identifier.type);
        reply = co_await ApiClient::instance().post(QStringLiteral("/api/warranty/query.php"), options);
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("查询")), 2000);
    }
    // After the wait the widget may be gone, so nothing below may run without this test.
    if (!self)
        co_return;
    // The state is reset before the signal, so a slot on queryFinished already finds isQuerying
    // false. The signal marks the end of the request, not the closing of the dialog.
    m_querying = false;
    m_submit->setEnabled(true);
    Q_EMIT queryFinished();
    if (reply)
        co_await showWarrantyResultDialog(this, *reply, identifier.identifier);
}

// The result and the identifier are taken by value, so the coroutine has its own copies for as
// long as the dialog is open.
QCoro::Task<void> showWarrantyResultDialog(QWidget *parent, json::object result, QString identifier)
{
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, AppScope::literal(parent, QStringLiteral("保修查询")), identifier,
                                 desktop_warranty_workbench::resultSize);
    dialog->setObjectName(QStringLiteral("warrantyResultDialog"));
    // The dialog deletes itself after closing, so no caller owns it or has to clean it up.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *page = new WarrantyQueryResultPage(std::move(result), QString(), identifier, dialog->card());
    dialog->bodyLayout()->addWidget(page, 1);
    // Set up before the dialog opens, so that its closing cannot be missed. Opening does not
    // block; the await below does the waiting.
    DialogFinished finished(dialog.data());
    dialog->open();
    co_await finished;
}
