// Stand-in for the dashboard service until it lands: `fetchBundle` answers an empty bundle and sends nothing.
// Replace with the real service.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class ApiClient;

struct DashboardBundle {
    boost::json::object store;
    boost::json::object today;
    boost::json::object month;
    boost::json::object repair;
    boost::json::object inventory;
    boost::json::object financeMonth;
    boost::json::object financeTotal;
    boost::json::object dashboard;
};

class DashboardService
{
public:
    explicit DashboardService(ApiClient *client) : m_client(client) {}
    QCoro::Task<DashboardBundle> fetchBundle(QString userId, bool forceRefresh = false)
    {
        co_return DashboardBundle{};
    }

private:
    ApiClient *m_client;
};
