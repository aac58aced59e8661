// The rules of the peer product wall over the backend's rows: the viewer's right to see peer prices (granted
// by the reply, withdrawn by a row), the removal of every peer price a viewer may not see, at every depth, the
// normalised wall item the cards and the detail show, city matching, time and money texts, and what the wall
// hands to a dealer's shop dialog and to the product share page. Pure functions, shared by the wall, its tests
// and its benchmark.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace peer_wall {

// The first value of `keys` whose trimmed text is not empty, "null" or "undefined"; "" when none.
QString first(const json::object &record, std::initializer_list<std::string_view> keys);

// What a map says about the peer-price right (its own keys, then its `permissions` map); none when silent.
std::optional<bool> explicitPeerPricePermission(const json::object &map);
bool peerPricePermission(const json::value &value);
// The reply's right: false when it says nothing.
bool payloadCanViewPeerPrice(const json::object &reply);
// A row can withdraw the reply's right, never grant it.
bool rowCanViewPeerPrice(const json::object &row, bool replyRight);
bool isPeerPriceKey(const QString &key);
// A deep copy of the row; without the right every peer-price key at every depth and every "同行价" line of
// `specs` is gone. `can_view_peer_price` tells the right.
json::object sanitizeSource(const json::object &row, bool canViewPeerPrice);

// At most 6 display addresses.
QStringList extractImages(const json::value *value);
// "2024/05/06 07:08" -> "2024-05-06 07:08"; an unreadable text is cut to 16 characters.
QString formatTime(const QString &text);

// The wall item of one row.
json::object normalizeProduct(const json::object &row, bool replyRight);
json::array parseRows(const json::object &reply);
QString itemKey(const json::object &item);
// Whether the item's city matches the active one (always when there is none).
bool matchSameCity(const json::object &item, const QString &activeCity);
// The city a store record names; "" when none.
QString cityOfStore(const json::object &store);

// "¥" and the amount ("¥0" for zero, two decimals when not whole, "-¥5" for a negative one); a text that is no
// number gets "¥" in front.
QString money(const QString &text);

struct ShopTarget {
    QString userId;
    QString ownerUserId;
    QString storeId;
};
ShopTarget resolveShopTarget(const json::object &item);
// The one product handed to the dealer's shop dialog: never a peer price, whatever the viewer may see.
json::object shopSeedProduct(const json::object &item, const ShopTarget &target);
json::object shopStoreInfo(const json::object &item);
QString shopOwnerName(const json::object &item);
// The product share page's data (no peer price).
json::object shareProductData(const json::object &item);

int gridColumns(int width);

} // namespace peer_wall
