// Route-name helpers: reading a requested name into a path and a query, the manifest's route form, and the
// allow-list of routes that the AI assistant may propose as actions.
#pragma once

#include <QMap>
#include <QString>

#include <optional>

// A route's query parameters, decoded ("+" is a space); a key given twice keeps its last value.
using RouteQuery = QMap<QString, QString>;

struct RouteLocation {
    QString path;     // always starts with "/"
    RouteQuery query;
};

class AppRoutes
{
public:
    AppRoutes() = delete;

    // The path and query of a requested route name. The scheme and host of a full address and any fragment are
    // dropped. A name with a malformed escape is not an address: the whole trimmed name is the path and the
    // query is empty.
    static RouteLocation locate(const QString &name);
    // The query parameters of `name`, or null when it does not read as an address.
    static std::optional<RouteQuery> queryOf(const QString &name);

    // The first present key of `keys` in `query` (present even when empty), trimmed; empty when none is.
    static QString firstPresent(const RouteQuery &query, std::initializer_list<const char *> keys);

    // A manifest route ("pages/login/login") as a route name; blanks give the home route.
    static QString fromMiniRoute(const QString &route);

    // The canonical form of a route the AI assistant proposes, or the empty text when it is not allowed.
    static QString normalizeAiAssistantActionRoute(const QString &route);
    // True when `route`, trimmed, is already in its canonical allowed form.
    static bool isAiAssistantActionSupported(const QString &route);

    // Strict percent-decoding as UTF-8 ("+" stays); null on a malformed escape or invalid UTF-8.
    static std::optional<QString> decodeComponent(const QString &text);
    static bool hasMalformedEscape(const QString &text);

private:
    static QString normalizeDetailActionQuery(const QString &query, const QString &key);
};
