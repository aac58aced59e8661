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
#include "support/popup_menus.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_backend.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QMenu>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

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
    // The language the client was in before this walk's (every page, dialog and route is opened in it before the
    // switch); empty when the walk started in its own.
    QString previousLanguage;

    // One press of a page opened in the language before the switch: what it opened (its dialogs, hidden until
    // the switch is done), or, when it opened nothing that can wait hidden (a menu, another module, a route, a
    // toast), how to press it again after the switch.
    struct Step {
        QString prefix; // the place of the page, when no step before names it
        int parent = -1; // the step whose place this one's follows (a button whose press changed a table)
        QString name;    // the press's own name, in the language it was pressed in
        QPointer<QAbstractButton> button; // named again in the language shown, when it still lives
        QString objectName;
        qsizetype index = 0;                // its place among the page's buttons, and its class
        const QMetaObject *kind = nullptr;
        bool pressesButton = false; // `button` is what it presses
        // A row's click (an empty `chip`) or one of its actions: `table` is what it presses, found again on the
        // page by its object name and the actions its first row offers (`offers`) when the page rebuilt it.
        QPointer<DesktopDataTable> table;
        QString tableName;
        std::optional<QString> chip;
        QStringList offers;
        std::function<void()> action;
        QList<QPointer<QWidget>> windows;       // the dialogs it opened, oldest first
        std::shared_ptr<bool> finished;          // one of them finished while it waited
        bool kept = false;
    };
    // Where the pages' presses go while they are opened in the language before: gathered, not visited.
    QList<Step> *gathered = nullptr;
    // Steps whose button the page rebuilt without a name to find it by: pressed before the switch only.
    QStringList lostSteps;
    // The dialogs kept hidden until the switch is done.
    QList<QPointer<QWidget>> waitingDialogs;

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
        // Under a modal dialog a spinner may wait for that dialog (a button busy while its dialog is open), and
        // so may one while such a dialog waits hidden for the switch.
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && std::any_of(waitingDialogs.begin(), waitingDialogs.end(), [](const QPointer<QWidget> &w) { return w && !w->isVisible(); }))
            return {};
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

    // Where the walk stands before a step, to leave what the step opened.
    struct Standing {
        QSet<QWidget *> windows;
        QSet<QWidget *> pages;
        int routes = 0;
        QString module;
        std::optional<QString> tool;
    };
    Standing standing() const
    {
        return {shownWindowSet(), coveringPages(), int(navigator()->routes().size()), shell()->moduleId(), shell()->toolModuleId()};
    }
    // The same module, tool and pages over the window as `was`, `routesAdded` more routes, still signed in.
    bool standsAsBefore(const Standing &was, int routesAdded) const
    {
        return shell() && shell()->moduleId() == was.module && shell()->toolModuleId() == was.tool
               && navigator()->routes().size() == was.routes + routesAdded && coveringPages() == was.pages
               && AppStorage::isLoggedIn();
    }
    void leave(const Standing &was, const QString &where)
    {
        leave(was.windows, was.pages, was.routes, was.module, was.tool, where);
    }

    // One press: `action` run, the screen settled and visited, then everything it opened left again.
    void press(const QString &where, const std::function<void()> &action)
    {
        if (!shell() || !AppStorage::isLoggedIn())
            return;
        const Standing was = standing();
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
        leave(was, where);
    }

    // A press of a page opened in the language before the switch: the dialogs it opened are hidden and kept
    // for after the switch; anything else it did is left as a user leaves it, to be pressed again then.
    void gather(Step step)
    {
        if (!shell() || !AppStorage::isLoggedIn()) {
            gathered->append(std::move(step)); // pressed again after the switch, where press() says why not
            return;
        }
        const QString where = placeOf(*gathered, step) + QStringLiteral(" (opened in ") + app->languageController()->language() + u')';
        const Standing was = standing();
        const QString language = app->languageController()->language();
        AppToast::dismiss();
        step.action();
        settle(where);
        QList<QWidget *> dialogs;
        bool waits = app->languageController()->language() == language && standsAsBefore(was, 0) && !AppToast::visible();
        for (QWidget *window : shownWindows()) {
            if (was.windows.contains(window))
                continue;
            if (qobject_cast<QDialog *>(window) && window->windowType() != Qt::Popup) {
                dialogs << window;
                // A modal dialog holds the window under it: no switch can happen while it is open, so it is
                // opened again after the switch, as a user would open it.
                if (window->isModal() || window->windowModality() != Qt::NonModal)
                    waits = false;
            } else if (window->windowType() == Qt::Popup || qobject_cast<QMenu *>(window))
                waits = false; // a menu closes as soon as it hides
        }
        if (waits && !dialogs.isEmpty()) {
            step.kept = true;
            step.finished = std::make_shared<bool>(false);
            for (QWidget *window : dialogs) {
                step.windows << window;
                QObject::connect(static_cast<QDialog *>(window), &QDialog::finished, window,
                                 [finished = step.finished] { *finished = true; });
            }
            for (qsizetype i = dialogs.size() - 1; i >= 0; --i) {
                dialogs[i]->hide();
                waitingDialogs << dialogs[i];
            }
            turn();
        }
        if (app->languageController()->language() != language) {
            startDetached(app->languageController()->setLanguage(language));
            settle(where + QStringLiteral(" (language back)"));
        }
        leave(was, where);
        // What it said belongs to the language before: it is said again, if at all, when it is pressed again.
        AppToast::dismiss();
        gathered->append(std::move(step));
    }

    // A step's place in the language shown now.
    static QString placeOf(const QList<Step> &steps, const Step &step)
    {
        const QString name = step.button ? buttonName(step.button) : step.name;
        const QString prefix = step.parent >= 0 && step.parent < steps.size() ? placeOf(steps, steps[step.parent]) : step.prefix;
        return prefix + QStringLiteral(" > ") + name;
    }

    // After the switch: each gathered step of a page, in order. A kept step's dialogs are shown and visited, then
    // left; any other step is pressed again (its button found again by its object name when the page rebuilt it,
    // a row's table by its object name and the actions its first row offers, once a press shows that table again).
    void replay(QList<Step> &steps, const std::function<QWidget *()> &pageOf)
    {
        // Row steps whose table the page does not show now (another tab is open): pressed once a later press
        // shows it again.
        QList<qsizetype> waiting;
        const auto pressWaiting = [&] {
            for (qsizetype i = 0; i < waiting.size();) {
                const Step &row = steps[waiting[i]];
                const QPointer<DesktopDataTable> again = tableOffering(pageOf(), row.tableName, row.offers);
                if (!again) {
                    ++i;
                    continue;
                }
                waiting.removeAt(i);
                press(placeOf(steps, row), [again, chip = *row.chip] { pressRow(again, chip); });
            }
        };
        for (qsizetype at = 0; at < steps.size(); ++at) {
            Step &step = steps[at];
            const QString where = placeOf(steps, step);
            waitingDialogs.removeIf([&step](const QPointer<QWidget> &w) { return !w || step.windows.contains(w); });
            const bool alive = step.kept && !*step.finished
                               && std::all_of(step.windows.begin(), step.windows.end(), [](const QPointer<QWidget> &w) { return !w.isNull(); });
            if (alive) {
                // Shown as a press would open it: read with the screen around it, then left.
                press(where, [&step] {
                    for (const QPointer<QWidget> &window : step.windows) {
                        window->show();
                        window->activateWindow();
                    }
                });
                pressWaiting();
                continue;
            }
            for (const QPointer<QWidget> &window : step.windows)
                if (window)
                    window->close();
            std::function<void()> action = step.action;
            if (step.chip && step.table.isNull()) {
                QPointer<DesktopDataTable> again = tableOffering(pageOf(), step.tableName, step.offers);
                if (!again) {
                    waiting << at;
                    continue;
                }
                action = [again, chip = *step.chip] { pressRow(again, chip); };
            } else if (step.pressesButton && step.button.isNull()) {
                // Found again by its object name, or by its name where that does not change with the language
                // (the source text of its label).
                const auto findAgain = [&]() -> QPointer<QAbstractButton> {
                    const QList<QAbstractButton *> buttons = pressableButtons(pageOf());
                    QList<QAbstractButton *> named;
                    for (QAbstractButton *button : buttons) {
                        if (buttonName(button) == step.name && (step.objectName.isEmpty() || button->objectName() == step.objectName))
                            return button;
                        if (!step.objectName.isEmpty() && button->objectName() == step.objectName)
                            named << button;
                    }
                    if (named.size() == 1)
                        return named.first();
                    // A page built again in the new language holds its buttons in the same order.
                    if (step.index < buttons.size() && buttons[step.index]->objectName() == step.objectName
                        && buttons[step.index]->metaObject() == step.kind)
                        return buttons[step.index];
                    return nullptr;
                };
                QPointer<QAbstractButton> again = findAgain();
                if (!again) {
                    // The page may be building itself again in the new language right now: once it has settled,
                    // its buttons stand in their order again.
                    settle(where + QStringLiteral(" (looked for again)"));
                    again = findAgain();
                }
                if (!again) {
                    lostSteps << where;
                    problems << where + QStringLiteral(": not pressed again after the switch (its button was not found)");
                    continue;
                }
                action = [again] {
                    if (again)
                        again->click();
                };
            }
            press(where, action);
            pressWaiting();
        }
        for (qsizetype at : waiting) {
            lostSteps << placeOf(steps, steps[at]);
            problems << placeOf(steps, steps[at]) + QStringLiteral(": not pressed again after the switch (its table never showed again)");
        }
        steps.clear();
    }

    // A press that is not a page's button (a row, a quick action, an account menu entry): visited now, or
    // gathered while the page is opened in the language before (`step` says what else there is to know of it).
    void pressOther(const QString &where, int parent, const QString &name, std::function<void()> action)
    {
        pressOther(where, parent, name, std::move(action), Step());
    }
    void pressOther(const QString &where, int parent, const QString &name, std::function<void()> action, Step step)
    {
        if (!gathered) {
            press(where + QStringLiteral(" > ") + name, action);
            return;
        }
        step.prefix = where;
        step.parent = parent;
        step.name = name;
        step.action = std::move(action);
        gather(std::move(step));
    }

    // What a row step presses for the "更多" chip itself (its menu opened, read and left): no action has this id.
    static const QString &moreChip()
    {
        static const QString id = QStringLiteral("\x1f" "more chip");
        return id;
    }

    // The cell of the first row of `table` holding the chip `chip`, and where that chip (or the "更多" chip it
    // went behind, `behindMore`) is drawn; an invalid cell when none shows it. `moreChip()` finds the "更多"
    // chip of the first cell that has one.
    static std::pair<QModelIndex, QRect> chipOfFirstRow(const DesktopDataTable *table, const QString &chip,
                                                        bool *behindMore)
    {
        const QAbstractItemModel *model = table->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(0, column);
            const QVariant value = cell.data(DesktopDataTable::ActionsRole);
            if (!value.canConvert<QList<DesktopChipSpec>>())
                continue;
            for (const DesktopChipSpec &spec : value.value<QList<DesktopChipSpec>>()) {
                if (spec.id.isEmpty() || (chip != moreChip() && spec.id != chip))
                    continue;
                const QRect place = table->chipPlace(cell, spec.id, behindMore);
                if (chip == moreChip() && !*behindMore)
                    continue;
                if (!place.isEmpty())
                    return {cell, place};
            }
        }
        return {};
    }

    // A click on the first row of `table` (an empty `chip`), or on its action `chip`, with the mouse on the
    // view as a user clicks: a chip that went behind "更多" (a long language's captions) is chosen from that
    // chip's menu; `moreChip()` opens the menu alone. A chip the row does not show is not pressed.
    static void pressRow(const QPointer<DesktopDataTable> &table, const QString &chip)
    {
        if (!table || !table->model() || table->model()->rowCount() == 0)
            return;
        QTableView *view = table->view();
        QWidget *viewport = view->viewport();
        view->scrollToTop();
        if (chip.isEmpty()) {
            const QRect cell = view->visualRect(table->model()->index(0, 0));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, cell.center());
            return;
        }
        bool behindMore = false;
        const auto [cell, place] = chipOfFirstRow(table, chip, &behindMore);
        if (!cell.isValid())
            return;
        QTest::mouseClick(viewport, Qt::LeftButton, {}, place.center());
        if (!behindMore || chip == moreChip())
            return;
        QMenu *menu = nullptr;
        waitUntil([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
        QString label;
        for (const DesktopChipSpec &spec : rowActions(table))
            if (spec.id == chip)
                label = table->translate(spec.label);
        if (menu && !chooseMenuEntry(menu, label))
            menu->close();
    }

    static QList<DesktopChipSpec> rowActions(const DesktopDataTable *table)
    {
        QList<DesktopChipSpec> chips;
        if (!table->model() || table->model()->rowCount() == 0)
            return chips;
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const QVariant cell = table->model()->index(0, column).data(DesktopDataTable::ActionsRole);
            if (cell.canConvert<QList<DesktopChipSpec>>())
                chips << cell.value<QList<DesktopChipSpec>>();
        }
        return chips;
    }

    static QStringList actionIds(const DesktopDataTable *table)
    {
        QStringList ids;
        for (const DesktopChipSpec &chip : rowActions(table))
            if (!chip.id.isEmpty())
                ids << chip.id;
        return ids;
    }

    // The shown table of `page` named `name` whose first row offers the actions `offers`: the one a row step
    // pressed, when the page built it again (the sold tab's rows offer others than the stock's).
    static DesktopDataTable *tableOffering(QWidget *page, const QString &name, const QStringList &offers)
    {
        if (!page)
            return nullptr;
        for (DesktopDataTable *table : page->findChildren<DesktopDataTable *>())
            if (table->isVisible() && table->objectName() == name && table->model() && table->model()->rowCount() > 0
                && actionIds(table) == offers)
                return table;
        return nullptr;
    }

    // A row's click or action, pressed or gathered.
    void pressTableRow(const QString &where, int parent, const QString &name, const QPointer<DesktopDataTable> &table,
                       const QString &chip)
    {
        Step step;
        step.table = table;
        step.tableName = table ? table->objectName() : QString();
        step.chip = chip;
        step.offers = table ? actionIds(table) : QStringList();
        pressOther(where, parent, name, [table, chip] { pressRow(table, chip); }, std::move(step));
    }

    // `parent`: while gathering, the step whose place `where` is (the button that changed the table), or -1.
    void pressRows(QWidget *page, const QString &where, int parent = -1)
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
            pressTableRow(where, parent, QStringLiteral("row"), guard, QString());
            if (!guard)
                continue;
            for (const DesktopChipSpec &chip : rowActions(guard)) {
                if (chip.id.isEmpty())
                    continue; // a status pill
                pressTableRow(where, parent, QStringLiteral("row > ") + chip.label, guard, chip.id);
                if (!guard)
                    break;
            }
            // The "更多" chip alone, its menu read and left: a row of several actions shows it in a long
            // language, though perhaps not in the one the row is first pressed in (the walk opens every page in
            // the language before the switch); where the row shows none, the press presses nothing.
            if (guard && actionIds(guard).size() > 1)
                pressTableRow(where, parent, QStringLiteral("row > 更多"), guard, moreChip());
        }
    }

    // The buttons of `page` the walk presses, in the page's order.
    static QList<QAbstractButton *> pressableButtons(QWidget *page)
    {
        QList<QAbstractButton *> buttons;
        if (page)
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
                if (button->isVisible() && button->isEnabled() && !insideTable(button, page) && !switchesLanguage(button))
                    buttons << button;
        return buttons;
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
            const QList<QAbstractButton *> buttons = pressableButtons(page);
            qsizetype index = 0;
            for (; index < buttons.size(); ++index) {
                name = buttonName(buttons[index]);
                if (!pressed.contains(name)) {
                    next = buttons[index];
                    break;
                }
            }
            if (!next)
                return;
            pressed.insert(name);
            QPointer<QAbstractButton> button(next);
            const auto click = [button] {
                if (button)
                    button->click();
            };
            if (gathered) {
                Step step;
                step.prefix = where;
                step.name = name;
                step.button = button;
                step.objectName = next->objectName();
                step.index = index;
                step.kind = next->metaObject();
                step.pressesButton = true;
                step.action = click;
                gather(std::move(step));
                if (QWidget *now = pageOf())
                    pressRows(now, where, int(gathered->size()) - 1);
                continue;
            }
            press(where + QStringLiteral(" > ") + name, click);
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
        const auto currentPage = [this] { return shell() ? shell()->currentPage() : nullptr; };
        const auto open = [this](const QString &id, const QString &where) {
            closeStray(where);
            if (DesktopRootShell *frame = shell())
                startDetached(frame->switchModule(id));
            settle(where);
            if (shell() && shell()->moduleId() == id)
                return true;
            problems << where + QStringLiteral(": did not open");
            return false;
        };
        // With a language before: every module and the dialogs its presses open are opened in it (the shell keeps
        // each page it built, and the dialogs wait hidden), then one switch, then each is read.
        QHash<QString, QList<Step>> steps;
        if (visit && !previousLanguage.isEmpty()) {
            switchLanguage(previousLanguage, QStringLiteral("modules (opened in ") + previousLanguage + u')');
            for (const QString &id : ids) {
                const QString where = QStringLiteral("module ") + id;
                if (!open(id, where + QStringLiteral(" (opened in ") + previousLanguage + u')') || !options.pressMainButtons)
                    continue;
                gathered = &steps[id];
                pressMainButtons(currentPage, where);
                gathered = nullptr;
            }
            switchLanguage(options.language, QStringLiteral("modules (switched to ") + options.language + u')');
        }
        for (const QString &id : ids) {
            const QString where = QStringLiteral("module ") + id;
            if (!open(id, where) || !visit)
                continue;
            visitAll(where);
            if (!previousLanguage.isEmpty())
                replay(steps[id], currentPage);
            else if (options.pressMainButtons)
                pressMainButtons(currentPage, where);
        }
        startDetached(shell()->switchModule(QStringLiteral("dashboard")));
        settle(QStringLiteral("module dashboard"));
    }

    void walkTools()
    {
        const auto overlay = [this] { return shell() ? shell()->toolOverlay() : nullptr; };
        for (const QString &id : DesktopRootShell::toolIds()) {
            const QString where = QStringLiteral("tool ") + id;
            closeStray(where);
            // Only one overlay lives at a time: each is opened in the language before, with the dialogs its
            // presses open, and read after the switch.
            if (!previousLanguage.isEmpty())
                switchLanguage(previousLanguage, where + QStringLiteral(" (built in ") + previousLanguage + u')');
            startDetached(shell()->openToolModule(id));
            settle(where);
            if (!shell() || shell()->toolModuleId() != id || !shell()->toolOverlay()) {
                problems << where + QStringLiteral(": did not open");
                continue;
            }
            QList<Step> steps;
            if (!previousLanguage.isEmpty()) {
                if (options.pressMainButtons) {
                    gathered = &steps;
                    pressMainButtons(overlay, where);
                    gathered = nullptr;
                }
                // A press may have closed the overlay and its leaving opened it again, as a new one.
                if (shell() && shell()->toolModuleId() != id) {
                    startDetached(shell()->openToolModule(id));
                    settle(where + QStringLiteral(" (again)"));
                }
                switchLanguage(options.language, where + QStringLiteral(" (switched to ") + options.language + u')');
                if (!shell() || shell()->toolModuleId() != id || !shell()->toolOverlay()) {
                    problems << where + QStringLiteral(": closed by the switch (") + shell()->toolModuleId().value_or(QStringLiteral("no tool")) + QStringLiteral(", module ") + shell()->moduleId() + u')';
                    continue;
                }
            }
            visitAll(where);
            if (!previousLanguage.isEmpty())
                replay(steps, overlay);
            else if (options.pressMainButtons)
                pressMainButtons(overlay, where);
            if (shell())
                shell()->closeToolModule();
            settle(where + QStringLiteral(" (closed)"));
        }
    }

    void walkShellMenus()
    {
        QList<Step> steps;
        if (!previousLanguage.isEmpty()) {
            switchLanguage(previousLanguage, QStringLiteral("shell menus (opened in ") + previousLanguage + u')');
            gathered = &steps;
            pressShellMenus();
            gathered = nullptr;
            switchLanguage(options.language, QStringLiteral("shell menus (switched to ") + options.language + u')');
        }
        startDetached(shell()->toggleQuickPanel());
        settle(QStringLiteral("quick actions"));
        visitAll(QStringLiteral("quick actions"));
        if (!previousLanguage.isEmpty())
            replay(steps, [] { return nullptr; });
        else
            pressShellMenus();
    }

    void pressShellMenus()
    {
        for (const DesktopQuickAction &action : shell()->quickActions()) {
            pressOther(QStringLiteral("quick actions"), -1, action.label, [this, id = action.id] {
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
            pressOther(QStringLiteral("account menu"), -1, name, [this, action = action] {
                if (DesktopRootShell *frame = shell())
                    startDetached(frame->handleUserMenuAction(action));
            });
        }
    }

    void walkAll();

    // The pages are pushed over a quiet page of their own: the home page reloads its figures every time a page
    // above it closes, which would double the walk's requests. A page may replace the whole stack (the sign-up
    // page of a signed-in user goes home): the quiet page goes back on top first.
    static QString quietRoute() { return QStringLiteral("/pkg-tools/note-list/note-list"); }
    void pushQuietRoute(const QList<QPointer<AppRoute>> &over = {})
    {
        AppRoute *top = navigator() ? navigator()->currentRoute() : nullptr;
        if (!top || top->name() == quietRoute() || over.contains(top))
            return;
        navigator()->pushNamed(quietRoute());
        settle(QStringLiteral("route ") + quietRoute());
    }

    void pressRoute(const QString &name)
    {
        pushQuietRoute();
        closeStray(QStringLiteral("route ") + name);
        press(QStringLiteral("route ") + name, [this, name] {
            if (navigator())
                navigator()->pushNamed(name);
        });
    }

    // Pushed in the language before the switch and kept on the stack over the ones before it; false (and the
    // page left again) when it did more than show itself: a dialog, a toast, a page over the window, another
    // stack.
    QPointer<AppRoute> pushKept(const QString &name, const QList<QPointer<AppRoute>> &kept)
    {
        const QString where = QStringLiteral("route ") + name + QStringLiteral(" (opened in ") + previousLanguage + u')';
        pushQuietRoute(kept);
        closeStray(where);
        if (!shell() || !AppStorage::isLoggedIn())
            return nullptr;
        const Standing was = standing();
        AppToast::dismiss();
        AppRoute *pushed = navigator()->pushNamed(name);
        settle(where);
        const bool stays = pushed && navigator()->currentRoute() == pushed && standsAsBefore(was, 1)
                           && shownWindowSet() == was.windows && !AppToast::visible()
                           && app->languageController()->language() == previousLanguage;
        if (stays)
            return pushed;
        leave(was, where);
        return nullptr;
    }

    void walkRoutes()
    {
        const QList<MiniappRouteSpec> &specs = miniappRouteManifest();
        if (previousLanguage.isEmpty()) {
            for (const MiniappRouteSpec &spec : specs)
                pressRoute(u'/' + spec.route);
        }
        // With a language before: the pages are pushed in it a batch at a time, one over the other, then the
        // switch, then each is read from the top of the stack down and popped.
        constexpr qsizetype kRoutesPerSwitch = 20;
        for (qsizetype first = 0; !previousLanguage.isEmpty() && first < specs.size(); first += kRoutesPerSwitch) {
            switchLanguage(previousLanguage, QStringLiteral("routes (opened in ") + previousLanguage + u')');
            QStringList names;
            QList<QPointer<AppRoute>> kept;
            for (qsizetype i = first; i < std::min(specs.size(), first + kRoutesPerSwitch); ++i) {
                names << u'/' + specs[i].route;
                kept << pushKept(names.last(), kept);
            }
            switchLanguage(options.language, QStringLiteral("routes (switched to ") + options.language + u')');
            QSet<qsizetype> read;
            while (navigator() && navigator()->currentRoute()) {
                const qsizetype at = kept.indexOf(navigator()->currentRoute());
                if (at < 0 || read.contains(at))
                    break;
                const QString where = QStringLiteral("route ") + names[at];
                read.insert(at);
                closeStray(where);
                AppToast::dismiss();
                test_shots::runPostedLayouts();
                visitAll(where);
                if (!navigator()->pop()) {
                    problems << where + QStringLiteral(": a route would not pop");
                    break;
                }
                settle(where + QStringLiteral(" (back)"));
            }
            // A page pushed later took the stack away, or one did more than show itself: pushed again now.
            for (qsizetype i = 0; i < names.size(); ++i)
                if (!read.contains(i))
                    pressRoute(names[i]);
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
    if (d->options.prepareShop)
        d->options.prepareShop(*d->shop);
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
    for (const auto &[endpoint, body] : d->options.shopWrites) {
        ApiPostOptions write;
        write.body = body;
        const json::object reply = runTask(ApiClient::instance().post(endpoint, write));
        const json::value *success = reply.if_contains("success");
        if (!success || !success->is_bool() || !success->as_bool())
            d->problems << QStringLiteral("start: the shop did not keep %1 %2").arg(endpoint, toJsonText(json::value(body)));
    }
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
    if (!d->options.builtIn.isEmpty())
        d->previousLanguage = d->options.builtIn;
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
    d->lostSteps.clear();
    d->places.clear();
    d->toasts.clear();
    d->seenTables.clear();
    d->closeStray(QStringLiteral("switched to ") + language);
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

QStringList ScreenWalk::notPressedAgain() const
{
    return d->lostSteps;
}

QuindarozApp *ScreenWalk::app() const
{
    return d->app.get();
}
