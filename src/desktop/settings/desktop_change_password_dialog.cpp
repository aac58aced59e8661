/*
 * Runs a password change in a dialog: the user requests an SMS code for a phone number, enters it
 * with a new password twice, and submits. The form widget holds all the state, and its two
 * coroutines, one for the code and one for the change, share the phone field, the error line and
 * the account type. Either request can find that the number has several accounts; the user then
 * picks one and the same step runs again with that choice. Since the dialog can close during a
 * wait, the coroutines check that the form still exists before touching it again.
 */
#include "desktop/settings/desktop_change_password_dialog.h"

#include "core/scope/app_scope.h"
#include "core/auth/account_input_rules.h"
#include "core/auth/sms_countdown.h"
#include "core/network/api_exception.h"
#include "core/storage/app_storage.h"
#include "core/widgets/app_toast.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/auth/account_type_chooser.h"
#include "desktop/auth/reset_sms_request.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/settings_dialog_support.h"
#include "desktop/widgets/desktop_paint.h"
#include "features/auth/data/auth_service.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Seconds the send button stays locked after a code was sent.
constexpr int kSmsLockSeconds = 60;

QSize changePasswordSizeRule(const QSize &window, int)
{
    // Each side is capped separately: a 480 x 600 window gives 440 x 500.
    return {qMin(460, window.width() - 40), qMin(500, window.height() - 36)};
}

// Reduces the stored user type to the two values used here: "staff" stays, while "boss", "user"
// and "owner" all become "user". Anything else gives an empty string, meaning the type isn't
// known.
QString storedAccountType()
{
    const QString type = storedUserTypeText();
    if (type == QLatin1String("staff"))
        return QStringLiteral("staff");
    if (type == QLatin1String("boss") || type == QLatin1String("user") || type == QLatin1String("owner"))
        return QStringLiteral("user");
    return {};
}

// Returns the first of the three stored fields that passes isAccountPhone. A malformed "phone"
// does not stop the search, so a valid "mobile" is still found. Without stored user info or a
// valid number the result is empty, and the constructor leaves the phone field editable.
QString boundPhone()
{
    const boost::json::object user = AppStorage::userInfo().value_or(boost::json::object());
    for (std::string_view key : {"phone", "mobile", "tel"}) {
        const QString phone = ecmaTrim(valueText(user.if_contains(key)));
        if (isAccountPhone(phone))
            return phone;
    }
    return {};
}

// The backend's own sentence, or `fallback` when the reply has none: a refusal without a usable message must
// still say that something failed.
bool payloadAsksAccountType(const ApiException &error)
{
    // A payload that isn't a JSON object cannot carry the request for an account type, and
    // as_object() would throw on it, so the kind is tested first.
    const boost::json::value payload = error.payload();
    return payload.is_object() && requiresAccountType(payload.as_object());
}

// The form inside the dialog. m_sending and m_submitting each block a second run of their own
// request and drive the button states through refresh(), which has to be called after either one
// changes.
class ChangePasswordBody : public QWidget
{
public:
    ChangePasswordBody(QDialog *dialog, DesktopChangePasswordOptions options)
        : QWidget(dialog)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("changePasswordBody"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        m_error = new Text(this);
        m_error->setObjectName(QStringLiteral("changePasswordError"));
        m_error->setWordWrap(true);
        m_error->setStyleSheet(QStringLiteral("background: #FDECEC; color: #C92A2A; border-radius: 8px; padding: 8px;"));
        m_error->hide();
        layout->addWidget(m_error);

        m_phone = field(QStringLiteral("changePasswordPhone"), QStringLiteral("账号绑定的手机号"));
        // The pattern accepts an empty or partial number so that typing is possible; it only keeps
        // out non-digits and a twelfth digit. Whether the number is complete is checked when a
        // code is requested or the form is submitted.
        m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), m_phone));
        layout->addWidget(m_phone);
        auto *codeRow = new QHBoxLayout;
        m_code = field(QStringLiteral("changePasswordCode"), QStringLiteral("短信验证码"));
        m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_code));
        codeRow->addWidget(m_code, 1);
        m_send = new QPushButton(this);
        m_send->setObjectName(QStringLiteral("changePasswordSend"));
        m_send->setMinimumSize(110, 40);
        codeRow->addWidget(m_send);
        layout->addLayout(codeRow);
        m_newPassword = field(QStringLiteral("changePasswordNew"), QStringLiteral("新密码（至少6位）"));
        addEyeToggle(m_newPassword);
        layout->addWidget(m_newPassword);
        m_confirm = field(QStringLiteral("changePasswordConfirm"), QStringLiteral("确认新密码"));
        addEyeToggle(m_confirm);
        layout->addWidget(m_confirm);
        m_submit = new QPushButton(this);
        m_submit->setObjectName(QStringLiteral("changePasswordSubmit"));
        m_submit->setFixedHeight(46);
        m_submit->setStyleSheet(QStringLiteral("QPushButton { background: #FFE34D; border-radius: 12px; font-weight: 700; }"));
        layout->addWidget(m_submit);
        layout->addStretch(1);

        const QString phone = boundPhone();
        // A known bound number is filled in and locked, so the code goes to that number; otherwise
        // the user types one.
        if (!phone.isEmpty()) {
            m_phone->setText(phone);
            m_phone->setReadOnly(true);
            m_phone->setEnabled(false);
        }
        m_accountType = storedAccountType();

        m_countdown = new SmsCountdown(this, options.countdownTickMs);
        m_countdown->setObjectName(QStringLiteral("changePasswordSmsCountdown"));
        connect(m_countdown, &SmsCountdown::changed, this, [this] { refresh(); });
        // textEdited fires for the user's edits only, not for setText. The account type belonged
        // to the previous number, so a changed number must drop it, or the next request would
        // carry the wrong type.
        connect(m_phone, &QLineEdit::textEdited, this, [this] {
            m_accountType.clear();
            setError({});
        });
        for (QLineEdit *edit : {m_code, m_newPassword, m_confirm})
            connect(edit, &QLineEdit::textEdited, this, [this] { setError({}); });
        connect(m_send, &QPushButton::clicked, this, [this] { startDetached(sendSms(), "change password sms"); });
        connect(m_submit, &QPushButton::clicked, this, [this] { startDetached(submit(), "change password"); });
        connect(m_confirm, &QLineEdit::returnPressed, this, [this] { startDetached(submit(), "change password"); });
        // Has to come after the countdown and both buttons are created, because refresh() reads
        // all three.
        refresh();
    }

private:
    QLineEdit *field(const QString &name, const QString &hint)
    {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setPlaceholderText(AppScope::literal(this, hint));
        edit->setMinimumHeight(40);
        return edit;
    }

    // Hidden text with an eye at the end that shows or hides it again; each field has its own.
    static void addEyeToggle(QLineEdit *edit)
    {
        edit->setEchoMode(QLineEdit::Password);
        QAction *eye = edit->addAction(desktopIcon(DesktopIcon::eyeOff, QColor(0x9C, 0xA3, 0xAF)),
                                       QLineEdit::TrailingPosition);
        eye->setObjectName(edit->objectName() + QStringLiteral("Eye"));
        // The line edit owns the action and is also the connection's context, so both captured
        // pointers are valid whenever this runs. The echo mode itself is the state: the handler
        // reads it before switching and picks the icon for the new mode.
        QObject::connect(eye, &QAction::triggered, edit, [edit, eye] {
            const bool hidden = edit->echoMode() == QLineEdit::Password;
            edit->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
            eye->setIcon(desktopIcon(hidden ? DesktopIcon::eye : DesktopIcon::eyeOff, QColor(0x9C, 0xA3, 0xAF)));
        });
    }

    void refresh()
    {
        // A request in flight takes precedence over the countdown in the label: first the
        // ellipsis, then the seconds left, then the normal caption. Either condition alone keeps
        // the button disabled.
        m_send->setEnabled(!m_countdown->isRunning() && !m_sending);
        m_send->setText(m_sending         ? QStringLiteral("…")
                        : m_countdown->isRunning() ? AppScope::t(this, QStringLiteral("sentence.secondsLeft"), QStringLiteral("{count}秒"),
                                                                 {{QStringLiteral("count"), QString::number(m_countdown->remaining())}})
                                           : AppScope::literal(this, QStringLiteral("获取验证码")));
        m_submit->setEnabled(!m_submitting);
        m_submit->setText(AppScope::literal(this, m_submitting ? QStringLiteral("提交中...") : QStringLiteral("确认修改")));
    }

    // Text that is blank after trimming hides the line, so setError({}) is how the other methods
    // clear it.
    void setError(const QString &text)
    {
        const QString trimmed = ecmaTrim(text);
        m_error->setText(trimmed);
        m_error->setVisible(!trimmed.isEmpty());
    }

    // Both callers treat an empty result as no choice made and stop without an error.
    QCoro::Task<QString> chooseAccountType()
    {
        co_return co_await askAccountType(m_dialog, QStringLiteral("该手机号同时绑定多个账号，请选择要修改密码的账号"));
    }

    QCoro::Task<void> sendSms()
    {
        const QString phone = ecmaTrim(m_phone->text());
        if (!isAccountPhone(phone)) {
            setError(QStringLiteral("请输入正确的手机号"));
            co_return;
        }
        co_await requestSms(phone, m_accountType);
    }

    // Sends the code and, if the reply asks for an account type, calls itself again with the
    // chosen one. The strings are taken by value because they must survive the waits, and the
    // retry uses the same number as the first attempt, whatever the field holds by then.
    QCoro::Task<void> requestSms(QString phone, QString accountType)
    {
        if (m_sending)
            co_return;
        QPointer<ChangePasswordBody> self(this);
        m_sending = true;
        setError({});
        refresh();
        const ResetSmsOutcome outcome = co_await requestResetSms(m_auth, phone, accountType);
        if (!self)
            co_return;
        // Cleared before the outcome is handled: the repeated call below would otherwise return at
        // its own m_sending check, and a failed request would leave the button disabled.
        m_sending = false;
        refresh();
        switch (outcome.kind) {
        case ResetSmsOutcome::Kind::failed:
        case ResetSmsOutcome::Kind::refused:
            setError(outcome.message);
            co_return;
        case ResetSmsOutcome::Kind::askAccountType: {
            const QString chosen = co_await chooseAccountType();
            if (!self || chosen.isEmpty())
                co_return;
            m_accountType = chosen;
            co_await requestSms(phone, chosen);
            co_return;
        }
        case ResetSmsOutcome::Kind::sent:
            break;
        }
        // Kept for submit(), so the password change names the same account type as the code
        // request did.
        m_accountType = outcome.accountType;
        AppToast::show(this, AppScope::literal(this, outcome.message));
        // Reached only when a code was sent; after a failure or a cancelled choice the user can
        // try again at once.
        m_countdown->start(kSmsLockSeconds);
    }

    // Checks the input, sends the change and sorts the result into four cases: an account type is
    // needed, the request failed, the reply doesn't confirm success, or the password was changed.
    // Only the last one closes the dialog; the others leave the entries in place for another try.
    QCoro::Task<void> submit()
    {
        if (m_submitting)
            co_return;
        const QString phone = ecmaTrim(m_phone->text());
        const QString code = ecmaTrim(m_code->text());
        // The sign-in trims what it is given; a password kept with a blank at either end could never be used.
        const QString newPassword = normalizeAccountPassword(m_newPassword->text());
        const QString confirm = normalizeAccountPassword(m_confirm->text());
        const QString problem = passwordResetProblem(phone, code, newPassword, confirm);
        if (!problem.isEmpty()) {
            setError(problem);
            co_return;
        }
        QPointer<ChangePasswordBody> self(this);
        m_submitting = true;
        setError({});
        refresh();
        // co_await is not allowed inside a catch handler, so the handlers only record what
        // happened. The chooser and the error text follow after the try block, once the form is
        // known to exist.
        bool askType = false;
        std::exception_ptr failure;
        boost::json::object reply;
        try {
            reply = co_await m_auth.resetPassword(phone, code, newPassword, confirm, m_accountType);
        } catch (const ApiException &error) {
            if (payloadAsksAccountType(error))
                askType = true;
            else
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (askType) {
            // m_submitting stays true while the chooser is open, so Enter or the button can't
            // start a second submission behind it. It has to be false before submit() is called
            // again, or that call would return at once.
            const QString chosen = co_await chooseAccountType();
            if (!self)
                co_return;
            m_submitting = false;
            refresh();
            if (chosen.isEmpty())
                co_return;
            m_accountType = chosen;
            co_await submit();
            co_return;
        }
        m_submitting = false;
        refresh();
        if (failure) {
            setError(userFacingActionErrorMessage(failure, QStringLiteral("修改密码")));
            co_return;
        }
        // A reply that arrives without an exception still counts as a failure unless it states
        // success explicitly.
        if (!isExplicitSuccess(reply)) {
            setError(replyMessageOr(reply, QStringLiteral("修改失败")));
            co_return;
        }
        AppToast::show(m_dialog, AppScope::literal(this, QStringLiteral("密码已修改成功")));
        if (m_dialog)
            m_dialog->accept();
    }

    QPointer<QDialog> m_dialog;
    AuthService m_auth;
    Text *m_error = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirm = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_submit = nullptr;
    SmsCountdown *m_countdown = nullptr;
    // Sent with both requests; empty while unknown. It starts from the stored user type, is
    // replaced by a choice or by the outcome of a sent code, and is cleared when the number is
    // edited.
    QString m_accountType;
    bool m_sending = false;
    bool m_submitting = false;
};

} // namespace

QCoro::Task<void> showDesktopChangePasswordDialog(QWidget *parent, DesktopChangePasswordOptions options)
{
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(
        parent, QStringLiteral("修改密码"), QStringLiteral("验证绑定手机号后设置新密码"), &changePasswordSizeRule);
    dialog->setObjectName(QStringLiteral("desktopChangePasswordDialog"));
    dialog->bodyLayout()->addWidget(new ChangePasswordBody(dialog, options));
    // Runs after the body is added, so the form's buttons are already in the dialog. Qt makes push
    // buttons in a dialog auto-default, which lets Enter press one of them in addition to the
    // confirm field's own returnPressed handler.
    clearDefaultButtons(dialog);
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
}
