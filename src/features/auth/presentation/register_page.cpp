#include "features/auth/presentation/register_page.h"

#include "core/auth/account_input_rules.h"
#include "core/auth/sms_countdown.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/auth_page_background.h"
#include "core/widgets/i18n_text.h"
#include "features/auth/data/auth_service.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace register_page {

QString lit(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

const QString kFieldStyle = QStringLiteral(
    "QLineEdit { background: #FAFAFA; border: 1px solid #EFEFEF; border-radius: 12px; padding: 0 12px;"
    " min-height: 46px; font-size: 14px; } QLineEdit:focus { border-color: #FFD100; }");

} // namespace register_page
} // namespace

RegisterPage::RegisterPage(AuthService *authService, QWidget *parent, int countdownTickMs)
    : QWidget(parent)
    , m_ownAuth(authService ? nullptr : std::make_unique<AuthService>())
    , m_auth(authService ? authService : m_ownAuth.get())
    , m_countdown(new SmsCountdown(this, countdownTickMs))
{
    using namespace register_page;
    setObjectName(QStringLiteral("registerPage"));
    auto *title = new Text(QStringLiteral("注册"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumWidth(280); // room for the title in every language
    auto *bar = new AuthPageNavBar(title);
    connect(bar, &AuthPageNavBar::backRequested, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this); navigator && navigator->canPop())
            navigator->pop();
    });

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("registerForm"));
    form->setMaximumWidth(460);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(36, 8, 36, 16);
    layout->setSpacing(12);
    auto *logo = new QLabel(form);
    logo->setPixmap(QIcon(QStringLiteral(":/assets/images/icon.png")).pixmap(90, 90));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto *welcome = new Text(QStringLiteral("欢迎加入，开启数字化管理新体验"), form);
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    layout->addWidget(welcome);

    m_store = field(QStringLiteral("registerStore"), QStringLiteral("例如：诚信手机店"), QStringLiteral("store"));
    m_store->setMaxLength(100);
    m_owner = field(QStringLiteral("registerOwner"), QStringLiteral("请输入店主姓名或称呼"), QStringLiteral("profile"));
    m_phone = field(QStringLiteral("registerPhone"), QStringLiteral("请输入手机号"), QStringLiteral("phone"));
    m_phone->setMaxLength(11);
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), m_phone));
    layout->addWidget(m_store);
    layout->addWidget(m_owner);
    layout->addWidget(m_phone);

    auto *codeRow = new QWidget(form);
    codeRow->setObjectName(QStringLiteral("registerCodeRow"));
    codeRow->setAttribute(Qt::WA_StyledBackground);
    codeRow->setFixedHeight(52);
    codeRow->setStyleSheet(QStringLiteral("#registerCodeRow { background: #FAFAFA; border: 1px solid #EFEFEF;"
                                          " border-radius: 12px; }"));
    auto *codeLayout = new QHBoxLayout(codeRow);
    codeLayout->setContentsMargins(0, 0, 6, 0);
    m_code = field(QStringLiteral("registerCode"), QStringLiteral("请输入6位验证码"), QStringLiteral("mail"));
    m_code->setMaxLength(6);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_code));
    m_code->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0 12px;"
                                         " font-size: 14px; }"));
    auto *divider = new QLabel(codeRow);
    divider->setFixedSize(1, 22);
    divider->setStyleSheet(QStringLiteral("background: #E5E6EB;"));
    m_send = new QPushButton(codeRow);
    m_send->setObjectName(QStringLiteral("registerSendCode"));
    m_send->setMinimumWidth(112);
    m_send->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #D48806; font-weight: 600; }"
                                         " QPushButton:disabled { color: #A9AEB8; }"));
    codeLayout->addWidget(m_code, 1);
    codeLayout->addWidget(divider);
    codeLayout->addWidget(m_send);
    layout->addWidget(codeRow);
    auto *note = new Text(QStringLiteral("手机号仅用于注册账号和安全验证"), form);
    note->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    layout->addWidget(note);

    m_password = field(QStringLiteral("registerPassword"), QStringLiteral("请输入密码（至少6位）"), QStringLiteral("lock"));
    m_confirm = field(QStringLiteral("registerConfirm"), QStringLiteral("请再次输入密码"), QStringLiteral("lock"));
    for (auto [edit, eye] : {std::pair{m_password, &m_passwordEye}, std::pair{m_confirm, &m_confirmEye}}) {
        edit->setEchoMode(QLineEdit::Password);
        *eye = edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        connect(*eye, &QAction::triggered, this, [this, edit = edit] {
            edit->setEchoMode(edit->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
            refresh();
        });
        layout->addWidget(edit);
    }

    m_submit = new QPushButton(form);
    m_submit->setObjectName(QStringLiteral("registerSubmit"));
    m_submit->setMinimumHeight(48);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: #FFD100; color: #1F2329; border-radius: 24px;"
                                           " font-size: 16px; font-weight: 700; } QPushButton:disabled"
                                           " { background: #FFE99A; }"));
    layout->addWidget(m_submit);
    m_login = new QPushButton(form);
    m_login->setObjectName(QStringLiteral("registerToLogin"));
    m_login->setFlat(true);
    m_login->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #4E5969; }"));
    layout->addWidget(m_login, 0, Qt::AlignCenter);
    auto *legalHead = new Text(QStringLiteral("注册前请阅读"), form);
    legalHead->setAlignment(Qt::AlignCenter);
    legalHead->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    layout->addWidget(legalHead);
    auto *legal = new QHBoxLayout;
    legal->addStretch(1);
    const auto legalLink = [this, form](const QString &text, const QString &route, const QString &name) {
        auto *link = new QPushButton(form);
        link->setObjectName(name);
        link->setFlat(true);
        link->setProperty("chinese", text);
        link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #D48806; font-size: 12px; }"));
        connect(link, &QPushButton::clicked, this, [this, route] {
            if (AppNavigator *navigator = AppNavigator::of(this))
                navigator->pushNamed(route);
        });
        return link;
    };
    legal->addWidget(legalLink(QStringLiteral("《用户协议》"), QStringLiteral("/pkg-account/user-agreement/user-agreement"),
                               QStringLiteral("registerAgreement")));
    auto *andText = new Text(QStringLiteral("和"), form);
    andText->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    legal->addWidget(andText);
    legal->addWidget(legalLink(QStringLiteral("《隐私政策》"), QStringLiteral("/pkg-account/privacy-policy/privacy-policy"),
                               QStringLiteral("registerPrivacy")));
    legal->addStretch(1);
    layout->addLayout(legal);
    layout->addStretch(1);

    auto *centre = new QWidget;
    auto *centreLayout = new QHBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->addStretch(1);
    centreLayout->addWidget(form, 100);
    centreLayout->addStretch(1);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(bar);
    columnLayout->addWidget(centre, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthPageBackground(column, this));

    connect(m_send, &QPushButton::clicked, this, [this] { startDetached(sendSms(), QStringLiteral("register sms")); });
    connect(m_submit, &QPushButton::clicked, this, [this] { startDetached(submit(), QStringLiteral("register")); });
    connect(m_login, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pushReplacementNamed(QStringLiteral("/pages/login/login"));
    });
    connect(m_countdown, &SmsCountdown::changed, this, &RegisterPage::refresh);
    new AppScopeBinding(this, [this] { refresh(); });
    refresh();
}

RegisterPage::~RegisterPage() = default;

QLineEdit *RegisterPage::field(const QString &name, const QString &hint, const QString &icon)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setProperty("hint", hint);
    edit->setStyleSheet(register_page::kFieldStyle);
    auto *prefix = new QLabel(edit);
    prefix->setPixmap(appIcon(icon, QColor(0xFF, 0xB4, 0x00)).pixmap(20, 20));
    prefix->setStyleSheet(QStringLiteral("background: transparent;"));
    edit->setTextMargins(28, 0, 0, 0);
    prefix->setGeometry(12, 13, 20, 20);
    return edit;
}

QString RegisterPage::formProblem(const QString &phone, const QString &code, const QString &owner,
                                  const QString &store, const QString &password, const QString &confirm)
{
    if (!isAccountPhone(phone) || phone.size() != 11)
        return QStringLiteral("请输入正确的手机号");
    if (code.size() < 4)
        return QStringLiteral("请输入验证码");
    if (owner.size() < 2)
        return QStringLiteral("店主名称至少2个字符");
    if (store.size() > 100)
        return QStringLiteral("门店名称不能超过100个字符");
    if (password.size() < accountPasswordMinLength)
        return QStringLiteral("密码至少6位");
    if (confirm.isEmpty())
        return QStringLiteral("请确认密码");
    if (confirm != password)
        return QStringLiteral("两次密码输入不一致");
    return {};
}

void RegisterPage::show(const QString &message)
{
    AppToast::show(this, register_page::lit(this, message));
}

void RegisterPage::refresh()
{
    using register_page::lit;
    for (QLineEdit *edit : {m_store, m_owner, m_phone, m_code, m_password, m_confirm})
        edit->setPlaceholderText(lit(this, edit->property("hint").toString()));
    for (auto [eye, edit] : {std::pair{m_passwordEye, m_password}, std::pair{m_confirmEye, m_confirm}}) {
        const bool hidden = edit->echoMode() == QLineEdit::Password;
        eye->setIcon(QIcon(hidden ? QStringLiteral(":/assets/images/yanjing-biyan.png")
                                  : QStringLiteral(":/assets/images/a-1_yanjing-2.png")));
        eye->setToolTip(lit(this, hidden ? QStringLiteral("显示密码") : QStringLiteral("隐藏密码")));
    }
    const int remaining = m_countdown->remaining();
    m_send->setEnabled(!m_sending && remaining < 1 && !m_submitting);
    m_send->setText(m_sending ? QStringLiteral("…")
                    : remaining >= 1 ? AppScope::t(this, QStringLiteral("sentence.secondsLeftSpaced"), QStringLiteral("{count} 秒"),
                                                   {{QStringLiteral("count"), QString::number(remaining)}})
                                     : lit(this, QStringLiteral("获取验证码")));
    m_submit->setEnabled(!m_submitting);
    m_submit->setText(m_submitting ? QStringLiteral("…") : lit(this, QStringLiteral("注册")));
    m_login->setText(lit(this, QStringLiteral("已有账号，立即登录")));
    for (QPushButton *link : findChildren<QPushButton *>()) {
        const QString chinese = link->property("chinese").toString();
        if (!chinese.isEmpty())
            link->setText(lit(this, chinese));
    }
}

QCoro::Task<void> RegisterPage::sendSms()
{
    const QString phone = m_phone->text().trimmed();
    if (!isAccountPhone(phone) || phone.size() != 11) {
        show(QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    if (m_sending || m_countdown->remaining() > 0 || m_submitting)
        co_return;
    QPointer<RegisterPage> self(this);
    m_sending = true;
    refresh();
    try {
        const json::object reply = co_await m_auth->sendSmsCode(phone, QStringLiteral("register"));
        if (self) {
            const json::value *message = reply.if_contains("message");
            show(message && !message->is_null() ? valueText(*message) : QStringLiteral("验证码已发送"));
            if (isExplicitSuccess(reply))
                m_countdown->start();
        }
    } catch (...) {
        if (self)
            show(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("发送验证码")));
    }
    if (self) {
        m_sending = false;
        refresh();
    }
}

QCoro::Task<void> RegisterPage::submit()
{
    if (m_submitting)
        co_return;
    const QString phone = m_phone->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QString owner = m_owner->text().trimmed();
    const QString store = m_store->text().trimmed();
    const QString password = normalizeAccountPassword(m_password->text());
    const QString confirm = normalizeAccountPassword(m_confirm->text());
    if (const QString problem = formProblem(phone, code, owner, store, password, confirm); !problem.isEmpty()) {
        show(problem);
        co_return;
    }
    QPointer<RegisterPage> self(this);
    m_submitting = true;
    refresh();
    const AuthResult result = co_await m_auth->registerAccount(phone, code, owner, password, confirm, store);
    if (!self)
        co_return;
    m_submitting = false;
    refresh();
    show(!result.message.isEmpty() ? result.message
                                   : (result.success ? QStringLiteral("注册成功") : QStringLiteral("注册失败")));
    if (!result.success)
        co_return;
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        co_return;
    if (!result.token.trimmed().isEmpty())
        navigator->pushNamedAndRemoveUntil(QStringLiteral("/pages/index/index"), nullptr);
    else
        navigator->pushReplacementNamed(QStringLiteral("/pages/login/login"));
}
