// The route table the route generator answers from. Each area fills it with the rows of its own pages, from a
// registration function that sits beside those pages (`registerNotesRoutes(AppRouteRegistry &)`); the app
// calls every area's function once, at start-up. A new registry already holds the default rows: each shows
// the placeholder page under the page name its real page will carry, and an area replaces the row from its
// own file when the page arrives.
//
// The layers above core also register the three pages core itself needs but cannot build: the root shell
// (the main window's page), the sign-in page and the placeholder page.
#pragma once

#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/routing/miniapp_route_manifest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <initializer_list>

class AuthService;
class AppRouteRegistry;

// A request as the route generator has read it.
struct AppRouteRequest {
    AppRouteSettings settings; // as requested (a missing name is the home route)
    QString requestedName;
    QVariantMap arguments;     // the arguments when they are a map, else empty
    QString path;
    RouteQuery query;
    AuthService *authService = nullptr;       // the route generator's
    const AppRouteRegistry *routes = nullptr; // the table that answers, for the shared route forms

    // The query as a variant map (what pages receive as their "query" argument).
    QVariantMap queryMap() const;
};

class AppRouteRegistry
{
public:
    using Row = std::function<AppRouteSpec(const AppRouteRequest &request)>;
    // The main window's page for the home routes, opened on tab `initialIndex`.
    using RootShellFactory = std::function<QWidget *(int initialIndex, QWidget *parent)>;
    // The sign-in page in `mode` ("login", "register" or "forgot"), given the router's AuthService.
    using SignInPageFactory = std::function<QWidget *(AppRoute *route, AuthService *authService, const QString &mode)>;
    // The page that stands in for a page not built yet, showing the manifest's entry of its route.
    using PlaceholderPageFactory = std::function<QWidget *(const MiniappRouteSpec &entry)>;
    // A page that an area builds for every route asking for it by name (given the route's page arguments).
    using NamedPageFactory = std::function<QWidget *(AppRoute *route, const QVariantMap &pageArguments)>;

    AppRouteRegistry();

    // The row of the exact path `path` (the route name without its query). A later row for the same path
    // replaces the earlier one; replacing another area's row (not a default) is logged, since two areas then
    // claim one page.
    void add(const QString &path, Row row);
    void add(std::initializer_list<const char *> paths, const Row &row);
    // A row for every path that starts with `prefix`, tried when no exact row matches, oldest first.
    void addPrefix(const QString &prefix, Row row);

    // The row answering `path`, or null.
    const Row *find(const QString &path) const;
    // The exact paths that have a row, sorted (the prefix rows are not listed).
    QStringList paths() const;

    void setRootShell(RootShellFactory factory) { m_rootShell = std::move(factory); }
    void setSignInPage(SignInPageFactory factory) { m_signInPage = std::move(factory); }
    void setPlaceholderPage(PlaceholderPageFactory factory) { m_placeholderPage = std::move(factory); }
    // From now on a route that asks for `pageName` as a page still to come (the default rows and the manifest
    // fallback) builds it with `factory` instead of the placeholder; the page name stays.
    void setNamedPage(const QString &pageName, NamedPageFactory factory);

    // ---- the route forms rows and the generator's guards share --------------------------------------------
    // The main window on tab `tab` ("RootTabScaffold").
    AppRouteSpec rootShellRoute(AppRouteKind kind, const AppRouteSettings &settings, int tab) const;
    // The sign-in page ("DesktopAuthPage") in `mode`.
    AppRouteSpec signInRoute(const AppRouteSettings &settings, const QString &mode, AuthService *authService) const;
    // A page not built yet: named `pageName`, showing the placeholder with the manifest's entry of `path` (or the
    // page itself once an area set it with setNamedPage).
    AppRouteSpec pendingPageRoute(const AppRouteSettings &settings, const QString &pageName,
                                  const QVariantMap &pageArguments, const QString &path) const;
    // The placeholder for a manifest entry, named "ParityPage".
    AppRouteSpec placeholderRoute(const AppRouteSettings &settings, const MiniappRouteSpec &entry) const;
    // Asks the main window for module `id` (the finance modules also get the route's query) and shows it.
    AppRouteSpec moduleSwitchRoute(const AppRouteSettings &settings, const QString &id) const;
    // Asks the main window for tool overlay `id`.
    AppRouteSpec toolSwitchRoute(const AppRouteSettings &settings, const QString &id) const;

    // The factories above, each falling back to an empty page (and a warning) while nothing is registered.
    QWidget *buildRootShell(int initialIndex, QWidget *parent) const;
    QWidget *buildPlaceholderPage(const MiniappRouteSpec &entry) const;

private:
    struct Entry {
        Row row;
        bool isDefault = false;
    };

    void addDefaultRows();

    QHash<QString, Entry> m_rows;
    QList<QPair<QString, Row>> m_prefixRows;
    bool m_fillingDefaults = false;
    RootShellFactory m_rootShell;
    SignInPageFactory m_signInPage;
    PlaceholderPageFactory m_placeholderPage;
    QHash<QString, NamedPageFactory> m_namedPages;
};

// Logged in with a session token in the store: what the account pages need before they open.
bool hasStoredSession();
