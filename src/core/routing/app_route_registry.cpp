/*
 * Maps route paths to rows, functions that turn a request into an AppRouteSpec, and makes the
 * specs those rows return. The constructor fills in the default rows; areas then add rows and page
 * factories over them, and find() looks a path up. A spec carries a `build` function that makes
 * the widget later, with its own copy of the factory, so a factory set afterwards does not reach
 * specs already made. The switch routes also act at once: they ask for the module or tool while
 * the spec is being made.
 */
#include "core/routing/app_route_registry.h"

#include "core/routing/desktop_module_request.h"
#include "core/routing/route_pages.h"
#include "core/storage/app_storage.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRouteRegistry, "qnz.routing.registry")

namespace {
namespace app_route_registry {

bool isMap(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}

// Finance query values are text, so a missing value becomes the word `null` rather than an empty
// string.
QString argumentText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    return value.toString();
}

// What a route shows while the page it needs was never registered: an empty page, and a warning naming it.
QWidget *unregisteredPage(const char *what, QWidget *parent = nullptr)
{
    qCWarning(lcRouteRegistry) << "no" << what << "registered; the route shows an empty page";
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("unregisteredRoutePage"));
    return page;
}

} // namespace app_route_registry
} // namespace

QVariantMap AppRouteRequest::queryMap() const
{
    QVariantMap map;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// A login flag alone is not enough: a missing token, or one of blanks only, counts as no session.
bool hasStoredSession()
{
    if (!AppStorage::isLoggedIn())
        return false;
    const auto token = AppStorage::token();
    return token && !token->trimmed().isEmpty();
}

AppRouteRegistry::AppRouteRegistry()
{
    // add() reads this flag to tell default rows from those that areas register later.
    m_fillingDefaults = true;
    addDefaultRows();
    m_fillingDefaults = false;
}

void AppRouteRegistry::add(const QString &path, Row row)
{
    // Replacing a default row from outside the constructor is expected and stays silent. A warning
    // comes when a default meets a default, or when the row already there came from an area.
    // Either way the new row is stored.
    const auto existing = m_rows.constFind(path);
    if (existing != m_rows.cend() && (!existing->isDefault || m_fillingDefaults))
        qCWarning(lcRouteRegistry) << "the route" << path << "is registered twice; the later row wins";
    m_rows.insert(path, Entry{std::move(row), m_fillingDefaults});
}

void AppRouteRegistry::add(std::initializer_list<const char *> paths, const Row &row)
{
    for (const char *path : paths)
        add(QString::fromUtf8(path), row);
}

void AppRouteRegistry::addPrefix(const QString &prefix, Row row)
{
    // Kept in order of registration, and find() takes the first match: a longer prefix must be
    // added before a shorter one that it starts with.
    m_prefixRows.append({prefix, std::move(row)});
}

// An exact path beats a prefix. The pointer leads into the registry's own tables, so use it before
// the next add(), or copy the row.
const AppRouteRegistry::Row *AppRouteRegistry::find(const QString &path) const
{
    const auto exact = m_rows.constFind(path);
    if (exact != m_rows.cend())
        return &exact->row;
    for (const auto &[prefix, row] : m_prefixRows) {
        if (path.startsWith(prefix))
            return &row;
    }
    return nullptr;
}

QWidget *AppRouteRegistry::buildRootShell(int initialIndex, QWidget *parent) const
{
    return m_rootShell ? m_rootShell(initialIndex, parent) : app_route_registry::unregisteredPage("root shell", parent);
}

QWidget *AppRouteRegistry::buildPlaceholderPage(const MiniappRouteSpec &entry) const
{
    return m_placeholderPage ? m_placeholderPage(entry) : app_route_registry::unregisteredPage("placeholder page");
}

AppRouteSpec AppRouteRegistry::rootShellRoute(AppRouteKind kind, const AppRouteSettings &settings, int tab) const
{
    AppRouteSpec spec;
    spec.kind = kind;
    spec.settings = settings;
    spec.pageName = QStringLiteral("RootTabScaffold");
    spec.pageArguments = {{QStringLiteral("initialIndex"), tab}};
    spec.build = [factory = m_rootShell, tab](AppRoute *) -> QWidget * {
        return factory ? factory(tab, nullptr) : app_route_registry::unregisteredPage("root shell");
    };
    return spec;
}

AppRouteSpec AppRouteRegistry::signInRoute(const AppRouteSettings &settings, const QString &mode,
                                           AuthService *authService) const
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("DesktopAuthPage");
    spec.pageArguments = {{QStringLiteral("mode"), mode}};
    // `authService` is captured as a bare pointer and must still be alive when the page is built.
    spec.build = [factory = m_signInPage, authService, mode](AppRoute *route) -> QWidget * {
        return factory ? factory(route, authService, mode) : app_route_registry::unregisteredPage("sign-in page");
    };
    return spec;
}

AppRouteSpec AppRouteRegistry::pendingPageRoute(const AppRouteSettings &settings, const QString &pageName,
                                                const QVariantMap &pageArguments, const QString &path) const
{
    // The page itself arrives with its own area; until then the route shows its placeholder.
    const QString key = path.mid(1);
    // `/pkg-tools/store/store` is looked up as `pkg-tools/store/store`. A key that
    // findMiniappRoute does not know gets an entry made from the key itself, with zeros for the
    // numbers, so the placeholder can still be built.
    const MiniappRouteSpec entry =
        findMiniappRoute(key).value_or(MiniappRouteSpec{key, key + QStringLiteral(".js"), 0, 0, 0});
    AppRouteSpec spec = placeholderRoute(settings, entry);
    spec.pageName = pageName;
    spec.pageArguments = pageArguments;
    // A named page registered by now replaces only `build`; the page name and arguments are the
    // same either way.
    if (const auto named = m_namedPages.constFind(pageName); named != m_namedPages.cend()) {
        spec.build = [factory = named.value(), pageArguments](AppRoute *route) -> QWidget * {
            return factory(route, pageArguments);
        };
    }
    return spec;
}

void AppRouteRegistry::setNamedPage(const QString &pageName, NamedPageFactory factory)
{
    // A second factory for the same name replaces the first without a warning.
    m_namedPages.insert(pageName, std::move(factory));
}

AppRouteSpec AppRouteRegistry::placeholderRoute(const AppRouteSettings &settings, const MiniappRouteSpec &entry) const
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = QStringLiteral("ParityPage");
    spec.pageArguments = {{QStringLiteral("route"), entry.route}};
    spec.build = [factory = m_placeholderPage, entry](AppRoute *) -> QWidget * {
        return factory ? factory(entry) : app_route_registry::unregisteredPage("placeholder page");
    };
    return spec;
}

AppRouteSpec AppRouteRegistry::moduleSwitchRoute(const AppRouteSettings &settings, const QString &id) const
{
    if (id == QLatin1String("finance") || id == QLatin1String("finance_add") || id == QLatin1String("debts")) {
        FinanceQuery financeQuery;
        // Later sources overwrite earlier ones: the name's query, then the arguments, then the
        // forced `type`. A query `month=3` with arguments `{month: 4, note: null}` gives
        // `month=4`, `note=null`, and for `debts` also `type=debt`, whatever `type` was passed.
        if (const auto query = AppRoutes::queryOf(settings.name)) {
            for (auto it = query->cbegin(); it != query->cend(); ++it)
                financeQuery.insert(it.key(), it.value());
        }
        if (app_route_registry::isMap(settings.arguments)) {
            const QVariantMap arguments = settings.arguments.toMap();
            for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
                financeQuery.insert(it.key(), app_route_registry::argumentText(it.value()));
        }
        if (id == QLatin1String("debts"))
            financeQuery.insert(QStringLiteral("type"), QStringLiteral("debt"));
        // Set before open(), so the query is already waiting when the module is asked for.
        DesktopModuleRequest::setPendingFinanceQuery(std::move(financeQuery));
    }
    DesktopModuleRequest::open(id);
    AppRouteSpec spec;
    spec.kind = AppRouteKind::moduleSwitch;
    spec.settings = settings;
    spec.pageName = QStringLiteral("ModuleSwitch");
    spec.pageArguments = {{QStringLiteral("module"), id}};
    spec.build = [factory = m_rootShell](AppRoute *route) -> QWidget * { return new ModuleSwitchPage(route, factory); };
    return spec;
}

AppRouteSpec AppRouteRegistry::toolSwitchRoute(const AppRouteSettings &settings, const QString &id) const
{
    // The same transparent route: with nothing below it, it shows the main window, which then opens the tool.
    DesktopModuleRequest::open(id);
    AppRouteSpec spec;
    spec.kind = AppRouteKind::moduleSwitch;
    spec.settings = settings;
    spec.pageName = QStringLiteral("ToolSwitch");
    spec.pageArguments = {{QStringLiteral("module"), id}};
    spec.build = [factory = m_rootShell](AppRoute *route) -> QWidget * { return new ModuleSwitchPage(route, factory); };
    return spec;
}
