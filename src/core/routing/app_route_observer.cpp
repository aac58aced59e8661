/*
 * Relays the navigator's push, pop and replace signals as its own and starts an account check
 * after each.
 */
#include "core/routing/app_route_observer.h"

#include "core/auth/account_status_checker.h"
#include "core/routing/app_navigator.h"
#include "core/utils/fire_and_forget.h"

AppRouteObserver &appRouteObserver()
{
    // Never deleted, so no destructor runs during static teardown at exit.
    static AppRouteObserver *observer = new AppRouteObserver;
    return *observer;
}

void AppRouteObserver::observe(AppNavigator *navigator)
{
    // Without this, observing the same navigator twice would deliver each change twice, and a
    // former one would still report.
    if (m_navigator)
        disconnect(m_navigator, nullptr, this, nullptr);
    m_navigator = navigator;
    if (!navigator)
        return;
    connect(navigator, &AppNavigator::didPush, this, [this](AppRoute *route, AppRoute *previous) {
        // The signal goes out before the check starts.
        Q_EMIT routePushed(route, previous);
        checkAccount();
    });
    connect(navigator, &AppNavigator::didPop, this, [this](AppRoute *route, AppRoute *previous) {
        Q_EMIT routePopped(route, previous);
        checkAccount();
    });
    connect(navigator, &AppNavigator::didReplace, this, [this](AppRoute *newRoute, AppRoute *oldRoute) {
        Q_EMIT routeReplaced(newRoute, oldRoute);
        checkAccount();
    });
}

void AppRouteObserver::checkAccount()
{
    startDetached(AccountStatusChecker::instance().checkNow(), QStringLiteral("account check"));
}
