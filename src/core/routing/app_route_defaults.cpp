// The rows every route table starts with: the routes that switch the main window's module or tool, and the
// pages still to come, each showing the placeholder under the page name its real page
// will carry. An area replaces a row from its own registration file when its page arrives.
#include "core/routing/app_route_registry.h"

#include "core/storage/app_storage.h"

namespace {

// Name of the sign-in route that profile-edit turns into when no session is stored.
const QString loginRoute = QStringLiteral("/pages/login/login");

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

// A row that shows the placeholder of a page not built yet, with no page arguments or with the query.
AppRouteRegistry::Row pending(const QString &pageName)
{
    // The page name is captured by value: the row stays in the table long after the QString passed
    // in is gone.
    return [pageName](const AppRouteRequest &r) {
        return r.routes->pendingPageRoute(r.settings, pageName, {}, r.path);
    };
}

AppRouteRegistry::Row pendingWithQuery(const QString &pageName)
{
    // The query is read from each request as the row runs, so two openings of one path get their
    // own arguments.
    return [pageName](const AppRouteRequest &r) {
        return r.routes->pendingPageRoute(r.settings, pageName, r.queryMap(), r.path);
    };
}

// A row that switches to module `id`. Running it is not a pure lookup: moduleSwitchRoute asks for
// the module at once, before any page is built.
AppRouteRegistry::Row moduleSwitch(const QString &id)
{
    return [id](const AppRouteRequest &r) { return r.routes->moduleSwitchRoute(r.settings, id); };
}

AppRouteRegistry::Row toolSwitch(const QString &id)
{
    return [id](const AppRouteRequest &r) { return r.routes->toolSwitchRoute(r.settings, id); };
}

// Picks one of three ids for the finance paths from the query. Debt is tested first, so
// `?type=Debt&openAdd=1` lower-cases to `debt` and gives `debts`; `?openAdd=TRUE` gives
// `finance_add`; anything else stays `finance`. The request's settings go along whole, and
// moduleSwitchRoute reads the finance query from them.
AppRouteSpec financeRoute(const AppRouteRequest &r)
{
    const QString type = r.query.value(QStringLiteral("type")).trimmed().toLower();
    const QString openAdd = AppRoutes::firstPresent(r.query, {"openAdd", "open_add"});
    QString id = QStringLiteral("finance");
    if (type == QLatin1String("debt"))
        id = QStringLiteral("debts");
    else if (openAdd == QLatin1String("1") || openAdd.toLower() == QLatin1String("true"))
        id = QStringLiteral("finance_add");
    return r.routes->moduleSwitchRoute(r.settings, id);
}

// Finds the log's id, in the arguments first and then in the query, and passes it on as `id`,
// empty when none is found. Arguments `{log_id: 42}` or the bare value 42 both give `42`; with no
// arguments, a name ending in `?log_id=7` gives `7`.
AppRouteSpec deletionLogDetailRoute(const AppRouteRequest &r)
{
    const QVariant &raw = r.settings.arguments;
    QString id;
    if (isMap(raw)) {
        const QVariantMap map = raw.toMap();
        // `id` wins by being present, not by having a value: a null `id` beside a filled `log_id`
        // gives an empty text, and the lookup goes on to the query.
        const QVariant value = map.contains(QStringLiteral("id")) ? map.value(QStringLiteral("id"))
                                                                  : map.value(QStringLiteral("log_id"));
        id = value.isNull() ? QString() : value.toString().trimmed();
    } else if (raw.isValid() && !raw.isNull()) {
        id = raw.toString().trimmed();
    }
    // The query counts only when the name asked for carried one itself.
    if (id.isEmpty() && r.requestedName.contains(QLatin1Char('?')))
        id = AppRoutes::firstPresent(r.query, {"id", "log_id"});
    return r.routes->pendingPageRoute(r.settings, QStringLiteral("DeletionLogDetailPage"), {{QStringLiteral("id"), id}},
                                      r.path);
}

AppRouteSpec shopPosterRoute(const AppRouteRequest &r)
{
    // The query goes in first and the arguments over it, so on a shared key the argument wins:
    // query `id=1`, `from=a` with argument `id=2` gives `id=2`, `from=a`.
    QVariantMap merged = r.queryMap();
    for (auto it = r.arguments.cbegin(); it != r.arguments.cend(); ++it)
        merged.insert(it.key(), it.value());
    return r.routes->pendingPageRoute(r.settings, QStringLiteral("ShopPosterPage"),
                                      {{QStringLiteral("arguments"), merged}, {QStringLiteral("dialog"), false}}, r.path);
}

} // namespace

// Runs from the registry's constructor, which has add() mark these rows as defaults; an area can
// then replace one by its exact path without a warning. A path listed twice in here does warn, and
// the later row wins.
void AppRouteRegistry::addDefaultRows()
{
    // ---- the main window's modules and tools --------------------------------------------------------------
    add({"/pages/inventory/inventory", "/pages/inventory"}, moduleSwitch(QStringLiteral("inventory")));
    add({"/pages/statistics/statistics", "/pages/statistics"}, moduleSwitch(QStringLiteral("statistics")));
    add({"/pages/profile/profile", "/pages/profile"}, moduleSwitch(QStringLiteral("profile")));
    add({"/pkg-account/language/language", "/pkg-account/settings/settings"}, moduleSwitch(QStringLiteral("settings")));
    // List, detail and add paths lead to one module. Only the module's id goes to the switch; the
    // full name and arguments stay in the route's settings.
    add({"/pkg-customer/customer-list/customer-list", "/pages/customer-select/customer-select",
         "/pkg-customer/customer-detail/customer-detail", "/pkg-customer/add-debt/add-debt",
         "/pkg-customer/debt-detail/debt-detail"},
        moduleSwitch(QStringLiteral("customers")));
    add({"/pkg-supplier/suppliers/suppliers", "/pkg-supplier/supplier-list/supplier-list",
         "/pkg-supplier/add-supplier/add-supplier", "/pkg-supplier/supplier-detail/supplier-detail"},
        moduleSwitch(QStringLiteral("suppliers")));
    add({"/pkg-repair/repair-list/repair-list", "/pkg-repair/repair-detail/repair-detail", "/pkg-repair/add-repair/add-repair"},
        moduleSwitch(QStringLiteral("repairs")));
    add({"/pkg-staff/staff-management/staff-management", "/pkg-staff/staff-detail/staff-detail", "/pkg-staff/add-staff/add-staff"},
        moduleSwitch(QStringLiteral("staff")));
    add({"/pkg-recycle/recycle-register/recycle-register", "/pkg-recycle/recycle-detail/recycle-detail",
         "/pkg-recycle/add-recycle/add-recycle"},
        moduleSwitch(QStringLiteral("recycles")));
    add({"/pkg-account/tonghangquan/tonghangquan", "/pages/tonghangquan/tonghangquan"}, moduleSwitch(QStringLiteral("community")));
    // Passed as a function, not through moduleSwitch, because the id depends on each request's
    // query.
    add({"/pkg-finance/finance-list/finance-list", "/pkg-finance/finance-detail/finance-detail",
         "/pkg-finance/finance-stats/finance-stats", "/pkg-finance/reports/reports"},
        financeRoute);

    add({"/pkg-recycle/recycle-price/recycle-price"}, toolSwitch(QStringLiteral("recycle_price")));
    add({"/pkg-tools/shop-display/shop-display", "/pages/shop-display/shop-display"}, toolSwitch(QStringLiteral("shop")));
    add({"/pkg-account/referral/referral", "/pkg-account/referral-records/referral-records",
         "/pkg-account/withdrawal-records/withdrawal-records"},
        toolSwitch(QStringLiteral("referral")));
    add({"/pkg-stocktake/stocktake/stocktake"}, toolSwitch(QStringLiteral("stocktake")));
    add({"/pkg-tools/warranty-query/warranty-query"}, toolSwitch(QStringLiteral("warranty")));

    // ---- pages still to come ------------------------------------------------------------------------------
    add({"/pages/register"}, pending(QStringLiteral("RegisterPage")));
    // The session is checked at each opening, not at registration. Without one the result is a
    // sign-in route under the login name, with empty arguments, so nothing of the profile-edit
    // request is carried over.
    add({"/pkg-account/profile-edit/profile-edit"}, [](const AppRouteRequest &r) {
        if (!hasStoredSession())
            return r.routes->signInRoute(AppRouteSettings{loginRoute, {}}, QStringLiteral("login"), r.authService);
        return r.routes->pendingPageRoute(r.settings, QStringLiteral("ProfileEditPage"), {}, r.path);
    });
    add({"/pkg-account/deletion-logs/deletion-logs"}, pending(QStringLiteral("DeletionLogsPage")));
    // A prefix row: find() tries it after the exact rows, for a path that starts with this text.
    // An area that adds an exact row for the same path therefore takes over.
    addPrefix(QStringLiteral("/pkg-account/deletion-log-detail/deletion-log-detail"), deletionLogDetailRoute);
    add({"/pkg-repair/repair-print/repair-print"}, pendingWithQuery(QStringLiteral("RepairPrintPage")));
    add({"/pkg-tools/store/store"}, pending(QStringLiteral("StorePage")));
    add({"/pkg-tools/batch-sale/batch-sale"}, pendingWithQuery(QStringLiteral("BatchSalePage")));
    add({"/pkg-tools/smart-entry/smart-entry"}, [](const AppRouteRequest &r) {
        return r.routes->pendingPageRoute(r.settings, QStringLiteral("SmartEntryPage"), {{QStringLiteral("embedded"), false}},
                                          r.path);
    });
    add({"/pkg-tools/imei-entry/imei-entry"}, pendingWithQuery(QStringLiteral("ImeiEntryPage")));
    add({"/pkg-tools/shop-poster/shop-poster"}, shopPosterRoute);
    add({"/pkg-account/xianyu/xianyu", "/pkg-account/xianyu-list/xianyu-list"}, pending(QStringLiteral("XianyuPage")));
    // Ten paths share one page, which gets `path` and `query` as arguments to tell them apart.
    add({"/pages/accessory-entry/accessory-entry", "/pages/batch-entry/batch-entry", "/pages/inventory-entry/inventory-entry",
         "/pages/entry-select/entry-select", "/pages/add-sale/add-sale", "/pages/new-phone-detail/new-phone-detail",
         "/pages/product-detail/product-detail", "/pages/product-edit/product-edit", "/pages/sale-success/sale-success",
         "/pkg-tools/sale-detail/sale-detail"},
        [](const AppRouteRequest &r) {
            return r.routes->pendingPageRoute(r.settings, QStringLiteral("InventoryOperationPage"),
                                              {{QStringLiteral("path"), r.path}, {QStringLiteral("query"), r.queryMap()}},
                                              r.path);
        });
    add({"/pages/batch-entry/mock-inventory"}, pending(QStringLiteral("MockInventoryPage")));
    add({"/pkg-tools/barcode-print/barcode-print"}, pendingWithQuery(QStringLiteral("ToolBarcodePrintPage")));
    add({"/pkg-tools/new-phone-specs/new-phone-specs"}, pendingWithQuery(QStringLiteral("ToolNewPhoneSpecsPage")));
    add({"/pkg-tools/note-list/note-list"}, pendingWithQuery(QStringLiteral("ToolNoteListPage")));
    add({"/pkg-tools/poster-template/poster-template"}, pending(QStringLiteral("ToolPosterTemplatePage")));
    add({"/pkg-tools/product-share/product-share"}, pendingWithQuery(QStringLiteral("ToolProductSharePage")));
    // Three query names end in the one argument `keyword`, so the page need not know which of them
    // a link used.
    add({"/pkg-tools/imei-trace/imei-trace"}, [](const AppRouteRequest &r) {
        return r.routes->pendingPageRoute(
            r.settings, QStringLiteral("ImeiTracePage"),
            {{QStringLiteral("keyword"), AppRoutes::firstPresent(r.query, {"imei", "keyword", "code"})}}, r.path);
    });
}
