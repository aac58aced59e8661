#include "support/screen_walk.h"

#include "app/quindaroz_app.h"
#include "core/auth/session_expiry_coordinator.h"
#include "core/auth/staff_permission.h"
#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/routing/app_navigator.h"
#include "core/routing/desktop_module_request.h"
#include "core/routing/miniapp_route_manifest.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_root_shell.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_spinner.h"
#include "features/auth/data/auth_service.h"
#include "support/async_test.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_backend.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <mutex>

namespace {
namespace screen_walk {

constexpr int kSettleLimitMs = 10'000;
// Checks in a row (each after a turn of the event loop and a short sleep) in which nothing was asked of the
// backend and nothing was loading, before a screen counts as settled.
constexpr int kQuietChecks = 2;

void collectStrings(const json::value &value, QSet<QString> &into)
{
    if (value.is_string()) {
        const json::string &text = value.get_string();
        into.insert(QString::fromUtf8(text.data(), qsizetype(text.size())));
    } else if (value.is_object()) {
        for (const auto &member : value.get_object())
            collectStrings(member.value(), into);
    } else if (value.is_array()) {
        for (const json::value &item : value.get_array())
            collectStrings(item, into);
    }
}

// One turn of the event loop as the application's own loop would take it: what is posted goes out in order, and
// only then the deferred deletions. (Flushing the deletions first would delete an object whose queued calls are
// still waiting: a coroutine resumed by such a call, one awaiting a closed route say, would never end.)
void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turns the event loop until `done` holds, at most `limitMs`; whether it held.
bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        turn();
        if (done())
            return true;
        if (clock.elapsed() > limitMs)
            return false;
        QThread::msleep(5);
    }
}

// A button's name for the walk's places: its text, the source text of its label, its tool tip or its object name.
QString buttonName(const QAbstractButton *button)
{
    if (!button->text().trimmed().isEmpty())
        return button->text().trimmed();
    for (const Text *text : button->findChildren<Text *>())
        if (!text->sourceText().trimmed().isEmpty())
            return text->sourceText().trimmed();
    if (!button->toolTip().isEmpty())
        return button->toolTip();
    return button->objectName().isEmpty() ? QString::fromLatin1(button->metaObject()->className()) : button->objectName();
}

// The language switches are not pressed: the walk reads one language, and a switch there and back rebuilds every
// screen twice (seconds under the sanitizers) to show the same page again.
bool switchesLanguage(const QAbstractButton *button)
{
    return button->objectName().startsWith(QLatin1String("languageChip_"))
           || button->objectName() == QLatin1String("authLangChip");
}

bool insideTable(const QWidget *widget, const QWidget *page)
{
    for (const QWidget *at = widget->parentWidget(); at && at != page; at = at->parentWidget())
        if (qobject_cast<const DesktopDataTable *>(at))
            return true;
    return false;
}

// What a table lists now, by its first row in view.
QString tableSignature(const DesktopDataTable *table)
{
    const QAbstractItemModel *model = table->model();
    if (!model || table->bodyState() != DesktopDataTable::BodyState::rows || model->rowCount() == 0)
        return {};
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(0, column).data(Qt::DisplayRole).toString();
    return cells.join(u'\x1f');
}

} // namespace screen_walk
} // namespace

using namespace screen_walk;

struct ScreenWalk::Private {
    Options options;
    QTemporaryDir dir;
    std::unique_ptr<SampleShop> shop;
    TestBackend backend;
    std::unique_ptr<QuindarozApp> app;
    const Visitor *visitor = nullptr;

    mutable std::mutex textsMutex;
    QSet<QString> texts;
    QStringList problems;
    QStringList places;
    QList<std::pair<QString, QString>> toasts;
    QSet<QString> seenTables;
    // The language the client was in before this walk's (the tool overlays are built in it before the switch);
    // empty when the walk started in its own.
    QString previousLanguage;

    QWidget *mainWindow() const { return app ? app->window() : nullptr; }
    AppNavigator *navigator() const { return app ? app->navigator() : nullptr; }
    DesktopRootShell *shell() const
    {
        QWidget *window = mainWindow();
        if (!window)
            return nullptr;
        // The main window's page is the bottom route; a pushed home route would hold a second one.
        const QList<AppRoute *> routes = navigator()->routes();
        QWidget *home = routes.isEmpty() ? nullptr : routes.first()->page();
        return home ? home->findChild<DesktopRootShell *>() : window->findChild<DesktopRootShell *>();
    }

    QList<QWidget *> shownWindows() const
    {
        QList<QWidget *> windows;
        if (mainWindow() && mainWindow()->isVisible())
            windows << mainWindow();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget != mainWindow() && widget->isVisible() && !widget->size().isEmpty())
                windows << widget;
        return windows;
    }
    QSet<QWidget *> shownWindowSet() const
    {
        const QList<QWidget *> windows = shownWindows();
        return QSet<QWidget *>(windows.begin(), windows.end());
    }

    // Pages presented over the main window outside the navigator (the scan page): children that cover it.
    QSet<QWidget *> coveringPages() const
    {
        QSet<QWidget *> pages;
        QWidget *window = mainWindow();
        if (!window)
            return pages;
        for (QObject *child : window->children()) {
            auto *page = qobject_cast<QWidget *>(child);
            if (page && !page->isWindow() && page->isVisible() && page != navigator()->host()
                && page->geometry().contains(window->rect()))
                pages.insert(page);
        }
        return pages;
    }

    // Escape on each page presented over the main window since `before`, as a user leaves it; false when none was.
    bool closeNewPages(const QSet<QWidget *> &before, const QString &where)
    {
        bool closed = false;
        for (QWidget *page : coveringPages()) {
            if (before.contains(page))
                continue;
            QPointer<QWidget> target(page);
            QTest::keyClick(page->focusWidget() ? page->focusWidget() : page, Qt::Key_Escape);
            turn();
            if (target && target->isVisible())
                problems << where + QStringLiteral(": a page over the window would not close: ")
                                + QString::fromLatin1(target->metaObject()->className());
            closed = true;
        }
        return closed;
    }

    // What still loads, in a few words; empty when nothing does.
    QString loading() const
    {
        const auto images = NetworkImageFileCache::downloadQueueStateForTesting();
        if (images.running + images.critical + images.foreground + images.background > 0)
            return QStringLiteral("pictures downloading");
        if (backend.answeredCount() < backend.requestCount())
            return QStringLiteral("the backend answering");
        if (ApiClient::instance().runningRequests() > 0)
            return QStringLiteral("requests running");
        // Under a modal dialog a spinner may wait for that dialog (a button busy while its dialog is open).
        QWidget *modal = QApplication::activeModalWidget();
        for (QWidget *window : modal ? QList<QWidget *>{modal} : shownWindows())
            for (DesktopSpinner *spinner : window->findChildren<DesktopSpinner *>())
                if (spinner->isVisible())
                    return QStringLiteral("a spinner in ") + QString::fromLatin1(window->metaObject()->className());
        return {};
    }

    // Waits until the backend has answered everything, nothing new was asked for a few checks, and nothing
    // shows that it is still loading. A screen that never settles is a problem of the walk, named by `where`.
    void settle(const QString &where)
    {
        int quiet = 0;
        int requests = -1;
        const bool settled = waitFor(
            [&] {
                const int now = backend.requestCount();
                quiet = (now == requests && loading().isEmpty()) ? quiet + 1 : 0;
                requests = now;
                return quiet >= kQuietChecks;
            },
            kSettleLimitMs);
        if (!settled)
            problems << where + QStringLiteral(": never settled (") + loading() + u')';
    }

    void visitAll(const QString &where)
    {
        places << where;
        // The last reply's texts may have asked for a new layout that has not run yet: the visitor sees the
        // screen laid out, as the next frame shows it.
        test_shots::runPostedLayouts();
        if (const std::optional<AppToast::Visible> toast = AppToast::visible())
            toasts.append({where, toast->text});
        for (QWidget *window : shownWindows())
            (*visitor)(where, window);
    }

    // Escape on the window, as a user leaves it; closed outright when that does not close it.
    void closeWindow(QWidget *window, const QString &where)
    {
        QPointer<QWidget> target(window);
        QWidget *focus = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(focus, Qt::Key_Escape);
        turn();
        if (target && target->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(target.data()))
                dialog->reject();
            else
                target->close();
            turn();
        }
        if (target && target->isVisible())
            problems << where + QStringLiteral(": a window would not close: ") + QString::fromLatin1(target->metaObject()->className());
    }

    // Closes what opened since `before`; false when nothing had.
    bool closeNewWindows(const QSet<QWidget *> &before, const QString &where)
    {
        // The newest first: a dialog opened over another goes before it. Every pass looks afresh, since closing
        // one may close or open others.
        for (int pass = 0; pass < 8; ++pass) {
            QList<QWidget *> added;
            for (QWidget *window : shownWindows())
                if (!before.contains(window))
                    added << window;
            if (added.isEmpty())
                return pass > 0;
            QWidget *top = QApplication::activeModalWidget();
            if (!top || !added.contains(top))
                top = QApplication::activePopupWidget();
            if (!top || !added.contains(top))
                top = added.last();
            closeWindow(top, where);
        }
        problems << where + QStringLiteral(": windows kept opening");
        return true;
    }

    // Before each module, tool and route: a window that opened after its press was left (a dialog that came
    // late) is closed, so that no step starts with another's window over it.
    void closeStray(const QString &where)
    {
        AppToast::dismiss();
        const QString late = where + QStringLiteral(" (left open before)");
        const bool windows = closeNewWindows({mainWindow()}, late);
        if (closeNewPages({}, late) || windows)
            settle(where);
    }

    // Leaves what a step opened: new windows, pushed routes, another module or tool, the quick panel.
    void leave(const QSet<QWidget *> &before, const QSet<QWidget *> &pagesBefore, int routes, const QString &module,
               const std::optional<QString> &tool, const QString &where)
    {
        bool changed = closeNewWindows(before, where);
        changed = closeNewPages(pagesBefore, where) || changed;
        while (navigator() && navigator()->routes().size() > routes) {
            if (!navigator()->pop()) {
                problems << where + QStringLiteral(": a route would not pop");
                break;
            }
            changed = true;
            settle(where + QStringLiteral(" (back)"));
            closeNewWindows(before, where);
        }
        DesktopRootShell *frame = shell();
        if (!frame) {
            problems << where + QStringLiteral(": the main window is gone");
            return;
        }
        if (frame->isQuickPanelOpen()) {
            frame->hideQuickPanel();
            changed = true;
        }
        if (frame->toolModuleId() != tool) {
            if (tool)
                startDetached(frame->openToolModule(*tool));
            else
                frame->closeToolModule();
            changed = true;
        }
        if (frame->moduleId() != module) {
            startDetached(frame->switchModule(module));
            changed = true;
        }
        if (changed)
            settle(where + QStringLiteral(" (left)"));
        if (!AppStorage::isLoggedIn())
            problems << where + QStringLiteral(": the session ended");
    }

    // One press: `action` run, the screen settled and visited, then everything it opened left again.
    void press(const QString &where, const std::function<void()> &action)
    {
        DesktopRootShell *frame = shell();
        if (!frame || !AppStorage::isLoggedIn())
            return;
        const QSet<QWidget *> before = shownWindowSet();
        const QSet<QWidget *> pagesBefore = coveringPages();
        const int routes = int(navigator()->routes().size());
        const QString module = frame->moduleId();
        const std::optional<QString> tool = frame->toolModuleId();
        AppToast::dismiss();

        // A press returns at once (no production code waits in a loop of its own): a menu or dialog it opened
        // is visited with the rest of the screen and left below.
        action();
        settle(where);
        // A language switch is left at once: the walk reads every screen in its one language.
        if (app->languageController()->language() != options.language) {
            startDetached(app->languageController()->setLanguage(options.language));
            settle(where + QStringLiteral(" (language back)"));
        }
        visitAll(where);
        leave(before, pagesBefore, routes, module, tool, where);
    }

    void pressRows(QWidget *page, const QString &where)
    {
        // A press may rebuild the page and its tables with it: each table is held by a guard.
        QList<QPointer<DesktopDataTable>> tables;
        for (DesktopDataTable *table : page->findChildren<DesktopDataTable *>())
            tables << table;
        for (const QPointer<DesktopDataTable> &guard : tables) {
            if (!guard || !guard->isVisible())
                continue;
            const QString signature = tableSignature(guard);
            if (signature.isEmpty() || seenTables.contains(signature))
                continue;
            seenTables.insert(signature);
            press(where + QStringLiteral(" > row"), [guard] {
                if (guard)
                    Q_EMIT guard->rowClicked(0);
            });
            if (!guard || !guard->model())
                continue;
            QList<DesktopChipSpec> chips;
            for (int column = 0; column < guard->model()->columnCount(); ++column) {
                const QVariant cell = guard->model()->index(0, column).data(DesktopDataTable::ActionsRole);
                if (cell.canConvert<QList<DesktopChipSpec>>())
                    chips << cell.value<QList<DesktopChipSpec>>();
            }
            for (const DesktopChipSpec &chip : chips) {
                if (chip.id.isEmpty())
                    continue; // a status pill
                press(where + QStringLiteral(" > row > ") + chip.label, [guard, id = chip.id] {
                    if (guard && guard->model() && guard->model()->rowCount() > 0)
                        Q_EMIT guard->actionTriggered(0, id);
                });
            }
        }
    }

    // The page's buttons, each pressed once, and its tables' first rows (again whenever a press changed
    // what a table lists). A page may rebuild itself after a press, so its buttons are looked up afresh each
    // time and told apart by their names.
    void pressMainButtons(const std::function<QWidget *()> &pageOf, const QString &where)
    {
        if (QWidget *page = pageOf())
            pressRows(page, where);
        QSet<QString> pressed;
        for (;;) {
            QWidget *page = pageOf();
            if (!page)
                return;
            QAbstractButton *next = nullptr;
            QString name;
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
                if (!button->isVisible() || !button->isEnabled() || insideTable(button, page) || switchesLanguage(button))
                    continue;
                name = buttonName(button);
                if (!pressed.contains(name)) {
                    next = button;
                    break;
                }
            }
            if (!next)
                return;
            pressed.insert(name);
            QPointer<QAbstractButton> button(next);
            press(where + QStringLiteral(" > ") + name, [button] {
                if (button)
                    button->click();
            });
            if (QWidget *now = pageOf())
                pressRows(now, where + QStringLiteral(" > ") + name);
        }
    }

    // Switches the running client to `language`, as the settings' switch does.
    void switchLanguage(const QString &language, const QString &where)
    {
        if (app->languageController()->language() == language)
            return;
        startDetached(app->languageController()->setLanguage(language));
        settle(where);
        if (app->languageController()->language() != language)
            problems << where + QStringLiteral(": the language did not switch");
    }

    // Opens every module (the shell keeps each page it built), or with `visit` walks them.
    void walkModules(bool visit = true)
    {
        QStringList ids;
        for (const DesktopNavItem &item : shell()->navItems())
            ids << item.id;
        ids << QStringLiteral("settings") << QStringLiteral("debts");
        for (const QString &id : ids) {
            const QString where = QStringLiteral("module ") + id;
            closeStray(where);
            if (DesktopRootShell *frame = shell())
                startDetached(frame->switchModule(id));
            settle(where);
            if (!shell() || shell()->moduleId() != id) {
                problems << where + QStringLiteral(": did not open");
                continue;
            }
            if (!visit)
                continue;
            visitAll(where);
            if (options.pressMainButtons)
                pressMainButtons([this] { return shell() ? shell()->currentPage() : nullptr; }, where);
        }
        startDetached(shell()->switchModule(QStringLiteral("dashboard")));
        settle(QStringLiteral("module dashboard"));
    }

    void walkTools()
    {
        for (const QString &id : DesktopRootShell::toolIds()) {
            const QString where = QStringLiteral("tool ") + id;
            closeStray(where);
            // Only one overlay lives at a time: each is built in the language before and seen after the switch.
            if (!previousLanguage.isEmpty())
                switchLanguage(previousLanguage, where + QStringLiteral(" (built in ") + previousLanguage + u')');
            startDetached(shell()->openToolModule(id));
            settle(where);
            if (!previousLanguage.isEmpty())
                switchLanguage(options.language, where + QStringLiteral(" (switched to ") + options.language + u')');
            if (!shell() || shell()->toolModuleId() != id || !shell()->toolOverlay()) {
                problems << where + QStringLiteral(": did not open");
                continue;
            }
            visitAll(where);
            if (options.pressMainButtons)
                pressMainButtons([this] { return shell() ? shell()->toolOverlay() : nullptr; }, where);
            if (shell())
                shell()->closeToolModule();
            settle(where + QStringLiteral(" (closed)"));
        }
    }

    void walkShellMenus()
    {
        startDetached(shell()->toggleQuickPanel());
        settle(QStringLiteral("quick actions"));
        visitAll(QStringLiteral("quick actions"));
        for (const DesktopQuickAction &action : shell()->quickActions()) {
            press(QStringLiteral("quick actions > ") + action.label, [this, id = action.id] {
                if (DesktopRootShell *frame = shell())
                    startDetached(frame->handleQuickActionTap(id));
            });
        }
        const QList<std::pair<DesktopUserMenuAction, QString>> menu{
            {DesktopUserMenuAction::editProfile, QStringLiteral("edit profile")},
            {DesktopUserMenuAction::storeSettings, QStringLiteral("store settings")},
            {DesktopUserMenuAction::profile, QStringLiteral("profile")},
            {DesktopUserMenuAction::systemSettings, QStringLiteral("system settings")},
            {DesktopUserMenuAction::logout, QStringLiteral("log out")}};
        for (const auto &[action, name] : menu) {
            press(QStringLiteral("account menu > ") + name, [this, action = action] {
                if (DesktopRootShell *frame = shell())
                    startDetached(frame->handleUserMenuAction(action));
            });
        }
    }

    void walkAll();

    void walkRoutes()
    {
        // The pages are pushed over a quiet page of their own: the home page reloads its figures every time a
        // page above it closes, which would double the walk's requests.
        const QString base = QStringLiteral("/pkg-tools/note-list/note-list");
        for (const MiniappRouteSpec &spec : miniappRouteManifest()) {
            // A page may replace the whole stack (the sign-up page of a signed-in user goes home): the quiet
            // page goes back on top first.
            if (navigator() && navigator()->currentRoute() && navigator()->currentRoute()->name() != base) {
                navigator()->pushNamed(base);
                settle(QStringLiteral("route ") + base);
            }
            const QString name = u'/' + spec.route;
            closeStray(QStringLiteral("route ") + name);
            press(QStringLiteral("route ") + name, [this, name] {
                if (navigator())
                    navigator()->pushNamed(name);
            });
        }
        while (navigator() && navigator()->canPop())
            navigator()->pop();
        settle(QStringLiteral("routes done"));
    }
};

ScreenWalk::ScreenWalk(Options options)
    : d(std::make_unique<Private>())
{
    d->options = std::move(options);
    if (!d->dir.isValid())
        throw std::runtime_error("screen walk: no temporary folder");
    runTask(AppStorage::initForTesting(d->dir.path(), std::make_unique<MemorySecretStore>()));
    resetStaffPermissionStateForTesting();
    SessionExpiryCoordinator::instance().reset();
    DesktopModuleRequest::resetForTesting();

    d->shop = std::make_unique<SampleShop>(d->options.fixturesDir.toStdString());
    d->backend.observeReplies([this](const TestBackend::Request &, const TestBackend::Response &reply) {
        const auto value = parseJson(QByteArray::fromStdString(reply.body));
        if (!value)
            return;
        QSet<QString> found;
        collectStrings(*value, found);
        std::lock_guard lock(d->textsMutex);
        d->texts.unite(found);
    });
    installSampleShop(*d->shop, d->backend);
    d->backend.start();
    ApiClient::instance().setBaseUrlForTesting(d->backend.baseUrl());
    ApiClient::instance().clearCache();
    AppImageUrl::setImageHostForTesting(d->backend.baseUrl() + QStringLiteral("/images"));

    const SampleAccount &owner = d->shop->accounts().front();
    AuthService auth;
    const AuthResult login = runTask(auth.loginByPassword(QString::fromStdString(owner.phone), QString::fromStdString(owner.password)));
    if (!login.success)
        throw std::runtime_error("screen walk: the sample owner could not sign in: " + login.message.toStdString());
    runTask(AppStorageLanguageStore().setLanguage(d->options.builtIn.isEmpty() ? d->options.language : d->options.builtIn));
    // The screens write their settings as they go; each write would wait for the disk. Nothing reads the file
    // back during the walk.
    AppStorage::holdWrites(std::chrono::hours(1));
}

ScreenWalk::~ScreenWalk()
{
    d->app.reset();
    // The routes the navigator took along complete from the event loop: their waiting callers end now.
    for (int round = 0; round < 5; ++round)
        turn();
    // Let the pictures still on their way land before the backend and the store go.
    (void)waitFor(
        [] {
            const auto state = NetworkImageFileCache::downloadQueueStateForTesting();
            return state.running + state.critical + state.foreground + state.background == 0;
        },
        kSettleLimitMs);
    turn();
    d->backend.stop();
    AppImageUrl::setImageHostForTesting(QString());
    DesktopModuleRequest::resetForTesting();
    SessionExpiryCoordinator::instance().reset();
    resetStaffPermissionStateForTesting();
    AppStorage::resetForTesting();
}

void ScreenWalk::run(const Visitor &visitor)
{
    d->visitor = &visitor;
    d->app = std::make_unique<QuindarozApp>();
    d->app->attach();
    d->mainWindow()->resize(d->options.windowSize);
    d->app->handleFirstFrame();
    const bool shellShown = waitFor([this] { return d->shell() && d->shell()->startupDone(); }, kSettleLimitMs);
    if (!shellShown) {
        d->problems << QStringLiteral("start: the main window did not show");
        return;
    }
    d->settle(QStringLiteral("start"));
    if (!d->options.builtIn.isEmpty()) {
        d->walkModules(false);
        d->previousLanguage = d->options.builtIn;
        d->switchLanguage(d->options.language, QStringLiteral("switched to ") + d->options.language);
    }
    d->walkAll();
    d->visitor = nullptr;
}

void ScreenWalk::switchAndRun(const QString &language, const Visitor &visitor)
{
    if (!d->app || !d->shell()) {
        d->problems << QStringLiteral("switch to ") + language + QStringLiteral(": the walk did not run first");
        return;
    }
    d->visitor = &visitor;
    d->previousLanguage = d->options.language;
    d->options.language = language;
    d->problems.clear();
    d->places.clear();
    d->toasts.clear();
    d->seenTables.clear();
    d->closeStray(QStringLiteral("switched to ") + language);
    d->switchLanguage(language, QStringLiteral("switched to ") + language);
    d->walkAll();
    d->visitor = nullptr;
}

void ScreenWalk::Private::walkAll()
{
    walkModules();
    walkTools();
    walkShellMenus();
    if (options.openRoutes)
        walkRoutes();
}

QStringList ScreenWalk::problems() const
{
    return d->problems;
}

QSet<QString> ScreenWalk::sampleTexts() const
{
    std::lock_guard lock(d->textsMutex);
    return d->texts;
}

QStringList ScreenWalk::places() const
{
    return d->places;
}

QList<std::pair<QString, QString>> ScreenWalk::toasts() const
{
    return d->toasts;
}

QuindarozApp *ScreenWalk::app() const
{
    return d->app.get();
}
