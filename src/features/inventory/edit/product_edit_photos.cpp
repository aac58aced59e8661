/*
 * Supplies the photos of the edit screen and of its save. Both start from productEditShownPhotos,
 * so what the user sees and what is sent share one source, one limit and one rule for the main
 * photo. The widget comes from a grid function held in a static slot, or from a plain row while
 * that slot is empty.
 */
#include "features/inventory/edit/product_edit_photos.h"

#include "core/widgets/app_network_image.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QHBoxLayout>

namespace {
namespace product_edit_photos {

ProductEditPhotoGrid &plugged()
{
    // A function-local static, returned by reference so that setProductEditPhotoGrid can replace
    // the stored function in place.
    static ProductEditPhotoGrid grid;
    return grid;
}

QList<ProductEditPhoto> asPhotos(const QStringList &urls)
{
    QList<ProductEditPhoto> photos;
    // isMain is read before the append, so the first address gets true and later ones false; an
    // empty list gives no main photo.
    for (const QString &url : urls)
        photos.append({url, photos.isEmpty()});
    return photos;
}

} // namespace product_edit_photos
} // namespace

QStringList ProductEditPhotoSet::urls() const
{
    QStringList list;
    for (const ProductEditPhoto &photo : photos)
        list << photo.url;
    return list;
}

QList<ProductEditPhoto> productEditShownPhotos(const InventoryOperationState &s)
{
    const QStringList urls = s.editImagesReady ? s.editImages
                                               : inventory_operation::detailImages(s.productDetail, s.failedImageUrls);
    return product_edit_photos::asPhotos(inventory_operation::limitProductImages(urls));
}

ProductEditPhotoSet productEditPhotosForSave(const InventoryOperationState &s)
{
    return {productEditShownPhotos(s), s.editImagesModified};
}

void setProductEditPhotoGrid(ProductEditPhotoGrid grid)
{
    product_edit_photos::plugged() = std::move(grid);
}

QWidget *buildProductEditPhotoGrid(InventoryOperationPage &page, QWidget *parent)
{
    const QList<ProductEditPhoto> photos = productEditShownPhotos(page.state());
    // An empty std::function tests false, which selects the read-only row below.
    if (const ProductEditPhotoGrid &grid = product_edit_photos::plugged())
        return grid(page, photos, parent);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("productEditPhotos"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const ProductEditPhoto &photo : photos) {
        auto *image = new AppNetworkImage(photo.url, {}, row);
        image->setFixedSize(72, 72);
        layout->addWidget(image);
    }
    layout->addStretch(1);
    return row;
}
