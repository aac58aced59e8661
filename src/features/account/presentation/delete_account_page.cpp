/*
 * Builds the page that deletes the signed-in account and carries the deletion through. The tick
 * states, the typed SMS code and the submitting flag decide whether the red button is live, and
 * one refresh step copies them to the widgets after a change. A press leads through repeated
 * checks and a last confirmation dialog to a single request, whose endpoint depends on whether the
 * account is staff. On success the local session is ended, the outcome is shown, the host is
 * closed and the login page opened. On failure the page unlocks for another attempt. Dialogs and
 * network calls are awaited, so the page is held through a guarded pointer that is tested again
 * before members are touched.
 */
#include "features/account/presentation/delete_account_page.h"

#include "core/auth/auth_session_cleanup.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/identity_rules.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/account/presentation/account_page_kit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace delete_account_page {

// Goes to the server untranslated as confirm_text. The user is not asked to type it on this page;
// the three ticks and the SMS code take that role.
const QString kPhrase = QStringLiteral("注销账号");

// Staff are told they lose access while the store's data stays with the owner; owners are told the
// business data itself goes. The flag must come from isStaffAccount(), so that the warning matches
// the request sent later.
QStringList risks(bool staff)
{
    if (staff)
        return {QStringLiteral("你的店员账号将被注销，无法再登录当前门店"),
                QStringLiteral("账号身份信息将被清除；必要工作记录可能匿名保留给店主"),
                QStringLiteral("你将失去本店库存、销售、客户等数据的访问权限"),
                QStringLiteral("如需继续工作，需由店主重新添加店员账号")};
    return {QStringLiteral("门店账号将被永久删除，无法再使用当前手机号直接恢复原账号"),
            QStringLiteral("库存、销售、记账、维修、客户、店员等经营数据将被删除"),
            QStringLiteral("推荐关系与历史经营记录将无法继续访问"),
            QStringLiteral("已分享的商品/海报链接可能失效，协作者将无法再同步本店数据")};
}

// The first value whose trimmed text is neither empty nor "null" (any case).
QString firstFilled(const QStringList &values)
{
    return firstNonEmptyText(values, EmptyTexts::blankOrNull);
}

// The page's owner may be gone when the deletion finishes; the login page is opened from the window then.
AppNavigator *navigatorNear(QWidget *page, QWidget *window)
{
    // A null page falls through to the window, and null for both gives nullptr, so the caller has
    // to test the result. Example: if the page is destroyed while the success alert is open, its
    // guarded pointer reads null and the window is asked instead.
    if (AppNavigator *navigator = page ? AppNavigator::of(page) : nullptr)
        return navigator;
    return window ? AppNavigator::of(window) : nullptr;
}

} // namespace delete_account_page
} // namespace

// Builds every widget first and only then connects signals and calls refresh(), because refresh()
// uses the rows, the SMS block and both buttons without null checks. An embedded page gets no
// title bar of its own. The tick length is only passed on to the SMS block.
DeleteAccountPage::DeleteAccountPage(bool embedded, std::function<void()> closeHost, QWidget *parent,
                                     int countdownTickMs)
    : QWidget(parent)
    , m_closeHost(std::move(closeHost))
    , m_embedded(embedded)
{
    using namespace delete_account_page;
    setObjectName(QStringLiteral("deleteAccountPage"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The id
    // selector in the sheet keeps the colour from spreading to child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#deleteAccountPage { background: #F5F6F8; }"));
    const bool staff = isStaffAccount();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!m_embedded) {
        auto *bar = new Text(QStringLiteral("注销账号"), this);
        bar->setAlignment(Qt::AlignCenter);
        bar->setMinimumHeight(48);
        bar->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; background: white;"));
        outer->addWidget(bar);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("deleteAccountContent"));
    content->setStyleSheet(QStringLiteral("#deleteAccountContent { background: #F5F6F8; }"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *header = new QWidget(content);
    header->setObjectName(QStringLiteral("deleteAccountHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#deleteAccountHeader { background: #FFECE8; border-radius: 14px; }"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 14, 16, 14);
    auto *badge = new QLabel(QStringLiteral("!"), header);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #F53F3F; color: white; border-radius: 12px; font-size: 20px;"
                                        " font-weight: 800;"));
    auto *headerTexts = new QVBoxLayout;
    auto *title = new Text(QStringLiteral("注销后不可恢复"), header);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: #CB2634;"));
    auto *subtitle = new Text(QStringLiteral("请先备份需要保留的资料。完成全部确认后才会提交注销。"), header);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: #4E5969;"));
    headerTexts->addWidget(title);
    headerTexts->addWidget(subtitle);
    headerLayout->addWidget(badge);
    headerLayout->addLayout(headerTexts, 1);
    layout->addWidget(header);

    layout->addWidget(accountBulletCard(QStringLiteral("注销将会发生"), risks(staff), QStringLiteral("#F53F3F")));
    auto *special = new Text(staff ? QStringLiteral("注销后你将退出该门店。门店主数据仍归店主所有，不会因店员注销而整店删除。")
                                   : QStringLiteral("若仅想清空部分经营数据，请先使用「清理经营数据」。注销账号比清理数据更彻底，且无法恢复。"));
    special->setWordWrap(true);
    special->setStyleSheet(QStringLiteral("font-size: 13px; color: #4E5969;"));
    layout->addWidget(accountCard(staff ? QStringLiteral("店员特别说明") : QStringLiteral("店主特别说明"), special, content));

    auto *acks = new QWidget;
    auto *ackLayout = new QVBoxLayout(acks);
    ackLayout->setContentsMargins(0, 0, 0, 0);
    ackLayout->setSpacing(0);
    // The order matters: label i belongs to m_rows[i] and m_acks[i].
    const QStringList labels = {QStringLiteral("我已备份需要保留的重要资料（如账单、客户信息等）"),
                                QStringLiteral("我已知晓注销后账号与数据不可恢复"),
                                QStringLiteral("我确认这是本人操作，并愿意承担注销后果")};
    for (int i = 0; i < 3; ++i) {
        m_rows[i] = new AccountCheckRow(labels[i], i == 2, acks);
        m_rows[i]->setObjectName(QStringLiteral("deleteAck%1").arg(i + 1));
        ackLayout->addWidget(m_rows[i]);
        // The page owns the tick state; the row only reports the click. Example: a click on the
        // second row runs with i = 1, flips m_acks[1] to true, and refresh() then sets that row
        // checked, while the submit button stays disabled until the other two ticks and the code
        // are there.
        connect(m_rows[i], &AccountCheckRow::toggled, this, [this, i] {
            m_acks[i] = !m_acks[i];
            refresh();
        });
    }
    layout->addWidget(accountCard(QStringLiteral("请逐项确认"), acks, content));

    // The SMS purpose is given as a function, so the account type is read when the block asks for
    // it and not fixed while the page is built.
    m_sms = new DangerSmsBlock(QStringLiteral("注销前需短信二次验证，验证码仅发送到当前账号手机号"),
                               [] { return isStaffAccount() ? QStringLiteral("staff_delete") : QStringLiteral("delete_account"); },
                               nullptr, countdownTickMs);
    layout->addWidget(accountCard(QStringLiteral("短信验证"), m_sms, content));

    auto *buttons = new QHBoxLayout;
    // Both buttons start without a caption; refresh() sets it, since the submit caption also
    // depends on the submitting state.
    m_cancel = new QPushButton(content);
    m_cancel->setObjectName(QStringLiteral("deleteAccountCancel"));
    m_submit = new QPushButton(content);
    m_submit->setObjectName(QStringLiteral("deleteAccountSubmit"));
    for (QPushButton *button : {m_cancel, m_submit}) {
        button->setMinimumHeight(44);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
    }
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #C9CDD4;"
                                           " border-radius: 22px; font-weight: 600; }"));
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: #F53F3F; color: white; border-radius: 22px;"
                                           " font-weight: 700; } QPushButton:disabled { background: #FBACA3; }"));
    layout->addLayout(buttons);
    layout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    connect(m_sms, &DangerSmsBlock::codeChanged, this, &DeleteAccountPage::refresh);
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeAccountPage(this, m_closeHost); });
    // A click handler cannot await the task, so it is started detached, with a name to identify
    // it.
    connect(m_submit, &QPushButton::clicked, this, [this] { startDetached(startDelete(), QStringLiteral("delete account")); });
    // The binding is a child of the page and goes with it. Its callback reruns refresh(), which
    // looks the button captions up again.
    new AppScopeBinding(this, [this] { refresh(); });
    refresh();
}

DeleteAccountPage::~DeleteAccountPage() = default;

// Takes the type from the stored profile's user_type, then its type, then the separately stored
// user type. The comparison ignores case: an empty user_type with type "STAFF" gives true.
bool DeleteAccountPage::isStaffAccount()
{
    const json::object user = AppStorage::userInfo().value_or(json::object());
    QString type = firstNonEmptyText(user, {"user_type"}, EmptyTexts::blank);
    if (type.isEmpty())
        type = firstNonEmptyText(user, {"type"}, EmptyTexts::blank);
    if (type.isEmpty())
        type = AppStorage::userType();
    if (type.toLower() == QLatin1String("staff"))
        return true;
    // The profile can prove a staff account but cannot rule one out: with user_type "owner", the
    // separately stored type still decides here.
    return identity::isStaffType(AppStorage::userType());
}

// Drives the enabled state of the submit button. startDelete() tests the same conditions one by
// one, so a new condition belongs in both places.
bool DeleteAccountPage::canSubmit() const
{
    return !m_submitting && m_acks[0] && m_acks[1] && m_acks[2] && m_sms->smsOk();
}

// The one place where state reaches the widgets. Code that changes m_acks or m_submitting has to
// call it afterwards, or the buttons keep their old state.
void DeleteAccountPage::refresh()
{
    for (int i = 0; i < 3; ++i)
        m_rows[i]->setChecked(m_acks[i]);
    m_sms->setSubmitting(m_submitting);
    m_cancel->setEnabled(!m_submitting);
    m_cancel->setText(AppScope::literal(this, QStringLiteral("取消")));
    m_submit->setEnabled(canSubmit());
    m_submit->setText(m_submitting ? QStringLiteral("…") : AppScope::literal(this, QStringLiteral("确认注销账号")));
}

QCoro::Task<void> DeleteAccountPage::startDelete()
{
    if (m_submitting)
        co_return;
    // Ticks are tested before the code, so with both missing only the message about the ticks
    // appears.
    if (!m_acks[0] || !m_acks[1] || !m_acks[2]) {
        AppToast::show(this, AppScope::literal(this, QStringLiteral("请先勾选全部确认项")));
        co_return;
    }
    if (!m_sms->smsOk()) {
        AppToast::show(this, AppScope::literal(this, QStringLiteral("请输入6位短信验证码")));
        co_return;
    }
    // The page can be destroyed while the dialog is open; without this pointer the coroutine would
    // go on with a dangling this.
    QPointer<DeleteAccountPage> self(this);
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("最后确认");
    options.message = QStringLiteral("注销后账号与经营数据将无法恢复。确定现在注销吗？");
    options.confirmText = QStringLiteral("确定注销");
    options.confirmTextColor = QColor(0xF5, 0x3F, 0x3F);
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    if (!confirmed || !self)
        co_return;
    co_await performDelete();
}

QCoro::Task<void> DeleteAccountPage::performDelete()
{
    using namespace delete_account_page;
    QPointer<DeleteAccountPage> self(this);
    // A token of spaces counts as missing. The test comes before m_submitting is set, so leaving
    // here needs no unlocking.
    if (AppStorage::token().value_or(QString()).trimmed().isEmpty()) {
        co_await showAppAlertDialog(this, QStringLiteral("确定"), QStringLiteral("未找到登录凭证，请重新登录后再试"),
                                    QStringLiteral("无法注销"));
        co_return;
    }
    // Set before the request, so that refresh() disables both buttons and a further startDelete()
    // returns at once.
    m_submitting = true;
    refresh();
    // Read once before the request, so the endpoint and the fallback sentence agree even though
    // the logout comes in between.
    const bool staff = isStaffAccount();
    ApiPostOptions options;
    options.body["confirm_text"] = toJsonString(kPhrase);
    options.body["sms_code"] = toJsonString(m_sms->code());
    const QString endpoint = staff ? QStringLiteral("/api/delete-staff-account.php")
                                   : QStringLiteral("/api/emergency-delete-account.php");
    // Taken while the page certainly exists; it later serves as text scope and as the way to a
    // navigator if the page is gone.
    QPointer<QWidget> window = this->window();
    std::exception_ptr error;
    QString text;
    try {
        const json::object reply = co_await ApiClient::instance().post(endpoint, options);
        const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
        // The server's note wins over its message, and the built-in sentence comes last. Example:
        // a note of "null" with the message "ok" shows "ok".
        text = firstFilled({valueText(data.if_contains("note")), valueText(reply.if_contains("message")),
                            staff ? QStringLiteral("您的店员账号已成功注销。您的工作记录已保留供店主查看（已匿名化）。")
                                             : QStringLiteral("您的账号已成功注销，所有数据已删除")});
        // The account is gone on the server: the session ends here whatever the store says.
        // The end of the session takes the page's window with it: the sentence is read in the page's scope while
        // the page stands, else in the window's.
        const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
        const QObject *scope = self ? static_cast<const QObject *>(self.data()) : window.data();
        if (!cleared)
            text += QLatin1Char('\n') + AppScope::literal(scope, AuthSessionCleanup::storeNotClearedMessage());
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is kept and the alert is
        // awaited after the block.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        const QString message = userFacingErrorMessage(error, QStringLiteral("账号注销失败，请稍后重试"));
        co_await showAppAlertDialog(this, QStringLiteral("确定"), message, QStringLiteral("注销失败"));
        // The alert was awaited too, so the page is tested once more. The ticks are left as they
        // were; only the submitting state is reset.
        if (self) {
            m_submitting = false;
            refresh();
        }
        co_return;
    }
    co_await showAppAlertDialog(this, QStringLiteral("确定"), text, QStringLiteral("注销成功"));
    // The session is gone: the host closes, and only the login page stays, with no way back.
    AppNavigator *navigator = navigatorNear(self, window);
    // The navigator is looked up before this point because m_closeHost() may take the page away,
    // and with it the route to a navigator.
    if (self) {
        m_submitting = false;
        refresh();
        if (m_closeHost)
            m_closeHost();
    }
    if (navigator)
        navigator->pushNamedAndRemoveUntil(QStringLiteral("/pages/login/login"), nullptr);
}
