// What the profile page shows: the user's own record, and a small set of figures (the month's dashboard
// figures, the customers, the staff list, the inventory status) loaded in parallel. A figure that cannot be
// loaded becomes a marker map ({"__load_failed": true, "__load_error": sentence}) so the page can show what
// did arrive next to a message for what did not.
//
// The page that owns the service may go while its reads are out (a sign-out deletes it): the loads hold what
// they need by value (the client, the pause, a guard on the owner) and touch no member once they have waited, and
// once the owner is gone no retry goes out.
#pragma once

#include <QObject>
#include <QPointer>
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
    // `owner`: the page the figures are for; once it is destroyed nothing more is asked for it.
    static constexpr std::chrono::milliseconds figureRetryPause{350};
    explicit ProfileService(ApiClient *client = nullptr, std::chrono::milliseconds retryPause = figureRetryPause,
                            QObject *owner = nullptr);

    // The reply of /api/get-user-info.php as it is; request failures reach the caller.
    QCoro::Task<boost::json::object> fetchUserInfo();
    // {"dashboard", "customers", "staff", "inventory_status"}: each the reply map or a failure marker.
    // Never fails.
    QCoro::Task<boost::json::object> fetchMiniStats(QString userId);

    static bool isLoadFailure(const boost::json::object &part);

private:
    // What a load needs, held by value so that it outlives the service.
    struct Reads {
        ApiClient *client = nullptr; // never null: the process's client when none was given
        std::chrono::milliseconds retryPause{0};
        QPointer<QObject> owner;
        bool owned = false; // an owner was given: once `owner` is null, nobody waits for the figures

        bool abandoned() const { return owned && owner.isNull(); }
    };

    ApiClient &client() const;
    Reads reads() const;
    static QCoro::Task<boost::json::object> safeGet(Reads reads, QString endpoint, boost::json::object query);
    static QCoro::Task<boost::json::object> safeGetMany(Reads reads, QStringList endpoints, boost::json::object query);
    // A null error means the backend answered with nothing.
    static boost::json::object loadFailure(std::exception_ptr error);

    ApiClient *m_client;
    std::chrono::milliseconds m_retryPause;
    QPointer<QObject> m_owner;
    bool m_owned;
};
