// What the product detail's controls do: the share sheet and the mini-program card it sends (customer or peer,
// with the owner's peer share token), the share payload of the product share page, the store's WeChat QR picture,
// the call to the store's phone, the owner's shop page and the back button of a detail that is the first page.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <qcoro/qcorotask.h>

class InventoryOperationPage;
class QWidget;

// What a mini-program share did: the path it built (empty when it stopped before) and the message it showed.
struct ProductMiniProgramShareResult {
    QString path;
    QString message;
};

class ProductDetailSharing
{
public:
    ProductDetailSharing() = delete;

    // "pkg-entry/product-detail/product-detail?targetUserId=..&targetProductId=..&shareType=..[&share_token=..]".
    static QString buildProductMiniProgramPath(const QString &ownerId, const QString &productId, const QString &token,
                                               const QString &shareType);
    // "/pkg-tools/shop-display/shop-display?userId=..&shopName=..[&shareType=..][&share_token=..]", every value
    // encoded (the token and the type as query values: a blank is "+").
    static QString buildShopPagePath(const QString &ownerId, const QString &storeName, const QString &shareType,
                                     const QString &token);
    // The payload the product share page reads.
    static json::object buildProductSharePayload(const InventoryOperationPage &page);

    // The token a share of `shareType` carries: the owner's peer token for a peer share of the viewer's own
    // product, else the route's token when the route was a share of that type.
    static QCoro::Task<QString> resolveProductShareToken(InventoryOperationPage *page, QString ownerId, QString shareType);
    // Starts the owner's peer token request early (the service shares it with a later share).
    static void prefetchProductPeerShareToken(InventoryOperationPage &page);

    // The share options sheet over the page: 顾客分享, and 同行分享 for the viewer's own product.
    static QWidget *showProductShareOptions(InventoryOperationPage &page);
    static QCoro::Task<ProductMiniProgramShareResult> openProductMiniProgram(InventoryOperationPage *page,
                                                                            QString requestedType);
    static QCoro::Task<void> openProductDownloadPage(InventoryOperationPage *page);
    static QCoro::Task<void> showProductWechatQr(InventoryOperationPage *page);
    // The toast it showed ("" when the dialler opened).
    static QCoro::Task<QString> callProductStorePhone(InventoryOperationPage *page);
    // The route it opened ("" when it went back or opened nothing).
    static QString openProductShopHome(InventoryOperationPage &page);
    static QString handleProductDetailBackTap(InventoryOperationPage &page);
};
