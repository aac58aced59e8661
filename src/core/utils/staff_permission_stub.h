// Stand-in for the staff rights rules until they land: the signatures callers will use, with the basic rule
// (a boss holds every right; a staff member holds the stored value, and without one only adding stock and
// selling). Replace with the real rules file.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

bool resolveStaffPermission(const std::optional<boost::json::object> &userInfo, const QString &key);
bool checkDeletePermission();
QCoro::Task<bool> refreshStaffPermissionsIfNeeded(bool force = false);
