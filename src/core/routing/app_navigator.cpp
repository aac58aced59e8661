/*
 * Keeps the routes in one list, bottom to top, and mirrors them in a QStackedWidget where
 * updateVisible picks the one on show. A push runs in a fixed order: createRoute lists the route,
 * displaced routes are detached, buildPage makes the widget, then dialogs are covered and the
 * display is updated. The navigator's signals go out after that, so listeners find the new stack
 * in place. Every way off the stack passes through detach, which queues the route's completion;
 * the awaitable forms wait for that signal.
 */
#include "core/routing/app_navigator.h"

#include "core/routing/app_page_frame.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <utility>

namespace {
constexpr const char *navigatorProperty = "qnz_app_navigator";

bool isFullPage(AppRouteKind kind)
{
    return kind == AppRouteKind::page || kind == AppRouteKind::instant;
}

// How many dialogs lie between `dialog` and `window` (1 for one opened over the window itself); 0 when `dialog`
// is not over `window` at all.
int dialogDepth(const QWidget *dialog, const QWidget *window)
{
    int depth = 0;
    // Each step goes from a window to the window its parent widget sits in: a dialog opened from a
    // button in `window` counts 1, one opened from inside that dialog counts 2.
    for (const QWidget *w = dialog; w && w != window; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (!w->parentWidget())
            return 0;
        ++depth;
    }
    return depth;
}

// The dialogs shown over `window`, outermost first (a dialog opened from another comes after it).
QList<QWidget *> dialogsOver(const QWidget *window)
{
    QList<std::pair<int, QWidget *>> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden dialogs are skipped, so one already covered by a lower page is not recorded again
        // by a page pushed later.
        if (widget == window || !widget->isVisible() || widget->windowType() != Qt::Dialog)
            continue;
        if (const int depth = dialogDepth(widget, window))
            found.append({depth, widget});
    }
    // Sorting by depth lets a parent dialog come back before the one opened from it when detach
    // shows the list again.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> dialogs;
    for (const auto &[depth, dialog] : found)
        dialogs.append(dialog);
    return dialogs;
}

} // namespace

void AppRoute::setOpaque(bool opaque)
{
    if (m_opaque == opaque)
        return;
    m_opaque = opaque;
    // The change can make another route the topmost opaque one, so the display is chosen again at
    // once.
    if (m_navigator)
        m_navigator->updateVisible();
}

bool AppRoute::isCurrent() const
{
    return m_active && m_navigator && m_navigator->currentRoute() == this;
}

bool AppRoute::isFirst() const
{
    return m_active && m_navigator && !m_navigator->routes().isEmpty() && m_navigator->routes().constFirst() == this;
}

AppNavigator::AppNavigator(AppRouteGenerator generator, QObject *parent)
    : QObject(parent)
    , m_generator(std::move(generator))
    , m_host(new QStackedWidget)
{
    m_host->setObjectName(QStringLiteral("appNavigatorHost"));
    m_host->setProperty(navigatorProperty, QVariant::fromValue<QObject *>(this));
}

AppNavigator::~AppNavigator()
{
    // Waiting callers learn that their routes are gone.
    const auto routes = m_routes;
    // The loop runs over a copy because detach takes each route out of m_routes.
    for (AppRoute *route : routes)
        detach(route, QVariant());
    // A host that was never placed still belongs to the navigator. A placed one is left to its
    // parent and only loses the property, so that of() cannot return a dead navigator.
    if (m_host && !m_host->parent())
        delete m_host;
    else if (m_host)
        m_host->setProperty(navigatorProperty, QVariant());
}

// parentWidget() also leads out of a dialog to the widget it was opened over, so code inside a
// dialog finds the navigator of the window below.
AppNavigator *AppNavigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(navigatorProperty);
        if (value.isValid())
            return qobject_cast<AppNavigator *>(value.value<QObject *>());
    }
    return nullptr;
}

QList<AppRoute *> AppNavigator::routes() const
{
    return m_routes;
}

// With [page, dialogHost] this is the page. If no route is opaque, the bottom one is shown.
AppRoute *AppNavigator::visibleRoute() const
{
    for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
        if ((*it)->isOpaque())
            return *it;
    }
    return m_routes.isEmpty() ? nullptr : m_routes.constFirst();
}

AppRoute *AppNavigator::createRoute(const QString &name, const QVariant &arguments)
{
    AppRouteSpec spec = m_generator(AppRouteSettings{name, arguments});
    auto *route = new AppRoute;
    route->setParent(this);
    route->setObjectName(spec.pageName);
    route->m_settings = spec.settings;
    route->m_kind = spec.kind;
    route->m_pageName = spec.pageName;
    route->m_pageArguments = spec.pageArguments;
    route->m_opaque = spec.kind == AppRouteKind::page || spec.kind == AppRouteKind::instant;
    route->m_mainWindow = spec.mainWindow;
    route->m_navigator = this;
    route->m_active = true;
    // From here currentRoute() is the new route, so callers that need the previous one read it
    // before calling createRoute.
    m_routes.append(route);
    m_pendingBuilds.insert(route, std::move(spec.build));
    return route;
}

void AppNavigator::buildPage(AppRoute *route)
{
    // Built once the stack has its final shape, so that the page can ask whether anything lies below it.
    auto build = m_pendingBuilds.take(route);
    QWidget *page = build ? build(route) : nullptr;
    if (!page)
        page = new QWidget;
    route->m_page = page;
    // A full page above another screen gets its way back; the first route has nothing to go back to.
    const bool fullPage = route->m_kind == AppRouteKind::page || route->m_kind == AppRouteKind::instant;
    // The size includes this route: pushed over [A] it is 2 and the page is framed. Replacing the
    // only route gives 1, since the old one is already detached, and the page goes in bare.
    if (fullPage && !route->m_mainWindow && m_routes.size() > 1 && route->m_active) {
        auto *frame = new AppPageFrame(route, page);
        route->m_frame = frame;
        m_host->addWidget(frame);
        return;
    }
    m_host->addWidget(page);
}

void AppNavigator::coverDialogs(AppRoute *route)
{
    if (!m_host || !isFullPage(route->m_kind))
        return;
    // After pushNamedAndRemoveUntil with a null predicate the list is just [route], so this is
    // false and the dialogs are closed.
    const bool screenBelow = m_routes.size() > 1 && m_routes.constFirst() != route;
    for (QWidget *dialog : dialogsOver(m_host->window())) {
        if (screenBelow) {
            dialog->hide();
            route->m_coveredDialogs.append(dialog);
        } else if (auto *modal = qobject_cast<QDialog *>(dialog)) {
            modal->reject();
        } else {
            dialog->close();
        }
    }
}

void AppNavigator::install(AppRoute *route, AppRoute *previous)
{
    coverDialogs(route);
    updateVisible();
    if (previous)
        Q_EMIT previous->didPushNext();
    Q_EMIT didPush(route, previous);
}

void AppNavigator::detach(AppRoute *route, const QVariant &result)
{
    m_routes.removeAll(route);
    m_pendingBuilds.remove(route);
    route->m_active = false;
    if (QWidget *shown = route->frame()) {
        if (m_host)
            m_host->removeWidget(shown);
        // removeWidget leaves the widget a child of the host, so it has to be hidden and deleted
        // here. The deletion is deferred because the call may come from a handler inside this very
        // page.
        shown->hide();
        shown->deleteLater();
    }
    // What this page covered comes back with the screen below it (a replacement has taken the list over).
    for (const QPointer<QWidget> &dialog : std::exchange(route->m_coveredDialogs, {}))
        if (dialog)
            dialog->show();
    // Without a parent the route outlives the navigator, so the completion queued below still
    // arrives when the destructor detaches it.
    route->setParent(nullptr);
    route->m_completed = true;
    route->m_result = result;
    // Completed from the event loop, so that code waiting for the result never runs inside a navigator call.
    QTimer::singleShot(0, route, [route] {
        Q_EMIT route->completed(route->m_result);
        route->deleteLater();
    });
}

void AppNavigator::updateVisible()
{
    // A route has no frame yet while its build function runs; a setOpaque call from there changes
    // nothing on screen until the caller updates again.
    if (AppRoute *visible = visibleRoute(); visible && visible->frame())
        m_host->setCurrentWidget(visible->frame());
}

AppRoute *AppNavigator::pushNamed(const QString &name, const QVariant &arguments)
{
    AppRoute *previous = currentRoute();
    AppRoute *route = createRoute(name, arguments);
    buildPage(route);
    install(route, previous);
    return route;
}

AppRoute *AppNavigator::pushReplacementNamed(const QString &name, const QVariant &arguments, const QVariant &result)
{
    AppRoute *old = currentRoute();
    AppRoute *route = createRoute(name, arguments);
    if (old) {
        // The dialogs the old page covered stay behind the new one, which stands on the same screen.
        if (isFullPage(route->m_kind))
            route->m_coveredDialogs = std::exchange(old->m_coveredDialogs, {});
        detach(old, result);
    }
    buildPage(route);
    coverDialogs(route);
    updateVisible();
    // The route below gets neither didPopNext nor didPushNext: something stood above it before and
    // still does.
    Q_EMIT didReplace(route, old);
    return route;
}

AppRoute *AppNavigator::pushNamedAndRemoveUntil(const QString &name, const AppRoutePredicate &keep,
                                                const QVariant &arguments)
{
    AppRoute *route = createRoute(name, arguments);
    QList<std::pair<AppRoute *, AppRoute *>> removed;
    // The new route stays on top while those under it go. With [A, B, C], new N and `keep` true
    // for A, C is removed, then B, leaving [A, N].
    while (m_routes.size() > 1) {
        AppRoute *below = m_routes.at(m_routes.size() - 2);
        if (keep && keep(below))
            break;
        AppRoute *next = m_routes.size() > 2 ? m_routes.at(m_routes.size() - 3) : nullptr;
        // Dialogs the removed page had covered reappear here; install runs later and covers or
        // closes them again for a full page.
        detach(below, QVariant());
        removed.append(std::make_pair(below, next));
    }
    buildPage(route);
    install(route, m_routes.size() > 1 ? m_routes.at(m_routes.size() - 2) : nullptr);
    // The removed routes are still valid here because their deletion waits for the event loop.
    for (const auto &[gone, next] : removed)
        Q_EMIT didRemove(gone, next);
    return route;
}

QCoro::Task<QVariant> AppNavigator::resultOf(QPointer<AppRoute> route)
{
    if (!route)
        co_return QVariant();
    // A route that has left the stack already has its completion queued: the wait below still sees it.
    co_return co_await qCoro(route.data(), &AppRoute::completed);
}

QCoro::Task<QVariant> AppNavigator::push(const QString &name, const QVariant &arguments)
{
    // The push happens at the call itself, not when the task is awaited.
    return resultOf(pushNamed(name, arguments));
}

QCoro::Task<QVariant> AppNavigator::pushReplacement(const QString &name, const QVariant &arguments,
                                                    const QVariant &result)
{
    return resultOf(pushReplacementNamed(name, arguments, result));
}

QCoro::Task<QVariant> AppNavigator::pushAndRemoveUntil(const QString &name, const AppRoutePredicate &keep,
                                                       const QVariant &arguments)
{
    return resultOf(pushNamedAndRemoveUntil(name, keep, arguments));
}

bool AppNavigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    AppRoute *route = currentRoute();
    detach(route, result);
    AppRoute *previous = currentRoute();
    updateVisible();
    if (previous)
        Q_EMIT previous->didPopNext();
    Q_EMIT didPop(route, previous);
    return true;
}

bool AppNavigator::closeRoute(AppRoute *route, const QVariant &result)
{
    if (!route || !route->m_active || route->m_navigator != this || !canPop())
        return false;
    // Going through pop lets the route underneath receive didPopNext. Closing a lower route leaves
    // the current one in place, so only didRemove is emitted.
    if (route == currentRoute())
        return pop(result);
    const qsizetype index = m_routes.indexOf(route);
    AppRoute *previous = index > 0 ? m_routes.at(index - 1) : nullptr;
    detach(route, result);
    updateVisible();
    Q_EMIT didRemove(route, previous);
    return true;
}

void AppNavigator::popUntil(const AppRoutePredicate &keep)
{
    // The last route is never popped, whatever `keep` says, and a null `keep` pops down to it.
    // Each step is a full pop with a null result and its own signals.
    while (canPop() && !(keep && keep(currentRoute())))
        pop();
}
