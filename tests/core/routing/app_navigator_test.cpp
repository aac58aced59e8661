// The page stack: results of pushed routes, replacement, clearing, transparent routes and dialog hosts.
#include "core/routing/app_navigator.h"
#include "core/routing/route_pages.h"
#include "core/utils/fire_and_forget.h"
#include "support/async_test.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace {

// A generator with plain pages; "/host" is a dialog host whose dialog answers "picked" when accepted.
AppRouteSpec testRoute(const AppRouteSettings &settings)
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = settings.name;
    if (settings.name == QLatin1String("/switch")) {
        spec.kind = AppRouteKind::moduleSwitch;
        spec.build = [](AppRoute *route) -> QWidget * {
            return new ModuleSwitchPage(route, [](int, QWidget *parent) -> QWidget * { return new QLabel(parent); });
        };
    } else if (settings.name == QLatin1String("/host")) {
        spec.kind = AppRouteKind::dialogHost;
        spec.build = [](AppRoute *route) -> QWidget * {
            return new RouteHostPage(
                route,
                [](QWidget *context) -> QCoro::Task<QVariant> {
                    // Held by QPointer because the dialog is a child of the context widget and the
                    // coroutine is suspended while it is open. If the context goes first it
                    // deletes the dialog, and a raw pointer would dangle after the wait.
                    QPointer<QDialog> dialog = new QDialog(context);
                    dialog->setObjectName(QStringLiteral("testDialog"));
                    dialog->open();
                    // QCoro delivers the signal queued: the dialog must outlive it, so no delete-on-close.
                    const int code = co_await qCoro(dialog.data(), &QDialog::finished);
                    if (dialog)
                        dialog->deleteLater();
                    // Accepting completes the route with "picked"; a rejection gives an invalid
                    // QVariant, which callers tell apart with isValid().
                    co_return code == QDialog::Accepted ? QVariant(QStringLiteral("picked")) : QVariant();
                },
                true);
        };
    } else {
        spec.build = [](AppRoute *route) -> QWidget * { return new QLabel(route->name()); };
    }
    return spec;
}

// Polls the top-level widgets until the host's dialog is on screen, and returns null when the wait
// runs out, so callers assert the result. The visibility test matters when a host is opened twice:
// a dialog already answered is hidden but may still await its deferred deletion.
QDialog *openTestDialog()
{
    QDialog *found = nullptr;
    waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("testDialog") && w->isVisible())
                found = qobject_cast<QDialog *>(w);
        }
        return found != nullptr;
    });
    return found;
}

// Route names from the bottom of the stack to the top, so {"/a", "/c"} means /c is in front.
QStringList names(const AppNavigator &navigator)
{
    QStringList list;
    for (const AppRoute *route : navigator.routes())
        list << route->name();
    return list;
}

} // namespace

TEST(AppNavigator, PushCompletesWithThePoppedValue)
{
    AppNavigator navigator(testRoute);
    navigator.pushNamed(QStringLiteral("/a"));
    // The outer optional tells "not completed yet" from "completed with an invalid value", which a
    // bare QVariant could not.
    std::optional<QVariant> result;
    // The pointers are passed as parameters, not captured: the closure is a temporary that dies at
    // the end of this statement, while parameters are copied into the coroutine's frame and
    // survive its suspension.
    startDetached([](AppNavigator *nav, std::optional<QVariant> *out) -> QCoro::Task<void> {
        *out = co_await nav->push(QStringLiteral("/b"));
    }(&navigator, &result));
    EXPECT_EQ(navigator.host()->currentWidget(), navigator.currentRoute()->frame());
    EXPECT_FALSE(result);
    EXPECT_TRUE(navigator.pop(QStringLiteral("done")));
    // Popping only starts the completion; the awaiting coroutine may resume later from the event
    // loop. The assert also protects the dereference of the optional below.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
    EXPECT_EQ(*result, QStringLiteral("done"));
    EXPECT_EQ(names(navigator), QStringList{QStringLiteral("/a")});
    EXPECT_EQ(navigator.host()->currentWidget(), navigator.currentRoute()->frame());
    // The only route is never popped.
    EXPECT_FALSE(navigator.pop());
}

TEST(AppNavigator, ReplacementAndClearingCompleteTheRoutesTheyRemove)
{
    AppNavigator navigator(testRoute);
    QSignalSpy pushes(&navigator, &AppNavigator::didPush);
    QSignalSpy removals(&navigator, &AppNavigator::didRemove);
    navigator.pushNamed(QStringLiteral("/a"));
    AppRoute *b = navigator.pushNamed(QStringLiteral("/b"));
    // The spy is attached before the replacement, since the route it watches is the one about to
    // be removed.
    QSignalSpy bDone(b, &AppRoute::completed);
    // The 5 is the value the replaced route /b completes with, not something handed to /c.
    navigator.pushReplacementNamed(QStringLiteral("/c"), {}, 5);
    EXPECT_EQ(names(navigator), (QStringList{QStringLiteral("/a"), QStringLiteral("/c")}));
    ASSERT_TRUE(waitUntil([&] { return !bDone.isEmpty(); }, 20000));
    EXPECT_EQ(bDone.first().first(), 5);

    navigator.pushNamed(QStringLiteral("/d"));
    // Routes are removed from the top until the predicate holds: /d and /c go, /a matches and
    // stays, and /e lands on it.
    navigator.pushNamedAndRemoveUntil(QStringLiteral("/e"), [](const AppRoute *r) { return r->name() == QLatin1String("/a"); });
    EXPECT_EQ(names(navigator), (QStringList{QStringLiteral("/a"), QStringLiteral("/e")}));
    // A null predicate matches no route, so the whole stack goes; the map travels to the new route
    // as its arguments.
    navigator.pushNamedAndRemoveUntil(QStringLiteral("/f"), nullptr, QVariantMap{{QStringLiteral("k"), 1}});
    EXPECT_EQ(names(navigator), QStringList{QStringLiteral("/f")});
    EXPECT_EQ(navigator.currentRoute()->arguments().value(QStringLiteral("k")), 1);
    // The five are /a, /b, /d, /e and /f. The replacement by /c does not count as a push, and
    // likewise /b is not among the removals below.
    EXPECT_EQ(pushes.size(), 5);
    EXPECT_EQ(removals.size(), 4); // /c and /d, then /a and /e
    // The widgets of the removed routes must have left the stacked widget too, not just the route
    // list.
    EXPECT_EQ(navigator.host()->count(), 1);
}

TEST(AppNavigator, ModuleSwitchLeavesTheScreenBelowAndClosesItself)
{
    AppNavigator navigator(testRoute);
    AppRoute *a = navigator.pushNamed(QStringLiteral("/a"));
    // Fires on the route below once the one above it has gone; the test expects it exactly once.
    QSignalSpy shownAgain(a, &AppRoute::didPopNext);
    AppRoute *sw = navigator.pushNamed(QStringLiteral("/switch"));
    EXPECT_FALSE(sw->isOpaque());
    // The switch route is on top but not opaque, so the visible route is the first one beneath it
    // and the host keeps showing that page.
    EXPECT_EQ(navigator.visibleRoute(), a);
    EXPECT_EQ(navigator.host()->currentWidget(), a->page());
    // Nothing here pops the route: the switch page closes it by itself once the event loop runs.
    ASSERT_TRUE(waitUntil([&] { return navigator.routes().size() == 1; }, 20000));
    EXPECT_EQ(navigator.currentRoute(), a);
    EXPECT_EQ(shownAgain.size(), 1);
}

TEST(AppNavigator, DialogHostCompletesWithTheDialogsAnswerAndClosesItsRoute)
{
    AppNavigator navigator(testRoute);
    navigator.pushNamed(QStringLiteral("/a"));
    std::optional<QVariant> picked;
    startDetached([](AppNavigator *nav, std::optional<QVariant> *out) -> QCoro::Task<void> {
        *out = co_await nav->push(QStringLiteral("/host"));
    }(&navigator, &picked));
    QDialog *dialog = openTestDialog();
    ASSERT_TRUE(dialog);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }, 20000));
    EXPECT_EQ(*picked, QStringLiteral("picked"));
    EXPECT_EQ(names(navigator), QStringList{QStringLiteral("/a")});

    // Without this reset the second wait would be met at once by the first dialog's answer.
    picked.reset();
    startDetached([](AppNavigator *nav, std::optional<QVariant> *out) -> QCoro::Task<void> {
        *out = co_await nav->push(QStringLiteral("/host"));
    }(&navigator, &picked));
    dialog = openTestDialog();
    ASSERT_TRUE(dialog);
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }, 20000));
    // A rejected dialog still completes the push: the optional is filled, but the variant inside
    // it is invalid.
    EXPECT_FALSE(picked->isValid());
}

TEST(AppNavigator, AHostReplacedWhileItsDialogIsOpenClosesNothingLater)
{
    AppNavigator navigator(testRoute);
    navigator.pushNamed(QStringLiteral("/a"));
    navigator.pushNamed(QStringLiteral("/b"));
    AppRoute *host = navigator.pushNamed(QStringLiteral("/host"));
    QDialog *dialog = openTestDialog();
    ASSERT_TRUE(dialog);
    // Both the host's coroutine and this test may delete the dialog. The guarded pointer turns
    // null if the coroutine did, and the delete at the end is then a no-op.
    QPointer<QDialog> watch(dialog);
    dialog->setParent(nullptr, dialog->windowFlags()); // outlives its host, as a dialog of the main window would
    // The order is the point of the test: the route leaves first and the answer comes afterwards.
    // A host that popped the top route on any answer would now take /b away.
    navigator.closeRoute(host);
    dialog->accept();
    // The expected result is that nothing happens, so there is no condition to wait for; the loop
    // is run for a while to let the queued answer arrive.
    pumpEvents(50);
    EXPECT_EQ(names(navigator), (QStringList{QStringLiteral("/a"), QStringLiteral("/b")}));
    delete watch.data();
}

TEST(AppNavigator, NavigatorIsFoundFromItsPages)
{
    AppNavigator navigator(testRoute);
    AppRoute *a = navigator.pushNamed(QStringLiteral("/a"));
    EXPECT_EQ(AppNavigator::of(a->page()), &navigator);
    // A widget with no parent sits in no navigator's host, so the lookup must give null.
    QWidget stray;
    EXPECT_EQ(AppNavigator::of(&stray), nullptr);
}

// A page is always shown in front: pushed while dialogs are open over the window (from inside one of them), it
// hides them until it leaves, and they come back as they were, the inner one over the outer one; a replacement
// keeps them behind. A page that takes the whole stack leaves nothing for them to come back to: they close.
TEST(AppNavigator, APagePushedFromADialogShowsInFrontAndTheDialogComesBackAfter)
{
    QWidget window;
    window.resize(400, 300);
    // Declared after the window so that it is destroyed before it: the layout below makes the
    // window the parent of the navigator's host.
    AppNavigator navigator(testRoute);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(navigator.host());
    window.show();
    AppRoute *first = navigator.pushNamed(QStringLiteral("/main"));
    auto *outer = new QDialog(first->page());
    outer->open();
    auto *inner = new QDialog(outer);
    inner->open();
    // Counts real closings. Hiding a dialog does not emit finished, so this separates "hidden
    // behind a page" from "answered".
    QSignalSpy outerDone(outer, &QDialog::finished);
    ASSERT_TRUE(waitUntil([&] { return inner->isVisible(); }));

    // The lookup starts in the inner dialog, a window of its own, and must still reach the
    // navigator through the parents: inner, outer, page.
    AppRoute *page = AppNavigator::of(inner)->pushNamed(QStringLiteral("/share"));
    EXPECT_EQ(navigator.host()->currentWidget(), page->frame());
    EXPECT_FALSE(outer->isVisible());
    EXPECT_FALSE(inner->isVisible());
    navigator.pushReplacementNamed(QStringLiteral("/share-again"));
    // Gives a wrongly queued return of the dialogs the time to show itself before the check.
    pumpEvents(20);
    EXPECT_FALSE(outer->isVisible()) << "the replacement stands on the same screen";
    navigator.pop();
    ASSERT_TRUE(waitUntil([&] { return outer->isVisible() && inner->isVisible(); }));
    EXPECT_EQ(outerDone.size(), 0) << "still open, waiting for its answer";

    // Sign-out: the new page replaces every route; the dialogs have nothing to come back over.
    navigator.pushNamedAndRemoveUntil(QStringLiteral("/login"), nullptr);
    // Lets queued work finish before the dialogs are checked for having closed exactly once.
    pumpEvents(20);
    EXPECT_EQ(outerDone.size(), 1);
    EXPECT_FALSE(outer->isVisible());
    EXPECT_FALSE(inner->isVisible());
}
