// Stand-in for the inventory service until it lands: one page of the inventory list through a plain read with
// the 10 s read cache, without the fallbacks over store ids and status words. Replace with the real service.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class ApiClient;

class InventoryService
{
public:
    explicit InventoryService(ApiClient *client) : m_client(client) {}
    QCoro::Task<boost::json::object> fetchInventory(int page, int pageSize, QString status, QString storeId,
                                                    QString userId);

private:
    ApiClient *m_client;
};
