// Staff rights: may the logged-in account exercise a right now? A boss may do everything (a cost-view right
// stored for the boss is still obeyed); a staff member holds what the boss granted, and where nothing is
// stored only adding stock and selling. The checks read the stored session synchronously and are cheap
// enough for screen builds; where current rights matter, callers refresh first (at most one request per
// 30 s, shared by concurrent callers).
//
//   co_await refreshStaffPermissionsIfNeeded();
//   if (!checkDeletePermission()) ...
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string_view>

namespace StaffPermissionKeys {
inline constexpr std::string_view canViewCost = "can_view_cost";
inline constexpr std::string_view canAddInventory = "can_add_inventory";
inline constexpr std::string_view canSell = "can_sell";
inline constexpr std::string_view canDelete = "can_delete";
inline constexpr std::string_view canManageDeletion = "can_manage_deletion";
} // namespace StaffPermissionKeys

// `userInfo` overlays the stored user record (callers usually pass AppStorage::userInfo()).
bool resolveStaffPermission(const std::optional<boost::json::object> &userInfo, std::string_view key);

bool checkAddInventoryPermission();
bool checkSellPermission();
bool checkDeletePermission();
bool checkManageDeletionPermission();
bool checkViewCostPermission();

// The record's `permissions` map, also one held as JSON text; empty for anything else.
boost::json::object parsePermissionMap(const boost::json::object &record);

// A loosely written right value: true/false, or nullopt where the value says nothing.
std::optional<bool> permissionValue(const boost::json::value *value);

// Reloads the stored rights of a staff account from /api/get-user-info.php. True when the stored rights are
// fresh. Non-forced calls share a refresh in flight and send nothing within 30 s of the last success; a
// forced call always sends its own request. Never fails.
QCoro::Task<bool> refreshStaffPermissionsIfNeeded(bool force = false);

// Passes the cached home summary, with the cost-view right, to the home-screen widget bridge. Never fails.
QCoro::Task<void> syncHomeWidgetSummaryFromCacheIfPossible(bool clearWhenMissing = false);

// ---- tests ------------------------------------------------------------------------------------------------
// Forgets the in-flight refresh and the time of the last success; an empty clock means the system clock
// (milliseconds since the epoch).
void resetStaffPermissionStateForTesting(std::function<qint64()> nowMs = {});
