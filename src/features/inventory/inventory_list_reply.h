// Reading one reply of the inventory list (InventoryService::fetchInventory) on the desktop: its rows, its
// summary figures, and whether it stands for a failed load. The service never raises: when every request
// failed (or no acting user could be found for a staff list) it answers an empty object, which must not read as
// an empty store.
#pragma once

#include "core/utils/json_value.h"

#include <initializer_list>
#include <string_view>

namespace InventoryListReply {

// True for the empty answer of a load in which no request reached the backend.
bool isFailedLoad(const json::object &reply);
// The rows under products, inventory, list, items, data or rows (also inside nested data maps).
json::array items(const json::object &reply);
// The first map among summary, stats, stat, data and the reply itself; its inner "summary" map when it has one.
json::object summary(const json::object &reply);
// The trimmed text of the first key whose value is neither null, blank nor "null"; "--" when none is.
QString pickSummary(const json::object &summary, std::initializer_list<std::string_view> keys);

} // namespace InventoryListReply
