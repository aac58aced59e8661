// Everything the home dashboard shows, loaded in one call: the store record, today's and the month's figures,
// the repair counts, the inventory statistics, the month's and the all-time finance figures and the all-time
// dashboard figures. Seven reads run side by side through the API client. No read can make the call fail: a
// read that fails or answers nothing is asked once more, and when that fails too its place holds a failure
// marker ({"__load_failed": true, "__load_error": sentence}) so that the home page keeps what it showed for
// that part and names what failed. Replies are kept as the client returned them (envelope included). A read
// whose session has ended meanwhile (logout, expiry, another account) is not asked again: its place holds
// the marker.
//
//   DashboardBundle bundle = co_await service.fetchBundle(userId, /*forceRefresh*/ true);
#pragma once

#include "core/network/api_read_owner.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ApiClient;

struct DashboardBundle {
    boost::json::object store;
    boost::json::object today;
    boost::json::object month;
    boost::json::object repair;
    boost::json::object inventory;
    boost::json::object financeMonth;
    boost::json::object financeTotal;
    boost::json::object dashboardAll;
};

struct DashboardServiceOptions {
    // The pause before a read that failed or answered nothing is asked again.
    std::chrono::milliseconds retryPause{350};
    // The local clock (tests fix the day).
    std::function<QDateTime()> now;
};

class DashboardService
{
public:
    // `client` null: ApiClient::instance().
    explicit DashboardService(ApiClient *client = nullptr, DashboardServiceOptions options = {});

    // `userId` is the acting user (the boss's id for staff). `forceRefresh` reads past every cache and shares
    // no read in flight; each query then carries the same time stamp `t`. Never fails.
    // `owner`: the page the bundle is for; once it is gone no read of the call is asked again.
    QCoro::Task<DashboardBundle> fetchBundle(QString userId, bool forceRefresh = false, QObject *owner = nullptr);

    // {"__load_failed": true, "__load_error": ...}: the sentence of the failure, or, without one, the
    // "nothing came back" sentence.
    static boost::json::object failureMarker(std::exception_ptr error);
    static bool isFailureMarker(const boost::json::object &part);

    // Calls in progress give up their pending repeats (their waits end at once and nothing more is sent); the
    // reads already sent finish. For the home page going away: nothing of its loads outlives it for long.
    void abandonPending();
    // The same as a function that stays safe to call after the service is gone.
    std::function<void()> abandonHandle() const;
    // The (month, today) halves of a batch reply wrapped as {"success": true, "batch_source": true, "data": half},
    // or none when the reply is not a usable batch.
    static std::optional<std::pair<boost::json::object, boost::json::object>>
    extractBatchTodayMonth(const boost::json::object &reply);

private:
    ApiClient &client() const;
    // Static, with what they need passed in: the reads of a call may outlive the service (the start-up
    // prefetch's call when the application closes), so nothing after a wait may touch the service.
    // Pending repeats: the epoch that abandonPending() raises, and the pauses it ends.
    struct Pending {
        quint64 epoch = 0;
        QList<QPointer<QTimer>> pauses;
    };
    static QCoro::Task<boost::json::object> safeGet(ApiClient *client, std::chrono::milliseconds retryPause,
                                                    std::shared_ptr<Pending> pending, ApiReadOwner owner,
                                                    QString endpoint, boost::json::object query,
                                                    std::chrono::milliseconds cacheTtl, bool forceRefresh);
    // (month, today)
    static QCoro::Task<std::pair<boost::json::object, boost::json::object>>
    fetchTodayAndMonth(ApiClient *client, std::chrono::milliseconds retryPause, std::shared_ptr<Pending> pending,
                       ApiReadOwner owner, bool forceRefresh, qint64 stamp, QString userId);

    ApiClient *m_client;
    DashboardServiceOptions m_options;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
};
