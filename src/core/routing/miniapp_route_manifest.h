// The route names of the phone edition's mini program, with a few figures about each page script. The route
// generator falls back on it for names its table does not know; the route catalogue lists it.
#pragma once

#include <QList>
#include <QString>

#include <optional>

struct MiniappRouteSpec {
    QString route;    // without the leading "/": "pages/inventory/inventory"
    QString sourceJs; // route + ".js"
    int lineCount = 0;
    int apiCount = 0;
    int methodCount = 0;
};

// Ordered by line count, largest first.
const QList<MiniappRouteSpec> &miniappRouteManifest();

// The first entry whose route equals `route` exactly (no leading "/").
std::optional<MiniappRouteSpec> findMiniappRoute(const QString &route);
