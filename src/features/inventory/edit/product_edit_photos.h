// The photo section of the product edit screen, behind a narrow seam: the screen hands the section the photos it
// shows (address and whether it is the main one) and the save reads back the photos to send and whether they
// were changed. The grid that adds, deletes and reorders photos plugs in through setProductEditPhotoGrid; until
// one is set the screen shows the photos read-only.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class InventoryOperationPage;
class InventoryOperationState;
class QWidget;

struct ProductEditPhoto {
    QString url;
    bool isMain = false;
};

// What the save sends: the photos (at most 6, the first the main one) and whether the user changed them.
struct ProductEditPhotoSet {
    QList<ProductEditPhoto> photos;
    bool modified = false;

    QStringList urls() const;
};

// The photos the screen shows: the edited list once a detail load took the product's photos over, else the
// product's own pictures.
QList<ProductEditPhoto> productEditShownPhotos(const InventoryOperationState &s);
ProductEditPhotoSet productEditPhotosForSave(const InventoryOperationState &s);

using ProductEditPhotoGrid =
    std::function<QWidget *(InventoryOperationPage &page, const QList<ProductEditPhoto> &photos, QWidget *parent)>;
void setProductEditPhotoGrid(ProductEditPhotoGrid grid);
// The plugged grid, else a read-only row of the photos.
QWidget *buildProductEditPhotoGrid(InventoryOperationPage &page, QWidget *parent);
