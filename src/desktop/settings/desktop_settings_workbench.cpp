/*
 * Builds the desktop settings page from the stored session and runs the actions behind its rows.
 * The page is never patched in place: rebuild() reads sign-in state, role, user record and
 * language afresh, makes a new content widget and drops the old one. Clicks go through run(),
 * which starts a coroutine detached from the click handler. Actions that need an account pass
 * through requireLoginThen() first, and those that can change what the page shows rebuild it when
 * they finish. Because the page can be destroyed while a dialog or request is awaited, coroutines
 * that touch it afterwards hold a QPointer and check it after the await. Two flags,
 * m_switchingLanguage and m_loggingOut, keep a second language switch or logout from starting
 * while one is in progress.
 */
#include "desktop/settings/desktop_settings_workbench.h"

#include "core/scope/app_scope.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/routing/app_navigator.h"
#include "core/storage/app_storage.h"
#include "core/images/app_image_url.h"
#include "core/widgets/app_toast.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/auth/staff_permission.h"
#include "core/images/profile_avatar.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/settings/desktop_about_dialog.h"
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/desktop_change_password_dialog.h"
#include "desktop/shell/desktop_module_registry.h"
#include "core/routing/desktop_module_request.h"
#include "desktop/settings/desktop_profile_edit_dialog.h"
#include "desktop/settings/settings_dialog_support.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace desktop_settings_workbench {

// Shared by the sign-in push and the reset after logout, so both reach the same route.
const QString loginRoute = QStringLiteral("/pages/login/login");

// Returns the record by value, with an empty object standing in when nothing is stored, so callers
// can look up keys without testing for a missing user first.
boost::json::object storedUser()
{
    return AppStorage::userInfo().value_or(boost::json::object());
}

} // namespace desktop_settings_workbench
} // namespace

// Sets up the fixed frame (scroll area, canvas, column) once; everything that depends on the
// session goes into m_column through rebuild().
DesktopSettingsWorkbench::DesktopSettingsWorkbench(int refreshToken, bool isActive, DesktopSettingsHooks hooks,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_refreshToken(refreshToken)
    , m_isActive(isActive)
{
    setObjectName(QStringLiteral("desktopSettingsWorkbench"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // Lets the canvas follow the viewport width; without it the canvas would keep its own size and
    // the column would not stretch with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget(scroll);
    auto *canvasLayout = new QHBoxLayout(canvas);
    canvasLayout->setContentsMargins(24, 20, 24, 24);
    auto *columnHost = new QWidget(canvas);
    // With side margins of 24 each, a canvas wider than 968 (920 + 48) adds only empty space, and
    // the rows stop growing.
    columnHost->setMaximumWidth(920);
    m_column = new QVBoxLayout(columnHost);
    m_column->setContentsMargins(0, 0, 0, 0);
    canvasLayout->addWidget(columnHost, 1, Qt::AlignTop);
    scroll->setWidget(canvas);
    outer->addWidget(scroll);
    // Must come last, because rebuild() adds its content to m_column.
    rebuild();
}

// Redraws only when a different token arrives together with isActive. Starting from token 3, a
// call with (4, true) rebuilds, and repeating (4, true) does nothing. The token and flag are
// stored in either case.
void DesktopSettingsWorkbench::setModuleState(int refreshToken, bool isActive)
{
    const bool changed = refreshToken != m_refreshToken;
    m_refreshToken = refreshToken;
    m_isActive = isActive;
    if (changed && isActive)
        rebuild();
}

// ---- session rules ----------------------------------------------------------------------------------------------

bool DesktopSettingsWorkbench::isSignedIn()
{
    // Both conditions must hold: the storage says logged in, and the token has something left
    // after trimming. A missing or whitespace-only token therefore counts as signed out.
    return AppStorage::isLoggedIn() && !ecmaTrim(AppStorage::token().value_or(QString())).isEmpty();
}

// The type in the stored record decides first; when it is not "staff", the answer falls back to
// the storage's own staff test. Either one is enough to hide the owner-only rows.
bool DesktopSettingsWorkbench::isStaffAccount()
{
    if (storedUserTypeText() == QLatin1String("staff"))
        return true;
    return AppStorage::isStaff();
}

// Takes the first non-empty field in the order nickname, name, username, phone, so a record with
// only a username and a phone shows the username. With none of them, a fixed text depends on the
// sign-in state; buildHeader() compares against these same two texts, so change them in both
// places.
QString DesktopSettingsWorkbench::displayName()
{
    const QString name = firstNonEmptyText(desktop_settings_workbench::storedUser(), {"nickname", "name", "username", "phone"}, EmptyTexts::blank);
    if (!name.isEmpty())
        return name;
    return isSignedIn() ? QStringLiteral("已登录账号") : QStringLiteral("未登录");
}

// An empty result tells buildHeader() to draw the initial instead of loading an image.
QString DesktopSettingsWorkbench::avatarUrl()
{
    return isSignedIn() ? profileAvatarUrl(desktop_settings_workbench::storedUser()) : QString();
}

// Falls back to "zh" when the page is not under an AppScope or the scope has no language
// controller, so the chips always have a code to compare with.
QString DesktopSettingsWorkbench::currentLanguage() const
{
    AppScope *scope = AppScope::maybeOf(this);
    return scope && scope->languageController() ? scope->languageController()->language() : QStringLiteral("zh");
}

// ---- building ---------------------------------------------------------------------------------------------------

void DesktopSettingsWorkbench::rebuild()
{
    // A language chosen elsewhere (the sign-in page) also redraws the chips and the language label.
    if (!m_scopeConnection) {
        // The scope may not be found yet, for instance when the page is built before it is placed
        // under one. The connection is then tried again on each later rebuild, and the
        // m_scopeConnection test keeps it from being made twice.
        if (AppScope *scope = AppScope::maybeOf(this))
            m_scopeConnection = connect(scope, &AppScope::changed, this, [this] { rebuild(); });
    }
    if (m_content) {
        // Deletion waits for the event loop, so the old content is hidden at once; otherwise it
        // would keep its place in the column above the new one until then.
        m_content->hide();
        m_content->deleteLater(); // a row's own click may be what asked for the rebuild
    }
    auto *content = new QWidget(m_column->parentWidget());
    content->setObjectName(QStringLiteral("settingsContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const bool signedIn = isSignedIn();
    const bool staff = isStaffAccount();

    layout->addWidget(buildHeader(content));
    // Wraps a member coroutine as a row action. The sign-in test runs at click time, not when the
    // row is built, so a row drawn before the session ended still asks for sign-in.
    const auto guarded = [this](QCoro::Task<void> (DesktopSettingsWorkbench::*method)(), const char *what) {
        return [this, method, what] {
            run([this, method] { return requireLoginThen([this, method] { return (this->*method)(); }); }, what);
        };
    };
    if (signedIn) {
        QList<QWidget *> rows;
        rows << buildRow(content, QStringLiteral("rowProfile"), QStringLiteral("个人资料"), QStringLiteral("头像、昵称、手机号"),
                         QStringLiteral("profile"), guarded(&DesktopSettingsWorkbench::openProfileEdit, "profile edit"));
        // Staff accounts get no store settings row. The action checks the role again, since the
        // row may be older than a change of role.
        if (!staff)
            rows << buildRow(content, QStringLiteral("rowStoreSettings"), QStringLiteral("门店设置"),
                             QStringLiteral("名称、地址、联系方式"), QStringLiteral("store"),
                             guarded(&DesktopSettingsWorkbench::openStoreSettings, "store settings"));
        rows << buildRow(content, QStringLiteral("rowChangePassword"), QStringLiteral("修改密码"),
                         QStringLiteral("手机验证码重置登录密码"), QStringLiteral("password"),
                         guarded(&DesktopSettingsWorkbench::openChangePassword, "change password"));
        layout->addWidget(buildSection(content, QStringLiteral("账号与门店"), rows));
    }
    // Stays outside the signed-in branches because language and about work for guests too; the
    // about action accordingly skips requireLoginThen().
    layout->addWidget(buildSection(
        content, QStringLiteral("偏好"),
        {buildLanguageRow(content),
         buildRow(content, QStringLiteral("rowAbout"), QStringLiteral("关于我们"), QStringLiteral("版本与产品信息"),
                  QStringLiteral("info"), [this] { run([this] { return openAbout(); }, "about"); })}));
    if (signedIn) {
        QList<QWidget *> rows;
        if (!staff)
            rows << buildRow(content, QStringLiteral("rowInventoryIo"), QStringLiteral("库存导入导出"),
                             QStringLiteral("Excel/CSV 导出 / 批量导入（仅店主）"), QStringLiteral("import_export"),
                             guarded(&DesktopSettingsWorkbench::openInventoryIo, "inventory io"));
        // Data cleaning is for the owner only; deleting the account, just below, is offered to
        // staff as well.
        if (signedIn && !staff)
            rows << buildRow(content, QStringLiteral("rowClearData"), QStringLiteral("数据清理"),
                             QStringLiteral("清理模块或恢复初始状态"), QStringLiteral("clear_data"),
                             guarded(&DesktopSettingsWorkbench::openClearData, "clear data"));
        rows << buildRow(content, QStringLiteral("rowDeleteAccount"), QStringLiteral("注销账号"),
                         QStringLiteral("永久删除账号及数据"), QStringLiteral("warning"),
                         guarded(&DesktopSettingsWorkbench::openDeleteAccount, "delete account"), true);
        layout->addWidget(buildSection(content, QStringLiteral("账号安全"), rows));
        // Calls run() without the login wrapper: confirmLogout() returns by itself when nobody is
        // signed in, and offering a sign-in dialog to someone logging out would make no sense.
        QWidget *logout = buildRow(content, QStringLiteral("rowLogout"), QStringLiteral("退出登录"),
                                   QStringLiteral("退出后可重新登录"), QStringLiteral("logout"),
                                   [this] { run([this] { return confirmLogout(); }, "logout"); }, true);
        // confirmLogout() sets the flag and then rebuilds, so the fresh row comes up disabled
        // while the session is being cleared.
        logout->setEnabled(!m_loggingOut);
        layout->addWidget(buildSection(content, QStringLiteral("会话"), {logout}));
    }
    auto *caption = new Text(signedIn ? QStringLiteral("账号、门店、语言与安全相关设置")
                                      : QStringLiteral("语言与关于可在未登录时使用"),
                             content);
    caption->setObjectName(QStringLiteral("settingsCaption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: #9AA0A8; font-size: 12px;"));
    layout->addWidget(caption);
    layout->addStretch(1);
    m_column->addWidget(content);
    // Remembered so that the next rebuild can hide and delete this content.
    m_content = content;
}

// Chooses the avatar in three steps: a settings icon for guests, the network image when the record
// has an address, otherwise the initial. The avatar opens the profile editor only when signed in,
// and the button at the right end is the profile module or the sign-in page accordingly.
QWidget *DesktopSettingsWorkbench::buildHeader(QWidget *parent)
{
    const bool signedIn = isSignedIn();
    const QString name = displayName();
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("settingsHeader"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#settingsHeader { background: white; border-radius: 16px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 16, 18, 16);
    row->setSpacing(12);

    // Trimming comes before taking the first character, so a name such as " anna" gives "A" and
    // not a blank tile.
    const QString initial = ecmaTrim(name).left(1).toUpper();
    // A factory rather than one shared label, because the image below needs two separate tiles,
    // one as placeholder and one as fallback, and a widget can have only one parent.
    const auto initialTile = [&](QWidget *owner) {
        auto *tile = new QLabel(initial, owner);
        tile->setObjectName(QStringLiteral("settingsAvatarInitial"));
        tile->setFixedSize(44, 44);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background: #171B21; color: #FFE34D; border-radius: 12px;"
                                           " font-size: 18px; font-weight: 800;"));
        return tile;
    };
    QWidget *avatar = nullptr;
    if (!signedIn) {
        auto *tile = new QLabel(card);
        tile->setObjectName(QStringLiteral("settingsAvatarGuest"));
        tile->setPixmap(appIcon(QStringLiteral("settings")).pixmap(22, 22));
        tile->setFixedSize(44, 44);
        tile->setAlignment(Qt::AlignCenter);
        tile->setStyleSheet(QStringLiteral("background: #FFF6C7; border-radius: 12px; font-size: 20px;"));
        avatar = tile;
    } else if (const QString url = avatarUrl(); !url.isEmpty()) {
        AppNetworkImageOptions options;
        options.borderRadius = 12;
        options.cacheNamespace = QStringLiteral("settings_avatar");
        // Key and version are both the stored address, not the display address that is loaded, so
        // a record with a new avatar address gets a new cache entry.
        options.cacheKey = url;
        options.cacheVersion = url;
        auto *image = new AppNetworkImage(AppImageUrl::displayUrl(url), options, card);
        image->setObjectName(QStringLiteral("settingsAvatarImage"));
        image->setFixedSize(44, 44);
        image->setPlaceholder(initialTile(image));
        image->setFallback(initialTile(image));
        avatar = image;
    } else {
        avatar = initialTile(card);
    }
    if (signedIn) {
        auto *button = new QPushButton(card);
        button->setObjectName(QStringLiteral("settingsAvatarButton"));
        button->setFlat(true);
        button->setFixedSize(44, 44);
        button->setCursor(Qt::PointingHandCursor);
        auto *holder = new QVBoxLayout(button);
        holder->setContentsMargins(0, 0, 0, 0);
        avatar->setParent(button);
        // Mouse events pass through the picture, so a press on it lands on the button that fills
        // the same 44 by 44 square.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        holder->addWidget(avatar);
        connect(button, &QPushButton::clicked, this, [this] {
            run([this] { return requireLoginThen([this] { return openProfileEdit(); }); }, "profile edit");
        });
        row->addWidget(button);
    } else {
        row->addWidget(avatar);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(8);
    auto *nameText = new Text(name, card);
    nameText->setObjectName(QStringLiteral("settingsDisplayName"));
    // Only a name taken from the record is marked as shop text; the two fixed texts from
    // displayName() remain ordinary interface text.
    if (name != QStringLiteral("已登录账号") && name != QStringLiteral("未登录"))
        nameText->setShopText(name); // the account's own name
    nameText->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 800;"));
    nameLine->addWidget(nameText);
    // Text and background share one colour, with the background at alpha 26 of 255, about a tenth.
    // For the role chip, 0x2F, 0x80, 0xED becomes rgba(47,128,237,26) behind text in the full
    // colour.
    const auto chip = [&](const QString &objectName, const QString &text, const QColor &color) {
        auto *label = new Text(text, card);
        label->setObjectName(objectName);
        label->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,26); border-radius: 8px;"
                                            " padding: 1px 8px; font-size: 11px; font-weight: 700;")
                                 .arg(color.name()).arg(color.red()).arg(color.green()).arg(color.blue()));
        nameLine->addWidget(label);
    };
    // The sign-in state is tested first, so a leftover staff record still shows a guest once the
    // session is gone.
    chip(QStringLiteral("settingsRoleChip"),
         !signedIn ? QStringLiteral("访客") : isStaffAccount() ? QStringLiteral("店员") : QStringLiteral("店主"),
         QColor(0x2F, 0x80, 0xED));
    // Any code other than "en" and "ug" shows the Chinese label, which matches the "zh" default of
    // currentLanguage().
    const QString code = currentLanguage();
    chip(QStringLiteral("settingsLanguageChip"),
         code == QLatin1String("en") ? QStringLiteral("English")
         : code == QLatin1String("ug") ? QStringLiteral("ئۇيغۇرچە")
                                       : QStringLiteral("中文"),
         QColor(0x27, 0xAE, 0x60));
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    // storedUser() yields a temporary, and the pointer from if_contains points into it. It stays
    // valid only to the end of this statement, so the text has to be taken out here and the
    // pointer must not be kept.
    const QString phone = ecmaTrim(valueText(desktop_settings_workbench::storedUser().if_contains("phone")));
    auto *second = new Text(!phone.isEmpty() ? phone
                            : signedIn       ? QStringLiteral("未绑定手机号")
                                             : QStringLiteral("访客可切换语言、查看关于"),
                            card);
    second->setObjectName(QStringLiteral("settingsSecondLine"));
    second->setStyleSheet(QStringLiteral("color: #8A9099; font-size: 12px;"));
    texts->addWidget(second);
    row->addLayout(texts, 1);

    if (signedIn) {
        auto *mine = new QPushButton(card);
        mine->setObjectName(QStringLiteral("settingsMine"));
        mine->setFlat(true);
        auto *label = new Text(QStringLiteral("我的"), mine);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        (new QHBoxLayout(mine))->addWidget(label);
        // A push button sizes itself from its own text and icon, not from a layout placed inside
        // it. This one has no text of its own, so the minimum size is what keeps the label from
        // being squeezed.
        mine->setMinimumSize(56, 32);
        connect(mine, &QPushButton::clicked, this, [] { DesktopModuleRequest::open(QStringLiteral("profile")); });
        row->addWidget(mine);
    } else {
        auto *login = new QPushButton(card);
        login->setObjectName(QStringLiteral("settingsLogin"));
        login->setStyleSheet(QStringLiteral("QPushButton { background: #FFE34D; border-radius: 10px; }"));
        auto *label = new Text(QStringLiteral("登录"), login);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("font-weight: 700;"));
        (new QHBoxLayout(login))->addWidget(label);
        login->setMinimumSize(72, 34);
        connect(login, &QPushButton::clicked, this, [this] { run([this] { return pushLogin(); }, "login"); });
        row->addWidget(login);
    }
    return card;
}

// Takes over rows made under another parent and places them in one white card under a heading. The
// rows become children of the card and are destroyed with it.
QWidget *DesktopSettingsWorkbench::buildSection(QWidget *parent, const QString &title, const QList<QWidget *> &rows)
{
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("settingsSection"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#settingsSection { background: white; border-radius: 16px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 8);
    layout->setSpacing(0);
    auto *heading = new Text(title, card);
    heading->setObjectName(QStringLiteral("settingsSectionTitle"));
    heading->setStyleSheet(QStringLiteral("color: #9AA0A8; font-size: 12px; font-weight: 700;"));
    layout->addWidget(heading);
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->setParent(card);
        layout->addWidget(rows[i]);
        // Dividers go only between rows: three rows get two, and a single row, such as logout,
        // gets none.
        if (i + 1 < rows.size()) {
            auto *divider = new QFrame(card);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: #F0F1F3;"));
            layout->addWidget(divider);
        }
    }
    return card;
}

// Makes a whole row clickable by laying out icon, texts and chevron inside one flat button.
// `objectName` also names the icon tile, with "Icon" added. `danger` turns the title and chevron
// red, and `action` may be empty.
QWidget *DesktopSettingsWorkbench::buildRow(QWidget *parent, const QString &objectName, const QString &title,
                                            const QString &subtitle, const QString &icon,
                                            std::function<void()> action, bool danger)
{
    auto *row = new QPushButton(parent);
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // Needed for the same reason as the header buttons: the height would otherwise come from the
    // button's own empty text and not from the two lines inside.
    row->setMinimumHeight(58);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; border-radius: 10px; }"
                                      " QPushButton:hover { background: #F7F8FA; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    // The red tile depends on the name as well as on `danger`: logout gets it, while account
    // deletion has a red title and chevron on the usual grey tile.
    const bool redTile = danger && objectName == QLatin1String("rowLogout");
    auto *tile = new QLabel(row);
    tile->setObjectName(objectName + QStringLiteral("Icon"));
    tile->setPixmap(appIcon(icon, redTile ? QColor(0xE0, 0x31, 0x31) : QColor(0x23, 0x26, 0x29)).pixmap(20, 20));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(redTile ? QStringLiteral("background: #FDECEC; border-radius: 10px;")
                                : QStringLiteral("background: #F3F4F6; border-radius: 10px;"));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleText = new Text(title, row);
    titleText->setStyleSheet(danger ? QStringLiteral("font-weight: 700; color: #E03131;")
                                    : QStringLiteral("font-weight: 700;"));
    auto *subtitleText = new Text(subtitle, row);
    subtitleText->setStyleSheet(QStringLiteral("color: #9AA0A8; font-size: 12px;"));
    texts->addWidget(titleText);
    texts->addWidget(subtitleText);
    layout->addLayout(texts, 1);
    auto *chevron = new QLabel(QStringLiteral("›"), row);
    chevron->setStyleSheet(danger ? QStringLiteral("color: rgba(224,49,49,140); font-size: 18px;")
                                  : QStringLiteral("color: #C7CBD1; font-size: 18px;"));
    layout->addWidget(chevron);
    // Has to run after all children are created, since it visits only those that exist now. It
    // makes hover, cursor and clicks belong to the button wherever the pointer is within the row.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Calling an empty std::function throws, so a row without an action is left unconnected.
    if (action)
        connect(row, &QPushButton::clicked, this, action);
    return row;
}

// A plain widget rather than a button, because the chips are the clickable parts. Its look during
// a switch comes from m_switchingLanguage: a spinner appears and the chips are disabled, so the
// flag must be set before rebuild() is called.
QWidget *DesktopSettingsWorkbench::buildLanguageRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("rowLanguage"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    auto *tile = new QLabel(row);
    tile->setObjectName(QStringLiteral("rowLanguageIcon"));
    tile->setPixmap(appIcon(QStringLiteral("language")).pixmap(20, 20));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 10px;"));
    layout->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new Text(QStringLiteral("切换语言"), row);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto *subtitle = new Text(QStringLiteral("立即生效"), row);
    subtitle->setStyleSheet(QStringLiteral("color: #9AA0A8; font-size: 12px;"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    if (m_switchingLanguage) {
        auto *spinner = new DesktopSpinner(16, 2.0, QColor(0x17, 0x1B, 0x21), row);
        spinner->setObjectName(QStringLiteral("languageSpinner"));
        layout->addWidget(spinner);
    }
    const QString current = currentLanguage();
    const std::pair<QString, QString> chips[] = {{QStringLiteral("zh"), QStringLiteral("中文")},
                                                 {QStringLiteral("en"), QStringLiteral("EN")},
                                                 {QStringLiteral("ug"), QStringLiteral("ئۇ")}};
    for (const auto &[code, label] : chips) {
        auto *chip = new QPushButton(label, row);
        chip->setObjectName(QStringLiteral("languageChip_") + code);
        chip->setCheckable(true);
        chip->setChecked(code == current);
        chip->setEnabled(!m_switchingLanguage);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E3E5E8; border-radius: 12px; padding: 4px 12px; }"
                                           " QPushButton:checked { background: #FFE34D; border-color: #FFE34D; }"));
        // `code = code` copies the string into the handler; the array it comes from is gone when
        // this method returns.
        connect(chip, &QPushButton::clicked, this, [this, chip, code = code] {
            // A checkable button toggles itself before clicked is sent. With "zh" active, pressing
            // EN would check it at once, so it is unchecked again here and drawn as checked by a
            // rebuild after the switch. Pressing the active chip would uncheck it, and this line
            // restores it.
            chip->setChecked(code == currentLanguage()); // the selection follows the controller, not the click
            run([this, code] { return switchLanguage(code); }, "language switch");
        });
        layout->addWidget(chip);
    }
    return row;
}

// ---- actions ----------------------------------------------------------------------------------------------------

void DesktopSettingsWorkbench::run(std::function<QCoro::Task<void>()> action, const char *what)
{
    // The action object lives only until this method returns, while the task goes on. The lambdas
    // passed in must therefore return a task from a method that keeps its own parameters; a lambda
    // that is itself a coroutine would lose its captures at the first suspension. `what` names the
    // task for startDetached.
    startDetached(action(), QStringLiteral("settings ") + QString::fromLatin1(what));
}

QCoro::Task<void> DesktopSettingsWorkbench::pushLogin()
{
    // A hook replaces the navigator completely. With neither a hook nor a navigator the coroutine
    // simply ends.
    if (m_hooks.pushLogin) {
        co_await m_hooks.pushLogin(this);
        co_return;
    }
    if (AppNavigator *navigator = AppNavigator::of(this))
        co_await navigator->push(desktop_settings_workbench::loginRoute);
}

// Runs the action only when the user is signed in already. Otherwise it offers the sign-in page
// and then just redraws; the action is not resumed, so the user clicks the row again. `action` is
// taken by value to keep it alive across the awaits.
QCoro::Task<void> DesktopSettingsWorkbench::requireLoginThen(std::function<QCoro::Task<void>()> action)
{
    if (isSignedIn()) {
        co_await action();
        co_return;
    }
    QPointer<DesktopSettingsWorkbench> self(this);
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("需要登录");
    question.message = QStringLiteral("该功能需要登录后使用，是否前往登录？");
    question.confirmText = QStringLiteral("去登录");
    const bool confirmed = co_await showAppConfirmDialog(this, question);
    // The answer is tested before the pointer, but both must pass before pushLogin() uses the page
    // again.
    if (!confirmed || !self)
        co_return;
    co_await pushLogin();
    // Redraws even if the user came back without signing in, as the page cannot tell from
    // pushLogin() what happened.
    if (self)
        rebuild();
}

// Ignores the dialog's result on purpose of the header: a changed avatar alone never gives true,
// yet the picture must be redrawn, so the page rebuilds after every close.
QCoro::Task<void> DesktopSettingsWorkbench::openProfileEdit()
{
    QPointer<DesktopSettingsWorkbench> self(this);
    co_await showDesktopProfileEditDialog(this);
    if (self)
        rebuild();
}

QCoro::Task<void> DesktopSettingsWorkbench::openStoreSettings()
{
    // Repeats the check made when the row was built, and answers with a dialog instead of opening
    // the settings.
    if (isStaffAccount()) {
        co_await showAppAlertDialog(this, QStringLiteral("确定"),
                                    QStringLiteral("店员账号不能修改门店设置，请使用店主账号操作。"),
                                    QStringLiteral("无权限"));
        co_return;
    }
    QPointer<DesktopSettingsWorkbench> self(this);
    if (m_hooks.openStoreSettings)
        co_await m_hooks.openStoreSettings(this);
    else
        co_await DesktopModuleRegistry::instance().showStoreSettingsDialog(this);
    if (self)
        rebuild();
}

// Needs no QPointer, because the page is not touched after the await.
QCoro::Task<void> DesktopSettingsWorkbench::openChangePassword()
{
    co_await showDesktopChangePasswordDialog(this);
}

QCoro::Task<void> DesktopSettingsWorkbench::openAbout()
{
    co_await showDesktopAboutDialog(this);
}

QCoro::Task<void> DesktopSettingsWorkbench::openInventoryIo()
{
    if (isStaffAccount()) {
        AppToast::show(this, QStringLiteral("库存导入导出仅店主可用"));
        co_return;
    }
    co_await showDesktopInventoryIoDialog(this);
}

QCoro::Task<void> DesktopSettingsWorkbench::openClearData()
{
    // Stricter than the other owner-only actions: it also requires a session at this point, so a
    // direct call without the login wrapper is refused too.
    if (!isSignedIn() || isStaffAccount()) {
        co_await showAppAlertDialog(this, QStringLiteral("确定"), QStringLiteral("仅店主可清理经营数据"),
                                    QStringLiteral("无权限"));
        co_return;
    }
    co_await showDesktopClearDataDialog(this);
}

QCoro::Task<void> DesktopSettingsWorkbench::openDeleteAccount()
{
    QPointer<DesktopSettingsWorkbench> self(this);
    co_await showDesktopDeleteAccountDialog(this);
    // The account may be gone by now, so the session is read again whatever the dialog's outcome.
    if (self)
        rebuild();
}

// `code` is taken by value because the rebuild below discards the chip whose handler supplied it.
QCoro::Task<void> DesktopSettingsWorkbench::switchLanguage(QString code)
{
    if (m_switchingLanguage)
        co_return;
    AppScope &scope = AppScope::of(this);
    LanguageController *controller = scope.languageController();
    // Compares with the normalized code, so choosing the active language ends here. This and the
    // return above come before the flag is set, so neither can leave the chips disabled.
    if (!controller || controller->language() == LanguageController::normalize(code))
        co_return;
    QPointer<DesktopSettingsWorkbench> self(this);
    // Set before the rebuild so that the new row shows the spinner. A rebuild caused by the
    // scope's change signal during the await sees the flag too and keeps the chips disabled.
    m_switchingLanguage = true;
    rebuild();
    try {
        co_await controller->setLanguage(code);
        co_await syncHomeWidgetSummaryFromCacheIfPossible();
        // Looked up after the switch, so the message is fetched once setLanguage() has finished.
        // An exception from either await above skips it.
        if (self)
            AppToast::show(this, AppScope::of(this).i18n().t(QStringLiteral("languagePage.switched")));
    } catch (...) {
        // A failed switch shows nothing; the chips react again.
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, and cleared before the rebuild, which would
    // otherwise draw the spinner again.
    m_switchingLanguage = false;
    rebuild();
}

QCoro::Task<void> DesktopSettingsWorkbench::confirmLogout()
{
    if (m_loggingOut || !isSignedIn())
        co_return;
    QPointer<DesktopSettingsWorkbench> self(this);
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认退出");
    question.message = QStringLiteral("确定要退出登录吗？");
    question.confirmText = QStringLiteral("退出");
    const bool confirmed = co_await showAppConfirmDialog(this, question);
    // The flag is tested again because it is set only after the answer: two questions could be
    // open at once, and only the first confirmed one may go on.
    if (!confirmed || !self || m_loggingOut)
        co_return;
    // Set before the rebuild so that the logout row is drawn disabled while the session is being
    // cleared.
    m_loggingOut = true;
    rebuild();
    // The session ends even when the store refuses to forget it; the sign-in page then says so.
    const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
    if (!self)
        co_return;
    // Shown before the route is reset, while this page is still there to serve as the toast's
    // context.
    AppToast::show(this, AppScope::literal(this, cleared ? QStringLiteral("已退出登录")
                                                         : AuthSessionCleanup::storeNotClearedMessage()));
    if (m_hooks.resetToLogin)
        m_hooks.resetToLogin(this);
    else if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pushNamedAndRemoveUntil(desktop_settings_workbench::loginRoute, nullptr);
    // The flag stays set: the whole route stack, this page with it, is replaced.
}
