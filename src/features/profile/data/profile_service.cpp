/*
 * Loads the user record and four groups of figures through the API client, and turns a figure that
 * does not arrive into a marker map instead of an exception. fetchMiniStats takes one Reads copy,
 * starts four static loads with it and gathers their answers into one object. A load of a single
 * address tries twice with a pause between; a load over several addresses tries them in order
 * until one answers. Both count an empty reply as a failure, and both ask abandoned() before
 * sending anything further.
 */
#include "features/profile/data/profile_service.h"

#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <qcoro/qcorotimer.h>

Q_LOGGING_CATEGORY(lcProfileService, "qnz.profile.service")

using namespace std::chrono_literals;

namespace {
namespace profile_service {

constexpr std::chrono::milliseconds kFigureCacheTtl = 20s;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace profile_service
} // namespace

// A QPointer is null both when no owner was given and after the owner has died, so m_owned is
// taken from the raw pointer here, while the two cases can still be told apart.
ProfileService::ProfileService(ApiClient *client, std::chrono::milliseconds retryPause, QObject *owner)
    : m_client(client)
    , m_retryPause(retryPause)
    , m_owner(owner)
    , m_owned(owner != nullptr)
{
}

ProfileService::Reads ProfileService::reads() const
{
    return Reads{&client(), m_retryPause, m_owner, m_owned};
}

ApiClient &ProfileService::client() const
{
    return m_client ? *m_client : ApiClient::instance();
}

// A missing key, a value that is not a bool and false all answer false. The type is tested first
// because get_bool() does not check it.
bool ProfileService::isLoadFailure(const json::object &part)
{
    const json::value *failed = part.if_contains("__load_failed");
    return failed && failed->is_bool() && failed->get_bool();
}

json::object ProfileService::loadFailure(std::exception_ptr error)
{
    json::object marker;
    marker["__load_failed"] = true;
    marker["__load_error"] = toJsonString(
        error ? userFacingErrorMessage(error, QStringLiteral("个人中心数据加载失败，请重试"))
              : QStringLiteral("个人中心数据暂时未返回，请重试"));
    return marker;
}

// The `t` stamp differs from call to call, so a reload is a new request. `user_id` is left out
// when storage holds none.
QCoro::Task<json::object> ProfileService::fetchUserInfo()
{
    ApiGetOptions options;
    if (const QString userId = AppStorage::userId(); !userId.isEmpty())
        options.query["user_id"] = toJsonString(userId);
    options.query["t"] = profile_service::nowMs();
    options.dedupe = false;
    options.owner = m_owner.data();
    co_return co_await client().get(QStringLiteral("/api/get-user-info.php"), std::move(options));
}

QCoro::Task<json::object> ProfileService::fetchMiniStats(QString userId)
{
    const QString storeId = AppStorage::resolveStoreIdByUserId(userId);
    json::object byUser;
    byUser["user_id"] = toJsonString(userId);
    json::object dashboardQuery = byUser;
    dashboardQuery["period"] = "month";
    json::object byStore;
    byStore["store_id"] = toJsonString(storeId);

    // Each load starts running as it is created; the four run side by side and are collected in turn. Nothing of
    // the service is touched after the first wait: the service may be gone by then.
    const Reads shared = reads();
    auto dashboard = safeGet(shared, QStringLiteral("/api/get-dashboard-stats.php"), dashboardQuery);
    auto customers = safeGet(shared, QStringLiteral("/api/get-customers.php"), byStore);
    const QStringList staffEndpoints{QStringLiteral("/api/get-staff-list-v3-with-boss.php"),
                                     QStringLiteral("/api/get-staff-list.php")};
    auto staff = safeGetMany(shared, staffEndpoints, byUser);
    auto inventoryStatus = safeGet(shared, QStringLiteral("/api/get-inventory-status.php"), byStore);

    json::object stats;
    // The order of these waits does not change the total time: loads of 1, 3, 2 and 1 seconds are
    // all in after about 3, not 7.
    stats["dashboard"] = co_await std::move(dashboard);
    stats["customers"] = co_await std::move(customers);
    stats["staff"] = co_await std::move(staff);
    stats["inventory_status"] = co_await std::move(inventoryStatus);
    co_return stats;
}

QCoro::Task<json::object> ProfileService::safeGet(Reads reads, QString endpoint, json::object query)
{
    try {
        ApiGetOptions options;
        // Copied, not moved, because the second attempt below still needs the query.
        options.query = query;
        options.cacheTtl = profile_service::kFigureCacheTtl;
        options.owner = reads.owner.data();
        json::object reply = co_await reads.client->get(endpoint, std::move(options));
        if (!reply.empty())
            co_return reply;
    } catch (const std::exception &error) {
        qCInfo(lcProfileService).noquote() << "figure load failed, retrying:" << endpoint << error.what();
    }

    // The retry stands outside the handler because co_await is not allowed inside a catch block.
    // The owner is checked before the pause and again after it, since the page can go during the
    // sleep.
    if (reads.abandoned())
        co_return loadFailure(nullptr);
    co_await QCoro::sleepFor(reads.retryPause);
    if (reads.abandoned())
        co_return loadFailure(nullptr);
    // Holds the second attempt's error only. If the first attempt threw and the second came back
    // empty, it stays null and the marker carries the "nothing returned" sentence.
    std::exception_ptr failure;
    try {
        ApiGetOptions options;
        options.query = std::move(query);
        options.query["t"] = profile_service::nowMs(); // a distinct request, past the cached copy
        options.cacheTtl = profile_service::kFigureCacheTtl;
        options.dedupe = false;
        options.owner = reads.owner.data();
        json::object reply = co_await reads.client->get(endpoint, std::move(options));
        if (!reply.empty())
            co_return reply;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return loadFailure(failure);
}

// The list order is the order of preference, with no pause between addresses. If the first address
// throws and the second replies empty, the marker reports the first one's error.
QCoro::Task<json::object> ProfileService::safeGetMany(Reads reads, QStringList endpoints, json::object query)
{
    std::exception_ptr lastFailure;
    for (const QString &endpoint : endpoints) {
        if (reads.abandoned())
            break;
        try {
            ApiGetOptions options;
            options.query = query;
            options.cacheTtl = profile_service::kFigureCacheTtl;
            options.dedupe = false;
            options.owner = reads.owner.data();
            json::object reply = co_await reads.client->get(endpoint, std::move(options));
            if (!reply.empty())
                co_return reply;
        } catch (...) {
            lastFailure = std::current_exception();
        }
    }
    co_return loadFailure(lastFailure);
}
