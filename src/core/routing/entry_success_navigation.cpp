#include "core/routing/entry_success_navigation.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEntryNavigation, "qnz.entry.navigation")

namespace {

EntrySuccessNavigator &navigator()
{
    static EntrySuccessNavigator instance;
    return instance;
}

} // namespace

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
    if (nav.closePage && (!nav.canClosePage || nav.canClosePage(page)))
        nav.closePage(page, QVariant());
}
