// The route of the inventory operation page: its normalised path (which chooses the mode, by substring tests,
// never stored) and its query (the only place route arguments are read from). Pure readers, shared by the page,
// its operations and the hooks of later modes.
#pragma once

#include "core/routing/app_routes.h"
#include "core/utils/json_value.h"

#include <QString>

#include <initializer_list>
#include <optional>

// A title: a Chinese literal, or a dictionary key with its Chinese fallback.
struct InventoryPageTitle {
    QString text;
    QString key;
};

class InventoryOperationRoute
{
public:
    InventoryOperationRoute() = default;
    InventoryOperationRoute(QString path, RouteQuery query);

    const QString &path() const { return m_path; }
    const RouteQuery &query() const { return m_query; }

    // ---- modes -------------------------------------------------------------------------------------------
    bool isEntrySelect() const;
    bool isAddSale() const;
    bool isSaleDetailPage() const;
    bool isSaleSuccess() const;
    bool isNewPhoneDetail() const;
    bool isProductEdit() const;
    bool isProductDetailPage() const;
    bool isDetailMode() const;
    bool isAccessoryEntry() const;
    bool isBatchEntry() const;
    // The accessory route naming an accessory: the first present of `id`, `productId` is non-blank.
    bool isAccessoryEdit() const;
    // The three stock-in routes.
    bool isEntryMode() const;
    // Product detail opened from the stock list (`source`, else `from`, is "inventory").
    bool isInventoryDetailMode() const;
    // Modes whose record is loaded by the detail loader.
    bool loadsDetail() const;

    // "accessory", "new" or "used" (see the stock-in forms).
    QString entryProductType(const QString &editProductType, const json::object &productRecord) const;
    // Titles: the stock-in forms' app bar, and every other mode's.
    QString entryAppBarTitle(const QString &entryProductType) const;
    InventoryPageTitle titleOf() const;

    // ---- arguments ---------------------------------------------------------------------------------------
    // The value of the first key that exists, even an empty one.
    std::optional<QString> firstPresent(std::initializer_list<const char *> keys) const;
    QString firstNonEmpty(std::initializer_list<const char *> keys) const;
    std::optional<QString> value(const char *key) const;
    // The product id of the route (`productId`, `targetProductId`, `id`, `product_id`; first present, trimmed).
    QString productId() const;
    QString saleRecordId() const;
    // The first non-empty JSON map of `preview`, `productPreview`, `productData`, `detail`, `item`, `record`.
    json::object readRoutePreviewDetail() const;
    // "peer", "customer" or "".
    QString normalizedShareType() const;
    // The route's share token; "" when blank, "null" or longer than 512 characters.
    QString routeShareToken() const;
    // The route token when `shareType` is the route's own share type; "" otherwise.
    QString shareTokenForRouteType(const QString &shareType) const;
    bool namesTargetProduct() const;

private:
    bool contains(const char *word) const;

    QString m_path;
    RouteQuery m_query;
};
