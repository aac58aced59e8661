/*
 * Builds the root page around a DesktopRootShell, turns back keys into a return to tab 0 or a
 * two-press exit, and warms the user's avatar into the image cache. The constructor wires the
 * shell's route hooks to the enclosing navigator, then leaves the account check and the warm-up to
 * the first event loop turn. A return to tab 0 starts both again. They run detached, so the
 * warm-up guards against the widget being destroyed while it waits, and m_warmedAvatarSource keeps
 * it from loading the same source twice.
 */
#include "widgets/root_tab_scaffold.h"

#include "app/boot_log.h"
#include "core/auth/account_status_checker.h"
#include "core/routing/app_navigator.h"
#include "core/storage/app_storage.h"
#include "core/utils/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/network_image_file_cache.h"
#include "desktop/desktop_root_shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace root_tab_scaffold {

constexpr std::chrono::seconds accountCheckInterval{60};
constexpr qint64 doubleBackWindowMs = 2000;

QString firstNonEmpty(const boost::json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::blank);
}

} // namespace root_tab_scaffold
} // namespace

RootTabScaffold::RootTabScaffold(int initialIndex, QWidget *parent, Hooks hooks)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_index(initialIndex)
    , m_loadedTabs{initialIndex}
{
    setObjectName(QStringLiteral("rootTabScaffold"));
    // Lets the scaffold hold keyboard focus itself; keys that a focused child ignores also travel
    // up to keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    boot::log(QStringLiteral("root_tab_init_") + QString::number(initialIndex));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The main window reaches the page stack it lives in through the navigator that holds this scaffold.
    DesktopRootShellHooks shellHooks = desktopRootShellDefaultHooks();
    // The shell's hooks look the navigator up at each call through this guarded pointer, so a call
    // made after the scaffold is gone does nothing.
    QPointer<RootTabScaffold> self = this;
    shellHooks.pushRoute = [self](QString route) -> QCoro::Task<void> {
        AppNavigator *navigator = self ? AppNavigator::of(self) : nullptr;
        if (navigator)
            co_await navigator->push(route);
    };
    shellHooks.replaceAllRoutes = [self](QString route) {
        if (AppNavigator *navigator = self ? AppNavigator::of(self) : nullptr)
            navigator->pushNamedAndRemoveUntil(route, nullptr);
    };
    // The hooks are moved away here, so any override must be set above this line.
    m_shell = new DesktopRootShell(initialIndex, this, std::move(shellHooks));
    layout->addWidget(m_shell);

    QTimer::singleShot(0, this, [this] {
        startDetached(AccountStatusChecker::instance().checkNow(false, root_tab_scaffold::accountCheckInterval), QStringLiteral("account check"));
        startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
        // The delay counts from this first event loop turn, not from construction.
        QTimer::singleShot(m_hooks.inventoryPreloadDelay, this, [this] { preloadInventoryTab(); });
    });
}

void RootTabScaffold::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back || event->matches(QKeySequence::Back)) {
        handleRootBack();
        event->accept();
        return;
    }
    // The base handler ignores the key, which passes it on to the parent widget.
    QWidget::keyPressEvent(event);
}

void RootTabScaffold::handleRootBack()
{
    if (m_index != 0) {
        switchTab(0);
        return;
    }
    const QDateTime now = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTimeUtc();
    // With a first press at 0 ms, a second at 2000 ms still leaves, while one at 2001 ms shows the
    // toast again and starts a new window.
    if (!m_lastBackPressedAt || m_lastBackPressedAt->msecsTo(now) > root_tab_scaffold::doubleBackWindowMs) {
        m_lastBackPressedAt = now;
        AppToast::show(this, QStringLiteral("再按一次退出应用"));
        return;
    }
    if (m_hooks.leaveApplication)
        m_hooks.leaveApplication();
    else
        QCoreApplication::quit();
}

void RootTabScaffold::switchTab(int target)
{
    // Acts only on a move from another tab to tab 0; any other request is dropped.
    if (target != 0 || m_index == 0)
        return;
    m_index = 0;
    m_loadedTabs.insert(0);
    startDetached(AccountStatusChecker::instance().checkNow(false, root_tab_scaffold::accountCheckInterval), QStringLiteral("account check"));
    startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
}

void RootTabScaffold::preloadInventoryTab()
{
    // The desktop shell builds its modules itself: this only records the mark.
    if (AppStorage::isLoggedIn() && !m_loadedTabs.contains(1))
        m_loadedTabs.insert(1);
}

bool RootTabScaffold::isAvatarLocalPreviewPending(const boost::json::object &user)
{
    const json::value record(user);
    const json::value *flag = member(record, "avatar_local_pending");
    // The second spelling counts only when the first finds nothing: avatar_local_pending false
    // wins over avatarLocalPending true.
    if (!flag)
        flag = member(record, "avatarLocalPending");
    if (!flag)
        return false;
    if (flag->is_bool())
        return flag->as_bool();
    if (flag->is_int64())
        return flag->as_int64() != 0;
    if (flag->is_uint64())
        return flag->as_uint64() != 0;
    if (flag->is_double())
        return flag->as_double() != 0;
    if (flag->is_string()) {
        // " TRUE " counts as pending; "0", "on" and blank text do not.
        const QString text = toQString(flag->as_string()).trimmed().toLower();
        return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
    }
    return false;
}

QString RootTabScaffold::resolvedProfileAvatarSource(const boost::json::object &user)
{
    QString remote = root_tab_scaffold::firstNonEmpty(user, {"avatar", "avatar_url"});
    if (remote.startsWith(QLatin1String("http://")))
        remote = QStringLiteral("https://") + remote.mid(7);
    const QString local = root_tab_scaffold::firstNonEmpty(user, {"avatar_local_path", "avatarLocalPath"});
    // An existing local file wins only while its preview is pending or when there is no remote
    // avatar.
    if (!local.isEmpty() && QFileInfo::exists(local) && (isAvatarLocalPreviewPending(user) || remote.isEmpty()))
        return local;
    if (remote.isEmpty())
        return {};
    const QString version = root_tab_scaffold::firstNonEmpty(user, {"avatar_updated_at", "avatar_version", "avatarVersion"});
    if (version.isEmpty())
        return remote;
    // With version 5, "a.png" becomes "a.png?v=5" and "a.png?s=1" becomes "a.png?s=1&v=5". A
    // changed version gives a new source, so the avatar is warmed again.
    return remote + (remote.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("v=")
           + version;
}

QCoro::Task<void> RootTabScaffold::warmProfileAvatarIfNeeded()
{
    QPointer<RootTabScaffold> self(this);
    if (!AppStorage::isLoggedIn())
        co_return;
    const auto user = AppStorage::userInfo();
    if (!user || user->empty())
        co_return;
    const QString source = resolvedProfileAvatarSource(*user);
    if (source.isEmpty() || source == m_warmedAvatarSource)
        co_return;
    // Set before the wait, so a second call during the download stops at the check above.
    m_warmedAvatarSource = source;
    if (!source.startsWith(QLatin1String("http://")) && !source.startsWith(QLatin1String("https://")))
        co_return; // a local file is only remembered
    QString path;
    try {
        path = co_await NetworkImageFileCache::ensureCached(source, source, QStringLiteral("profile_avatar"), source,
                                                            NetworkImageLoadPriority::critical);
    } catch (...) {
        path.clear();
    }
    // The widget may have been destroyed during the wait, so self is tested before the member is
    // touched.
    if (self && path.isEmpty())
        m_warmedAvatarSource.clear(); // the next warm-up tries again
}
