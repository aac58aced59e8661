#include "features/account/presentation/account_page_kit.h"

#include "core/auth/account_input_rules.h"
#include "core/auth/sms_countdown.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_tip_line.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/auth/data/auth_service.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
namespace account_page_kit {

QString literal(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

} // namespace account_page_kit
} // namespace

QLabel *accountIcon(const QString &name, int size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("accountIcon_") + name);
    label->setPixmap(appIcon(name, color).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

QWidget *accountCard(const QString &title, QWidget *body, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("accountCard"));
    card->setStyleSheet(QStringLiteral("#accountCard { background: #FFFFFF; border-radius: 14px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    if (!title.isEmpty()) {
        auto *heading = new Text(title, card);
        heading->setObjectName(QStringLiteral("accountCardTitle"));
        heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: #1F2329;"));
        layout->addWidget(heading);
    }
    if (body)
        layout->addWidget(body);
    return card;
}

QWidget *accountBulletCard(const QString &title, const QStringList &lines, const QString &bulletColor,
                           const QString &titleColor, QWidget *parent)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const QString &line : lines) {
        auto *row = new AppTipLine(line, bulletColor, body);
        row->bullet()->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 800;").arg(bulletColor));
        row->label()->setStyleSheet(QStringLiteral("color: #4E5969; font-size: 13px;"));
        layout->addWidget(row);
    }
    QWidget *card = accountCard(title, body, parent);
    if (auto *heading = card->findChild<Text *>(QStringLiteral("accountCardTitle")))
        heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; color: %1;").arg(titleColor));
    return card;
}

AccountCheckRow::AccountCheckRow(const QString &label, bool lastRow, QWidget *parent)
    : QWidget(parent)
    , m_box(new QLabel(this))
    , m_label(new Text(label, this))
{
    setObjectName(QStringLiteral("accountCheckRow"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(10);
    m_box->setFixedSize(20, 20);
    m_box->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("font-size: 13px; color: #1F2329;"));
    layout->addWidget(m_box, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);
    if (!lastRow)
        setStyleSheet(QStringLiteral("#accountCheckRow { border-bottom: 1px solid #EEF0F3; }"));
    setChecked(false);
}

void AccountCheckRow::setChecked(bool checked)
{
    m_checked = checked;
    m_box->setPixmap(checked ? appIcon(QStringLiteral("check"), Qt::white).pixmap(14, 14) : QPixmap());
    m_box->setStyleSheet(checked ? QStringLiteral("background: #F53F3F; color: white; border-radius: 4px;"
                                                  " font-weight: 800;")
                                 : QStringLiteral("background: white; border: 1.5px solid #C9CDD4; border-radius: 4px;"));
}

QString AccountCheckRow::label() const
{
    return m_label->sourceText();
}

void AccountCheckRow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (isEnabled())
        Q_EMIT toggled();
}

void closeAccountPage(QWidget *page, const std::function<void()> &closeHost, const QVariant &result)
{
    if (closeHost) {
        closeHost();
        return;
    }
    AppNavigator *navigator = AppNavigator::of(page);
    if (!navigator)
        return;
    for (AppRoute *route : navigator->routes()) {
        if (route->page() && (route->page() == page || route->page()->isAncestorOf(page))) {
            navigator->closeRoute(route, result);
            return;
        }
    }
}

DangerSmsBlock::DangerSmsBlock(const QString &note, std::function<QString()> purpose, QWidget *parent,
                               int countdownTickMs)
    : QWidget(parent)
    , m_purpose(std::move(purpose))
    , m_auth(std::make_unique<AuthService>())
    , m_countdown(new SmsCountdown(this, countdownTickMs))
    , m_label(new QLabel(this))
    , m_code(new QLineEdit(this))
    , m_send(new QPushButton(this))
{
    setObjectName(QStringLiteral("dangerSmsBlock"));
    m_label->setObjectName(QStringLiteral("dangerSmsLabel"));
    m_label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: #1F2329;"));
    m_code->setObjectName(QStringLiteral("dangerSmsCode"));
    m_code->setMaxLength(6);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_code));
    m_code->setPlaceholderText(QStringLiteral("请输入6位验证码"));
    m_code->setMinimumHeight(38);
    m_code->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 14px; }"));
    m_send->setObjectName(QStringLiteral("dangerSmsSend"));
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setMinimumWidth(96);
    m_send->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #165DFF; font-weight: 600; }"
                                         " QPushButton:disabled { color: #A9AEB8; }"));

    auto *row = new QFrame(this);
    row->setObjectName(QStringLiteral("dangerSmsRow"));
    row->setStyleSheet(QStringLiteral("#dangerSmsRow { background: #F7F8FA; border-radius: 10px; }"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(12, 2, 6, 2);
    auto *divider = new QFrame(row);
    divider->setFixedSize(1, 20);
    divider->setStyleSheet(QStringLiteral("background: #E5E6EB;"));
    rowLayout->addWidget(m_code, 1);
    rowLayout->addWidget(divider);
    rowLayout->addWidget(m_send);

    auto *noteText = new Text(note, this);
    noteText->setObjectName(QStringLiteral("dangerSmsNote"));
    noteText->setWordWrap(true);
    noteText->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_label);
    layout->addWidget(row);
    layout->addWidget(noteText);

    connect(m_code, &QLineEdit::textChanged, this, &DangerSmsBlock::codeChanged);
    connect(m_send, &QPushButton::clicked, this, [this] { startDetached(send(), QStringLiteral("danger sms")); });
    connect(m_countdown, &SmsCountdown::changed, this, &DangerSmsBlock::refresh);
    new AppScopeBinding(this, [this] { refresh(); });
    refreshPhone();
}

DangerSmsBlock::~DangerSmsBlock() = default;

QString DangerSmsBlock::code() const
{
    return m_code->text().trimmed();
}

bool DangerSmsBlock::smsOk() const
{
    return isSixDigitSmsCode(code());
}

void DangerSmsBlock::clearCode()
{
    m_code->clear();
}

void DangerSmsBlock::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    refresh();
}

void DangerSmsBlock::refreshPhone()
{
    const json::object user = AppStorage::userInfo().value_or(json::object());
    const json::value *phone = user.if_contains("phone");
    if (!phone || phone->is_null())
        phone = user.if_contains("mobile");
    m_phone = valueText(phone).trimmed();
    m_maskedPhone = isAccountPhone(m_phone) && m_phone.size() == 11
                        ? m_phone.left(3) + QStringLiteral("****") + m_phone.right(4)
                        : QString();
    refresh();
}

void DangerSmsBlock::refresh()
{
    using account_page_kit::literal;
    m_label->setText(m_maskedPhone.isEmpty() ? literal(this, QStringLiteral("短信验证码（发送至绑定手机号）"))
                                             : AppScope::t(this, QStringLiteral("sentence.smsCodeSentTo"),
                                                           QStringLiteral("短信验证码（发送至 {phone}）"),
                                                           {{QStringLiteral("phone"), m_maskedPhone}}));
    m_code->setEnabled(!m_submitting);
    m_code->setPlaceholderText(account_page_kit::literal(this, QStringLiteral("请输入6位验证码")));
    const int remaining = m_countdown->remaining();
    m_send->setEnabled(!m_submitting && !m_sending && remaining < 1);
    if (m_sending)
        m_send->setText(QStringLiteral("…"));
    else if (remaining < 1)
        m_send->setText(account_page_kit::literal(this, QStringLiteral("获取验证码")));
    else
        m_send->setText(AppScope::t(this, QStringLiteral("sentence.secondsLeftSpaced"), QStringLiteral("{count} 秒"),
                                    {{QStringLiteral("count"), QString::number(remaining)}}));
}

QCoro::Task<void> DangerSmsBlock::send()
{
    if (m_submitting || m_sending || m_countdown->remaining() >= 1)
        co_return;
    refreshPhone();
    // The phone rule of the danger operations: exactly eleven digits, "1" then 3 to 9.
    if (!isAccountPhone(m_phone) || m_phone.size() != 11) {
        AppToast::show(this, account_page_kit::literal(this, QStringLiteral("当前账号未绑定有效手机号")));
        co_return;
    }
    QPointer<DangerSmsBlock> self(this);
    m_sending = true;
    refresh();
    const QString purpose = m_purpose ? m_purpose() : QString();
    std::exception_ptr error;
    json::object reply;
    try {
        reply = co_await m_auth->sendSmsCode(m_phone, purpose);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        AppToast::show(this, userFacingActionErrorMessage(error, QStringLiteral("发送验证码")));
    } else {
        const json::value *success = reply.if_contains("success");
        const bool ok = success && ((success->is_bool() && success->get_bool())
                                    || (success->is_number() && success->to_number<double>() == 1));
        const json::value *message = reply.if_contains("message");
        const QString text = message && !message->is_null() ? valueText(*message)
                                                            : (ok ? QStringLiteral("验证码已发送")
                                                                  : QStringLiteral("发送失败"));
        AppToast::show(this, account_page_kit::literal(this, text));
        if (ok) {
            QString masked;
            if (const json::value *value = reply.if_contains("masked_phone"); value && !value->is_null())
                masked = valueText(*value).trimmed();
            else if (const json::object *data = reply.contains("data") ? reply.at("data").if_object() : nullptr)
                masked = valueText(data->if_contains("masked_phone")).trimmed();
            if (!masked.isEmpty())
                m_maskedPhone = masked;
            m_countdown->start();
        }
    }
    m_sending = false;
    refresh();
}
