#include "core/routing/app_router.h"

#include "app/boot_log.h"
#include "core/routing/miniapp_route_manifest.h"
#include "core/routing/route_pages.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/utils/staff_permission.h"
#include "core/quick_actions/app_quick_actions.h"
#include "desktop/auth/desktop_auth_page.h"
#include "desktop/desktop_dialogs_stub.h"
#include "desktop/desktop_module_request.h"
#include "features/pages/presentation/parity_page.h"
#include "features/pages/presentation/route_catalog_page.h"
#include "widgets/root_tab_scaffold.h"

#include <QSet>

struct AppRouter::Request {
    AppRouteSettings settings;  // as requested (a missing name is the home route)
    QString requestedName;
    QVariantMap arguments;      // the arguments when they are a map, else empty
    QString path;
    RouteQuery query;
};

namespace {
namespace app_router {

const QString homeRoute = QStringLiteral("/pages/index/index");
const QString loginRoute = QStringLiteral("/pages/login/login");
const QString inventoryRoute = QStringLiteral("/pages/inventory/inventory");

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

QVariantMap toVariantMap(const RouteQuery &query)
{
    QVariantMap map;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool hasSessionToken()
{
    const auto token = AppStorage::token();
    return token && !token->trimmed().isEmpty();
}

QString argumentText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    return value.toString();
}

// The host of a dialog route that answers nothing.
RouteHostPage::ShowDialog plainDialog(std::function<QCoro::Task<void>(QWidget *)> show)
{
    return [show = std::move(show)](QWidget *context) -> QCoro::Task<QVariant> {
        co_await show(context);
        co_return QVariant();
    };
}

AppRouteSpec dialogHostRoute(const AppRouteSettings &settings, const QString &hostName, const QVariantMap &hostArguments,
                             RouteHostPage::ShowDialog show, bool passResult = false)
{
    AppRouteSpec spec;
    spec.kind = AppRouteKind::dialogHost;
    spec.settings = settings;
    spec.pageName = hostName;
    spec.pageArguments = hostArguments;
    spec.build = [show = std::move(show), passResult](AppRoute *route) -> QWidget * {
        return new RouteHostPage(route, show, passResult);
    };
    return spec;
}

// The routes of the desktop areas that have a workbench: route paths to module ids.
const QHash<QString, QString> &moduleRows()
{
    static const QHash<QString, QString> rows = [] {
        QHash<QString, QString> map;
        auto add = [&map](const QString &id, std::initializer_list<const char *> paths) {
            for (const char *path : paths)
                map.insert(QLatin1String(path), id);
        };
        add(QStringLiteral("inventory"), {"/pages/inventory/inventory", "/pages/inventory"});
        add(QStringLiteral("statistics"), {"/pages/statistics/statistics", "/pages/statistics"});
        add(QStringLiteral("profile"), {"/pages/profile/profile", "/pages/profile"});
        add(QStringLiteral("settings"), {"/pkg-account/language/language", "/pkg-account/settings/settings"});
        add(QStringLiteral("customers"),
            {"/pkg-customer/customer-list/customer-list", "/pages/customer-select/customer-select",
             "/pkg-customer/customer-detail/customer-detail", "/pkg-customer/add-debt/add-debt",
             "/pkg-customer/debt-detail/debt-detail"});
        add(QStringLiteral("suppliers"),
            {"/pkg-supplier/suppliers/suppliers", "/pkg-supplier/supplier-list/supplier-list",
             "/pkg-supplier/add-supplier/add-supplier", "/pkg-supplier/supplier-detail/supplier-detail"});
        add(QStringLiteral("repairs"), {"/pkg-repair/repair-list/repair-list", "/pkg-repair/repair-detail/repair-detail",
                                        "/pkg-repair/add-repair/add-repair"});
        add(QStringLiteral("staff"), {"/pkg-staff/staff-management/staff-management", "/pkg-staff/staff-detail/staff-detail",
                                      "/pkg-staff/add-staff/add-staff"});
        add(QStringLiteral("recycles"), {"/pkg-recycle/recycle-register/recycle-register",
                                         "/pkg-recycle/recycle-detail/recycle-detail", "/pkg-recycle/add-recycle/add-recycle"});
        add(QStringLiteral("community"), {"/pkg-account/tonghangquan/tonghangquan", "/pages/tonghangquan/tonghangquan"});
        return map;
    }();
    return rows;
}

const QHash<QString, QString> &toolRows()
{
    static const QHash<QString, QString> rows = {
        {QStringLiteral("/pkg-recycle/recycle-price/recycle-price"), QStringLiteral("recycle_price")},
        {QStringLiteral("/pkg-tools/shop-display/shop-display"), QStringLiteral("shop")},
        {QStringLiteral("/pages/shop-display/shop-display"), QStringLiteral("shop")},
        {QStringLiteral("/pkg-account/referral/referral"), QStringLiteral("referral")},
        {QStringLiteral("/pkg-account/referral-records/referral-records"), QStringLiteral("referral")},
        {QStringLiteral("/pkg-account/withdrawal-records/withdrawal-records"), QStringLiteral("referral")},
        {QStringLiteral("/pkg-stocktake/stocktake/stocktake"), QStringLiteral("stocktake")},
        {QStringLiteral("/pkg-tools/warranty-query/warranty-query"), QStringLiteral("warranty")},
    };
    return rows;
}

const QSet<QString> &inventoryOperationPaths()
{
    static const QSet<QString> paths = {
        QStringLiteral("/pages/accessory-entry/accessory-entry"), QStringLiteral("/pages/batch-entry/batch-entry"),
        QStringLiteral("/pages/inventory-entry/inventory-entry"), QStringLiteral("/pages/entry-select/entry-select"),
        QStringLiteral("/pages/add-sale/add-sale"),               QStringLiteral("/pages/new-phone-detail/new-phone-detail"),
        QStringLiteral("/pages/product-detail/product-detail"),   QStringLiteral("/pages/product-edit/product-edit"),
        QStringLiteral("/pages/sale-success/sale-success"),       QStringLiteral("/pkg-tools/sale-detail/sale-detail"),
    };
    return paths;
}

const QSet<QString> &publicPaths()
{
    static const QSet<QString> paths = {
        QStringLiteral("/"), QStringLiteral("/root-tabs"), QStringLiteral("/pages"), QStringLiteral("/pages/"),
        QStringLiteral("/pages/index"), QStringLiteral("/pages/index/index"),
        QStringLiteral("/pages/inventory"), QStringLiteral("/pages/inventory/inventory"),
        QStringLiteral("/pages/statistics"), QStringLiteral("/pages/statistics/statistics"),
        QStringLiteral("/pages/profile"), QStringLiteral("/pages/profile/profile"),
        QStringLiteral("/pages/login/login"), QStringLiteral("/pages/register/register"),
        QStringLiteral("/pkg-account/forgot-password/forgot-password"),
        QStringLiteral("/route-catalog"), QStringLiteral("/pkg-account/about/about"),
        QStringLiteral("/pkg-account/settings/settings"), QStringLiteral("/pkg-account/language/language"),
        QStringLiteral("/pkg-account/web-intro/web-intro"), QStringLiteral("/pkg-account/privacy-policy/privacy-policy"),
        QStringLiteral("/pkg-account/user-agreement/user-agreement"),
        QStringLiteral("/pkg-tools/shop-display/shop-display"), QStringLiteral("/pages/shop-display/shop-display"),
        QStringLiteral("/pkg-tools/shop-poster/shop-poster"), QStringLiteral("/pkg-tools/product-share/product-share"),
        QStringLiteral("/pkg-tools/new-phone-specs/new-phone-specs"),
    };
    return paths;
}

} // namespace app_router
} // namespace

AppRouter::AppRouter(AuthService *authService)
    : m_authService(authService)
{
}

std::optional<QString> AppRouter::normalizeWechatUniversalLinkRoute(const QString &path)
{
    const QString trimmed = path.trimmed();
    const QString base = QStringLiteral("/app/wechat-universal-link");
    if (trimmed == base || trimmed.startsWith(base + QLatin1Char('/')))
        return app_router::homeRoute;
    return std::nullopt;
}

bool AppRouter::isPublicRoute(const QString &path, const RouteQuery &query)
{
    if (app_router::publicPaths().contains(path))
        return true;
    if (path != QLatin1String("/pages/product-detail/product-detail"))
        return false;
    // A shared product: open to customers when the link names both the owner and the product.
    const QString targetUserId = AppRoutes::firstPresent(query, {"targetUserId", "userId", "user_id"});
    const QString productId = AppRoutes::firstPresent(query, {"targetProductId", "product_id", "id"});
    return !targetUserId.isEmpty() && !productId.isEmpty();
}

bool AppRouter::requiresInventoryEditPermission(const QString &path, const RouteQuery &query)
{
    if (path == QLatin1String("/pages/product-edit/product-edit"))
        return true;
    if (path == QLatin1String("/pages/accessory-entry/accessory-entry"))
        return !AppRoutes::firstPresent(query, {"id", "productId", "product_id"}).isEmpty();
    return false;
}

AppRouteSpec AppRouter::onGenerateRoute(const AppRouteSettings &settings) const
{
    Request request;
    request.requestedName = settings.name.isNull() ? app_router::homeRoute : settings.name;
    boot::log(QStringLiteral("route_request ") + request.requestedName);
    request.settings = {request.requestedName, settings.arguments};
    if (app_router::isMap(settings.arguments))
        request.arguments = settings.arguments.toMap();
    const RouteLocation location = AppRoutes::locate(request.requestedName);
    request.path = location.path;
    request.query = location.query;

    if (const auto home = normalizeWechatUniversalLinkRoute(request.path))
        return rootShellRoute(AppRouteKind::instant, AppRouteSettings{*home, {}}, 0);
    if (!isPublicRoute(request.path, request.query) && !AppStorage::isLoggedIn())
        return loginRedirect();
    if (requiresInventoryEditPermission(request.path, request.query) && !checkDeletePermission())
        return permissionDeniedRoute(request.settings);
    if (auto spec = routeTable(request))
        return std::move(*spec);
    return manifestFallback(request);
}

std::optional<AppRouteSpec> AppRouter::routeTable(const Request &r) const
{
    const QString &path = r.path;
    const AppRouteSettings &settings = r.settings;
    const QVariantMap query = app_router::toVariantMap(r.query);
    auto is = [&path](const char *candidate) { return path == QLatin1String(candidate); };

    if (is("/pages/login/login") || is("/pages/login")) {
        if (AppStorage::isLoggedIn())
            return rootShellRoute(AppRouteKind::instant, AppRouteSettings{app_router::homeRoute, {}}, 0);
        return authPageRoute(settings, QStringLiteral("login"));
    }
    if (is("/pages/register/register"))
        return authPageRoute(settings, QStringLiteral("register"));
    if (is("/pkg-account/forgot-password/forgot-password"))
        return authPageRoute(settings, QStringLiteral("forgot"));
    if (is("/route-catalog")) {
        AppRouteSpec spec;
        spec.settings = settings;
        spec.pageName = QStringLiteral("RouteCatalogPage");
        spec.build = [](AppRoute *) -> QWidget * { return new RouteCatalogPage; };
        return spec;
    }
    if (is("/pkg-account/about/about"))
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopAboutRouteHost"), {}, app_router::plainDialog(showDesktopAboutDialog));
    if (is("/pkg-ai/voice-assistant/voice-assistant"))
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopAiAssistantRouteHost"), {},
                               app_router::plainDialog(showDesktopAiAssistantDialog));
    if (is("/") || is("/root-tabs") || is("/pages/index/index") || is("/pages") || is("/pages/") || is("/pages/index"))
        return rootShellRoute(AppRouteKind::instant, settings, 0);
    // Exact paths never overlap, so the module rows can be tried together.
    if (app_router::moduleRows().contains(path))
        return desktopModuleSwitchRoute(settings, app_router::moduleRows().value(path));
    if (is("/pages/register"))
        return pendingPageRoute(settings, QStringLiteral("RegisterPage"), {}, path);
    if (is("/pkg-account/delete-account/delete-account") || is("/pkg-account/profile-edit/profile-edit")) {
        if (!AppStorage::isLoggedIn() || !app_router::hasSessionToken())
            return authPageRoute(AppRouteSettings{app_router::loginRoute, {}}, QStringLiteral("login"));
        if (is("/pkg-account/profile-edit/profile-edit"))
            return pendingPageRoute(settings, QStringLiteral("ProfileEditPage"), {}, path);
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopDeleteAccountRouteHost"), {},
                               app_router::plainDialog(showDesktopDeleteAccountDialog));
    }
    if (is("/pkg-account/deletion-logs/deletion-logs"))
        return pendingPageRoute(settings, QStringLiteral("DeletionLogsPage"), {}, path);
    if (path.startsWith(QLatin1String("/pkg-account/deletion-log-detail/deletion-log-detail"))) {
        const QVariant &raw = r.settings.arguments;
        QString id;
        if (app_router::isMap(raw)) {
            const QVariantMap map = raw.toMap();
            const QVariant value = map.contains(QStringLiteral("id")) ? map.value(QStringLiteral("id"))
                                                                      : map.value(QStringLiteral("log_id"));
            id = value.isNull() ? QString() : value.toString().trimmed();
        } else if (raw.isValid() && !raw.isNull()) {
            id = raw.toString().trimmed();
        }
        if (id.isEmpty() && r.requestedName.contains(QLatin1Char('?')))
            id = AppRoutes::firstPresent(r.query, {"id", "log_id"});
        return pendingPageRoute(settings, QStringLiteral("DeletionLogDetailPage"), {{QStringLiteral("id"), id}}, path);
    }
    if (is("/pkg-account/inventory-io/inventory-io"))
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopInventoryIoRouteHost"), {},
                               app_router::plainDialog(showDesktopInventoryIoDialog));
    if (is("/pkg-account/clear-data/clear-data") || is("/pkg-account/factory-reset/factory-reset")) {
        QString mode = QStringLiteral("factory");
        if (is("/pkg-account/clear-data/clear-data")) {
            const QVariant &raw = r.settings.arguments;
            const QVariantMap map = app_router::isMap(raw) ? raw.toMap() : QVariantMap();
            const QVariant argMode = map.value(QStringLiteral("mode"));
            const QString chosen = (app_router::isMap(raw) && map.contains(QStringLiteral("mode")) && !argMode.isNull())
                                       ? argMode.toString()
                                       : r.query.value(QStringLiteral("mode"));
            mode = chosen == QLatin1String("factory") ? QStringLiteral("factory") : QStringLiteral("partial");
        }
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopClearDataRouteHost"), {{QStringLiteral("initialMode"), mode}},
                               app_router::plainDialog([mode](QWidget *context) { return showDesktopClearDataDialog(context, mode); }));
    }
    if (is("/pkg-account/web-intro/web-intro") || is("/pkg-account/mini-intro/mini-intro")) {
        const bool web = is("/pkg-account/web-intro/web-intro");
        const auto kind = web ? DesktopChannelIntroKind::web : DesktopChannelIntroKind::miniProgram;
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopChannelIntroRouteHost"),
                               {{QStringLiteral("kind"), web ? QStringLiteral("web") : QStringLiteral("miniProgram")}},
                               app_router::plainDialog([kind](QWidget *context) { return showDesktopChannelIntroDialog(context, kind); }));
    }
    if (is("/pkg-account/privacy-policy/privacy-policy") || is("/pkg-account/user-agreement/user-agreement")) {
        const bool privacy = is("/pkg-account/privacy-policy/privacy-policy");
        const auto type = privacy ? LegalDocumentType::privacyPolicy : LegalDocumentType::userAgreement;
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopLegalRouteHost"),
                               {{QStringLiteral("type"), privacy ? QStringLiteral("privacyPolicy") : QStringLiteral("userAgreement")}},
                               app_router::plainDialog([type](QWidget *context) { return showDesktopLegalDialog(context, type); }));
    }
    if (is("/pkg-supplier/supplier-select/supplier-select")) {
        const QString from = r.query.value(QStringLiteral("from")).trimmed();
        return app_router::dialogHostRoute(
            settings, QStringLiteral("DesktopSupplierSelectRouteHost"), query,
            [from](QWidget *context) -> QCoro::Task<QVariant> {
                const auto supplier = co_await showDesktopSupplierPickerDialog(context, from);
                co_return supplier ? QVariant::fromValue(*supplier) : QVariant();
            },
            true);
    }
    if (is("/pkg-repair/repair-print/repair-print"))
        return pendingPageRoute(settings, QStringLiteral("RepairPrintPage"), query, path);
    if (is("/pkg-finance/finance-list/finance-list") || is("/pkg-finance/finance-detail/finance-detail")
        || is("/pkg-finance/finance-stats/finance-stats") || is("/pkg-finance/reports/reports")) {
        const QString type = r.query.value(QStringLiteral("type")).trimmed().toLower();
        const QString openAdd = AppRoutes::firstPresent(r.query, {"openAdd", "open_add"});
        QString id = QStringLiteral("finance");
        if (type == QLatin1String("debt"))
            id = QStringLiteral("debts");
        else if (openAdd == QLatin1String("1") || openAdd.toLower() == QLatin1String("true"))
            id = QStringLiteral("finance_add");
        return desktopModuleSwitchRoute(settings, id);
    }
    if (app_router::toolRows().contains(path))
        return toolSwitchRoute(settings, app_router::toolRows().value(path));
    if (is("/pkg-tools/store/store"))
        return pendingPageRoute(settings, QStringLiteral("StorePage"), {}, path);
    if (is("/pkg-tools/batch-sale/batch-sale"))
        return pendingPageRoute(settings, QStringLiteral("BatchSalePage"), query, path);
    if (is("/pkg-tools/smart-entry/smart-entry"))
        return pendingPageRoute(settings, QStringLiteral("SmartEntryPage"), {{QStringLiteral("embedded"), false}}, path);
    if (is("/pkg-tools/imei-entry/imei-entry"))
        return pendingPageRoute(settings, QStringLiteral("ImeiEntryPage"), query, path);
    if (is("/pkg-tools/shop-poster/shop-poster")) {
        QVariantMap merged = query;
        for (auto it = r.arguments.cbegin(); it != r.arguments.cend(); ++it)
            merged.insert(it.key(), it.value());
        return pendingPageRoute(settings, QStringLiteral("ShopPosterPage"),
                                {{QStringLiteral("arguments"), merged}, {QStringLiteral("dialog"), false}}, path);
    }
    if (is("/pkg-account/xianyu/xianyu") || is("/pkg-account/xianyu-list/xianyu-list"))
        return pendingPageRoute(settings, QStringLiteral("XianyuPage"), {}, path);
    if (app_router::inventoryOperationPaths().contains(path))
        return pendingPageRoute(settings, QStringLiteral("InventoryOperationPage"),
                                {{QStringLiteral("path"), path}, {QStringLiteral("query"), query}}, path);
    if (is("/pages/batch-entry/mock-inventory"))
        return pendingPageRoute(settings, QStringLiteral("MockInventoryPage"), {}, path);
    if (is("/pkg-tools/barcode-print/barcode-print"))
        return pendingPageRoute(settings, QStringLiteral("ToolBarcodePrintPage"), query, path);
    if (is("/pkg-tools/receipt-print/receipt-print")) {
        const RouteQuery receiptQuery = r.query;
        return app_router::dialogHostRoute(settings, QStringLiteral("DesktopReceiptPrintRouteHost"), query,
                               app_router::plainDialog([receiptQuery](QWidget *context) {
                                   return showDesktopReceiptPrintDialog(context, receiptQuery);
                               }));
    }
    if (is("/pkg-tools/new-phone-specs/new-phone-specs"))
        return pendingPageRoute(settings, QStringLiteral("ToolNewPhoneSpecsPage"), query, path);
    if (is("/pkg-tools/note-list/note-list"))
        return pendingPageRoute(settings, QStringLiteral("ToolNoteListPage"), query, path);
    if (is("/pkg-tools/poster-template/poster-template"))
        return pendingPageRoute(settings, QStringLiteral("ToolPosterTemplatePage"), {}, path);
    if (is("/pkg-tools/product-share/product-share"))
        return pendingPageRoute(settings, QStringLiteral("ToolProductSharePage"), query, path);
    if (is("/pkg-tools/imei-trace/imei-trace"))
        return pendingPageRoute(settings, QStringLiteral("ImeiTracePage"),
                                {{QStringLiteral("keyword"), AppRoutes::firstPresent(r.query, {"imei", "keyword", "code"})}},
                                path);
    return std::nullopt;
}

AppRouteSpec AppRouter::manifestFallback(const Request &r) const
{
    const QString key = r.path.mid(1);
    const auto entry = findMiniappRoute(key);
    if (!entry)
        return notFoundRoute(r.settings, r.requestedName);
    const QString &path = r.path;
    const QVariantMap query = app_router::toVariantMap(r.query);
    if (path.startsWith(QLatin1String("/pages/")))
        return pendingPageRoute(r.settings, QStringLiteral("InventoryOperationPage"),
                                {{QStringLiteral("path"), path}, {QStringLiteral("query"), query}}, path);
    if (path.startsWith(QLatin1String("/pkg-tools/")))
        return pendingPageRoute(r.settings, QStringLiteral("ToolsHubPage"),
                                {{QStringLiteral("path"), path}, {QStringLiteral("query"), query}}, path);
    if (path.startsWith(QLatin1String("/pkg-customer/")))
        return desktopModuleSwitchRoute(r.settings, QStringLiteral("customers"));
    if (path.startsWith(QLatin1String("/pkg-supplier/")))
        return desktopModuleSwitchRoute(r.settings, QStringLiteral("suppliers"));
    if (path.startsWith(QLatin1String("/pkg-repair/")))
        return desktopModuleSwitchRoute(r.settings, QStringLiteral("repairs"));
    if (path.startsWith(QLatin1String("/pkg-finance/"))) {
        const bool debt = r.query.value(QStringLiteral("type")).trimmed().toLower() == QLatin1String("debt");
        return desktopModuleSwitchRoute(r.settings, debt ? QStringLiteral("debts") : QStringLiteral("finance"));
    }
    if (path.startsWith(QLatin1String("/pkg-staff/")))
        return desktopModuleSwitchRoute(r.settings, QStringLiteral("staff"));
    if (path.startsWith(QLatin1String("/pkg-recycle/")))
        return desktopModuleSwitchRoute(r.settings, path.contains(QLatin1String("recycle-price"))
                                                        ? QStringLiteral("recycle_price")
                                                        : QStringLiteral("recycles"));
    if (path.startsWith(QLatin1String("/pkg-account/")))
        return rootShellRoute(AppRouteKind::instant, r.settings, 3);
    AppRouteSpec spec;
    spec.settings = r.settings;
    spec.pageName = QStringLiteral("ParityPage");
    spec.pageArguments = {{QStringLiteral("route"), entry->route}};
    spec.build = [entry = *entry](AppRoute *) -> QWidget * { return new ParityPage(entry); };
    return spec;
}

AppRouteSpec AppRouter::rootShellRoute(AppRouteKind kind, const AppRouteSettings &settings, int tab) const
{
    AppRouteSpec spec;
    spec.kind = kind;
    spec.settings = settings;
    spec.pageName = QStringLiteral("RootTabScaffold");
    spec.pageArguments = {{QStringLiteral("initialIndex"), tab}};
    spec.build = [tab](AppRoute *) -> QWidget * { return new RootTabScaffold(tab); };
    return spec;
}

AppRouteSpec AppRouter::loginRedirect() const
{
    return authPageRoute(AppRouteSettings{app_router::loginRoute, {}}, QStringLiteral("login"));
}

AppRouteSpec AppRouter::authPageRoute(const AppRouteSettings &settings, const QString &mode) const
{
    // The desktop sign-in page takes the router's AuthService and the mode.
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("DesktopAuthPage");
    spec.pageArguments = {{QStringLiteral("mode"), mode}};
    AuthService *authService = m_authService;
    spec.build = [authService, mode](AppRoute *route) -> QWidget * {
        const DesktopAuthMode initialMode = mode == QLatin1String("register") ? DesktopAuthMode::register_
                                            : mode == QLatin1String("forgot") ? DesktopAuthMode::forgot
                                                                                : DesktopAuthMode::login;
        QPointer<AppNavigator> navigator = route->navigator();
        QPointer<AppRoute> self = route;
        DesktopAuthPageOptions options;
        options.routeArguments = route->arguments();
        options.routeName = route->name();
        // Each step stands alone: the page may already be gone when a later one runs.
        options.navigation.replaceStack = [navigator](const QString &name) {
            if (navigator)
                navigator->pushNamedAndRemoveUntil(name, nullptr);
        };
        options.navigation.push = [navigator](const QString &name) {
            if (navigator)
                navigator->pushNamed(name);
        };
        options.navigation.close = [navigator, self] {
            if (navigator && self)
                navigator->closeRoute(self);
        };
        options.consumePendingQuickRoute = []() -> QCoro::Task<QString> {
            const std::optional<QString> pending = co_await AppQuickActions::instance().consumePendingRoute();
            co_return pending.value_or(QString());
        };
        return new DesktopAuthPage(authService, initialMode, std::move(options));
    };
    return spec;
}

AppRouteSpec AppRouter::pendingPageRoute(const AppRouteSettings &settings, const QString &pageName,
                                         const QVariantMap &pageArguments, const QString &path) const
{
    // The page itself arrives with its own area; until then the route shows its placeholder.
    const QString key = path.mid(1);
    MiniappRouteSpec entry = findMiniappRoute(key).value_or(MiniappRouteSpec{key, key + QStringLiteral(".js"), 0, 0, 0});
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = pageName;
    spec.pageArguments = pageArguments;
    spec.build = [entry](AppRoute *) -> QWidget * { return new ParityPage(entry); };
    return spec;
}

AppRouteSpec AppRouter::desktopModuleSwitchRoute(const AppRouteSettings &settings, const QString &id) const
{
    if (id == QLatin1String("finance") || id == QLatin1String("finance_add") || id == QLatin1String("debts")) {
        FinanceQuery financeQuery;
        if (const auto query = AppRoutes::queryOf(settings.name)) {
            for (auto it = query->cbegin(); it != query->cend(); ++it)
                financeQuery.insert(it.key(), it.value());
        }
        if (app_router::isMap(settings.arguments)) {
            const QVariantMap arguments = settings.arguments.toMap();
            for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
                financeQuery.insert(it.key(), app_router::argumentText(it.value()));
        }
        if (id == QLatin1String("debts"))
            financeQuery.insert(QStringLiteral("type"), QStringLiteral("debt"));
        DesktopModuleRequest::setPendingFinanceQuery(std::move(financeQuery));
    }
    DesktopModuleRequest::open(id);
    AppRouteSpec spec;
    spec.kind = AppRouteKind::moduleSwitch;
    spec.settings = settings;
    spec.pageName = QStringLiteral("ModuleSwitch");
    spec.pageArguments = {{QStringLiteral("module"), id}};
    spec.build = [](AppRoute *route) -> QWidget * { return new ModuleSwitchPage(route); };
    return spec;
}

AppRouteSpec AppRouter::toolSwitchRoute(const AppRouteSettings &settings, const QString &id) const
{
    // The same transparent route: with nothing below it, it shows the main window, which then opens the tool.
    DesktopModuleRequest::open(id);
    AppRouteSpec spec;
    spec.kind = AppRouteKind::moduleSwitch;
    spec.settings = settings;
    spec.pageName = QStringLiteral("ToolSwitch");
    spec.pageArguments = {{QStringLiteral("module"), id}};
    spec.build = [](AppRoute *route) -> QWidget * { return new ModuleSwitchPage(route); };
    return spec;
}

AppRouteSpec AppRouter::permissionDeniedRoute(const AppRouteSettings &settings) const
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("PermissionDeniedPage");
    spec.build = [](AppRoute *route) -> QWidget * {
        QPointer<AppNavigator> navigator = route->navigator();
        return new RouteMessagePage(QStringLiteral("无操作权限"), QStringLiteral("您没有修改删除权限，请联系店主开通。"),
                                    QStringLiteral("返回库存"), [navigator] {
                                        if (navigator)
                                            navigator->pushNamedAndRemoveUntil(app_router::inventoryRoute, nullptr);
                                    });
    };
    return spec;
}

AppRouteSpec AppRouter::notFoundRoute(const AppRouteSettings &settings, const QString &requestedName) const
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("RouteNotFoundPage");
    spec.pageArguments = {{QStringLiteral("message"), QStringLiteral("Route not found: ") + requestedName}};
    spec.build = [requestedName](AppRoute *route) -> QWidget * {
        QPointer<AppNavigator> navigator = route->navigator();
        return new RouteMessagePage(QStringLiteral("Unknown Route"), QStringLiteral("Route not found: ") + requestedName,
                                    QStringLiteral("返回首页"), [navigator] {
                                        if (navigator)
                                            navigator->pushNamedAndRemoveUntil(app_router::homeRoute, nullptr);
                                    });
    };
    return spec;
}
