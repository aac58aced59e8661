// Loading the record of the product a mode shows (product detail, sale detail, add-sale, product edit and the
// accessory edit): the route's preview at once, then an ordered list of backend reads until one answers with
// something that can be shown, merged with what was known; cost fields removed without the cost right; the
// owner's name, avatar and store name; and, for the sale detail, the sale record and the supplier from several
// sources. One loader for every mode: the sale detail's steps are part of it, not a second copy.
#pragma once

#include "core/network/api_read_owner.h"
#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class InventoryOperationPage;
class InventoryOperationRoute;

class InventoryDetailLoader
{
public:
    InventoryDetailLoader() = delete;

    // The whole load. A newer load started meanwhile makes this one drop its result.
    static QCoro::Task<void> load(QPointer<InventoryOperationPage> page);

    // Shows a route or stored seed at once, without a request (called before the first build).
    static void applyPreviewDetail(InventoryOperationPage &page, const json::object &seed);
    // The seed of the start: the preview; in the sale detail the fresh, matching stored hand-off
    // ("sale_detail_data", removed by this read) with the preview laid over it.
    static json::object readInitialDetailSeed(InventoryOperationPage &page, const QString &productId,
                                              const json::object &preview, qint64 nowMs);
    // The public form of another user's record (peer prices only for a peer share without a denial).
    static json::object sanitizePublicDetail(const InventoryOperationRoute &route, const json::object &detail);
    // Fills the form controllers and selections from a record.
    static void syncControllersFromDetail(InventoryOperationPage &page, const json::object &detail,
                                          bool capturePriceBaseline = true);
    // The sale record id the page is about, from its route and maps.
    static QString saleRecordIdForDetail(const InventoryOperationPage &page);

    // The owner's name and avatar (/api/get-user-info.php, cached 300 s, no token). A failure changes nothing.
    static QCoro::Task<void> loadProductOwnerInfo(QPointer<InventoryOperationPage> page, QString userId);
    // The store name of a user (/api/get-store-simple.php); "我的手机店" when unknown, unless silent.
    static QCoro::Task<void> loadStoreName(QPointer<InventoryOperationPage> page, QString userId, bool silent = false);
    // The supplier of the sold product (/api/get-supplier-detail.php, cached 300 s) for `owner` (the page); {} on
    // any failure.
    static QCoro::Task<json::object> fetchSaleDetailSupplierInfo(json::object detail, json::object initialSeed,
                                                                 QString storeId, ApiReadOwner owner = {});
};
