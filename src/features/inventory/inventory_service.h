// The one reader of inventory pages and inventory category lists.
//
// The backend keeps a shop's stock under "store_user_<bossUserId>", but a store may also be known under the
// stored store id or the one in the user record; and older backends answer the in-stock list only under
// "in_stock". So a plain list tries a short, ordered list of candidate store ids and both status words and
// returns the first answer that carries data. The service keeps no state between calls: caching and the
// sharing of identical reads in flight are the ApiClient's, on the service's instructions.
//
// Every operation answers the backend's reply exactly as the client delivered it (an empty object when there
// is nothing to answer); callers read it with ResponseParser. Backend and transport failures are swallowed,
// except by fetchInventoryCategoryFacets, whose caller falls back to the two category lists.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <string_view>
#include <vector>

class ApiClient;

struct InventoryFetchOptions {
    QString categoryId = QStringLiteral("all");
    QString categoryIds; // comma-separated; used with categoryId "multiple"
    QString creditStatus = QStringLiteral("all");
    QString endDate;
    bool forceRefresh = false;
    QString productType = QStringLiteral("all");
    QString search;
    bool serverPaginationV2 = true;
    QString staffId = QStringLiteral("all");
    QString startDate;
    boost::json::array virtualCategoryFilters;
};

class InventoryService : public QObject
{
    Q_OBJECT
public:
    explicit InventoryService(ApiClient &apiClient, QObject *parent = nullptr);

    // One page (from 1) of the stock list: the first reply with rows or a positive total, else the last
    // reply, else an empty object. Never raises.
    QCoro::Task<boost::json::object> fetchInventory(int page, int limit, QString status, QString storeId,
                                                    QString userId, InventoryFetchOptions options = {});
    // The category facets of one product type; an empty object (and no request) for "all". Raises
    // ApiException.
    QCoro::Task<boost::json::object> fetchInventoryCategoryFacets(QString storeId, QString productType,
                                                                  QString status, bool forceRefresh = false);
    // The first reply with a non-empty category list, else the last reply, else an empty object. Never raises.
    QCoro::Task<boost::json::object> fetchCategoriesWithStock(QString storeId, QString productType, QString status,
                                                              bool forceRefresh = false);
    QCoro::Task<boost::json::object> fetchAvailableCategories(QString storeId, QString productType, QString status,
                                                              bool forceRefresh = false);

    // The keys under which a list reply carries its rows, in the order they are looked for.
    static const std::vector<std::string_view> &inventoryListKeys();

    // Milliseconds since the epoch, for the time stamp of forced reloads.
    void setClockForTesting(std::function<qint64()> nowMs);

private:
    QCoro::Task<boost::json::object> fetchCategoryList(QString endpoint, QString storeId, QString productType,
                                                       QString status, bool forceRefresh);

    static QStringList candidateStoreIds(const QString &storeId, const QString &userId,
                                         const boost::json::object &userInfo);
    static QStringList strictCandidateStoreIds(const QString &storeId, const QString &userId,
                                               const boost::json::object &userInfo);
    static QString canonicalStoreId(const QString &userId);
    static bool hasPayload(const boost::json::object &reply);
    static QString normalizedInventoryStatus(const QString &status);
    static QString normalizedProductType(const QString &type);
    static bool isLocalCategoryId(const QString &id);

    ApiClient &m_apiClient;
    std::function<qint64()> m_now;
};
