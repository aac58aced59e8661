// What the profile page shows: the user's own record, and a small set of figures (the month's dashboard
// figures, the customers, the staff list, the inventory status) loaded in parallel. A figure that cannot be
// loaded becomes a marker map ({"__load_failed": true, "__load_error": sentence}) so the page can show what
// did arrive next to a message for what did not.
#pragma once

#include <QString>
#include <QStringList>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>

class ApiClient;

class ProfileService
{
public:
    // `client`: null for ApiClient::instance(). `retryPause`: the wait before a failed figure is asked again.
    explicit ProfileService(ApiClient *client = nullptr,
                            std::chrono::milliseconds retryPause = std::chrono::milliseconds(350));

    // The reply of /api/get-user-info.php as it is; request failures reach the caller.
    QCoro::Task<boost::json::object> fetchUserInfo();
    // {"dashboard", "customers", "staff", "inventory_status"}: each the reply map or a failure marker.
    // Never fails.
    QCoro::Task<boost::json::object> fetchMiniStats(QString userId);

    static bool isLoadFailure(const boost::json::object &part);

private:
    ApiClient &client() const;
    QCoro::Task<boost::json::object> safeGet(QString endpoint, boost::json::object query);
    QCoro::Task<boost::json::object> safeGetMany(QStringList endpoints, boost::json::object query);
    // A null error means the backend answered with nothing.
    static boost::json::object loadFailure(std::exception_ptr error);

    ApiClient *m_client;
    std::chrono::milliseconds m_retryPause;
};
