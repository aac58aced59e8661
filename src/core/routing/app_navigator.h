// The page stack of the one main window. Routes are asked for by name ("/pages/inventory/inventory?id=3") and
// built by the route generator (AppRouter); the navigator keeps them in order, shows the topmost opaque one,
// and completes each route with the value it is popped with.
//
//   const QVariant supplier = co_await navigator->push(QStringLiteral("/pkg-supplier/supplier-select/supplier-select"));
//
// Transparent routes (dialog hosts, module switches) stay on the stack without covering what lies below: the
// screen underneath remains visible while they live.
//
// Every full page pushed above another screen can be left: the navigator puts it in an AppPageFrame (a title
// bar with the page's title and a back control, Escape, the mouse's back button, Alt+Left), each closing the
// route with a null result. A page with a back control of its own, or busy with a save, says so through
// app_page_back.h; the main window's own page (`AppRouteSpec::mainWindow`) gets no frame.
//
// A full page is always shown in front. The desktop's dialogs are windows of their own over the main window, so a
// page pushed while one is open (from inside it, or from anywhere) would open below it: the navigator hides the
// dialogs over its window while the page lives and shows them again when it leaves, so the dialog a page was
// opened from comes back as it was. When nothing is left to come back to (the page replaced every route, as
// signing out does), they are closed instead.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <functional>

class AppNavigator;
class QWidget;

struct AppRouteSettings {
    QString name;
    QVariant arguments; // usually a QVariantMap, or nothing
};

enum class AppRouteKind {
    page,         // a full page
    instant,      // a full page shown without transition
    dialogHost,   // transparent; its page opens a dialog and closes the route when the dialog closes
    moduleSwitch, // transparent; posts a module request and closes itself after one turn of the event loop
};

class AppRoute : public QObject
{
    Q_OBJECT
public:
    const AppRouteSettings &settings() const { return m_settings; }
    QString name() const { return m_settings.name; }
    QVariantMap arguments() const { return m_settings.arguments.toMap(); }
    AppRouteKind kind() const { return m_kind; }
    // What the route shows, for diagnostics and tests ("RootTabScaffold", "ParityPage", ...).
    QString pageName() const { return m_pageName; }
    QVariantMap pageArguments() const { return m_pageArguments; }
    QWidget *page() const { return m_page; }
    // What the stack shows for the route: the page, or the frame holding it (app_page_frame.h).
    QWidget *frame() const { return m_frame ? m_frame.data() : m_page.data(); }
    AppNavigator *navigator() const { return m_navigator; }

    // Opaque routes hide what lies below; a transparent route may become opaque when it has to show the main
    // window itself (a module switch that is the only route).
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);

    bool isActive() const { return m_active; }
    bool isCurrent() const;
    bool isFirst() const;

Q_SIGNALS:
    // Once, after the route has left the stack, with the value it was popped with (null when it was removed).
    void completed(const QVariant &result);
    // The route above this one has been popped: this route shows again.
    void didPopNext();
    // A route has been pushed over this one.
    void didPushNext();

private:
    friend class AppNavigator;
    AppRoute() = default;

    AppRouteSettings m_settings;
    AppRouteKind m_kind = AppRouteKind::page;
    QString m_pageName;
    QVariantMap m_pageArguments;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_frame;
    QPointer<AppNavigator> m_navigator;
    QList<QPointer<QWidget>> m_coveredDialogs; // hidden while this page is on the stack, outermost first
    bool m_mainWindow = false;
    bool m_opaque = true;
    bool m_active = false;
    bool m_completed = false;
    QVariant m_result;
};

// What the route generator answers for a request.
struct AppRouteSpec {
    AppRouteKind kind = AppRouteKind::page;
    AppRouteSettings settings;          // the name and arguments the route carries
    QString pageName;
    QVariantMap pageArguments;          // what the page is built with, for diagnostics and tests
    bool mainWindow = false;            // the main window's page: never framed with a way back
    std::function<QWidget *(AppRoute *route)> build; // called once the route is on the stack
};

using AppRouteGenerator = std::function<AppRouteSpec(const AppRouteSettings &settings)>;
using AppRoutePredicate = std::function<bool(const AppRoute *route)>;

class AppNavigator : public QObject
{
    Q_OBJECT
public:
    explicit AppNavigator(AppRouteGenerator generator, QObject *parent = nullptr);
    ~AppNavigator() override;

    // The widget that shows the stack; the caller places it (and owns it from then on through its parent).
    QStackedWidget *host() const { return m_host; }
    // The navigator whose stack holds `widget` (or one of its parents); null when there is none.
    static AppNavigator *of(const QWidget *widget);

    // Synchronous forms: the route is on the stack when they return.
    AppRoute *pushNamed(const QString &name, const QVariant &arguments = {});
    // Replaces the current route, which completes with `result`.
    AppRoute *pushReplacementNamed(const QString &name, const QVariant &arguments = {}, const QVariant &result = {});
    // Pushes, then removes the routes below the new one until `keep` holds for one (a null predicate clears all).
    AppRoute *pushNamedAndRemoveUntil(const QString &name, const AppRoutePredicate &keep, const QVariant &arguments = {});

    // Awaitable forms: complete with the value the new route is popped with.
    QCoro::Task<QVariant> push(const QString &name, const QVariant &arguments = {});
    QCoro::Task<QVariant> pushReplacement(const QString &name, const QVariant &arguments = {}, const QVariant &result = {});
    QCoro::Task<QVariant> pushAndRemoveUntil(const QString &name, const AppRoutePredicate &keep, const QVariant &arguments = {});
    // Waits until `route` completes (at once when it already has); null when it is gone.
    static QCoro::Task<QVariant> resultOf(QPointer<AppRoute> route);

    bool canPop() const { return m_routes.size() > 1; }
    // Pops the current route with `result`; refused (false) for the only route.
    bool pop(const QVariant &result = {});
    // Closes `route` wherever it stands; the only route is never closed.
    bool closeRoute(AppRoute *route, const QVariant &result = {});
    // Pops until `keep` holds for the current route.
    void popUntil(const AppRoutePredicate &keep);

    QList<AppRoute *> routes() const;
    AppRoute *currentRoute() const { return m_routes.isEmpty() ? nullptr : m_routes.constLast(); }
    // The route shown on screen: the topmost opaque one.
    AppRoute *visibleRoute() const;

Q_SIGNALS:
    void didPush(AppRoute *route, AppRoute *previous);
    void didPop(AppRoute *route, AppRoute *previous);
    void didReplace(AppRoute *newRoute, AppRoute *oldRoute);
    void didRemove(AppRoute *route, AppRoute *previous);

private:
    friend class AppRoute;
    AppRoute *createRoute(const QString &name, const QVariant &arguments);
    void buildPage(AppRoute *route);
    void install(AppRoute *route, AppRoute *previous);
    void detach(AppRoute *route, const QVariant &result);
    void updateVisible();
    // The dialogs open over the window go behind a full page `route` brings: hidden until it leaves, or closed
    // when no route lies below it.
    void coverDialogs(AppRoute *route);

    AppRouteGenerator m_generator;
    QPointer<QStackedWidget> m_host;
    QList<AppRoute *> m_routes; // bottom to top; owned while on the stack
    QHash<AppRoute *, std::function<QWidget *(AppRoute *)>> m_pendingBuilds;
};
