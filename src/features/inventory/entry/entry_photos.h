// The photos of the stock-in forms (the entry list) and of the product edit screen (the edit list): picking,
// uploading with at most three uploads of one pick at a time, upload records (uploading or failed) with retry and
// delete, reordering, the limit of six, and the failure texts, all kept in the page's state.
//
// Entry list: `entryImages` (uploaded addresses, index 0 the main photo) and `uploadingEntryImages`. Photos of one
// pick end in pick order however their uploads finish (each record remembers its slot).
// Edit list: `editImages` and `uploadingEditImages`. Until a detail load has taken the product's own photos over
// (`editImagesReady`), every change of the edit list is refused: a photo added before the record arrived would
// otherwise mark the list changed, and the save would send that one photo alone, deleting the product's others.
//
// An upload whose record was deleted meanwhile is dropped when it ends; a retry finds its record again by id and
// does nothing when it is gone. Pictures are picked through an AppImagePicker (the file dialog one by default).
#pragma once

#include "core/images/upload_image_pipeline.h"
#include "core/utils/json_value.h"

#include <QPointer>
#include <QPointF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class InventoryOperationPage;
class InventoryOperationState;

// The edit grid's geometry for the drop rule.
struct ProductEditImageGridLayout {
    double tileSize = 0;
    double spacing = 8;
    int rowCount = 1;
    int itemCount = 0;

    // Tile size (width - 16) / 3, at least 80, at most the width; rows for `photoCount` photos, 1..999.
    static ProductEditImageGridLayout forWidth(double width, int photoCount);
    // The photo under a point of the grid (a cell widened by half the spacing each side); -1 with no photos.
    int targetIndexFor(QPointF offset) const;
};

class EntryPhotos
{
public:
    EntryPhotos() = delete;

    enum class List { entry, edit };
    static constexpr int limit = 6;

    // Photos plus upload records of the list.
    static int occupied(const InventoryOperationState &s, List list);
    // The edit list holds the product's own photos, so it may change.
    static bool editPhotosTakenOver(const InventoryOperationState &s);
    // "已选择 4/6 张，上传中 1 张" (entry) or "已上传 4/6 张（上传中 1 张）" (edit), in the page's language.
    static QString countLine(const InventoryOperationPage &page, List list);

    static QCoro::Task<void> addImages(QPointer<InventoryOperationPage> page, List list);
    static QCoro::Task<void> uploadImage(QPointer<InventoryOperationPage> page, List list, AppPickedImage picked);
    static QCoro::Task<void> retryUpload(QPointer<InventoryOperationPage> page, List list, int index);
    static void deleteImage(InventoryOperationPage &page, List list, int index);
    static void deleteUpload(InventoryOperationPage &page, List list, int index);

    // Entry drag: the dragged photo takes the target's place; false when nothing moved.
    static bool reorderEntryImage(InventoryOperationPage &page, const QString &dragged, const QString &target);
    // Edit grid: the tapped photo becomes the main one.
    static void moveEditImageToPrimary(InventoryOperationPage &page, int index);
    static bool moveEditImageToTarget(InventoryOperationPage &page, const QString &url, int target);

    // One picked file uploaded: its display address, or none (the failure is in the inline message).
    static QCoro::Task<std::optional<QString>> uploadSingleImageFile(QPointer<InventoryOperationPage> page, QString name,
                                                                     QString path, AppImageSourceType source);
    // The batch form's one photo: no limit, no record.
    static QCoro::Task<std::optional<QString>> pickAndUploadSingleImage(QPointer<InventoryOperationPage> page);

    // Tests: the picker every page uses instead of the file dialog (null restores it).
    static void setPickerForTesting(std::shared_ptr<AppImagePicker> picker);

private:
    static QCoro::Task<QList<AppPickedImage>> pickImages(QPointer<InventoryOperationPage> page, int count);
    static void placeUploaded(InventoryOperationState &s, List list, const QString &recordId, const QString &url);
    // Uploads the file of the record `recordId` and settles that record, found again by its id: the list may
    // have changed while the upload ran.
    static QCoro::Task<void> uploadRecord(QPointer<InventoryOperationPage> page, List list, QString recordId,
                                          QString name, QString path, AppImageSourceType source);
};
