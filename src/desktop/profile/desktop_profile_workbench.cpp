/*
 * Builds the profile page: user card, business figures, shortcuts and version line. load() fetches
 * the user, then the figures, then the version, and stores each in members; rebuild() throws the
 * page's content away and builds it anew from those members and from AppStorage, so widgets hold
 * no state of their own. Each load takes a generation number, and after a wait it goes on only if
 * the page still exists and no newer load has begun. Login, store settings, the assistant, update
 * checks and module opening run through hooks, which the constructor fills with defaults where the
 * caller gave none.
 */
#include "desktop/profile/desktop_profile_workbench.h"

#include "core/auth/staff_permission.h"
#include "core/images/app_image_url.h"
#include "core/images/profile_avatar.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/routing/desktop_module_request.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/i18n_text.h"
#include "desktop/ai/desktop_ai_assistant_dialog.h"
#include "desktop/shell/desktop_module_registry.h"
#include "desktop/shell/desktop_shell_rules.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_load_failure.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "features/profile/data/profile_service.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace json = boost::json;

namespace {
namespace desktop_profile_workbench {

// Label and hint hold Chinese text and are read as UTF-8; id and icon are read as Latin-1 and have
// to stay ASCII.
struct Shortcut {
    const char *id;
    const char *label;
    const char *hint;
    const char *icon;
};

// The order here is the order of the tiles. An id does double duty: shortcutIds() and
// triggerShortcut() compare it literally, and ids without a case of their own go to openModule()
// as the module to open, so renaming one means changing those places too.
const Shortcut shortcuts[] = {
    {"settings", "系统设置", "账号、语言与数据维护", "settings"},
    {"deletion", "最近删除", "找回误删的记录", "deletion"},
    {"staff", "店员管理", "店员账号与权限", "staff"},
    {"statistics", "销售统计", "销售与库存报表", "statistics"},
    {"store_settings", "门店设置", "名称、地址、联系方式", "store"},
    {"ai", "AI助手", "问答与快捷操作", "bolt"},
};

// These three arrays run in parallel: buildFigures() uses a figure's position as the index into
// each. A figure added to or moved in ProfileFigures needs the same change in all of them, as
// nothing checks the index against their four entries.
const QColor figureAccents[] = {QColor(0xF5, 0x9E, 0x0B), QColor(0x3B, 0x82, 0xF6), QColor(0x10, 0xB9, 0x81),
                                QColor(0x8B, 0x5C, 0xF6)};
const char *const figureIcons[] = {"sale", "customers", "staff", "inventory"};
const char *const figureKeys[] = {"profile.miniStats.monthSales", "profile.miniStats.customers", "profile.miniStats.staff",
                                  "profile.miniStats.inventory"};

// The default for the login hook. Without a navigator above the widget it completes at once, and
// signIn() then finds the login state unchanged.
QCoro::Task<void> pushLoginRoute(QWidget *context)
{
    if (AppNavigator *navigator = AppNavigator::of(context)) {
        co_await navigator->push(QStringLiteral("/pages/login/login"));
    }
}

Text *text(const QString &chinese, const QString &style, QWidget *parent, const char *name = nullptr)
{
    auto *label = new Text(chinese, parent);
    label->setStyleSheet(style);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The fresh record's filled members over the stored record's.
json::object overlay(json::object stored, const json::object &fresh)
{
    // Null and empty strings do not overwrite, but 0 and false do. With a stored phone "123" and
    // name "A", a fresh record with phone "" and name "B" gives phone "123" and name "B".
    for (const auto &entry : fresh) {
        if (!entry.value().is_null() && !(entry.value().is_string() && entry.value().get_string().empty()))
            stored[entry.key()] = entry.value();
    }
    return stored;
}

} // namespace desktop_profile_workbench
} // namespace

// Fills the hooks first, then builds the frame and the column that rebuild() fills, and draws the
// page once from stored data before anything is fetched.
DesktopProfileWorkbench::DesktopProfileWorkbench(int refreshToken, bool isActive, DesktopProfileHooks hooks,
                                                 QWidget *parent, bool waitForArgs)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_service(std::make_unique<ProfileService>(nullptr, ProfileService::figureRetryPause, this))
{
    setObjectName(QStringLiteral("desktopProfileWorkbench"));
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    // Each empty hook gets its default here, so the rest of the class calls hooks without testing
    // them. A caller may replace some and leave the others.
    if (!m_hooks.pushLogin)
        m_hooks.pushLogin = desktop_profile_workbench::pushLoginRoute;
    if (!m_hooks.openStoreSettings)
        m_hooks.openStoreSettings = [](QWidget *context) { return DesktopModuleRegistry::instance().showStoreSettingsDialog(context); };
    if (!m_hooks.openAiAssistant)
        m_hooks.openAiAssistant = [](QWidget *context) { return showDesktopAiAssistantDialog(context); };
    if (!m_hooks.checkUpdate)
        m_hooks.checkUpdate = [](QString installed, bool userAsked) { return AppUpdateHelper::checkSilently(installed, userAsked); };
    if (!m_hooks.openModule)
        m_hooks.openModule = [](const QString &id) { DesktopModuleRequest::open(id); };

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("profileCanvas"));
    canvas->setStyleSheet(QStringLiteral("#profileCanvas { background: transparent; }"));
    m_column = new QVBoxLayout(canvas);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(14);
    scroll->setWidget(canvas);
    auto *scaffold = new DesktopModuleScaffold(QStringLiteral("我的"), QStringLiteral("账户、门店与常用功能"), nullptr, scroll, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Every text is read when the page is built: a new language builds it again.
    new AppScopeBinding(this, [this] { rebuild(); });
    rebuild();
    // With waitForArgs the page stays as first drawn, and the first load is held back until
    // updateModuleArgs() brings the real arguments.
    m_waitingForArgs = waitForArgs;
    if (!waitForArgs)
        startDetached(load(), QStringLiteral("profile first load"));
}

// Defined here because destroying the unique_ptr member needs the complete ProfileService type,
// which this file includes.
DesktopProfileWorkbench::~DesktopProfileWorkbench() = default;

void DesktopProfileWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    // Read before m_args is replaced; afterwards there would be nothing left to compare the new
    // token with.
    const int previous = m_args.refreshToken;
    m_args = args;
    // The first arguments after a held-back start load the page whatever their token or active
    // flag says. Clearing the flag first makes this happen once; later calls go by the token.
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        startDetached(load(), QStringLiteral("profile first load"));
        return;
    }
    // A reload needs both a new token and an active page: going from 3 to 4 while active reloads
    // past the caches, a repeated 4 does not.
    if (args.refreshToken != previous && args.isActive)
        startDetached(load(true), QStringLiteral("profile reload"));
}

json::object DesktopProfileWorkbench::shownUser() const
{
    // While a load runs or after the user request failed, m_user is empty and the stored record
    // shows through unchanged.
    return desktop_profile_workbench::overlay(AppStorage::userInfo().value_or(json::object()), m_user);
}

QString DesktopProfileWorkbench::key(const char *key, const QString &chinese) const
{
    return AppScope::t(this, QString::fromLatin1(key), chinese);
}

// Works the list out from the current login state and permissions at each call. buildShortcuts()
// uses it to choose the tiles and triggerShortcut() to accept a click, so both follow the same
// rules.
QStringList DesktopProfileWorkbench::shortcutIds() const
{
    if (!AppStorage::isLoggedIn())
        return {};
    const bool staff = AppStorage::isStaff();
    QStringList ids;
    for (const auto &shortcut : desktop_profile_workbench::shortcuts) {
        const QString id = QString::fromLatin1(shortcut.id);
        // Deletion and staff only where the rail offers them; the store settings are the owner's.
        if (id == QLatin1String("deletion") && !checkManageDeletionPermission())
            continue;
        // A staff member who may not manage deletions is left with settings, statistics and ai.
        if ((id == QLatin1String("staff") || id == QLatin1String("store_settings")) && staff)
            continue;
        ids << id;
    }
    return ids;
}

// The id is taken by value since a coroutine's reference parameters may dangle after a wait.
QCoro::Task<void> DesktopProfileWorkbench::triggerShortcut(QString id)
{
    QPointer<DesktopProfileWorkbench> self(this);
    // Checked again at the click, because the login or the permissions may have changed since the
    // tile was built. An id that is not offered, or not known, is ignored.
    if (!shortcutIds().contains(id))
        co_return;
    if (id == QLatin1String("store_settings")) {
        // No value counts as not saved, so just an explicit true rebuilds the page. The page may
        // have been destroyed while the dialog was open, hence the test of self before rebuild().
        const std::optional<bool> saved = co_await m_hooks.openStoreSettings(this);
        if (self && saved.value_or(false))
            rebuild(); // the store name is read again
    } else if (id == QLatin1String("ai")) {
        co_await m_hooks.openAiAssistant(this);
    } else {
        m_hooks.openModule(id);
    }
}

QCoro::Task<void> DesktopProfileWorkbench::signIn()
{
    QPointer<DesktopProfileWorkbench> self(this);
    // How the login page was left does not matter; the stored login state decides. If the user is
    // signed in, the page loads with the caches cleared, so no figures from before the login are
    // reused.
    co_await m_hooks.pushLogin(this);
    if (self && AppStorage::isLoggedIn())
        co_await load(true);
}

// With bypassCaches the cached replies behind the figures are dropped first. A load overtaken by a
// newer one stops quietly at its next check and emits no loadFinished, so the signal belongs to
// the newest load.
QCoro::Task<void> DesktopProfileWorkbench::load(bool bypassCaches)
{
    QPointer<DesktopProfileWorkbench> self(this);
    // Taking a number makes all earlier ones outdated. If load 1 is waiting for its user when load
    // 2 starts, load 1 finds itself no longer current and returns before writing its reply.
    const quint64 generation = m_generation.next();
    // Emptied before the first rebuild, so data fetched for a previous account cannot appear under
    // the present one while the new replies are on their way.
    m_user = json::object();
    m_figures.clear();
    // A guest has no user or figures to fetch, but the version line is shown to guests as well, so
    // that part still runs.
    if (!AppStorage::isLoggedIn()) {
        m_loading = false;
        rebuild();
        co_await loadVersion();
        if (self && m_generation.isCurrent(generation))
            Q_EMIT loadFinished();
        co_return;
    }
    // Set before rebuild(), which makes the figure cards show "…" instead of values.
    m_loading = true;
    rebuild();
    if (bypassCaches) {
        for (const char *endpoint : {"get-dashboard-stats", "get-customers", "get-staff-list", "get-inventory-status"})
            ApiClient::instance().clearCache(QString::fromLatin1(endpoint));
    }
    try {
        const json::object reply = co_await m_service->fetchUserInfo();
        // The check comes before m_user is assigned: the page may be gone, or the reply may belong
        // to an overtaken load.
        if (!self || !m_generation.isCurrent(generation))
            co_return;
        static const ResponseParser::Keys userKeys{"user", "userInfo", "profile", "item", "detail", "data"};
        m_user = ResponseParser::extractSingleMap(reply, userKeys).value_or(json::object());
    } catch (...) {
        // The stored snapshot still names the user; the figures tell their own failures.
    }
    // Needed in addition to the check inside the try block, because a failed request arrives here
    // through the handler without having passed any check.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    const auto userId2 = AppStorage::userId();
    const json::object stats = co_await m_service->fetchMiniStats(userId2);
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    m_figures = ProfileFigures::read(stats);
    // Cleared before loadVersion(), whose own rebuild() would otherwise still draw the figures as
    // loading.
    m_loading = false;
    co_await loadVersion();
    // loadVersion() returns normally even when the page was destroyed during its waits, so its
    // caller has to test self again before touching a member.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    rebuild();
    Q_EMIT loadFinished();
}

QCoro::Task<void> DesktopProfileWorkbench::loadVersion()
{
    QPointer<DesktopProfileWorkbench> self(this);
    // The hook is copied before the first wait: the page may be gone by the time the version is read.
    const auto checkUpdate = m_hooks.checkUpdate;
    // Both results are kept in locals until the waits are over; members are written after the last
    // check of self, so the installed and the latest version change together.
    const QString installed = co_await AppUpdateHelper::readInstalledVersion();
    if (!self)
        co_return;
    // The false says that the user did not ask for this check.
    const AppUpdateCheckResult result = co_await checkUpdate(installed, false);
    if (!self)
        co_return;
    m_installedVersion = installed;
    // The check's own answer comes first. If it names no version, the cached hint fills in, and
    // without a hint the latest version stays empty.
    QString latest = result.latestVersion.trimmed();
    if (latest.isEmpty()) {
        if (const std::optional<json::object> hint = AppUpdateHelper::readUpdateHintCache())
            latest = firstNonEmptyText(*hint, {"latest_version"}, EmptyTexts::blankOrNull);
    }
    m_latestVersion = latest;
    // Either source is enough. With hasUpdate false, a hint of 2.1.0 over an installed 2.0.0 still
    // counts as an update; with no latest version known, the result's flag decides alone.
    m_hasUpdate = result.hasUpdate || (!latest.isEmpty() && AppUpdateHelper::compareVersion(latest, installed) > 0);
    rebuild();
}

// ---- building ---------------------------------------------------------------------------------------------------

void DesktopProfileWorkbench::rebuild()
{
    // The old widgets are hidden now and deleted by the event loop. This can run inside a click on
    // one of them: retry calls load(), which reaches rebuild() before its first wait, and deleting
    // at once would destroy the sender in the middle of its signal. The layout items belong to
    // this loop once taken.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The canvas and its layout survive a rebuild; just their content is replaced.
    QWidget *canvas = m_column->parentWidget();
    m_column->addWidget(buildUserCard(canvas));
    if (AppStorage::isLoggedIn()) {
        m_column->addWidget(buildFigures(canvas));
        m_column->addWidget(buildShortcuts(canvas));
    }
    m_column->addWidget(buildVersion(canvas));
    m_column->addStretch(1);
}

QWidget *DesktopProfileWorkbench::buildUserCard(QWidget *parent)
{
    using desktop_profile_workbench::text;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("profileUserCard"));
    card->setStyleSheet(QStringLiteral("#profileUserCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #FFE45C,"
                                       " stop:1 #FFF6C7); border-radius: 16px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(24, 20, 24, 20);
    row->setSpacing(16);
    const bool signedIn = AppStorage::isLoggedIn();
    // A guest gets an empty record instead of shownUser(), so a user record still in storage does
    // not show on the card.
    const json::object user = signedIn ? shownUser() : json::object();
    const QString name = desktopUserDisplayName(user);

    QWidget *avatar = nullptr;
    const QString source = signedIn ? profileAvatarSource(user) : QString();
    // Makes a new tile per call, since a widget has one parent: the network image needs one as
    // placeholder and another as fallback, and the card uses one directly when there is no
    // picture. Guests get the profile icon in place of a letter.
    const auto initialTile = [&](QWidget *owner) {
        auto *tile = new QLabel(signedIn ? desktopAvatarInitial(name) : QString(), owner);
        tile->setAlignment(Qt::AlignCenter);
        tile->setFixedSize(64, 64);
        if (!signedIn)
            tile->setPixmap(appIcon(QStringLiteral("profile"), QColor(0x92, 0x40, 0x0E)).pixmap(30, 30));
        tile->setStyleSheet(QStringLiteral("background: white; color: #92400E; border-radius: 32px; font-size: 26px; font-weight: 800;"));
        return tile;
    };
    // An address that starts with "http", which includes "https", is loaded over the network.
    // Anything else is tried as a local file, and an empty source or a missing file ends at the
    // initial tile.
    if (source.startsWith(QLatin1String("http"))) {
        AppNetworkImageOptions options;
        options.borderRadius = 32;
        options.cacheNamespace = QStringLiteral("profile_avatar");
        options.cacheKey = source;
        options.cacheVersion = source;
        auto *image = new AppNetworkImage(AppImageUrl::displayUrl(source), options, card);
        image->setFixedSize(64, 64);
        image->setPlaceholder(initialTile(image));
        image->setFallback(initialTile(image));
        avatar = image;
    } else if (!source.isEmpty() && QFileInfo::exists(source)) {
        auto *picture = new QLabel(card);
        picture->setFixedSize(64, 64);
        // Scales to cover the square, not to fit inside it: a 200 x 100 picture becomes 128 x 64
        // and the label's fixed size cuts off the extra width.
        picture->setPixmap(QPixmap(source).scaled(64, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        avatar = picture;
    } else {
        avatar = initialTile(card);
    }
    avatar->setObjectName(QStringLiteral("profileAvatar"));
    row->addWidget(avatar);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    if (signedIn) {
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(8);
        // Without a name the line shows a translated prompt. Only a real name is marked as shop
        // text; the store line below makes the same distinction for its default.
        Text *nameText = text(name.isEmpty() ? key("profile.user.tapToSetNickname", "点击设置昵称") : name,
                              QStringLiteral("font-size: 20px; font-weight: 800; color: #111827;"), card, "profileName");
        if (!name.isEmpty())
            nameText->setShopText(name);
        nameRow->addWidget(nameText);
        nameRow->addWidget(text(AppStorage::isStaff() ? key("profile.user.staff", "店员") : key("profile.user.owner", "店主"),
                                QStringLiteral("background: #111827; color: #FFE45C; border-radius: 9px; padding: 1px 8px;"
                                               " font-size: 12px; font-weight: 700;"),
                                card, "profileRole"));
        nameRow->addStretch(1);
        lines->addLayout(nameRow);
        const QString store = desktopStoreName(user, AppStorage::getString(QStringLiteral("store_name")).value_or(QString()));
        Text *storeText = text(store.isEmpty() ? QStringLiteral("我的店铺") : store, QStringLiteral("font-size: 14px; color: #374151;"),
                               card, "profileStore");
        if (!store.isEmpty())
            storeText->setShopText(store);
        lines->addWidget(storeText);
        // The first filled field wins, so mobile is used when phone is missing or blank.
        const QString phone = firstNonEmptyText(user, {"phone", "mobile"}, EmptyTexts::blankOrNull);
        lines->addWidget(text(phone.isEmpty() ? key("profile.user.unboundPhone", "未绑定手机号") : phone,
                              QStringLiteral("font-size: 13px; color: #6B7280;"), card, "profilePhone"));
    } else {
        lines->addWidget(text(key("profile.notLoggedIn", "未登录"), QStringLiteral("font-size: 20px; font-weight: 800; color: #111827;"), card,
                              "profileName"));
        lines->addWidget(text(key("profile.guest.subtitle", "登录后可同步门店完整数据"), QStringLiteral("font-size: 14px; color: #374151;"), card));
    }
    row->addLayout(lines, 1);
    if (!signedIn) {
        auto *button = new DesktopPrimaryButton(key("profile.guest.tapToLogin", "点击登录"), {}, card);
        button->setObjectName(QStringLiteral("profileSignIn"));
        QPointer<DesktopProfileWorkbench> self(this);
        connect(button, &QPushButton::clicked, this, [self] {
            if (self)
                startDetached(self->signIn(), QStringLiteral("profile sign-in"));
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return card;
}

QWidget *DesktopProfileWorkbench::buildFigures(QWidget *parent)
{
    using namespace desktop_profile_workbench;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("profileFigures"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setSpacing(12);
    // Before the first figures arrive, reading an empty object supplies the cards, so the row
    // keeps its place and layout while loading.
    const QList<ProfileFigure> shown =
        m_figures.isEmpty() ? ProfileFigures::read(json::object()) : m_figures;
    for (int i = 0; i < shown.size(); ++i) {
        const ProfileFigure &figure = shown.at(i);
        auto *card = new DesktopMetricCard(key(figureKeys[i], figure.label), m_loading ? QStringLiteral("…") : figure.value, QString(),
                                           appIcon(QString::fromLatin1(figureIcons[i]), Qt::white), figureAccents[i], 84, box);
        card->setObjectName(QStringLiteral("profileFigure_") + figure.part);
        grid->addWidget(card, 0, i);
    }
    column->addLayout(grid);
    // One line under the cards, with its retry: the first failure, else that some cards are earlier copies.
    const std::optional<QString> notice = ProfileFigures::notice(m_figures);
    if (notice && !m_loading) {
        auto *line = new DesktopLoadFailureLine(QStringLiteral("profileFigures"), box);
        line->setFailure(notice, m_loading);
        QPointer<DesktopProfileWorkbench> self(this);
        connect(line, &DesktopLoadFailureLine::retryRequested, this, [self] {
            if (self)
                startDetached(self->load(true), QStringLiteral("profile retry"));
        });
        column->addWidget(line);
    }
    return box;
}

QWidget *DesktopProfileWorkbench::buildShortcuts(QWidget *parent)
{
    using namespace desktop_profile_workbench;
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Fetched once, so all tiles of this build follow the same state of login and permissions.
    const QStringList ids = shortcutIds();
    int index = 0;
    QPointer<DesktopProfileWorkbench> self(this);
    for (const Shortcut &shortcut : shortcuts) {
        const QString id = QString::fromLatin1(shortcut.id);
        if (!ids.contains(id))
            continue;
        auto *tile = new QPushButton(body);
        tile->setObjectName(QStringLiteral("profileShortcut_") + id);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(64);
        tile->setStyleSheet(QStringLiteral("QPushButton { background: #F9FAFB; border: 1px solid #EEF0F3; border-radius: 12px; }"
                                           " QPushButton:hover { background: #FFF8D6; border-color: #FCD34D; }"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(14, 10, 14, 10);
        row->setSpacing(12);
        auto *icon = new QLabel(tile);
        icon->setPixmap(appIcon(QString::fromLatin1(shortcut.icon), QColor(0x92, 0x40, 0x0E)).pixmap(22, 22));
        icon->setFixedSize(36, 36);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: #FFF3B0; border-radius: 10px;"));
        row->addWidget(icon);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(text(QString::fromUtf8(shortcut.label), QStringLiteral("font-size: 15px; font-weight: 700; color: #111827;"), tile));
        lines->addWidget(text(QString::fromUtf8(shortcut.hint), QStringLiteral("font-size: 12px; color: #6B7280;"), tile));
        row->addLayout(lines, 1);
        // The labels cover most of the button. Letting the mouse pass through them brings clicks,
        // hover style and cursor to the button itself. The loop has to come after the labels are
        // added, as it finds just those that exist.
        for (QLabel *label : tile->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The id is captured by value because it ends with this turn of the loop, long before a
        // click.
        connect(tile, &QPushButton::clicked, this, [self, id] {
            if (self)
                startDetached(self->triggerShortcut(id), QStringLiteral("profile shortcut"));
        });
        // index counts the tiles placed, not the table entries, so a skipped shortcut leaves no
        // gap. In rows of three, index 4 lands in row 1, column 1.
        grid->addWidget(tile, index / 3, index % 3);
        ++index;
    }
    // All three columns share the width equally even if a row is not full, so a lone tile keeps a
    // third instead of stretching across the panel.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    auto *panel = new DesktopPanel(QStringLiteral("常用功能"), body, parent);
    panel->setObjectName(QStringLiteral("profileShortcuts"));
    return panel;
}

QWidget *DesktopProfileWorkbench::buildVersion(QWidget *parent)
{
    using desktop_profile_workbench::text;
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // "--" stands until loadVersion() has stored a version.
    const QString installed = m_installedVersion.isEmpty() ? QStringLiteral("--") : QStringLiteral("v") + m_installedVersion;
    row->addWidget(text(key("profile.update.currentVersion", "当前版本"), QStringLiteral("font-size: 14px; color: #6B7280;"), body));
    row->addWidget(text(installed, QStringLiteral("font-size: 14px; font-weight: 700; color: #111827;"), body, "profileInstalledVersion"));
    // A stale hint older than this build names no "latest" version.
    if (!m_latestVersion.isEmpty() && AppUpdateHelper::compareVersion(m_latestVersion, m_installedVersion) >= 0) {
        // Equal versions get here too: with 2.0.0 installed and 2.0.0 latest both numbers are
        // shown. With 2.1.0 installed and 2.0.0 latest this part is left out.
        row->addSpacing(16);
        row->addWidget(text(key("profile.update.latestVersion", "最新版本"), QStringLiteral("font-size: 14px; color: #6B7280;"), body));
        row->addWidget(text(QStringLiteral("v") + m_latestVersion, QStringLiteral("font-size: 14px; font-weight: 700; color: #111827;"),
                            body, "profileLatestVersion"));
    }
    // Three outcomes: the badge for an update, the up-to-date text when a version is known and no
    // update was found, and nothing before the version has been read. The badge depends on the
    // flag alone, so it can appear without a latest version beside it.
    if (m_hasUpdate) {
        row->addWidget(text(key("profile.update.badge", "新"), QStringLiteral("background: #DC2626; color: white; border-radius: 8px; padding: 0 6px;"
                                                                " font-size: 11px; font-weight: 700;"),
                            body, "profileUpdateBadge"));
    } else if (!m_installedVersion.isEmpty()) {
        row->addWidget(text(key("profile.update.latestTitle", "已是最新版"), QStringLiteral("font-size: 13px; color: #10B981;"), body, "profileUpToDate"));
    }
    row->addStretch(1);
    auto *panel = new DesktopPanel(key("profile.cards.checkUpdate", "检查更新"), body, parent);
    panel->setObjectName(QStringLiteral("profileVersion"));
    return panel;
}
