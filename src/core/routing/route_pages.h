// The small pages the route generator builds itself: a message page (permission denied, route not found), the
// page of a module-switch route and the host page of a dialog route.
#pragma once

#include "core/routing/app_navigator.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

// A title bar and, centred, one line of text above a filled button. Texts are shown as plain text: the
// message may carry a requested route name, which is outside input.
class RouteMessagePage : public QWidget
{
    Q_OBJECT
public:
    RouteMessagePage(const QString &title, const QString &message, const QString &buttonText,
                     std::function<void()> onPressed, QWidget *parent = nullptr);
};

// Shows the main window (built by `rootShell` on its first tab) when nothing lies below the route (it was the
// first route, or the stack was just cleared); otherwise draws nothing and closes its route after one turn of
// the event loop, so the screen below stays in front and the request looks like an in-place switch.
class ModuleSwitchPage : public QWidget
{
    Q_OBJECT
public:
    using RootShellFactory = std::function<QWidget *(int initialIndex, QWidget *parent)>;

    ModuleSwitchPage(AppRoute *route, const RootShellFactory &rootShell, QWidget *parent = nullptr);
};

// The transparent host of a dialog route: after its first turn of the event loop it opens its dialog, waits
// until the dialog closes and then closes its own route (with the dialog's result when `passResult` is set).
// A host that has left the stack in the meantime closes nothing.
class RouteHostPage : public QWidget
{
    Q_OBJECT
public:
    using ShowDialog = std::function<QCoro::Task<QVariant>(QWidget *context)>;

    RouteHostPage(AppRoute *route, ShowDialog showDialog, bool passResult, QWidget *parent = nullptr);

private:
    QCoro::Task<void> run();

    QPointer<AppRoute> m_route;
    ShowDialog m_showDialog;
    bool m_passResult = false;
};

// A dialog route: a transparent host page named `hostName` that opens the dialog `show` and closes itself
// after it (passing the dialog's result on when `passResult` is set).
AppRouteSpec dialogHostRoute(const AppRouteSettings &settings, const QString &hostName, const QVariantMap &hostArguments,
                             RouteHostPage::ShowDialog show, bool passResult = false);
// The host's opener for a dialog that answers nothing.
RouteHostPage::ShowDialog plainDialog(std::function<QCoro::Task<void>(QWidget *)> show);
