// Store cities for the peer circle: free text typed by users or returned by location services (a stated city,
// an address, a location line) is turned into one short canonical city name, the same for every way of
// writing the same place. Counties of Xinjiang fold into their prefecture-level cities; values that are not a
// city at all (a mall, a street, "定位失败") give the empty text.
#pragma once

#include "core/utils/json_value.h"

#include <QString>

struct CommunityResolvedStoreCity {
    QString city; // empty when no city can be found
};

CommunityResolvedStoreCity resolveCommunityStoreCity(const json::object &store);
QString formatCommunityCityName(const QString &value);
// With simplify false, the city token as found in the address ("北京市"), not canonicalised.
QString extractCommunityCityFromAddress(const QString &address, bool simplify = true);
// The city to compare in the same-city view: the address's city wins over a differing stated city.
QString getComparableCommunityCity(const QString &city, const QString &address = QString());
