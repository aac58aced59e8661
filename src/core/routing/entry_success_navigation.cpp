/*
 * Finishes a stock-in by going through a replaceable set of callbacks kept in one static.
 * openInventoryAfterEntry() reads that set, and setEntrySuccessNavigator() replaces it whole. The
 * application's set closes a page by searching first for a dialog around it and then for the route
 * that contains it.
 */
#include "core/routing/entry_success_navigation.h"

#include "core/routing/app_navigator.h"
#include "core/routing/desktop_module_request.h"

#include <QDialog>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcEntryNavigation, "qnz.entry.navigation")

namespace {

EntrySuccessNavigator &navigator()
{
    static EntrySuccessNavigator instance;
    return instance;
}

QDialog *hostDialogOf(QWidget *page)
{
    for (QWidget *w = page; w; w = w->parentWidget()) {
        // Tested before isWindow(), because a dialog is normally a window itself and the walk
        // would otherwise stop on it unrecognised.
        if (auto *dialog = qobject_cast<QDialog *>(w))
            return dialog;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

AppRoute *routeOf(QWidget *page)
{
    AppNavigator *navigator = AppNavigator::of(page);
    if (!navigator)
        return nullptr;
    for (AppRoute *route : navigator->routes()) {
        QWidget *routePage = route->page();
        // isAncestorOf() is false for the widget itself, so equality covers a page that is the
        // route's own page.
        if (routePage && (routePage == page || routePage->isAncestorOf(page)))
            return route;
    }
    return nullptr;
}

} // namespace

EntrySuccessNavigator appEntrySuccessNavigator()
{
    EntrySuccessNavigator binding;
    binding.openModule = [](const QString &moduleId) { DesktopModuleRequest::open(moduleId); };
    binding.canClosePage = [](QWidget *page) {
        if (!page)
            return false;
        if (hostDialogOf(page))
            return true;
        AppRoute *route = routeOf(page);
        return route && route->navigator() && route->navigator()->canPop();
    };
    binding.closePage = [](QWidget *page, const QVariant &result) {
        if (!page)
            return;
        if (QDialog *dialog = hostDialogOf(page)) {
            // An invalid result converts to false: the non-embedded path passes QVariant(), so a
            // surrounding dialog ends as Rejected.
            dialog->done(result.toBool() ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
        if (AppRoute *route = routeOf(page))
            route->navigator()->closeRoute(route, result);
    };
    return binding;
}

void setEntrySuccessNavigator(EntrySuccessNavigator value)
{
    navigator() = std::move(value);
}

void openInventoryAfterEntry(QWidget *page, bool embedded)
{
    const EntrySuccessNavigator &nav = navigator();
    if (embedded) {
        if (nav.closePage)
            nav.closePage(page, QVariant(true));
        else
            qCWarning(lcEntryNavigation) << "no page navigation bound; the entry page stays open";
        return;
    }
    if (nav.openModule)
        nav.openModule(QStringLiteral("inventory"));
    else
        qCWarning(lcEntryNavigation) << "no module request bound; the inventory module is not opened";
    // A missing canClosePage counts as permission, so a binding with closePage alone still closes
    // the page.
    if (nav.closePage && (!nav.canClosePage || nav.canClosePage(page)))
        nav.closePage(page, QVariant());
}
