/*
 * Shows a member's referral earnings, rules, invite code and referred users, and runs the
 * withdrawal, poster and sharing steps started from its action bar. All of it turns on one shared
 * record, m_state: a step changes the record and then calls render(), which copies it into the
 * widgets, so widgets are not updated piecemeal. The constructor fills the record from the cache,
 * draws once and leaves the first network load to the event loop. Long steps are coroutines that
 * can outlive the widget, so they hold a QPointer to it and check that pointer after a wait before
 * touching members again. The loading and posterBusy flags in the record also serve as locks
 * against overlapping actions.
 */
#include "desktop/peer/desktop_referral_workbench.h"

#include "build_config.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/images/image_download_bound.h"
#include "core/images/local_image_path.h"
#include "core/network/api_client.h"
#include "core/network/api_read_owner.h"
#include "core/network/reply_wait.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/share/share_media_service.h"
#include "core/share/wechat_share_service.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/local_file_io_io.h"
#include "core/utils/money_text.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/peer/referral_card_dialog.h"
#include "desktop/peer/referral_withdrawal_records.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"
#include "desktop/widgets/desktop_tool_back_leading.h"

#include <QClipboard>
#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {
namespace desktop_referral_workbench {

// Compared with the width of m_mainBody, not of the window: 980 gives two columns, 979 stacks
// them.
constexpr int kWideBreakpoint = 980;
// Applies to the side-by-side arrangement alone; stacked, the rules panel has no fixed width.
constexpr int kRulesWidth = 360;
const QString posterEndpoint = QStringLiteral("/api/generate-referral-poster-final.php");
// Used twice: as the title handed to the mini program share and as the first line of the text
// copied when that share does not work.
const QString shareTitle = QStringLiteral("Quindaroz邀请你一起赚钱");

// Milliseconds since the epoch, used for the "_t" query values, the cache record and the name of a
// downloaded poster.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A load's answer without an exception escaping: the three parallel loads are awaited one after the other.
struct LoadOutcome {
    // Stays a default-constructed, empty object when the load failed, so look at error before
    // reading it.
    json::object reply;
    // Null means the load succeeded.
    std::exception_ptr error;
};

// GET without sharing an identical read in flight; one more try after 260 ms, unless `owner` (the page) is gone.
QCoro::Task<json::object> safeGet(QString endpoint, json::object query, ApiReadOwner owner)
{
    // The first try copies the query because a second one may need it; the retry moves it. Both
    // send the same values, so a "_t" stamped by the caller is not renewed between them.
    ApiGetOptions options;
    options.owner = owner;
    options.query = query;
    options.dedupe = false;
    std::exception_ptr failure;
    try {
        co_return co_await ApiClient::instance().get(endpoint, options);
    } catch (...) {
        // The exception is kept and the catch block left, because C++ does not allow co_await
        // inside a handler and the pause before the retry needs one.
        failure = std::current_exception();
    }
    co_await QCoro::sleepFor(260ms);
    if (owner.gone())
        std::rethrow_exception(failure);
    ApiGetOptions again;
    again.owner = owner;
    again.query = std::move(query);
    again.dedupe = false;
    // A failure of this second try is not caught here; it reaches the caller, which on this page
    // is capture().
    co_return co_await ApiClient::instance().get(endpoint, again);
}

// Turns a throwing task into one that ends with a value. loadReferralData() starts several loads
// before it awaits the first, and without this wrapper a failure of the first would leave the
// function while the results of the others had not been collected.
QCoro::Task<LoadOutcome> capture(QCoro::Task<json::object> task)
{
    LoadOutcome outcome;
    try {
        outcome.reply = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Request bodies and queries are built outside the coroutines: GCC 12 rejects braced records with literal keys
// in a coroutine body ("array used as initializer").
json::object userBody(const QString &userId)
{
    return json::object{{"user_id", toJsonString(userId)}};
}

json::object earningsQuery(const QString &userId)
{
    // "_t" holds the current millisecond, so loads made at different moments have different URLs
    // and an answer stored under an earlier URL does not match.
    return json::object{{"user_id", toJsonString(userId)}, {"user_type", toJsonString(AppStorage::userType())}, {"_t", nowMs()}};
}

json::object listQuery(const QString &userId)
{
    // Carries no "_t", unlike the earnings and status queries, so the URL is the same from one
    // load to the next for the same user.
    return json::object{{"user_id", toJsonString(userId)}, {"user_type", toJsonString(AppStorage::userType())}};
}

json::object statusQuery(const QString &userId)
{
    return json::object{{"user_id", toJsonString(userId)}, {"_t", nowMs()}};
}

// Builds the text for the clipboard, one entry per line: title, description, code and web address
// make four lines, or three when no description is given.
QString shareFallbackText(const QString &description, const QString &code, const QString &webUrl)
{
    QStringList lines{shareTitle};
    // The test is for null, not for empty. The failure path of shareToWechat() passes QString(),
    // which is null, and so gets no description line; an empty but non-null string would add a
    // blank one.
    if (!description.isNull())
        lines << description;
    // The plus binds tighter than the stream operator, so caption and code form one entry and the
    // address the next.
    lines << QStringLiteral("邀请码：") + code << webUrl; // joined-text: ok (the text shared to another app, in Chinese)
    return lines.join(QLatin1Char('\n'));
}

// A coroutine of its own, with the user id taken by value, so that id and options live in its
// frame until the request ends. It posts once, without the second try that safeGet() gives the
// reads.
QCoro::Task<json::object> postInviteCode(QString userId)
{
    ApiPostOptions options;
    options.body = userBody(userId);
    co_return co_await ApiClient::instance().post(QStringLiteral("/api/referral/generate-invite-code.php"), options);
}

Text *styled(const QString &text, const QString &css, QWidget *parent)
{
    auto *label = new Text(text, parent);
    label->setStyleSheet(css);
    return label;
}

// One numbered rule: the number in a small yellow circle, the text beside it.
QWidget *ruleItem(int index, const QString &text, Text **textOut, QWidget *parent)
{
    // The label is handed back through textOut because the constructor creates the rules with
    // empty texts; render() fills them in the current language. A null textOut is accepted.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *number = new QLabel(QString::number(index), row);
    number->setAlignment(Qt::AlignCenter);
    // A 22 px square with a corner radius of 11 px, half its side, is drawn as a circle; change
    // the two numbers together.
    number->setFixedSize(22, 22);
    number->setStyleSheet(QStringLiteral("background: #FEF3C7; color: #B45309; border-radius: 11px;"
                                         " font-weight: 800; font-size: 12px;"));
    layout->addWidget(number, 0, Qt::AlignTop);
    Text *label = styled(text, QStringLiteral("font-size: 13px; color: #374151;"), row);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    if (textOut)
        *textOut = label;
    return row;
}

// Reads the share picture from the Qt resources. If it cannot be opened the result is empty, and
// shareToWechat() then passes no thumbnail instead of an empty one.
QByteArray miniProgramThumb()
{
    QFile file(QStringLiteral(":/assets/images/fengmian.jpg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace desktop_referral_workbench
} // namespace

DesktopReferralWorkbench::DesktopReferralWorkbench(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_mediaService(std::make_unique<StubShareMediaService>())
{
    using namespace desktop_referral_workbench;
    setObjectName(QStringLiteral("desktopReferralWorkbench"));
    // The cache is read before any widget exists, so the render() at the end of the constructor
    // already draws from the cached record, before the network has answered.
    referral::hydrateFromCache(m_state, AppStorage::getJson(QString::fromLatin1(referral::cacheKey)),
                               QString::fromUtf8(BuildConfig::referralPosterHost));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Top bar: back, title, invite code, refresh.
    auto *top = new QWidget(body);
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(12);
    // The close action is optional: an empty m_onClose makes the back button do nothing, where
    // calling an empty std::function would throw.
    topRow->addWidget(desktopToolBackLeading([this] {
        if (m_onClose)
            m_onClose();
    }, top));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styled(QStringLiteral("推荐奖励"), QStringLiteral("font-size: 18px; font-weight: 800; color: #111827;"), top));
    titles->addWidget(styled(QStringLiteral("邀请好友开通会员，获得返利收益"), QStringLiteral("font-size: 12.5px; color: #6B7280;"), top));
    topRow->addLayout(titles, 1);
    m_invitePill = new DesktopMetricPill(QStringLiteral("邀请码"), QString(), QColor(0x111827), top);
    m_invitePill->setObjectName(QStringLiteral("referralInvitePill"));
    topRow->addWidget(m_invitePill);
    m_refresh = new DesktopSecondaryButton(QStringLiteral("刷新"), appIcon(QStringLiteral("sync"), QColor(0x374151)), top);
    m_refresh->setObjectName(QStringLiteral("referralRefresh"));
    // The click handler cannot await, so the coroutine is started detached; the text names the
    // task.
    connect(m_refresh, &QPushButton::clicked, this, [this] { startDetached(refresh(), QStringLiteral("referral refresh")); });
    topRow->addWidget(m_refresh);
    column->addWidget(top);

    // Figures.
    m_statsHost = new QWidget(body);
    // Only the row is created here. renderStats() fills it and replaces its tiles at each render.
    m_statsRow = new QHBoxLayout(m_statsHost);
    m_statsRow->setContentsMargins(0, 0, 0, 0);
    m_statsRow->setSpacing(12);
    column->addWidget(m_statsHost);

    // Action bar.
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(10);
    // Created without a caption, because its text depends on the withdrawal state and is set by
    // render().
    m_withdraw = new DesktopPrimaryButton(QString(), appIcon(QStringLiteral("sale"), QColor(0x111827)), actions);
    m_withdraw->setObjectName(QStringLiteral("referralWithdraw"));
    // The button owns this effect. render() fetches it back with a static_cast to
    // QGraphicsOpacityEffect, so another effect type put on this button would break that cast.
    m_withdraw->setGraphicsEffect(new QGraphicsOpacityEffect(m_withdraw));
    // The state is asked at the moment of the click. Fading changes only the opacity and does not
    // disable the button, so this test alone decides whether a click does something.
    connect(m_withdraw, &QPushButton::clicked, this, [this] {
        if (referral::withdrawReacts(m_state))
            startDetached(withdrawEarnings(), QStringLiteral("referral withdraw"));
    });
    actionRow->addWidget(m_withdraw);
    auto *records = new DesktopSecondaryButton(QString(), appIcon(QStringLiteral("document"), QColor(0x374151)), actions);
    m_recordsButton = records;
    records->setObjectName(QStringLiteral("referralRecords"));
    connect(records, &QPushButton::clicked, this,
            [this] { startDetached(openWithdrawalRecordsDialog(), QStringLiteral("withdrawal records")); });
    actionRow->addWidget(records);
    m_qr = new DesktopSecondaryButton(QString(), appIcon(QStringLiteral("qr_code"), QColor(0x374151)), actions);
    m_qr->setObjectName(QStringLiteral("referralQr"));
    // Ignored during a load or another poster or share step. Poster and share use the same
    // posterBusy flag, so the two cannot be started over each other from these buttons.
    connect(m_qr, &QPushButton::clicked, this, [this] {
        if (!m_state.posterBusy && !m_state.loading)
            startDetached(generateQrCode(), QStringLiteral("referral poster"));
    });
    actionRow->addWidget(m_qr);
    m_share = new DesktopSecondaryButton(QString(), appIcon(QStringLiteral("mail"), QColor(0x374151)), actions);
    m_share->setObjectName(QStringLiteral("referralShare"));
    connect(m_share, &QPushButton::clicked, this, [this] {
        if (!m_state.posterBusy && !m_state.loading)
            startDetached(shareToWechat(), QStringLiteral("referral share"));
    });
    actionRow->addWidget(m_share);
    auto *copy = new DesktopSecondaryButton(QStringLiteral("复制邀请码"), appIcon(QStringLiteral("copy"), QColor(0x374151)), actions);
    copy->setObjectName(QStringLiteral("referralCopyCode"));
    connect(copy, &QPushButton::clicked, this, [this] { copyInviteCode(); });
    actionRow->addWidget(copy);
    m_posterSpinner = new DesktopSpinner(18, 2, QColor(0xF5, 0x9E, 0x0B), actions);
    actionRow->addWidget(m_posterSpinner);
    actionRow->addStretch(1);
    column->addWidget(new DesktopToolbarCard(actions, body));

    // Main body: rules and referred users, side by side from 980 px.
    m_mainBody = new QWidget(body);
    // Starts from left to right; placeMainBody() changes the direction of this same layout, so the
    // panels are never taken out and put in again.
    m_mainLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_mainBody);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(12);

    auto *rules = new QWidget;
    auto *rulesColumn = new QVBoxLayout(rules);
    rulesColumn->setContentsMargins(0, 0, 0, 0);
    rulesColumn->setSpacing(12);
    rulesColumn->addWidget(ruleItem(1, QString(), &m_rule1, rules));
    rulesColumn->addWidget(ruleItem(2, QString(), &m_rule2, rules));
    rulesColumn->addWidget(ruleItem(3, QString(), &m_rule3, rules));
    // An empty filler between the rules and the invite box. placeMainBody() lets it grow when the
    // panel is tall, which pushes the box to the bottom, and fixes it when the panels are stacked.
    m_rulesGap = new QWidget(rules);
    rulesColumn->addWidget(m_rulesGap, 1);
    m_inviteBox = styled(QString(), QStringLiteral("background: #FFFBEB; color: #92400E; border-radius: 10px;"
                                                   " padding: 10px 12px; font-size: 13px; font-weight: 700;"), rules);
    m_inviteBox->setObjectName(QStringLiteral("referralInviteBox"));
    m_inviteBox->setWordWrap(true);
    rulesColumn->addWidget(m_inviteBox);
    m_rulesPanel = new DesktopPanel(QStringLiteral("活动规则"), QStringLiteral("与 App 一致"), {}, rules, QMargins(16, 4, 16, 16), true, m_mainBody);
    m_rulesPanel->setObjectName(QStringLiteral("referralRulesPanel"));

    // The cell functions that capture this are kept by the model, and the model is a child of this
    // widget, so it goes when the widget goes.
    m_model = new DesktopRecordTableModel(
        {
            {.title = QStringLiteral("用户"),
             .text = [this](const json::object &r) {
                 // A row without a nickname is shown as a new user. The fallback is looked up on
                 // each call, so it follows the language in use.
                 QString name = firstNonEmptyText(r, {"nickname"}, EmptyTexts::blankOrNull);
                 if (name.isEmpty())
                     name = t(QStringLiteral("referralPage.records.newUser"), QStringLiteral("新用户"));
                 const QString since = firstNonEmptyText(r, {"memberTime", "member_time"}, EmptyTexts::blankOrNull);
                 if (since.isEmpty())
                     return name;
                 // One sentence of the language the cell is drawn in, the name and the date as they came.
                 return AppScope::t(this, QStringLiteral("sentence.memberSince"), QStringLiteral("{name}  开通：{since}"),
                                    {{QStringLiteral("since"), since}, {QStringLiteral("name"), name}});
             },
             // Built in the language of the moment it is drawn: the nickname as the user wrote it.
             .shopText = true,
             .flex = 4,
             .thumbnail = [](const json::object &r) { return firstNonEmptyText(r, {"avatar"},
                                                                               EmptyTexts::blankOrNull); }},
            {.title = QStringLiteral("注册时间"),
             .text = [](const json::object &r) {
                 // Two field names are accepted for the time; with neither filled the cell shows a
                 // dash.
                 const QString time = firstNonEmptyText(r, {"registerTime", "created_at"}, EmptyTexts::blankOrNull);
                 return time.isEmpty() ? QStringLiteral("-") : time;
             },
             .flex = 3,
             .whole = true},
            {.title = QStringLiteral("状态"),
             .flex = 2,
             .chips = [this](const json::object &r) {
                 // Either spelling of the flag makes the user active. The reward column repeats
                 // this test for its colour, so a change here belongs there too, or chip and
                 // amount would disagree.
                 const bool active = referral::toBool(member(r, "isMember")) || referral::toBool(member(r, "is_member"));
                 return QList<DesktopChipSpec>{
                     active ? DesktopChipSpec{QString(), t(QStringLiteral("referralPage.records.memberActive"), QStringLiteral("已激活")),
                                              QColor(0xEC, 0xFD, 0xF5), QColor(0x04, 0x78, 0x57)}
                            : DesktopChipSpec{QString(), t(QStringLiteral("referralPage.records.memberInactive"), QStringLiteral("未激活")),
                                              QColor(0xF3, 0xF4, 0xF6), QColor(0x6B, 0x72, 0x80)}};
             }},
            {.title = QStringLiteral("奖励"),
             .text = [](const json::object &r) {
                 // The backend's own display text is shown as it wrote it, after the sign.
                 const QString shown = firstNonEmptyText(r, {"rewardDisplay"}, EmptyTexts::blankOrNull);
                 // A display text from the reply wins over the number and is not reformatted. Only
                 // without it is the numeric reward used, formatted with two decimals.
                 if (!shown.isEmpty())
                     return QStringLiteral("¥") + shown;
                 return yuanText(fixedAmount(referral::toDouble(member(r, "reward")), 2));
             },
             .flex = 2,
             .alignment = Qt::AlignRight,
             .color = [](const json::object &r) {
                 const bool active = referral::toBool(member(r, "isMember")) || referral::toBool(member(r, "is_member"));
                 return active ? QColor(0xB4, 0x53, 0x09) : QColor(0x9C, 0xA3, 0xAF);
             },
             .fontWeight = QFont::Bold},
        },
        this);
    // The columns come from the same model that is set two lines below, which keeps headers and
    // cells in step.
    m_table = new DesktopDataTable(m_model->tableColumns());
    m_table->setObjectName(QStringLiteral("referralTable"));
    m_table->setModel(m_model);
    m_table->setRowHeight(56);
    // Shown by the table in place of rows. Its two texts start empty and are filled by render() in
    // the current language.
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *people = new QLabel(empty);
    people->setPixmap(appIcon(QStringLiteral("customers"), QColor(0xD1, 0xD5, 0xDB)).pixmap(48, 48));
    emptyColumn->addWidget(people, 0, Qt::AlignHCenter);
    Text *emptyTitle = m_emptyTitle = styled(QString(), QStringLiteral("font-size: 15px; font-weight: 700; color: #374151;"), empty);
    emptyTitle->setObjectName(QStringLiteral("referralEmptyTitle"));
    emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    Text *emptyDesc = m_emptyDesc = styled(QString(), QStringLiteral("font-size: 13px; color: #9CA3AF;"), empty);
    emptyDesc->setAlignment(Qt::AlignHCenter);
    emptyDesc->setWordWrap(true);
    emptyColumn->addWidget(emptyDesc);
    emptyColumn->addStretch(1);
    m_table->setEmptyPlaceholder(empty);
    m_recordsPanel = new DesktopPanel(QStringLiteral("邀请记录"), QStringLiteral("0 人"), {}, m_table, QMargins(0, 4, 0, 0), true, m_mainBody);
    m_recordsPanel->setObjectName(QStringLiteral("referralRecordsPanel"));
    // The panel's subtitle label is looked up by object name so that render() can update the head
    // count. The result is null if no child carries that name, which is why render() tests it.
    m_recordsCount = m_recordsPanel->findChild<Text *>(QStringLiteral("desktopPanelSubtitle"));
    m_mainLayout->addWidget(m_rulesPanel);
    m_mainLayout->addWidget(m_recordsPanel, 1);
    column->addWidget(m_mainBody, 1);

    DesktopWorkspaceOptions options;
    options.title = QStringLiteral("推荐奖励");
    options.subtitle = QStringLiteral("邀请好友开通会员 · 获得返利收益");
    options.body = body;
    options.maxWidth = 1360;
    // The scaffold's own header stays off, since the top row built above already carries the back
    // button and the title.
    options.headerShown = false;
    auto *scaffold = new DesktopWorkspaceScaffold(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // render() is the binding's callback, so it can run at moments this class does not choose. It
    // must therefore work from m_state alone and stand being repeated.
    new AppScopeBinding(this, [this] { render(); });
    // Needed at once, because many captions above were created empty.
    render();
    QPointer<DesktopReferralWorkbench> self(this);
    // Starting from the event loop lets the constructor return first, so its caller has the chance
    // to connect to loadFinished before the load begins.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->handlePageShow(), QStringLiteral("referral first load"));
    });
}

// Defaulted here, where the class held by m_mediaService is complete, as std::unique_ptr needs in
// order to delete it.
DesktopReferralWorkbench::~DesktopReferralWorkbench() = default;

QString DesktopReferralWorkbench::t(const QString &key, const QString &chineseFallback,
                                    const QList<std::pair<QString, QString>> &params) const
{
    return AppScope::t(this, key, chineseFallback, params);
}

// Asking for an empty path yields the bare admin address, which the list and poster readers
// receive for building their own addresses.
QString DesktopReferralWorkbench::adminBase() const
{
    return ApiClient::instance().adminUrl(QString());
}

void DesktopReferralWorkbench::toast(const QString &text)
{
    AppToast::show(this, text, 2000);
}

void DesktopReferralWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeMainBody();
}

// Arranges the two panels by the current width. It runs on each resize and at the end of each
// render, so every property set for one arrangement must also be set for the other; otherwise a
// value would survive the switch.
void DesktopReferralWorkbench::placeMainBody()
{
    const bool wide = m_mainBody->width() >= desktop_referral_workbench::kWideBreakpoint;
    m_wide = wide;
    m_mainLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (wide) {
        // Sets minimum and maximum width together, which is why the narrow branch has to reset
        // both.
        m_rulesPanel->setFixedWidth(desktop_referral_workbench::kRulesWidth);
        m_rulesPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        m_rulesPanel->setMinimumWidth(0);
        // QWIDGETSIZE_MAX is Qt's value for no upper limit; without it the panel would keep its
        // 360 px after the window became narrow.
        m_rulesPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_rulesPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    }
    // Narrow: the invite box follows the rules after 14 px; wide: it sits at the bottom of the panel.
    m_rulesGap->setMinimumHeight(wide ? 0 : 2);
    m_rulesGap->setSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

// Throws the old tiles away and builds three new ones from m_state. Pointers to a tile are
// therefore valid only until the next render.
void DesktopReferralWorkbench::renderStats()
{
    while (QLayoutItem *item = m_statsRow->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() leaves the old tile alive until control returns to the event loop.
            // Clearing its name makes a lookup by name find the new tile, and hiding it stops both
            // from showing.
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller. The item is not the widget,
        // so each needs its own deletion.
        delete item;
    }
    const bool loading = m_state.loading;
    // While loading, every figure is replaced by an ellipsis, even if the cache or an earlier load
    // supplied a number; labels and hints remain.
    const auto value = [loading](const QString &shown) { return loading ? QStringLiteral("…") : shown; };
    struct Card {
        const char *name;
        QString label;
        QString value;
        QString hint;
        QString icon;
        QColor accent;
    };
    const QList<Card> cards{
        {"referralRewards", t(QStringLiteral("referralPage.stats.rebate"), QStringLiteral("可提现返利")),
         value(yuanText(referral::amountText(m_state.totalEarnings))), referral::rewardsHint(m_state),
         QStringLiteral("sale"), QColor(0xF5, 0x9E, 0x0B)},
        {"referralWithdrawn", t(QStringLiteral("referralPage.stats.withdrawn"), QStringLiteral("已提现金额")),
         value(yuanText(referral::amountText(m_state.withdrawnAmount))), QStringLiteral("历史成功提现"),
         QStringLiteral("check"), QColor(0x10, 0xB9, 0x81)},
        {"referralCount", t(QStringLiteral("referralPage.stats.count"), QStringLiteral("邀请人数")),
         value(QString::number(m_state.referralCount)), QStringLiteral("成功邀请人数"), QStringLiteral("customers"),
         QColor(0x3B, 0x82, 0xF6)},
    };
    for (const Card &card : cards) {
        auto *tile = new DesktopMetricCard(card.label, card.value, card.hint, appIcon(card.icon, card.accent), card.accent, 78, m_statsHost);
        tile->setObjectName(QLatin1String(card.name));
        // At least 78 high; the label and its hint need a little more than that, and get it.
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_statsRow->addWidget(tile, 1);
    }
}

// Copies the whole of m_state into the widgets and then emits stateChanged. Call it after changing
// the record. A slot on stateChanged must not call it directly without a stop condition, since
// that would recurse.
void DesktopReferralWorkbench::render()
{
    const QString code = m_state.inviteCode.trimmed();
    // Three cases: a known code is shown even during a load, an ellipsis stands for one still
    // being fetched, and two dashes mean that none is known and no load is running.
    m_invitePill->setValue(!code.isEmpty() ? code : m_state.loading ? QStringLiteral("…") : QStringLiteral("--"));
    m_refresh->setEnabled(!m_state.loading);
    renderStats();
    const auto [key, fallback] = referral::withdrawButtonLabel(m_state);
    m_withdraw->labelText()->setText(t(key, fallback));
    // Opacity is the only thing changed here; whether a click is accepted is decided separately in
    // the click handler.
    static_cast<QGraphicsOpacityEffect *>(m_withdraw->graphicsEffect())->setOpacity(referral::withdrawFaded(m_state) ? 0.45 : 1.0);
    m_posterSpinner->setVisible(m_state.posterBusy);
    m_recordsButton->labelText()->setText(t(QStringLiteral("referralPage.actions.withdrawalRecords"), QStringLiteral("提现记录")));
    m_qr->labelText()->setText(t(QStringLiteral("referralPage.actions.generateQr"), QStringLiteral("生成二维码")));
    m_share->labelText()->setText(t(QStringLiteral("referralPage.actions.shareWeChat"), QStringLiteral("微信分享")));
    // The captions are set on inner labels and not through QPushButton::setText(), so the layout
    // is told explicitly that the size hints may have changed. Without it a longer translation
    // could be squeezed into the old width.
    for (QPushButton *button : {static_cast<QPushButton *>(m_recordsButton), static_cast<QPushButton *>(m_qr),
                                static_cast<QPushButton *>(m_share), static_cast<QPushButton *>(m_withdraw)})
        button->updateGeometry();
    m_rule1->setText(t(QStringLiteral("referralPage.rules.rule1"), QStringLiteral("每成功推荐一位同行开通会员，即可获得返利")));
    m_rule2->setText(t(QStringLiteral("referralPage.rules.rule2Fallback"), QStringLiteral("一年会员返利金额以后台设置为准")));
    m_emptyTitle->setText(t(QStringLiteral("referralPage.records.emptyTitle"), QStringLiteral("暂无邀请记录")));
    m_emptyDesc->setText(t(QStringLiteral("referralPage.records.emptyDesc"), QStringLiteral("分享邀请码后，好友注册并开通会员会出现在这里")));
    // The minimum comes from the record, so this rule changes as soon as a load brings another
    // amount.
    m_rule3->setText(t(QStringLiteral("referralPage.rules.rule3"), QStringLiteral("返利计入可提现金额，满¥{amount}后可申请提现"),
                       {{QStringLiteral("amount"), referral::amountText(m_state.minWithdrawAmount)}}));
    m_inviteBox->setText(code.isEmpty() ? QStringLiteral("登录后自动生成专属邀请码")
                                        : AppScope::t(this, QStringLiteral("sentence.yourInviteCode"), QStringLiteral("你的邀请码：{code}"),
                                                      {{QStringLiteral("code"), code}}));
    if (m_recordsCount)
        m_recordsCount->setText(AppScope::counted(this, m_state.referralCount, QStringLiteral(" 人")));
    // Only a new list resets the table, so a poster or share step keeps the list where it was scrolled.
    if (m_shownList != m_state.referralList) {
        // The copy is what the next render compares with, so it must be updated together with the
        // rows. If it were left behind, the lists would differ on every render and the table would
        // be reset each time.
        m_shownList = m_state.referralList;
        m_model->setRows(m_shownList);
    }
    // The loading state appears only when there is nothing to show; during a refresh the rows
    // already present stay visible.
    m_table->setLoading(m_state.loading && m_state.referralList.empty());
    placeMainBody();
    Q_EMIT stateChanged();
}

// ---- loading -------------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopReferralWorkbench::handlePageShow()
{
    // The login check may wait on a whole page visit, long enough for this widget to be destroyed,
    // so the pointer is tested before the load starts.
    QPointer<DesktopReferralWorkbench> self(this);
    const bool loggedIn = co_await ensureLogin();
    if (!self || !loggedIn)
        co_return;
    co_await loadReferralData();
}

QCoro::Task<void> DesktopReferralWorkbench::refresh()
{
    // The button is disabled while loading, but that does not cover a call made from elsewhere, so
    // the flag is tested here too.
    if (m_state.loading)
        co_return;
    co_await loadReferralData();
}

// Answers for the session found on entry: true if token, user record and user id are all present.
// Otherwise it logs out locally, opens the login page and returns false, even if the user signs in
// there, so callers stop and do not carry on with their step.
QCoro::Task<bool> DesktopReferralWorkbench::ensureLogin()
{
    QPointer<DesktopReferralWorkbench> self(this);
    // A token made only of spaces counts as missing.
    if (!AppStorage::token().value_or(QString()).trimmed().isEmpty() && AppStorage::userInfo().has_value()
        && !AppStorage::userId().isEmpty())
        co_return true;
    // What is left of a session without its token, user record or user ends the way every session ends.
    const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
    if (!self)
        co_return false;
    // A failed clearing is reported but does not stop the way to the login page.
    if (!cleared)
        toast(AppScope::literal(this, AuthSessionCleanup::storeNotClearedMessage()));
    if (AppNavigator *navigator = AppNavigator::of(this))
        co_await navigator->push(QStringLiteral("/pages/login/login"));
    co_return false;
}

// Fetches code, earnings and list as one unit: the record is updated only if all three arrive. The
// withdrawal status is an extra read whose failure is tolerated. Without a user id it returns
// before loading is set, and loadFinished is not emitted.
QCoro::Task<void> DesktopReferralWorkbench::loadReferralData()
{
    using namespace desktop_referral_workbench;
    QPointer<DesktopReferralWorkbench> self(this);
    const QString userId = AppStorage::userId();
    if (userId.isEmpty())
        co_return;
    // Set before the first wait, so a refresh() arriving in the meantime finds it and returns.
    m_state.loading = true;
    render();

    // The three loads run together; each is awaited in turn.
    const ApiReadOwner owner = ApiReadOwner::of(this);
    // QCoro tasks start running when they are created, so all three requests are under way before
    // the first co_await. Creating each task at its await would make them run one after another.
    QCoro::Task<LoadOutcome> code = capture(postInviteCode(userId));
    QCoro::Task<LoadOutcome> earnings = capture(safeGet(QStringLiteral("/api/referral/get-earnings.php"), earningsQuery(userId), owner));
    QCoro::Task<LoadOutcome> list = capture(safeGet(QStringLiteral("/api/referral/get-referral-list.php"), listQuery(userId), owner));
    const LoadOutcome codeResult = co_await std::move(code);
    const LoadOutcome earningsResult = co_await std::move(earnings);
    const LoadOutcome listResult = co_await std::move(list);
    // All three tasks have been awaited by now. If the page is gone, the status read is not begun.
    if (!self)
        co_return;
    // Stays empty when the status read fails or gives no answer, which is different from false:
    // empty keeps the flag from the earnings reply, while false overrides it.
    std::optional<bool> pending;
    if (!codeResult.error && !earningsResult.error && !listResult.error) {
        QCoro::Task<LoadOutcome> statusLoad = capture(safeGet(QStringLiteral("/api/referral/get-withdraw-status.php"), statusQuery(userId), owner));
        const LoadOutcome status = co_await std::move(statusLoad);
        if (!status.error)
            pending = referral::readPendingWithdraw(status.reply);
    }
    if (!self)
        co_return;
    // One failed load discards the other two results as well, so figures from different moments
    // are not mixed.
    if (codeResult.error || earningsResult.error || listResult.error) {
        // The figures on show stay; no message.
        m_state.loading = false;
        render();
        Q_EMIT loadFinished();
        co_return;
    }
    // A reply without a readable code leaves the present one, perhaps from the cache, in place.
    if (const std::optional<QString> invite = referral::readInviteCode(codeResult.reply))
        m_state.inviteCode = *invite;
    // The minimum now in use is passed in alongside the reply, so it has to be read before it is
    // overwritten a few lines below.
    const referral::Earnings e = referral::readEarnings(earningsResult.reply, m_state.minWithdrawAmount);
    m_state.totalEarnings = e.totalEarnings;
    m_state.withdrawnAmount = e.withdrawnAmount;
    m_state.referralCount = e.referralCount;
    m_state.referralRate = e.referralRate;
    m_state.minWithdrawAmount = e.minWithdrawAmount;
    m_state.isStaff = e.isStaff;
    m_state.hasPendingWithdraw = e.hasPendingWithdraw;
    m_state.referralList = referral::readReferralList(listResult.reply, adminBase());
    // Must follow the assignment from the earnings reply, because the separate status read has the
    // last word.
    if (pending)
        m_state.hasPendingWithdraw = *pending;
    m_state.loading = false;
    render();
    // The cache is written after the record is complete and loading is cleared. loadFinished comes
    // after the write attempt, so a listener does not run ahead of it.
    co_await saveCache();
    if (self)
        Q_EMIT loadFinished();
}

// A failed write is only logged, since the figures on screen do not depend on it.
QCoro::Task<void> DesktopReferralWorkbench::saveCache()
{
    try {
        const auto referralCacheKey = QString::fromLatin1(referral::cacheKey);
        // The record is built from m_state before the wait, and nothing after the wait uses the
        // widget, which is why no QPointer is needed here.
        const auto stateRecord = referral::cacheRecord(m_state, desktop_referral_workbench::nowMs());
        co_await AppStorage::setJson(referralCacheKey, stateRecord);
    } catch (const std::exception &error) {
        qWarning("referral cache not written: %s", error.what());
    }
}

// ---- withdrawal ----------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopReferralWorkbench::showInfoModal(QString title, QString content)
{
    const auto commonGotItText = t(QStringLiteral("common.gotIt"), QStringLiteral("我知道了"));
    co_await showReferralConfirmModal(this, title, content, commonGotItText, QString(), false);
}

// Picks title and text for the step, with the amounts of this moment. The confirm case leaves the
// switch and uses the return at the end, and having no default lets the compiler warn when a new
// step is not handled.
DesktopReferralWorkbench::ModalTexts DesktopReferralWorkbench::withdrawTexts(referral::WithdrawStep step) const
{
    const QString amount = referral::amountText(m_state.totalEarnings);
    const QString minimum = referral::amountText(m_state.minWithdrawAmount);
    switch (step) {
    case referral::WithdrawStep::staffLimit:
        return {t(QStringLiteral("referralPage.withdrawModal.staffLimitTitle"), QStringLiteral("提现限制")),
                t(QStringLiteral("referralPage.withdrawModal.staffLimitContent"),
                  QStringLiteral("店员身份无法提现，推荐奖励归店主所有。如需提现请联系店主操作。"))};
    case referral::WithdrawStep::pending:
        return {t(QStringLiteral("referralPage.withdrawModal.pendingTitle"), QStringLiteral("提现状态")),
                t(QStringLiteral("referralPage.withdrawModal.pendingContent"),
                  QStringLiteral("您有提现申请正在审核中，请耐心等待管理员处理。处理完成后即可再次申请提现。"))};
    case referral::WithdrawStep::insufficient:
        return {t(QStringLiteral("referralPage.withdrawModal.insufficientTitle"), QStringLiteral("提现金额不足")),
                t(QStringLiteral("referralPage.withdrawModal.insufficientContent"),
                  QStringLiteral("最小提现金额为¥{min}，当前可提现金额为¥{current}。请继续推荐好友来增加返利金额。"),
                  {{QStringLiteral("min"), minimum}, {QStringLiteral("current"), amount}})};
    case referral::WithdrawStep::confirm:
        break;
    }
    // The minimum is passed although the Chinese fallback has no place for it, so a translation
    // may mention it.
    return {t(QStringLiteral("referralPage.withdrawModal.applyTitle"), QStringLiteral("申请提现")),
            t(QStringLiteral("referralPage.withdrawModal.applyContent"), QStringLiteral("本次提现：¥{amount}\n审核通过后1-3个工作日到账"),
              {{QStringLiteral("amount"), amount}, {QStringLiteral("min"), minimum}})};
}

// Only the confirm step leads to a request. The staff, pending and insufficient steps each show
// their text and end here.
QCoro::Task<void> DesktopReferralWorkbench::withdrawEarnings()
{
    QPointer<DesktopReferralWorkbench> self(this);
    const referral::WithdrawStep step = referral::withdrawStep(m_state);
    const ModalTexts texts = withdrawTexts(step);
    if (step != referral::WithdrawStep::confirm) {
        co_await showInfoModal(texts.title, texts.content);
        co_return;
    }
    const QString confirmText = t(QStringLiteral("referralPage.actions.confirmWithdraw"), QStringLiteral("确认提现"));
    const QString cancelText = t(QStringLiteral("common.cancel"), QStringLiteral("取消"));
    const bool confirmed = co_await showReferralConfirmModal(this, texts.title, texts.content, confirmText, cancelText);
    // Either the page went away while the question was open or the user declined; in both cases
    // nothing is sent.
    if (!self || !confirmed)
        co_return;
    co_await submitWithdrawRequest(m_state.totalEarnings);
}

QCoro::Task<void> DesktopReferralWorkbench::submitWithdrawRequest(double amount)
{
    QPointer<DesktopReferralWorkbench> self(this);
    const QString userId = AppStorage::userId();
    if (userId.isEmpty())
        co_return;
    // Loading serves as the lock during the request: refresh() returns early, and the poster and
    // share buttons ignore clicks until it is cleared.
    m_state.loading = true;
    render();
    const QString failedText = t(QStringLiteral("referralPage.toast.withdrawFailed"), QStringLiteral("提现申请失败"));
    std::exception_ptr failure;
    bool sent = false;
    try {
        ApiPostOptions options;
        options.body = referral::withdrawRequestBody(userId, amount);
        co_await ApiClient::instance().post(QStringLiteral("/api/referral/apply-withdraw.php"), options);
        // Reached only if the post did not throw, so it separates the two outcomes after the try
        // block, where waiting is allowed again.
        sent = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (sent) {
        // Marked locally without a new load, so the page shows the request as pending at once and
        // the cache written below remembers it.
        m_state.hasPendingWithdraw = true;
        render();
        toast(t(QStringLiteral("referralPage.toast.withdrawSubmitted"), QStringLiteral("提现申请已提交，请等待审核")));
        co_await saveCache();
        if (!self)
            co_return;
    } else {
        toast(userFacingErrorMessage(failure, failedText));
    }
    // Both outcomes meet here. After a failure hasPendingWithdraw is unchanged, so the user can
    // try again.
    m_state.loading = false;
    render();
}

// ---- poster and sharing --------------------------------------------------------------------------------------

void DesktopReferralWorkbench::copyInviteCode()
{
    // The same trimmed value is tested and copied, so a code of spaces counts as missing and
    // surrounding spaces do not reach the clipboard.
    const QString code = m_state.inviteCode.trimmed();
    if (code.isEmpty()) {
        toast(QStringLiteral("邀请码获取失败，请刷新页面"));
        return;
    }
    QGuiApplication::clipboard()->setText(code);
    toast(QStringLiteral("邀请码已复制"));
}

// Reopens the poster already known when it is still usable, which needs no request. Otherwise
// preparePoster() makes one and opens the dialog itself, so its returned address is not needed
// here.
QCoro::Task<void> DesktopReferralWorkbench::generateQrCode()
{
    const QString cached = m_state.qrcodeUrl.trimmed();
    if (!cached.isEmpty()
        && !referral::shouldRefreshCachedPoster(cached, m_state.posterData, QString::fromUtf8(BuildConfig::referralPosterHost))) {
        co_await showQrPreviewDialog(cached);
        co_return;
    }
    co_await preparePoster();
}

// Requests a poster, stores it in the record and shows it. The result is the address or local path
// shown, or an empty string if a step failed. It returns only after the dialog has closed, and
// posterBusy stays set until then.
QCoro::Task<QString> DesktopReferralWorkbench::preparePoster()
{
    QPointer<DesktopReferralWorkbench> self(this);
    const QString userId = AppStorage::userId();
    if (userId.isEmpty()) {
        co_await ensureLogin();
        co_return QString();
    }
    if (m_state.inviteCode.trimmed().isEmpty()) {
        toast(QStringLiteral("邀请码获取失败，请刷新页面"));
        co_return QString();
    }
    // From here every way out with the page still alive has to clear the flag again. The two early
    // returns below do so themselves, because they skip the common ending.
    m_state.posterBusy = true;
    render();
    QString shown;
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        options.body = desktop_referral_workbench::userBody(userId);
        const json::object reply = co_await ApiClient::instance().post(desktop_referral_workbench::posterEndpoint,
                                                                       options);
        if (!self)
            co_return QString();
        const json::value *success = member(reply, "success");
        // Only the JSON boolean true counts as success: a missing field, the number 1 or the text
        // "true" is treated as failure.
        if (!success || !success->is_bool() || !success->as_bool()) {
            QString message = firstNonEmptyText(reply, {"message"}, EmptyTexts::blankOrNull);
            toast(message.isEmpty() ? QStringLiteral("生成失败") : message);
            m_state.posterBusy = false;
            render();
            co_return QString();
        }
        const QString address = referral::posterAddress(reply, adminBase());
        if (address.isEmpty()) {
            toast(QStringLiteral("未获取到海报地址"));
            m_state.posterBusy = false;
            render();
            co_return QString();
        }
        shown = address;
        // Addresses of this endpoint are fetched to a local file first, and the dialog then shows
        // that file. If the download gives nothing, the remote address is kept and the dialog
        // loads it itself.
        if (address.contains(QLatin1String("get-wechat-material.php"))) {
            const QString path = co_await downloadTemp(address);
            if (!self)
                co_return QString();
            if (!path.isEmpty())
                shown = path;
        }
        const json::object facts = referral::posterFacts(
            reply, t(QStringLiteral("referralPage.qrModal.titleFallback"), QStringLiteral("推荐二维码")));
        if (!self)
            co_return QString();
        // Stored before the dialog opens, since the dialog takes its title and description from
        // posterData.
        m_state.qrcodeUrl = shown;
        m_state.posterUrl = shown;
        m_state.posterData = facts;
        render();
        co_await saveCache();
        if (self)
            co_await showQrPreviewDialog(shown);
    } catch (...) {
        // Also catches what the cache or dialog step might throw. The message is shown after the
        // block, once the pointer to the page has been tested.
        failure = std::current_exception();
    }
    if (!self)
        co_return QString();
    if (failure) {
        toast(userFacingActionErrorMessage(failure, QStringLiteral("生成")));
        shown.clear();
    }
    m_state.posterBusy = false;
    render();
    co_return shown;
}

// Downloads to a temporary file and returns its path, or an empty string on failure. It uses no
// member of the page, so the save button can run it while the page is being closed.
QCoro::Task<QString> DesktopReferralWorkbench::downloadTemp(QString url)
{
    // The manager is local to this download. It is declared before the timer and the wait object,
    // so it is destroyed after them.
    auto http = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    // Qt ends a transfer in which no data moves for this long. It works beside the other two
    // limits: 12 s until the request is sent, 25 s of standstill, 62 s in total.
    request.setTransferTimeout(25'000);
    QNetworkReply *reply = http->get(request);
    boundImageDownload(reply);
    // Not connected and sent within 12 s, or not done within 62 s: given up. The reply is ended rather than
    // aborted, so that a failure the network thread has already queued for it never meets a reply failed as
    // cancelled (endUnfinished); the manager takes it with it otherwise.
    QTimer connectLimit;
    connectLimit.setSingleShot(true);
    QObject::connect(&connectLimit, &QTimer::timeout, reply, [reply] { endUnfinished(reply); });
    // Once the request is out, the first limit has done its work; a slow answer falls under the
    // other two.
    QObject::connect(reply, &QNetworkReply::requestSent, &connectLimit, &QTimer::stop);
    connectLimit.start(12'000);
    QString path;
    try {
        ReplyFinished replyWait(reply, std::chrono::milliseconds(62'000));
        const bool finished = co_await replyWait;
        connectLimit.stop();
        if (!finished)
            endUnfinished(replyWait.reply());
        // An unfinished reply gives an invalid value, whose toInt() is 0 and lies outside 200 to
        // 299.
        const QVariant status = finished ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        // Finished, free of error and a 2xx status are all required: 200 is read and 304 is not. A
        // 200 with an empty body gives no bytes either, so no empty file is written.
        const QByteArray bytes = finished && reply->error() == QNetworkReply::NoError && status.toInt() >= 200
                                         && status.toInt() <= 299
                                     ? reply->readAll()
                                     : QByteArray();
        if (!bytes.isEmpty()) {
            const QString folder = co_await temporaryDirectoryPath();
            const QString file = QDir(folder).filePath(
                QStringLiteral("referral_poster_%1.jpg").arg(desktop_referral_workbench::nowMs()));
            co_await writeBytesToPath(file, bytes);
            // Assigned only after the write has completed, so a failed write does not return the
            // path of a partial file.
            path = file;
        }
    } catch (const std::exception &error) {
        qWarning("referral poster download failed: %s", error.what());
        path.clear();
    }
    co_return path;
}

// Shows the poster with a save and a copy button and returns when the dialog closes. The source
// may be a web address or a local path, and its first characters decide how it is displayed and
// saved.
QCoro::Task<void> DesktopReferralWorkbench::showQrPreviewDialog(QString source)
{
    QPointer<DesktopReferralWorkbench> self(this);
    auto *dialog = new ReferralCardDialog(this, QSize(460, 10000), QMargins(28, 28, 28, 28), false);
    dialog->setObjectName(QStringLiteral("referralPosterDialog"));
    QWidget *card = dialog->card();
    // The reply's message serves as the heading; a blank or missing one gives way to the
    // translated title.
    QString title = firstNonEmptyText(m_state.posterData, {"message"}, EmptyTexts::blankOrNull);
    if (title.isEmpty())
        title = t(QStringLiteral("referralPage.qrModal.titleFallback"), QStringLiteral("推荐二维码"));
    QString description = firstNonEmptyText(m_state.posterData, {"type"}, EmptyTexts::blankOrNull)
                                  == QLatin1String("referral_poster")
                              ? t(QStringLiteral("referralPage.qrModal.descPoster"), QStringLiteral("长按识别二维码，加入Quindaroz"))
                              : t(QStringLiteral("referralPage.qrModal.descQr"), QStringLiteral("长按识别二维码，立即注册"));
    if (referral::toBool(member(m_state.posterData, "cached")))
        description += AppScope::literal(this, QStringLiteral(" · 已缓存")); // joined-text: ok (a phrase after " · ")
    const QString timeline = referral::timelineText(AppStorage::userInfo(), m_state.inviteCode);

    auto *header = new QHBoxLayout;
    Text *heading = desktop_referral_workbench::styled(title, QStringLiteral("font-size: 17px; font-weight: 800; color: #111827;"), card);
    heading->setObjectName(QStringLiteral("referralPosterTitle"));
    // Only a heading that came from the reply is marked this way; the fallback is already
    // translated.
    if (!firstNonEmptyText(m_state.posterData, {"message"}, EmptyTexts::blankOrNull).isEmpty())
        heading->setShopText(title); // the poster's message as the backend sent it
    header->addWidget(heading, 1);
    auto *close = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x6B, 0x72, 0x80)), QString(), card);
    close->setObjectName(QStringLiteral("referralPosterClose"));
    close->setFlat(true);
    close->setFixedSize(32, 32);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    dialog->cardLayout()->addLayout(header);
    Text *desc = desktop_referral_workbench::styled(description, QStringLiteral("font-size: 13px; color: #6B7280;"), card);
    desc->setObjectName(QStringLiteral("referralPosterDescription"));
    desc->setWordWrap(true);
    dialog->cardLayout()->addWidget(desc);

    // Leaves room for margins and the other parts of the card. A window 600 high gives 600 - 56 -
    // 200 = 344; at 800 the result 544 is cut to 420, and at 400 the result 144 is raised to 220.
    const int imageHeight = std::clamp(window()->height() - 2 * 28 - 200, 220, 420);
    // The prefix matches https as well; everything else is taken as a local path.
    if (source.startsWith(QLatin1String("http"))) {
        AppNetworkImageOptions imageOptions;
        imageOptions.fit = AppImageFit::contain;
        auto *image = new AppNetworkImage(source, imageOptions, card);
        image->setObjectName(QStringLiteral("referralPosterImage"));
        image->setFixedHeight(imageHeight);
        dialog->cardLayout()->addWidget(image);
    } else {
        auto *image = new QLabel(card);
        image->setObjectName(QStringLiteral("referralPosterLocalImage"));
        image->setAlignment(Qt::AlignCenter);
        image->setFixedHeight(imageHeight);
        // Only files the client itself wrote (cache and temporary folders) are read.
        const QPixmap picture = isAllowedLocalImagePath(source) ? QPixmap(source) : QPixmap();
        // A path that is not allowed or a file that cannot be read leaves the label blank at its
        // fixed height, so the buttons keep their place.
        if (!picture.isNull())
            image->setPixmap(picture.scaled(412, imageHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        dialog->cardLayout()->addWidget(image);
    }

    auto *save = new DesktopSecondaryButton(t(QStringLiteral("homePage.poster.save"), QStringLiteral("保存到相册")),
                                            appIcon(QStringLiteral("download"), QColor(0x374151)), card);
    save->setObjectName(QStringLiteral("referralPosterSave"));
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *copy = new DesktopPrimaryButton(QStringLiteral("复制朋友圈文案"), appIcon(QStringLiteral("copy"), QColor(0x111827)), card);
    copy->setObjectName(QStringLiteral("referralPosterCopy"));
    copy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Side by side where both captions fit in the card's 412 (a long language's stack, each whole).
    const bool sideBySide = save->sizeHint().width() + 10 + copy->sizeHint().width() <= 412;
    // With captions 190 and 212 wide the sum is 190 + 10 + 212 = 412 and they share a row; one
    // pixel more stacks them.
    QBoxLayout *buttons = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(save, 1);
    buttons->addWidget(copy, 1);
    dialog->cardLayout()->addLayout(buttons);

    QObject::connect(save, &QPushButton::clicked, this, [self, source] {
        if (!self)
            return;
        // The coroutine lambda captures nothing and takes its values as parameters. Parameters are
        // copied into the coroutine frame, whereas captures would live in the temporary lambda
        // object, which is gone once this statement ends and the coroutine is still waiting.
        startDetached([](QPointer<DesktopReferralWorkbench> owner, QString from) -> QCoro::Task<void> {
            QString path = from;
            try {
                // A poster already on disk is used as it is; only a web address has to be
                // downloaded first.
                if (from.startsWith(QLatin1String("http")))
                    path = co_await DesktopReferralWorkbench::downloadTemp(from);
                // The media service belongs to the page, so the page must still exist before the
                // next steps use it.
                if (!owner)
                    co_return;
                if (path.isEmpty()) {
                    owner->toast(owner->t(QStringLiteral("common.saveFailed"), QStringLiteral("保存失败")));
                    co_return;
                }
                co_await owner->m_mediaService->saveImageToAlbum(path);
                if (owner)
                    owner->toast(owner->t(QStringLiteral("common.saveSuccess"), QStringLiteral("保存成功")));
            } catch (...) {
                // Without the page there is nowhere to show the message, so the failure is dropped
                // silently.
                if (owner)
                    owner->toast(owner->t(QStringLiteral("common.saveFailed"), QStringLiteral("保存失败")));
            }
        }(self, source), QStringLiteral("referral poster save"));
    });
    // The text was made when the dialog opened and is captured by value, so a later change of the
    // code does not alter it.
    QObject::connect(copy, &QPushButton::clicked, this, [self, timeline] {
        QGuiApplication::clipboard()->setText(timeline);
        if (self)
            self->toast(QStringLiteral("朋友圈文案已复制，进入微信后可直接粘贴"));
    });
    // Created before the dialog opens, so that the wait is in place when the dialog finishes.
    // open() returns at once and the next line suspends this coroutine until then.
    DialogFinished finished(dialog);
    dialog->open();
    co_await finished;
}

// Only the first line of the translated text is used. The Chinese fallback has a greeting, a blank
// line and a second sentence, of which the greeting is kept. Splitting yields at least one element
// even for an empty text, so first() has something to return.
QString DesktopReferralWorkbench::shareDescription() const
{
    const QString text = t(QStringLiteral("homePage.referral.contentWithName"),
                           QStringLiteral("{name}邀请您使用Quindaroz！\n\n注册后即可享受专业的手机店管理服务"),
                           {{QStringLiteral("name"), referral::shareName(AppStorage::userInfo())}});
    return text.split(QLatin1Char('\n')).first();
}

// Tries to send the mini program card to a chat and falls back to copying a text, so the user has
// something to paste in either case of failure.
QCoro::Task<void> DesktopReferralWorkbench::shareToWechat()
{
    using namespace desktop_referral_workbench;
    QPointer<DesktopReferralWorkbench> self(this);
    const QString userId = AppStorage::userId();
    if (userId.isEmpty()) {
        co_await ensureLogin();
        co_return;
    }
    const QString code = m_state.inviteCode.trimmed();
    if (code.isEmpty()) {
        toast(QStringLiteral("邀请码获取失败，请刷新页面"));
        co_return;
    }
    // Description and address are fetched before the wait, so the fallback text can still be made
    // if the page is closed meanwhile.
    const QString description = shareDescription();
    const QString webUrl = WechatShareService::cardSettings().webPageUrl;
    m_state.posterBusy = true;
    render();
    try {
        const QString path = referral::miniProgramPath(code, userId);
        const QByteArray thumb = miniProgramThumb();
        // An optional without a value states that there is no picture, which an empty byte array
        // would not say.
        const std::optional<QByteArray> thumbnail = thumb.isEmpty() ? std::nullopt : std::optional<QByteArray>(thumb);
        const bool ok = co_await WechatShareService::shareMiniProgramToSession(description, path, thumbnail,
                                                                               shareTitle);
        if (!ok) {
            // The clipboard belongs to the application and is filled even when the page is gone;
            // only the message needs the page.
            QGuiApplication::clipboard()->setText(shareFallbackText(description, code, webUrl));
            if (self)
                toast(QStringLiteral("微信分享不可用，已复制分享文案"));
        }
    } catch (...) {
        // An exception gives the shorter text: the null description leaves out its line, so title,
        // code and address remain.
        QGuiApplication::clipboard()->setText(shareFallbackText(QString(), code, webUrl));
        if (self)
            toast(QStringLiteral("分享失败，已复制分享文案"));
    }
    if (!self)
        co_return;
    // Success, refusal and exception all arrive here, so the flag is cleared in one place.
    m_state.posterBusy = false;
    render();
}

QCoro::Task<void> DesktopReferralWorkbench::openWithdrawalRecordsDialog()
{
    co_await showReferralWithdrawalRecordsDialog(this);
}
