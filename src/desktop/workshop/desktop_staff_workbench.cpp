/*
 * Fills the staff table through up to three awaited steps: resolve the signed-in user, ask for the
 * list with the owner, and ask for the plain list if the first gave nothing. Both replies go
 * through staffListOf, and the result is filtered by usableStaff, so the columns can count on an
 * id and a name.
 */
#include "desktop/workshop/desktop_staff_workbench.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/api_read_owner.h"
#include "core/network/api_exception.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/workshop/workshop_columns.h"

DesktopStaffWorkbench::DesktopStaffWorkbench(int refreshToken, bool isActive, QWidget *parent, bool waitForArgs)
    : WorkshopListWorkbench(WorkshopListSpec{.objectPrefix = QStringLiteral("staff"),
                                             .title = QStringLiteral("店员管理"),
                                             .subtitle = QStringLiteral("店员列表工作台"),
                                             .countLabel = QStringLiteral("店员"),
                                             .empty = QStringLiteral("暂无店员"),
                                             .loadAction = QStringLiteral("加载店员")},
                            workshop::staffColumns(), refreshToken, isActive, parent)
{
    begin(waitForArgs);
}

// Neither list is ever cached, so a reload and a first load ask alike, and no earlier copy stands in for either.
QCoro::Task<WorkshopRows> DesktopStaffWorkbench::fetchRows(bool)
{
    // Taken before the first await, while this object surely exists. Afterwards only the owner is
    // consulted and handed to the requests, not the widget itself.
    const ApiReadOwner owner = ApiReadOwner::of(this);
    const AuthResolveOptions resolve;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(resolve);
    if (owner.gone())
        co_return WorkshopRows{};
    // Without a user id there is nothing to ask for, so the load fails with a message for the
    // caller instead of returning an empty table.
    if (context.userId.isEmpty())
        throw ApiException(QStringLiteral("请先登录"));
    ApiGetOptions options;
    options.owner = owner;
    options.query = json::object{{"user_id", toJsonString(context.userId)}};
    options.dedupe = false;
    // Declared outside the try block so that a failed request leaves it empty and leads into the
    // second request.
    json::array list;
    try {
        json::object reply =
            co_await ApiClient::instance().get(QStringLiteral("/api/get-staff-list-v3-with-boss.php"), options);
        list = workshop::staffListOf(std::move(reply));
    } catch (...) {
        // The list with the owner is newer than some backends: any failure counts as an empty list.
    }
    // The test looks at the raw list, before usableStaff drops any entries.
    if (list.empty()) {
        // This request is outside the try block: its failure reaches the caller, unlike that of
        // the first.
        json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-staff-list.php"), options);
        list = workshop::staffListOf(std::move(reply));
    }
    co_return WorkshopRows{workshop::usableStaff(list), std::nullopt};
}
