// Start-up: from nothing to the first window, in a fixed order, every stage logged.
#include "app/app_registrations.h"
#include "app/guarded_application.h"
#include "app/launch_hooks.h"
#include "app/quindaroz_app.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/diagnostics/boot_log.h"
#include "core/storage/app_storage.h"
#include "core/images/network_image_file_cache.h"
#include "core/utils/fire_and_forget.h"
#include "core/images/image_memory_cache.h"
#include "core/localization/translation_catalog.h"
#include "core/theme/app_theme.h"
#include "core/theme/bundled_resources.h"
#include "core/widgets/plain_text_labels.h"

#include <QLoggingCategory>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <memory>

Q_LOGGING_CATEGORY(lcStartup, "qnz.startup")

namespace {

constexpr int kImageCacheMaxImages = 2000;
constexpr qint64 kImageCacheMaxBytes = 402'653'184;  // 384 MiB
constexpr int kStoreUnavailableExitCode = 2;
// The start-up markers and settings are written in one go after the first frame; at the latest this long after
// the store has opened, when no frame comes.
constexpr std::chrono::milliseconds kStartupWriteHold{5000};

// Qt fills its font database (every installed family, through fontconfig) the first time any text asks, which
// takes a good part of the way to the first frame. The database is shared by all threads behind Qt's own lock,
// so a thread of its own fills it and picks the Chinese family while the main thread sets up and opens the
// store (whose keychain probe holds the main thread where no keychain service answers); the first text then
// finds it ready, or waits on that lock for the rest. The font engines and glyphs stay the main thread's own (Qt
// keeps them per thread), so nothing more is done there. The thread is joined before the application goes.
class FontDatabaseWarmup
{
public:
    FontDatabaseWarmup()
        : m_thread(QThread::create(&prepareAppFontDatabase))
    {
        m_thread->setObjectName(QStringLiteral("font database"));
        m_thread->start();
    }
    ~FontDatabaseWarmup() { m_thread->wait(); }
    FontDatabaseWarmup(const FontDatabaseWarmup &) = delete;
    FontDatabaseWarmup &operator=(const FontDatabaseWarmup &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

void configureImageCache()
{
    ImageMemoryCache::instance().setLimits(kImageCacheMaxImages, kImageCacheMaxBytes);
}

void afterFirstFrame()
{
    boot::log(QStringLiteral("first_frame"));
    startDetached(boot::persistMarker(QStringLiteral("first_frame")), QStringLiteral("boot marker"));
    // The disk cache's folders and index are never on the way to the first screen.
    startDetached(NetworkImageFileCache::prepare(), QStringLiteral("image cache"));
}

// The translation catalogue with its Chinese dictionary (every language falls back to it).
void prepareTranslations()
{
    TranslationCatalog::builtIn()->lookup(QStringLiteral("zh"), QString());
}

void commitStartupWrites()
{
    try {
        AppStorage::commitHeldWrites();
    } catch (const AppStorageError &error) {
        qCWarning(lcStartup) << "start-up preference writes failed:" << error.what();
    }
}

QCoro::Task<void> startupBody(std::unique_ptr<QuindarozApp> &root)
{
    boot::log(QStringLiteral("before_app_storage_init"));
    // Opening the store asks the keychain for the token. Where a keychain service answers, the main thread is idle
    // until it does, and the translations are prepared in that wait. Where none answers, the probe holds the main
    // thread in the next pass of the event loop instead, while the font database thread goes on. No font is opened
    // here: the first page's text opens the ones it uses, and the root and the page are built meanwhile, so the
    // main thread waits for that thread (if at all) only where the theme first asks the font database.
    QCoro::Task<void> opening = AppStorage::init();
    prepareTranslations();
    co_await std::move(opening);
    boot::log(QStringLiteral("after_app_storage_init"));
    // Each write waits for the disk: the stages' markers and settings go to the file together, after the
    // first frame. The session keys are never held.
    AppStorage::holdWrites(kStartupWriteHold);
    co_await boot::persistMarker(QStringLiteral("after_app_storage_init"));
    // What a logout empties besides the session: the image disk cache and the home-screen summary.
    AuthSessionCleanup::registerClearAuthSteps(&NetworkImageFileCache::clearAll);

    root = std::make_unique<QuindarozApp>();
    boot::log(QStringLiteral("after_run_app"));
    // The root attaches right after it has been handed over: its stages follow "after_run_app", and its
    // post-frame work runs directly after "first_frame".
    root->attach();
    boot::onFirstFrame(root->window(), [&root] {
        afterFirstFrame();
        if (!root) {
            commitStartupWrites();
            return;
        }
        root->handleFirstFrame();
        commitStartupWrites();
        const QString captureFolder = launch_hooks::captureFolder();
        const QString dialogToAnswer = launch_hooks::dialogToAnswer();
        if (!captureFolder.isEmpty() && !dialogToAnswer.isEmpty())
            launch_hooks::answerDialogThenQuit(root->window(), root->navigator(), dialogToAnswer, captureFolder);
        else if (!captureFolder.isEmpty())
            launch_hooks::captureMainWindowThenQuit(root->window(), root->navigator(), captureFolder);
    });
}

// The guarded start-up scope: whatever escapes the body is logged as the scope's error stage. Without the
// preferences store nothing can run, and a process without a window would linger unseen: it ends instead.
QCoro::Task<void> guardedStartup(std::unique_ptr<QuindarozApp> &root)
{
    try {
        co_await startupBody(root);
    } catch (const std::exception &error) {
        boot::log(QLatin1String(boot::startupScopeErrorStage), QString::fromUtf8(error.what()));
    } catch (...) {
        boot::log(QLatin1String(boot::startupScopeErrorStage), QStringLiteral("unknown error"));
    }
    if (!AppStorage::isInitialized()) {
        qCCritical(lcStartup) << "the preferences store cannot be opened; quitting";
        QCoreApplication::exit(kStoreUnavailableExitCode);
    }
}

} // namespace

int main(int argc, char **argv)
{
    boot::log(QStringLiteral("main_enter"));
    GuardedApplication app(argc, argv);
    const FontDatabaseWarmup fontDatabase;
    QCoreApplication::setOrganizationName(QStringLiteral("Quindaroz"));
    QCoreApplication::setApplicationName(QStringLiteral("Quindaroz"));
    initBundledResources();
    PlainTextLabels::install();
    // The native services this desktop can really serve; the other channels answer "missing handler".
    registerNativeChannels();
    configureImageCache();
    launch_hooks::applyLocalNetworkOnly();
    launch_hooks::applyBackendOverride();
    launch_hooks::applyImageHostOverride();
    boot::log(QStringLiteral("binding_ready"));
    boot::printLine(QStringLiteral("QNZ_WECHAT app_boot_begin"));

    // Framework errors through Qt's message handler; exceptions escaping event handlers and slots through
    // GuardedApplication::notify ("platform_error"); later failures of work started from the start-up scope
    // come back to the scope's own stage.
    boot::installFrameworkErrorHook();
    boot::installStartupScopeHook();

    std::unique_ptr<QuindarozApp> root;
    // Started from the running event loop, so that a failure can end it.
    QMetaObject::invokeMethod(&app, [&root] { startDetached(guardedStartup(root), QStringLiteral("start-up")); },
                              Qt::QueuedConnection);
    const int exitCode = app.exec();
    root.reset();
    return exitCode;
}
