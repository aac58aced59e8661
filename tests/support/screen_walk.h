// A walk over the screens of the real client on the sample shop, for the tests that check something of every
// screen (texts in the user's language, labels that fit). The walk builds the whole application in this
// process (QuindarozApp with every registered route, module and dialog), serves the sample shop from an
// in-process backend, signs in the shop's owner through the client's own login, and opens, in a given language
// and window size:
//
//   1. every module of the main window (the rail's, the settings and the debts section), one after another;
//   2. every tool overlay;
//   3. on each module and tool page, its main buttons: every shown button of the page is pressed once (looked
//      up afresh after each press, since a page may rebuild itself; the language switches are left alone),
//      and for each data table the first row in view is clicked and each of its row actions taken (again after
//      a press changed what the table lists, the sold tab say); a delete asks first, and its question is left
//      with Escape like any dialog;
//   4. the quick-action panel and each of its tasks, and each entry of the account menu;
//   5. every page of the route manifest (miniappRouteManifest()), pushed by name as a link would, over a quiet
//      page of its own (the home reloads its figures whenever a page above it closes).
//
// After each step it waits until the screen has settled (the backend has answered everything asked, no request
// of the API client is running, no new one came, no picture download and no spinner is left; under a modal
// dialog only the dialog's spinners count) and hands each shown top-level window (the main window first, then
// the dialogs and menus over it) to the visitor, with where the walk stands: "module inventory",
// "module inventory > 已售 > row", "tool warranty > 查询", "route /pkg-tools/...". Then it leaves what it opened
// as a user would: Escape on each new window (closed outright when Escape does not close it: leaving dialogs is
// not what the walk checks), routes popped, the module, tool and language of before shown again; a window still
// open from an earlier step is closed before the next module, tool or route. A press returns at once (menus pop
// up, dialogs are opened and awaited), so a menu it showed is visited and left like any window. Buttons inside
// an opened dialog are not pressed.
//
//   ScreenWalk walk({.fixturesDir = QNZ_FIXTURES_DIR "/sample_shop", .language = QStringLiteral("en")});
//   walk.run([&](const QString &where, QWidget *window) { check(where, window); });
//   EXPECT_TRUE(walk.problems().isEmpty());
//
// `sampleTexts()` holds every string the shop sent (each string value of every JSON reply), so a check can
// tell the shop's own data (product names, customers, remarks) from the client's texts. Only one walk may live
// at a time: it owns the process-wide session store, API client address and picture host while it lives. A
// window handed to the visitor is only sure to exist during that call.
#pragma once

#include <QList>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <boost/json.hpp>

#include <functional>
#include <memory>
#include <utility>

class QuindarozApp;
class QWidget;
class SampleShop;

class ScreenWalk
{
public:
    struct Options {
        QString fixturesDir;                     // the sample shop's folder (QNZ_FIXTURES_DIR "/sample_shop")
        QString language = QStringLiteral("zh"); // "zh", "en" or "ug"
        // When set, the client starts in this language, and every page is opened in the language before the
        // switch and read after it (see switchAndRun).
        QString builtIn;
        QSize windowSize{1280, 800};
        bool pressMainButtons = true;            // step 3
        bool openRoutes = true;                  // step 5
        // Changes to the sample shop as loaded, before anything is served (a store renamed, records put first).
        std::function<void(SampleShop &)> prepareShop;
        // Records added through the shop's own write endpoints by the signed-in owner before the client starts
        // (endpoint, body): the shop keeps them as it keeps what a user adds. One that fails is a problem.
        QList<std::pair<QString, boost::json::object>> shopWrites;
    };
    using Visitor = std::function<void(const QString &where, QWidget *window)>;

    explicit ScreenWalk(Options options);
    ~ScreenWalk();
    ScreenWalk(const ScreenWalk &) = delete;
    ScreenWalk &operator=(const ScreenWalk &) = delete;

    // Walks every step above; returns once everything opened has been left again.
    void run(const Visitor &visitor);
    // After run(): walks every step again in `language`, switched to live on the pages the walk before built.
    // What the walk reads is open during a switch: every module and the dialogs its presses open are opened in
    // the language before (each dialog hidden as it opens, so the next press finds its page), then one switch,
    // then each module is read and each dialog shown, read and left; a press that opened something that cannot
    // wait hidden (a menu, another module or tool, a route, a toast) is pressed again after the switch. Each tool
    // overlay (one lives at a time) is opened with its dialogs the same way around its own switch; the quick
    // actions and the account menu likewise; the route pages are pushed a batch at a time one over the other,
    // then the switch, then each is read from the top down and popped. problems(), places() and toasts() are this
    // walk's from then on.
    void switchAndRun(const QString &language, const Visitor &visitor);

    // What the walk could not do as it should: a screen that never settled, a window that would not close, a
    // route left on the stack, the session lost on the way. Each line names the place.
    QStringList problems() const;
    // Every string the sample shop sent so far.
    QSet<QString> sampleTexts() const;
    // Where the walk has stood, in order (each place visited once or more).
    QStringList places() const;
    // Each place where a toast showed, with its text. The tests hold a toast for minutes, so the walk takes the
    // toast of one step away before the next (where its own time would have ended it): each toast is the step's.
    QList<std::pair<QString, QString>> toasts() const;

    // The presses made before a switch that could not be made again after it (their button rebuilt under
    // another name): what they opened was not read. Each is a problem of the walk too.
    QStringList notPressedAgain() const;

    QuindarozApp *app() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
