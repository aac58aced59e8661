// Start-up work that talks to the backend before any screen asks: the refresh of the stored user record (so
// the acting user and store follow the server), and, a moment after the first frame, a prefetch of the core
// data for a logged-in user (staff rights, the dashboard bundle, the first finance and inventory pages).
// Everything runs in the background and every failure is swallowed: the user never sees this work. A session
// that ends meanwhile ends the work too: nothing more is asked and nothing the answers hold is stored.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <initializer_list>

class ApiClient;
class DashboardService;
class InventoryService;

struct StartupPrefetchDelays {
    std::chrono::milliseconds prefetch{1800};  // after the first frame
    std::chrono::milliseconds inventory{2000}; // after the dashboard bundle
};

class StartupPrefetch : public QObject
{
    Q_OBJECT
public:
    using Delays = StartupPrefetchDelays;

    StartupPrefetch(ApiClient &client, DashboardService *dashboard, InventoryService *inventory, Delays delays = {},
                    QObject *parent = nullptr);

    // The user-record refresh; does nothing without a stored token.
    QCoro::Task<void> hydrateAuthContext();
    // After the prefetch delay, prefetches when logged in. The wait belongs to this object: gone before the
    // delay ends, nothing runs (a task suspended on a timer of its own would never end and never be freed).
    void scheduleDeferredPrefetch();
    QCoro::Task<void> prefetchCoreData();
    QCoro::Task<void> prefetchFinanceCache(QString userId);

    // Steps into "data" while it is a map, at most four times.
    static boost::json::object extractMapLike(const boost::json::object &map);
    static QString resolveWidgetStoreName(const boost::json::object &store);

private:
    QCoro::Task<void> setFinanceDebug(QString stage, boost::json::object details);

    ApiClient &m_client;
    DashboardService *m_dashboard;
    InventoryService *m_inventory;
    Delays m_delays;
};
