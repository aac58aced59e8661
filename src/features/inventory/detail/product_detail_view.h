// The product detail mode: a gallery, the name and prices, the specification badges, the inventory card (from the
// stock list) or the store card (the shop-facing display), the product's pictures, and the display's five actions.
// It also holds the page's picture rules: each picture is drawn from the disk cache under its own key, a large
// picture shows a smaller remembered copy while it loads, and a picture that fails drops out for the page's life.
#pragma once

#include "core/images/app_image_url.h"
#include "core/widgets/app_network_image.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class InventoryOperationPage;
class QWidget;

struct StableProductImageOptions {
    QColor background = Qt::white;
    AppImageFit fit = AppImageFit::cover;
    AppQiniuImageVariant variant = AppQiniuImageVariant::thumb;
    std::optional<qreal> borderRadius;
    std::optional<int> cacheWidth;
    std::optional<int> cacheHeight;
    QString fallbackText = QStringLiteral("暂无图片");
};

class ProductDetailView
{
public:
    ProductDetailView() = delete;

    static QWidget *build(InventoryOperationPage &page);

    // A product picture: the fallback for an empty or failed address; a failure marks the address failed.
    static QWidget *buildStableProductImage(InventoryOperationPage &page, const QString &url,
                                            const StableProductImageOptions &options, QWidget *parent);
    // "<variant style>|<resolved address>".
    static QString productImageCacheKey(const QString &url, AppQiniuImageVariant variant);
    // The local file of a smaller copy already cached (shopCard, inventoryCard, medium, thumb, in this order),
    // other than the large display address itself; "" when none.
    static QString rememberedProductDetailPreviewPath(const QString &url, const QString &largeDisplayUrl);
    // The peer-price line is shown: own product always; another's only for a peer share, then by the record's
    // explicit permission, else by the route's share token.
    static bool canViewProductDetailPeerPrice(const InventoryOperationPage &page);
};
