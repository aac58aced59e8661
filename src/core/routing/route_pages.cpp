/*
 * Builds the generator's own pages and the route spec that hosts a dialog. The module-switch and
 * host pages put their work off to the next turn of the event loop, then check that their route is
 * still active before closing it through its navigator. A dialog route runs from the spec's build
 * function to a host page, whose coroutine awaits the dialog and then closes the route.
 */
#include "core/routing/route_pages.h"

#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

RouteMessagePage::RouteMessagePage(const QString &title, const QString &message, const QString &buttonText,
                                   std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The texts read in the language of the scope the navigator places the page under.
    auto *titleBar = new Text(title, this);
    titleBar->setObjectName(QStringLiteral("routePageTitle"));
    titleBar->setTextFormat(Qt::PlainText);
    titleBar->setContentsMargins(16, 12, 16, 12);
    titleBar->setStyleSheet(QStringLiteral("background: #FFF8DA; font-size: 17px; font-weight: 600;"));
    AppPageBack::markTitle(titleBar);
    layout->addWidget(titleBar);
    layout->addStretch(1);
    auto *text = new Text(message, this);
    text->setObjectName(QStringLiteral("routePageMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *button = new QPushButton(AppScope::literal(this, buttonText), this);
    button->setObjectName(QStringLiteral("routePageButton"));
    setWindowTitle(AppScope::literal(this, title));
    // The page is usually built before it has a parent, so the captions set above may have found
    // no scope yet. The binding sets them again once the page comes under one, and on each
    // language change. It is a child of the page, so the captured pointers do not outlive their
    // use.
    new AppScopeBinding(this, [this, button, title, buttonText] {
        setWindowTitle(AppScope::literal(this, title));
        button->setText(AppScope::literal(this, buttonText));
    });
    connect(button, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

ModuleSwitchPage::ModuleSwitchPage(AppRoute *route, const RootShellFactory &rootShell, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("moduleSwitchPage"));
    AppNavigator *navigator = route->navigator();
    // Decided once, at construction: with nothing to pop back to, this page has to become the main
    // window itself. An empty factory gives a blank widget.
    if (!navigator || !navigator->canPop()) {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(rootShell ? rootShell(0, this) : new QWidget(this));
        route->setOpaque(true);
        return;
    }
    // The stack can change before the timer fires, so the route is held weakly and each condition
    // is tested again. With the page as context object, the timer does not fire after the page is
    // gone.
    QTimer::singleShot(0, this, [route = QPointer<AppRoute>(route)] {
        if (route && route->isActive() && route->navigator() && route->navigator()->canPop())
            route->navigator()->closeRoute(route);
    });
}

RouteHostPage::RouteHostPage(AppRoute *route, ShowDialog showDialog, bool passResult, QWidget *parent)
    : QWidget(parent)
    , m_route(route)
    , m_showDialog(std::move(showDialog))
    , m_passResult(passResult)
{
    setObjectName(QStringLiteral("routeHostPage"));
    QTimer::singleShot(0, this, [this] { startDetached(run(), QStringLiteral("dialog route host")); });
}

QCoro::Task<void> RouteHostPage::run()
{
    // The page can be destroyed while the dialog is awaited. The local guard lives in the
    // coroutine frame, so it is tested first, before any member is read.
    QPointer<RouteHostPage> self(this);
    const QVariant result = co_await m_showDialog(this);
    if (!self || !m_route || !m_route->isActive())
        co_return;
    AppNavigator *navigator = m_route->navigator();
    if (!navigator)
        co_return;
    // The only route is never closed: an empty window would be left.
    navigator->closeRoute(m_route, m_passResult ? result : QVariant());
}

AppRouteSpec dialogHostRoute(const AppRouteSettings &settings, const QString &hostName, const QVariantMap &hostArguments,
                             RouteHostPage::ShowDialog show, bool passResult)
{
    AppRouteSpec spec;
    spec.kind = AppRouteKind::dialogHost;
    spec.settings = settings;
    spec.pageName = hostName;
    spec.pageArguments = hostArguments;
    spec.build = [show = std::move(show), passResult](AppRoute *route) -> QWidget * {
        // The opener is copied, not moved, into the page, so the spec can build more than once.
        return new RouteHostPage(route, show, passResult);
    };
    return spec;
}

RouteHostPage::ShowDialog plainDialog(std::function<QCoro::Task<void>(QWidget *)> show)
{
    // The capture belongs to the closure, which the host page keeps in m_showDialog, not to the
    // coroutine frame; it is read only before the first suspension.
    return [show = std::move(show)](QWidget *context) -> QCoro::Task<QVariant> {
        co_await show(context);
        co_return QVariant();
    };
}
