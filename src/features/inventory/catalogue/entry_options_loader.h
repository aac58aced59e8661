// The option data of the stock-in forms: the store's category rows (with available stock counts merged in from
// the stock facets), its suppliers and its name. Reads tolerate the backend's endpoint and parameter shapes; the
// last rows per store and user are kept for the whole process so a reopened page shows them at once.
#pragma once

#include "core/network/api_read_owner.h"
#include "core/utils/json_value.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>
#include <string_view>
#include <vector>

class InventoryOperationPage;

// The process-wide option caches, keyed "store|user". Rows are copied in and out.
class EntryOptionCache
{
public:
    static EntryOptionCache &instance();
    static QString key(const QString &storeId, const QString &userId);

    std::optional<json::array> categories(const QString &key) const;
    void setCategories(const QString &key, const json::array &rows);
    void removeCategories(const QString &key);
    std::optional<json::array> suppliers(const QString &key) const;
    void setSuppliers(const QString &key, const json::array &rows);
    void clearForTesting();

private:
    QHash<QString, json::array> m_categories;
    QHash<QString, json::array> m_suppliers;
};

// What a tolerant read found: the first non-empty list, and whether any attempt got an answer at all (an empty
// list after failures is no proof that nothing exists).
struct EntryOptionRows {
    json::array rows;
    bool anySucceeded = false;
};

class EntryOptionsLoader
{
public:
    EntryOptionsLoader() = delete;

    // Loads and applies categories, suppliers and the store name (retrying twice, 320 ms apart, while a login
    // token exists but the ids are not known yet).
    static QCoro::Task<void> bootstrap(QPointer<InventoryOperationPage> page, int attempt = 0, bool forceRefresh = false);

    // Every endpoint with every query variant (the base query, {store_id}, {user_id}, {store_id, user_id},
    // {store_id, userId}), each distinct request once; the first non-empty list wins. `owner`: the page the
    // options are for; once it is gone nothing more is asked.
    static QCoro::Task<EntryOptionRows> fetchOptionMaps(QStringList endpoints, std::vector<std::string> replyKeys,
                                                        json::object baseQuery, bool forceRefresh = false,
                                                        ApiReadOwner owner = {});
    // Category rows with the stock counts of `scope` merged in.
    static QCoro::Task<EntryOptionRows> fetchEntryCategories(bool forceRefresh, QString storeId, QString userId,
                                                             QString scope, ApiReadOwner owner = {});
    // The accessory main category's id; created when a successful read found none; "" when it cannot be had.
    static QCoro::Task<QString> ensureAccessoryMainCategory(QPointer<InventoryOperationPage> page, QString storeId);
    static QCoro::Task<void> ensureSupplierOptionsLoaded(QPointer<InventoryOperationPage> page, QString storeId = {},
                                                         QString userId = {});

    // Pure parts.
    static std::optional<double> countValue(const json::object &row);
    static QHash<QString, double> countsById(const json::array &rows);
    static json::array mergeStockCounts(const json::array &rows, const QHash<QString, double> &scopeCounts,
                                        const QHash<QString, double> &withStockCounts);
    // {id, name, notes} options: "all", "全部供应商", nameless and repeated ids dropped.
    static json::array normalizeSupplierOptions(const json::array &rows);
    // "accessory", "new" or "used" for the page's route.
    static QString customOrderScope(const InventoryOperationPage &page);
    // Runs the group pipeline over `rows` and installs the result on the page.
    static void applyCategoryOptions(InventoryOperationPage &page, const json::array &rows);
    static void applySupplierOptions(InventoryOperationPage &page, const json::array &rows);
};
