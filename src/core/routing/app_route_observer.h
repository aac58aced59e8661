// The one observer of the root navigator: every push, pop and replacement triggers an account check (held back
// by the checker's own interval), and screens listen to it to learn when routes change.
#pragma once

#include <QObject>
#include <QPointer>

class AppNavigator;
class AppRoute;

class AppRouteObserver : public QObject
{
    Q_OBJECT
public:
    void observe(AppNavigator *navigator);

Q_SIGNALS:
    void routePushed(AppRoute *route, AppRoute *previous);
    void routePopped(AppRoute *route, AppRoute *previous);
    void routeReplaced(AppRoute *newRoute, AppRoute *oldRoute);

private:
    void checkAccount();

    QPointer<AppNavigator> m_navigator;
};

AppRouteObserver &appRouteObserver();
