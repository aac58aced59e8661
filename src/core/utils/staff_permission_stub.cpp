#include "core/utils/staff_permission_stub.h"

#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

namespace {

std::optional<bool> readFlag(const json::value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_bool())
        return value->as_bool();
    const QString text = valueText(*value).trimmed().toLower();
    if (text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes"))
        return true;
    if (text == QLatin1String("0") || text == QLatin1String("false") || text == QLatin1String("no"))
        return false;
    return std::nullopt;
}

} // namespace

bool resolveStaffPermission(const std::optional<boost::json::object> &userInfo, const QString &key)
{
    if (!AppStorage::isStaff())
        return true;
    const std::string name = key.toStdString();
    for (const auto &record : {userInfo, AppStorage::staffInfo()}) {
        if (!record)
            continue;
        const json::value recordValue(*record);
        if (const auto direct = readFlag(member(recordValue, name)))
            return *direct;
        if (const json::object *rights = memberObject(recordValue, "permissions")) {
            if (const auto nested = readFlag(member(json::value(*rights), name)))
                return *nested;
        }
    }
    return key == QLatin1String("can_add_inventory") || key == QLatin1String("can_sell");
}

bool checkDeletePermission()
{
    return resolveStaffPermission(AppStorage::userInfo(), QStringLiteral("can_delete"));
}

QCoro::Task<bool> refreshStaffPermissionsIfNeeded(bool force)
{
    co_return true;
}
