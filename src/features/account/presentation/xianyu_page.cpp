/*
 * Shows whether a Xianyu account is bound and lets the user bind, renew or unbind it. The
 * coroutines ask the backend, copy its reply into the member fields and call rebuild(), which
 * throws the page's body away and builds it again from those fields. The views never change the
 * state themselves: their buttons start a coroutine, navigate or show a toast. m_busy is shared by
 * bind() and unbind() and disables the body's buttons while either runs. The page can be destroyed
 * while a request or dialog is pending, so each coroutine checks a QPointer before it touches a
 * member again.
 */
#include "features/account/presentation/xianyu_page.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/auth_page_background.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/literal_texts.h"
#include "features/account/presentation/account_page_kit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
namespace xianyu_page {

// Needed where a widget or span takes a finished string, such as a QPushButton caption. That
// string stays as it is until the next rebuild() makes the widget again.
QString lit(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

// The fields of a reply: its unwrapped data map when that is not empty, else the reply itself.
json::object fieldsOf(const json::object &reply)
{
    // Replies with the fields at the top level are read as well as those that nest them. An empty
    // nested map counts as absent, so callers look the keys up in one place either way.
    json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
    return data.empty() ? reply : data;
}

// The result is declared as QWidget but is in fact a QPushButton, and buildBound() relies on that
// when it casts the row to connect its click. Another widget type here would make those casts
// invalid.
QWidget *actionRow(const QString &icon, const QString &title, const QString &description, const QString &name,
                   QWidget *parent)
{
    auto *row = new QPushButton(parent);
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    // A push button works out its size from its own text, which is empty here, and not from the
    // layout placed inside it. The height for the two lines of text is therefore set by hand.
    row->setMinimumHeight(58);
    row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-bottom: 1px solid"
                                      " #F2F3F5; text-align: left; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    QLabel *iconLabel = accountIcon(icon, 22, QColor(0x4E, 0x59, 0x69), row);
    auto *texts = new QVBoxLayout;
    auto *titleText = new Text(title, row);
    titleText->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #1F2329;"));
    auto *descText = new Text(description, row);
    descText->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    texts->addWidget(titleText);
    texts->addWidget(descText);
    auto *chevron = new QLabel(QStringLiteral("›"), row);
    chevron->setStyleSheet(QStringLiteral("font-size: 18px; color: #C9CDD4;"));
    layout->addWidget(iconLabel);
    layout->addLayout(texts, 1);
    layout->addWidget(chevron);
    // The icon, texts and chevron lie on top of the button and would otherwise receive the mouse
    // themselves. Passing events through makes the whole row one click target. The loop has to
    // come after the last child is created, or a later one would be left out.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

} // namespace xianyu_page
} // namespace

// Builds the fixed frame once, the bar with its title and the background, and leaves only the body
// to be replaced later.
XianyuPage::XianyuPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("xianyuPage"));
    auto *titleRow = new QWidget;
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new Text(QStringLiteral("闲鱼发布"), titleRow);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumWidth(220); // room for the title in every language
    auto *refreshButton = new QToolButton(titleRow);
    refreshButton->setObjectName(QStringLiteral("xianyuRefresh"));
    refreshButton->setIcon(appIcon(QStringLiteral("sync")));
    setLiteralToolTip(refreshButton, QStringLiteral("刷新"));
    refreshButton->setAutoRaise(true);
    // Passing false keeps the present view on screen until the reply arrives. The slot cannot
    // await the coroutine, so it is started detached.
    connect(refreshButton, &QToolButton::clicked, this,
            [this] { startDetached(checkAuthStatus(false), QStringLiteral("xianyu status")); });
    titleLayout->addWidget(title);
    titleLayout->addWidget(refreshButton);
    auto *bar = new AuthPageNavBar(titleRow);
    connect(bar, &AuthPageNavBar::backRequested, this, [this] { closeAccountPage(this, {}); });

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(bar);
    auto *inner = new QWidget(column);
    // rebuild() puts its view into this layout, so it has to exist before the first call further
    // down.
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(inner, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthPageBackground(column, this));

    // The user comes back from the browser where the authorisation happened: ask again, keeping the view.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The signal also reports the application becoming inactive or hidden, and only the return
        // to the foreground is a reason to ask again.
        if (state == Qt::ApplicationActive)
            startDetached(checkAuthStatus(false), QStringLiteral("xianyu status"));
    });
    // Captions fetched through lit() are fixed in their widgets, so the binding's callback builds
    // the body anew instead of updating single labels.
    new AppScopeBinding(this, [this] { rebuild(); });
    // m_loading starts out true, so this first body is the loading text. The status request that
    // follows is what ends that state, whether it succeeds or fails.
    rebuild();
    startDetached(checkAuthStatus(true), QStringLiteral("xianyu status"));
}

XianyuPage::~XianyuPage() = default;

// Accepts the forms a flag may take in JSON. true, 1, 2, "1" and " Yes " give true; a missing key,
// null, 0, "0" and "on" give false. Text is trimmed and lowered first, and only the three listed
// words count.
bool XianyuPage::readBool(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = valueText(*value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

// Falls back to 0 for whatever is not a usable whole number: a missing key, null, or text that
// toInt refuses. " 12 " gives 12, while "12.5", "abc" and a value beyond the int range give 0.
int XianyuPage::readInt(const json::value *value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number())
        return intOfNumber(*value).value_or(0);
    bool ok = false;
    const int parsed = valueText(*value).trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// The message is looked up as a literal here, so callers pass the source text and need not call
// lit() first.
void XianyuPage::toast(const QString &message)
{
    AppToast::show(this, xianyu_page::lit(this, message));
}

// The one place that fills the status fields. The constructor, the refresh button, the return to
// the foreground and unbind() all come through here; showLoading only decides whether the body
// gives way to the loading text in the meantime.
QCoro::Task<void> XianyuPage::checkAuthStatus(bool showLoading)
{
    QPointer<XianyuPage> self(this);
    if (showLoading) {
        m_loading = true;
        rebuild();
    }
    ApiGetOptions options;
    options.dedupe = false;
    options.owner = this; // no retry once the page has closed
    // The exception is kept instead of being handled inside the catch, so that success and failure
    // both pass the same check for a destroyed page before any member is used.
    std::exception_ptr error;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/api/xianyu/get-auth-status.php"), options);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // This must be reset before either rebuild() below, because rebuild() looks at m_loading first
    // and would show the loading text again.
    m_loading = false;
    if (error) {
        // A failed request clears every status field, also on a quiet refresh, so the page falls
        // back to the unbound view and no figures of an earlier reply remain beside the error
        // toast.
        m_bound = false;
        m_tokenValid = false;
        m_nickname.clear();
        m_userId.clear();
        m_bindTime.clear();
        m_published = m_sold = m_pending = 0;
        rebuild();
        toast(userFacingActionErrorMessage(error, QStringLiteral("检查闲鱼授权")));
        co_return;
    }
    // Every field is assigned from this reply. A key the backend leaves out becomes false, empty
    // or 0 and does not keep its previous value.
    const json::object fields = xianyu_page::fieldsOf(reply);
    m_bound = readBool(fields.if_contains("is_bound"));
    m_tokenValid = readBool(fields.if_contains("is_token_valid"));
    // The keys are tried in the order given and the first one with a usable text wins, so
    // "nickname" goes before "xianyu_nickname".
    m_nickname = firstNonEmptyText(fields, {"nickname", "xianyu_nickname"}, EmptyTexts::blankOrNull);
    m_userId = firstNonEmptyText(fields, {"xianyu_user_id", "user_id"}, EmptyTexts::blankOrNull);
    m_bindTime = valueText(fields.if_contains("bind_time")).trimmed();
    m_published = readInt(fields.if_contains("published_count"));
    m_sold = readInt(fields.if_contains("sold_count"));
    m_pending = readInt(fields.if_contains("pending_count"));
    rebuild();
}

// Serves both the first binding and the renewal of an expired authorisation. It ends with the link
// on the clipboard; m_bound and m_tokenValid change only when checkAuthStatus() next reads the
// status.
QCoro::Task<void> XianyuPage::bind()
{
    if (m_busy)
        co_return;
    QPointer<XianyuPage> self(this);
    // From here on the busy state has to be released at the end of the method, so the try block
    // contains no early return: a missing link, a success and an exception all run on to that
    // point.
    m_busy = true;
    rebuild();
    try {
        ApiGetOptions options;
        options.dedupe = false;
        options.owner = this;
        const json::object reply =
            co_await ApiClient::instance().get(QStringLiteral("/api/xianyu/get-oauth-url.php"), options);
        const json::object fields = xianyu_page::fieldsOf(reply);
        const QString link = firstNonEmptyText(fields, {"auth_url", "url"}, EmptyTexts::blankOrNull);
        if (link.isEmpty()) {
            // The message is taken from the whole reply and not from fields, because fields may be
            // the nested map, which need not carry a message that stands beside it.
            const QString message = firstNonEmptyText(reply, {"message"}, EmptyTexts::blankOrNull);
            if (self)
                toast(message.isEmpty() ? QStringLiteral("获取授权链接失败，请稍后再试") : message);
        } else {
            // The link is only copied: the user opens it in a browser of their choice.
            QGuiApplication::clipboard()->setText(link);
            // The clipboard belongs to the application, so the copy above works even when the page
            // has closed, but the dialog needs the page. The wait lasts until the user dismisses
            // it, and the buttons stay disabled until then, even if a status refresh rebuilds the
            // body.
            if (self)
                co_await showAppAlertDialog(this, QStringLiteral("知道了"),
                                            QStringLiteral("请打开浏览器粘贴访问，完成闲鱼授权后返回本页刷新状态。"),
                                            QStringLiteral("授权链接已复制"));
        }
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("绑定")));
    }
    // Checked afresh because the page may also have closed while the dialog was open.
    if (self) {
        m_busy = false;
        rebuild();
    }
}

// Asks for confirmation, posts the request and then reads the status again. Cancelling the dialog
// leaves the page as it was.
QCoro::Task<void> XianyuPage::unbind()
{
    QPointer<XianyuPage> self(this);
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("解除绑定");
    options.message = QStringLiteral("确定要解绑闲鱼账号吗？解绑后将无法一键发布。");
    options.confirmText = QStringLiteral("确认解绑");
    options.confirmTextColor = QColor(0xF5, 0x3F, 0x3F);
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    // m_busy is tested after the dialog and not before it, since another action may have started
    // while it was open. The test of self must stand to its left: with the page gone, m_busy could
    // not be read.
    if (!confirmed || !self || m_busy)
        co_return;
    m_busy = true;
    rebuild();
    std::exception_ptr error;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/xianyu/unbind.php"));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        toast(userFacingActionErrorMessage(error, QStringLiteral("解绑")));
    } else {
        toast(QStringLiteral("解绑成功"));
        // The new state comes from the backend and is not set by hand here. Awaiting it keeps the
        // buttons disabled until the view matches the reply.
        co_await checkAuthStatus(false);
    }
    // The page may have closed during the status request, so the earlier check no longer holds.
    if (self) {
        m_busy = false;
        rebuild();
    }
}

// Replaces the whole body by what the fields say now. Any change to a field that is shown needs a
// call to this afterwards, and the new view starts scrolled to the top.
void XianyuPage::rebuild()
{
    if (m_current) {
        // The call may come from a click on a button inside this very widget, as bind() runs up to
        // its first wait within the click. Deleting it at once would destroy the sender during its
        // own signal, so it is hidden, which also takes it out of the layout's space, and deleted
        // later by the event loop.
        m_current->hide();
        m_current->deleteLater();
    }
    // Loading takes precedence over m_bound, whose value may still be that of an earlier reply.
    if (m_loading) {
        auto *text = new Text(QStringLiteral("加载中..."));
        text->setObjectName(QStringLiteral("xianyuLoading"));
        text->setAlignment(Qt::AlignCenter);
        m_current = text;
    } else {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Both the viewport and the content inside it are made transparent, or they would cover
        // the page's background.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        scroll->setWidget(m_bound ? buildBound() : buildUnbound());
        m_current = scroll;
    }
    // The view has no parent until the layout takes it. Calling show() before that would open it
    // as a window of its own.
    m_body->addWidget(m_current);
    m_current->show();
}

QWidget *XianyuPage::buildUnbound()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("xianyuUnbound"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    auto *head = new QWidget;
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    QLabel *fish = accountIcon(QStringLiteral("store"), 44, QColor(0xFF, 0xB4, 0x00), head);
    auto *title = new Text(QStringLiteral("连接闲鱼账号"), head);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 800;"));
    auto *text = new Text(QStringLiteral("绑定后可快速发布商品到闲鱼，自动同步商品基础信息"), head);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 13px; color: #86909C;"));
    // The caption and the enabled state are read from m_busy only once, at building time, which is
    // why bind() calls rebuild() on both edges of the busy state.
    auto *bindButton = new QPushButton(xianyu_page::lit(this, m_busy ? QStringLiteral("处理中...") : QStringLiteral("绑定闲鱼账号")), head);
    bindButton->setObjectName(QStringLiteral("xianyuBind"));
    bindButton->setEnabled(!m_busy);
    bindButton->setMinimumHeight(44);
    bindButton->setStyleSheet(QStringLiteral("QPushButton { background: #FFE34D; border-radius: 22px; font-weight: 700; }"));
    connect(bindButton, &QPushButton::clicked, this, [this] { startDetached(bind(), QStringLiteral("xianyu bind")); });
    headLayout->addWidget(fish, 0, Qt::AlignCenter);
    headLayout->addWidget(title);
    headLayout->addWidget(text);
    headLayout->addWidget(bindButton);
    layout->addWidget(accountCard(QString(), head, content));

    auto *privileges = new QWidget;
    auto *privilegeLayout = new QVBoxLayout(privileges);
    privilegeLayout->setContentsMargins(0, 0, 0, 0);
    // Each entry holds an icon name, a title and a description. The loop reads indexes 0 to 2
    // without checking, so a new entry needs all three.
    const QList<QStringList> rows = {{QStringLiteral("phone"), QStringLiteral("一键发布"), QStringLiteral("库存商品可快速推送到闲鱼")},
                                     {QStringLiteral("sync"), QStringLiteral("状态同步"), QStringLiteral("授权状态与发布数据自动同步")},
                                     {QStringLiteral("sale"), QStringLiteral("价格快捷填充"), QStringLiteral("自动带入门店预设价格信息")},
                                     {QStringLiteral("statistics"), QStringLiteral("发布统计"), QStringLiteral("查看已发布、已售和待处理数量")}};
    for (const QStringList &row : rows) {
        auto *line = new QHBoxLayout;
        QLabel *icon = accountIcon(row[0], 22, QColor(0xFF, 0xB4, 0x00), privileges);
        auto *texts = new QVBoxLayout;
        auto *name = new Text(row[1], privileges);
        name->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto *desc = new Text(row[2], privileges);
        desc->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
        texts->addWidget(name);
        texts->addWidget(desc);
        QLabel *tick = accountIcon(QStringLiteral("check"), 18, QColor(0x00, 0xB4, 0x2A), privileges);
        line->addWidget(icon);
        line->addLayout(texts, 1);
        line->addWidget(tick);
        privilegeLayout->addLayout(line);
    }
    layout->addWidget(accountCard(QStringLiteral("功能特权"), privileges, content));
    layout->addWidget(accountBulletCard(QStringLiteral("绑定说明"),
                                        {QStringLiteral("1. 点击“绑定闲鱼账号”复制授权链接"),
                                         QStringLiteral("2. 在浏览器中打开并完成闲鱼授权"),
                                         QStringLiteral("3. 返回本页刷新，状态变为“有效”即可发布")},
                                        QStringLiteral("#C9CDD4"), QStringLiteral("#1F2329"), content));
    // The scroll area stretches the content to at least its own height; the stretch takes up the
    // spare room and keeps the cards together at the top.
    layout->addStretch(1);
    return content;
}

// Builds the account card, the three counts, the action rows and the unbind button from the fields
// of the last reply.
QWidget *XianyuPage::buildBound()
{
    using xianyu_page::lit;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("xianyuBound"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);

    auto *head = new QWidget;
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    auto *title = new Text(QStringLiteral("闲鱼账号已绑定"), head);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
    titleRow->addWidget(accountIcon(QStringLiteral("check"), 22, QColor(0x00, 0xB4, 0x2A), head));
    titleRow->addWidget(title, 1);
    headLayout->addLayout(titleRow);
    // Only the client's own words go through lit(). The nickname, the user ID and the bind time
    // are shown as received, with a placeholder when empty.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("账号"), m_nickname.isEmpty() ? lit(this, QStringLiteral("未命名账号")) : m_nickname},
        {QStringLiteral("用户ID"), m_userId.isEmpty() ? QStringLiteral("--") : m_userId},
        {QStringLiteral("绑定时间"), m_bindTime.isEmpty() ? QStringLiteral("--") : m_bindTime},
        {QStringLiteral("授权状态"), lit(this, m_tokenValid ? QStringLiteral("有效") : QStringLiteral("已过期"))}};
    for (const auto &[label, value] : rows) {
        // The caption is the client's; the account's nickname after it is the one the platform gave.
        TextSpan shownValue{value};
        // Marks the value only in the account row and only when a real nickname is shown, since
        // the placeholder for an unnamed account is the client's text. The row is recognised by
        // its label, so the literal here and the one in the list above must stay the same.
        shownValue.shop = label == QStringLiteral("账号") && !m_nickname.isEmpty();
        auto *row = new Text(TextSpan{QString(), {TextSpan{label}, TextSpan{QStringLiteral("：")}, shownValue}}, head);
        row->setObjectName(QStringLiteral("xianyuRow"));
        row->setStyleSheet(QStringLiteral("font-size: 13px; color: #4E5969;"));
        headLayout->addWidget(row);
    }
    layout->addWidget(accountCard(QString(), head, content));

    auto *stats = new QWidget;
    auto *statsLayout = new QHBoxLayout(stats);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<int, QString>> cells = {{m_published, QStringLiteral("已发布")},
                                                  {m_sold, QStringLiteral("已售")},
                                                  {m_pending, QStringLiteral("待处理")}};
    for (const auto &[count, label] : cells) {
        auto *cell = new QVBoxLayout;
        auto *number = new QLabel(QString::number(count), stats);
        number->setObjectName(QStringLiteral("xianyuCount"));
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800;"));
        auto *caption = new Text(label, stats);
        caption->setAlignment(Qt::AlignCenter);
        caption->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
        cell->addWidget(number);
        cell->addWidget(caption);
        statsLayout->addLayout(cell, 1);
    }
    layout->addWidget(accountCard(QString(), stats, content));

    auto *actions = new QWidget;
    auto *actionLayout = new QVBoxLayout(actions);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(0);
    QWidget *publish = xianyu_page::actionRow(QStringLiteral("import_export"), QStringLiteral("发布商品"), QStringLiteral("前往库存选择商品发布"),
                                              QStringLiteral("xianyuPublish"), actions);
    connect(static_cast<QPushButton *>(publish), &QPushButton::clicked, this, [this] {
        // Without a navigator for this page the click does nothing.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pushNamed(QStringLiteral("/pages/inventory/inventory?mode=xianyu_publish"));
    });
    QWidget *published = xianyu_page::actionRow(QStringLiteral("document"), QStringLiteral("查看已发布"), QStringLiteral("查看闲鱼发布商品清单"),
                                                QStringLiteral("xianyuPublished"), actions);
    connect(static_cast<QPushButton *>(published), &QPushButton::clicked, this, [this] { toast(QStringLiteral("该功能开发中")); });
    actionLayout->addWidget(publish);
    actionLayout->addWidget(published);
    // The row for renewal appears only while the account is bound with an authorisation that is no
    // longer valid. It runs the same bind() as the first binding.
    if (!m_tokenValid) {
        QWidget *renew = xianyu_page::actionRow(QStringLiteral("sync"), QStringLiteral("重新授权"), QStringLiteral("当前令牌已失效，重新绑定授权"),
                                                QStringLiteral("xianyuRenew"), actions);
        connect(static_cast<QPushButton *>(renew), &QPushButton::clicked, this, [this] { startDetached(bind(), QStringLiteral("xianyu bind")); });
        actionLayout->addWidget(renew);
    }
    // Runs after the optional renewal row has been added, so that row is disabled along with the
    // others while an action is in progress.
    for (QPushButton *button : actions->findChildren<QPushButton *>())
        button->setEnabled(!m_busy);
    layout->addWidget(accountCard(QString(), actions, content));

    auto *unbindButton = new QPushButton(lit(this, QStringLiteral("解除绑定")), content);
    unbindButton->setObjectName(QStringLiteral("xianyuUnbind"));
    unbindButton->setEnabled(!m_busy);
    unbindButton->setFlat(true);
    unbindButton->setStyleSheet(QStringLiteral("QPushButton { color: #F53F3F; font-weight: 700; border: none; }"));
    connect(unbindButton, &QPushButton::clicked, this, [this] { startDetached(unbind(), QStringLiteral("xianyu unbind")); });
    layout->addWidget(unbindButton, 0, Qt::AlignCenter);
    layout->addStretch(1);
    return content;
}
