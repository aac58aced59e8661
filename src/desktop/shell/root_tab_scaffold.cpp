/*
 * Hosts the desktop shell as the root page and handles what surrounds it: back presses, account
 * checks and caching the avatar. The constructor fills in a missing avatar hook, gives the shell
 * its routing hooks, and puts the first checks off until the event loop runs. A back press goes
 * from keyPressEvent to handleRootBack, which either returns to tab 0, repeating the checks, or
 * asks for a second press before leaving.
 */
#include "desktop/shell/root_tab_scaffold.h"

#include "core/diagnostics/boot_log.h"
#include "core/auth/account_status_checker.h"
#include "core/routing/app_navigator.h"
#include "core/storage/app_storage.h"
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"
#include "core/images/profile_avatar.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace root_tab_scaffold {

constexpr std::chrono::seconds accountCheckInterval{60};
constexpr qint64 doubleBackWindowMs = 2000;

} // namespace root_tab_scaffold
} // namespace

RootTabScaffold::RootTabScaffold(int initialIndex, QWidget *parent, Hooks hooks)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
    , m_index(initialIndex)
    , m_loadedTabs{initialIndex}
{
    if (!m_hooks.cacheAvatar) {
        // Captures nothing and takes its strings by value, so they live in the coroutine's own
        // frame while the download is awaited.
        m_hooks.cacheAvatar = [](QString key, QString url, QString version) -> QCoro::Task<QString> {
            co_return co_await NetworkImageFileCache::ensureCached(key, url, QStringLiteral("profile_avatar"), version,
                                                                   NetworkImageLoadPriority::critical);
        };
    }
    setObjectName(QStringLiteral("rootTabScaffold"));
    setFocusPolicy(Qt::StrongFocus);
    boot::log(QStringLiteral("root_tab_init_") + QString::number(initialIndex));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The main window reaches the page stack it lives in through the navigator that holds this scaffold.
    DesktopRootShellHooks shellHooks;
    // The hooks hold a guarded pointer, so a call made after this page is gone does nothing. The
    // navigator is looked up at each call, since the page need not be inside one yet during
    // construction.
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
    m_shell = new DesktopRootShell(initialIndex, this, std::move(shellHooks));
    layout->addWidget(m_shell);

    // A zero delay lets the constructor and its caller finish first. With this page as context,
    // the timers are dropped if it is destroyed before they fire.
    QTimer::singleShot(0, this, [this] {
        startDetached(AccountStatusChecker::instance().checkNow(false, root_tab_scaffold::accountCheckInterval), QStringLiteral("account check"));
        startDetached(warmProfileAvatarIfNeeded(), QStringLiteral("avatar warm-up"));
        QTimer::singleShot(m_hooks.inventoryPreloadDelay, this, [this] { preloadInventoryTab(); });
    });
}

void RootTabScaffold::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back || event->matches(QKeySequence::Back)) {
        handleRootBack();
        // Accepting the event stops Qt from passing it on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RootTabScaffold::handleRootBack()
{
    if (m_index != 0) {
        switchTab(0);
        return;
    }
    const QDateTime now = m_hooks.now ? m_hooks.now() : QDateTime::currentDateTimeUtc();
    // After a first press at 0 ms, a second at 1500 ms or exactly 2000 ms leaves; one at 2500 ms
    // counts as a first press again, restarts the window and repeats the toast.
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

// Only a move to tab 0 from another tab does anything; any other target, or being there already,
// returns early.
void RootTabScaffold::switchTab(int target)
{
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

// Caches the signed-in user's avatar once per source. It returns early when nobody is logged in,
// the user record or source is empty, or the source was already handled.
QCoro::Task<void> RootTabScaffold::warmProfileAvatarIfNeeded()
{
    QPointer<RootTabScaffold> self(this);
    if (!AppStorage::isLoggedIn())
        co_return;
    const auto user = AppStorage::userInfo();
    if (!user || user->empty())
        co_return;
    const QString source = profileAvatarSource(*user);
    if (source.isEmpty() || source == m_warmedAvatarSource)
        co_return;
    // Remembered before the wait, so a second call during the download sees the same source and
    // does not start another.
    m_warmedAvatarSource = source;
    if (!source.startsWith(QLatin1String("http://")) && !source.startsWith(QLatin1String("https://")))
        co_return; // a local file is only remembered
    // The shell shows the avatar through its display address, so that is the address cached and its version.
    const QString display = AppImageUrl::displayUrl(source);
    QString path;
    try {
        path = co_await m_hooks.cacheAvatar(source, display, display);
    } catch (...) {
        // A failed download is treated like an empty path, so both lead to a retry later.
        path.clear();
    }
    // The page may have been destroyed during the wait, so self is tested before any member is
    // touched.
    if (self && path.isEmpty())
        m_warmedAvatarSource.clear(); // the next warm-up tries again
}
