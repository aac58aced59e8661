/*
 * Turns picked image files into uploaded addresses and keeps the two photo lists and their upload
 * records in step. A new photo goes through addImages, uploadImage and uploadRecord: a record
 * takes a place in the list first, then the file is sent, and the record is finally replaced by an
 * address or marked failed. A retry enters the same path at uploadRecord with its existing record.
 * State shared by all steps lives in the page's InventoryOperationState and is changed inside its
 * update calls. Since a coroutine may outlive the page and the lists may change while it waits,
 * page pointers are tested again and records are looked up by id after each upload.
 */
#include "features/inventory/entry/entry_photos.h"

#include "core/images/app_image_url.h"
#include "core/images/file_dialog_image_picker.h"
#include "core/network/image_upload_client.h"
#include "core/scope/app_scope.h"
#include "core/utils/async_concurrency.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/entry/entry_forms.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
namespace entry_photos {

// Returned by reference so that the test setter can assign through it; a null pointer here makes
// pickImages build the file dialog picker.
std::shared_ptr<AppImagePicker> &pickerOverride()
{
    static std::shared_ptr<AppImagePicker> picker;
    return picker;
}

json::array &records(InventoryOperationState &s, EntryPhotos::List list)
{
    return list == EntryPhotos::List::entry ? s.uploadingEntryImages : s.uploadingEditImages;
}

const json::array &records(const InventoryOperationState &s, EntryPhotos::List list)
{
    return list == EntryPhotos::List::entry ? s.uploadingEntryImages : s.uploadingEditImages;
}

QStringList &images(InventoryOperationState &s, EntryPhotos::List list)
{
    return list == EntryPhotos::List::entry ? s.entryImages : s.editImages;
}

QString recordId(const json::value &record)
{
    return valueText(member(record, "id"));
}

// Positions shift whenever an upload ends or a tile is deleted, so code that resumes after a wait
// searches by id instead of keeping an index. Returns -1 when the record is gone.
int indexOfRecord(const json::array &list, const QString &id)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (recordId(list[i]) == id)
            return int(i);
    return -1;
}

QString newRecordId(const json::array &list, const QString &name)
{
    // With a clock reading of 5000 ms, "a.jpg" gets "5000000_a.jpg"; a second "a.jpg" in the same
    // millisecond gets "5000000_2_a.jpg".
    QString id = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'_' + name;
    // Two files of one name picked in the same instant still get records of their own.
    for (int n = 2; indexOfRecord(list, id) >= 0; ++n)
        id = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) + u'_' + QString::number(n) + u'_' + name;
    return id;
}

// Takes the guarded pointer because callers report failures after a wait, when the page may
// already be destroyed; the text is then dropped.
void setMessage(QPointer<InventoryOperationPage> page, const QString &text)
{
    if (page)
        page->state().update([&] { page->state().inlineMessage = text; });
}

// Must run inside a state update, as uploadRecord does. The failed record stays in the list, so it
// still counts toward the limit and keeps its slot until it is retried or deleted.
void markFailed(InventoryOperationState &s, EntryPhotos::List list, const QString &id)
{
    json::array &uploads = records(s, list);
    const int index = indexOfRecord(uploads, id);
    if (index >= 0)
        uploads[std::size_t(index)].as_object()["status"] = "failed";
}

} // namespace entry_photos
} // namespace

ProductEditImageGridLayout ProductEditImageGridLayout::forWidth(double width, int photoCount)
{
    ProductEditImageGridLayout layout;
    // A width of 320 gives (320 - 16) / 3, about 101.3; 200 gives 61.3, raised to 80; 60 is raised
    // to 80 and then cut to 60, so a tile never exceeds the grid.
    layout.tileSize = std::min(std::max((width - 16) / 3, 80.0), width);
    // Integer division rounds up to full rows of three: 4 photos give (4 + 2) / 3 = 2 rows, and 0
    // photos still give 1.
    layout.rowCount = std::clamp((photoCount + 2) / 3, 1, 999);
    layout.itemCount = photoCount;
    return layout;
}

int ProductEditImageGridLayout::targetIndexFor(QPointF offset) const
{
    if (itemCount < 1)
        return -1;
    const double half = tileSize / 2;
    const double step = tileSize + spacing;
    // With a tile of 100 and spacing 8, half is 50 and the step 108, so column 0 reaches to x =
    // 104, the middle of the gap, where (104 - 50) / 108 = 0.5 rounds up to column 1. Points
    // outside the grid are clamped to its nearest column or row.
    const int column = std::clamp(int(std::round((offset.x() - half) / step)), 0, 2);
    const int row = std::clamp(int(std::round((offset.y() - half) / step)), 0, std::max(rowCount - 1, 0));
    // The last row may be partly filled: with 4 photos, row 1 column 2 is cell 5 and is clamped to
    // index 3, the last photo.
    return std::clamp(row * 3 + column, 0, itemCount - 1);
}

// Failed records count as well as running ones. A successful upload swaps one record for one
// photo, so the total stays the same and later picks still get increasing slots.
int EntryPhotos::occupied(const InventoryOperationState &s, List list)
{
    const QStringList &photos = list == List::entry ? s.entryImages : s.editImages;
    return int(photos.size() + entry_photos::records(s, list).size());
}

bool EntryPhotos::editPhotosTakenOver(const InventoryOperationState &s)
{
    return s.editImagesReady;
}

// The two lists count differently: with 3 photos and 1 record the entry line says 4/6, as records
// are included, while the edit line says 3/6, finished photos only.
QString EntryPhotos::countLine(const InventoryOperationPage &page, List list)
{
    const InventoryOperationState &s = page.state();
    const int uploads = int(entry_photos::records(s, list).size());
    if (list == List::entry) {
        const I18nParams counts{{u"count"_s, QString::number(occupied(s, list))}, {u"limit"_s, QString::number(limit)},
                                {u"uploads"_s, QString::number(uploads)}};
        return uploads > 0 ? AppScope::t(&page, u"sentence.photosChosenUploading"_s, u"已选择 {count}/{limit} 张，上传中 {uploads} 张"_s, counts)
                           : AppScope::t(&page, u"sentence.photosChosenOf"_s, u"已选择 {count}/{limit} 张"_s, counts);
    }
    const I18nParams counts{{u"count"_s, QString::number(s.editImages.size())}, {u"limit"_s, QString::number(limit)},
                            {u"uploads"_s, QString::number(uploads)}};
    return uploads > 0 ? AppScope::t(&page, u"sentence.photosUploadedUploading"_s, u"已上传 {count}/{limit} 张（上传中 {uploads} 张）"_s, counts)
                       : AppScope::t(&page, u"sentence.photosUploadedOf"_s, u"已上传 {count}/{limit} 张"_s, counts);
}

void EntryPhotos::setPickerForTesting(std::shared_ptr<AppImagePicker> picker)
{
    entry_photos::pickerOverride() = std::move(picker);
}

// An empty list stands for both a cancelled pick and a failed one; only the failure leaves an
// inline message, so callers just stop on empty.
QCoro::Task<QList<AppPickedImage>> EntryPhotos::pickImages(QPointer<InventoryOperationPage> page, int count)
{
    // The local shared pointer keeps the picker alive while the pick is suspended, even if the
    // override is replaced meanwhile.
    std::shared_ptr<AppImagePicker> picker = entry_photos::pickerOverride();
    if (!picker)
        picker = std::make_shared<FileDialogImagePicker>(page.data());
    QList<AppPickedImage> picked;
    std::exception_ptr failure;
    try {
        if (count == 1) {
            auto single = AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery);
            const std::optional<AppPickedImage> one = co_await std::move(single);
            if (one)
                picked.append(*one);
        } else {
            auto several = AppImageUploadPipeline::pickMultiImages(picker, count);
            picked = co_await std::move(several);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        entry_photos::setMessage(page, userFacingActionErrorMessage(failure, u"获取图片"_s));
        co_return QList<AppPickedImage>();
    }
    co_return picked;
}

QCoro::Task<void> EntryPhotos::addImages(QPointer<InventoryOperationPage> page, List list)
{
    if (!page)
        co_return;
    // Refused before the picker opens, so the user is not asked to choose photos that uploadImage
    // would then turn away.
    if (list == List::edit && !editPhotosTakenOver(page->state()))
        co_return;
    // Failed records also use up room: 3 photos and 1 failed record leave 2 to pick.
    const int room = limit - occupied(page->state(), list);
    if (room <= 0) {
        entry_photos::setMessage(page, u"最多上传6张图片"_s);
        co_return;
    }
    auto picking = pickImages(page, room);
    const QList<AppPickedImage> picked = co_await std::move(picking);
    // The page can be closed while the picker is open, so it is tested again before any upload
    // starts.
    if (picked.isEmpty() || !page)
        co_return;
    std::function<QCoro::Task<int>(const AppPickedImage &, int)> task = [page, list](const AppPickedImage &image, int) {
        // The inner coroutine captures nothing and receives its values as parameters, which are
        // copied into its frame. Captures would belong to the closure object, a temporary that is
        // gone once the coroutine suspends, and `image` is only a reference.
        return [](QPointer<InventoryOperationPage> p, List l, AppPickedImage i) -> QCoro::Task<int> {
            co_await uploadImage(p, l, std::move(i));
            co_return 0;
        }(page, list, image);
    };
    co_await runWithConcurrency<AppPickedImage, int>(picked, std::move(task));
}

// Swaps the record for its address; to be called inside a state update.
void EntryPhotos::placeUploaded(InventoryOperationState &s, List list, const QString &recordId, const QString &url)
{
    json::array &uploads = entry_photos::records(s, list);
    const int index = entry_photos::indexOfRecord(uploads, recordId);
    if (index < 0)
        return; // its tile was deleted while it uploaded: the photo is not wanted any more
    // Edit photos are appended as their uploads finish, so their order may differ from the pick
    // order.
    if (list == List::edit) {
        uploads.erase(uploads.begin() + index);
        s.editImages.append(url);
        s.editImagesReady = true;
        s.editImagesModified = true;
        return;
    }
    const json::value *slotValue = member(uploads[std::size_t(index)], "slotIndex");
    const int slot = slotValue ? intOfNumber(*slotValue).value_or(0) : 0;
    // `slotValue` points into this array and is invalid after the erase, which is why the slot
    // number is read out first.
    uploads.erase(uploads.begin() + index);
    // Counts the records still waiting for an earlier slot; their photos are not in the list yet,
    // so this one must move forward by that many places.
    int before = 0;
    for (const json::value &record : uploads) {
        const json::value *other = member(record, "slotIndex");
        if (other && other->is_number() && other->to_number<double>() < slot)
            ++before;
    }
    // Slots 0, 1, 2 finishing in the order 2, 0, 1: slot 2 has two before it and goes to 0; slot 0
    // goes to 0, ahead of it; slot 1 goes to 1, between them. The clamp covers photos deleted
    // meanwhile: slot 3 with one photo left is inserted at 1.
    const int at = std::clamp(slot - before, 0, int(s.entryImages.size()));
    s.entryImages.insert(at, url);
}

QCoro::Task<void> EntryPhotos::uploadImage(QPointer<InventoryOperationPage> page, List list, AppPickedImage picked)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    if (list == List::edit && !editPhotosTakenOver(s))
        co_return;
    // Checked again for each photo, because the room found in addImages may have been used up
    // while the picker was open or earlier uploads ran. Nothing suspends between this check and
    // adding the record, so the count cannot go stale.
    if (occupied(s, list) >= limit) {
        entry_photos::setMessage(page, u"最多上传6张图片"_s);
        co_return;
    }
    const QString name = picked.file.name;
    const QString id = entry_photos::newRecordId(entry_photos::records(s, list), name);
    s.update([&] {
        json::object record;
        record["id"] = toJsonString(id);
        record["path"] = toJsonString(picked.file.path);
        record["status"] = "uploading";
        record["name"] = toJsonString(name);
        record["sourceType"] = toJsonString(appImageSourceTypeChannelWord(picked.sourceType));
        // The slot is taken before the record is added, so it equals the photo's future index: 2
        // photos and 1 record give slot 3.
        if (list == List::entry)
            record["slotIndex"] = occupied(s, list);
        else
            s.editImagesReady = true;
        entry_photos::records(s, list).emplace_back(std::move(record));
    });
    auto uploading = uploadRecord(page, list, id, name, picked.file.path, picked.sourceType);
    co_await std::move(uploading);
}

// There is no limit check, since the record already occupies its place. It also keeps its
// slotIndex, so a retried entry photo lands where it was first meant to go.
QCoro::Task<void> EntryPhotos::retryUpload(QPointer<InventoryOperationPage> page, List list, int index)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    if (list == List::edit && !editPhotosTakenOver(s))
        co_return;
    json::array &uploads = entry_photos::records(s, list);
    if (index < 0 || index >= int(uploads.size()))
        co_return;
    // A copy, so the name, path and source stay available whatever happens to the array after the
    // status change.
    const json::object record = uploads[std::size_t(index)].as_object();
    const QString id = valueText(record.if_contains("id"));
    s.update([&] { uploads[std::size_t(index)].as_object()["status"] = "uploading"; });
    auto uploading = uploadRecord(page, list, id, valueText(record.if_contains("name")),
                                  valueText(record.if_contains("path")),
                                  parseAppImageSourceType(valueText(record.if_contains("sourceType"))));
    co_await std::move(uploading);
}

QCoro::Task<void> EntryPhotos::uploadRecord(QPointer<InventoryOperationPage> page, List list, QString recordId,
                                            QString name, QString path, AppImageSourceType source)
{
    auto uploading = uploadSingleImageFile(page, name, path, source);
    const std::optional<QString> url = co_await std::move(uploading);
    // With the page gone there is no list to settle, so the result is dropped.
    if (!page)
        co_return;
    InventoryOperationState &after = page->state();
    // The record's removal and the photo's insertion share one update, so the count never shows
    // the photo twice or not at all.
    after.update([&] {
        if (url)
            placeUploaded(after, list, recordId, *url);
        else
            entry_photos::markFailed(after, list, recordId);
    });
    // A failed upload leaves `entryImages` unchanged, so only a success needs the publish state
    // worked out again.
    if (url && list == List::entry)
        EntryForms::syncPublishAvailability(*page);
}

// Slots of waiting records are not renumbered here; placeUploaded clamps their position instead.
void EntryPhotos::deleteImage(InventoryOperationPage &page, List list, int index)
{
    InventoryOperationState &s = page.state();
    if (list == List::edit && !editPhotosTakenOver(s))
        return;
    QStringList &photos = entry_photos::images(s, list);
    if (index < 0 || index >= photos.size())
        return;
    s.update([&] {
        photos.removeAt(index);
        if (list == List::edit)
            s.editImagesModified = true;
    });
    if (list == List::entry)
        EntryForms::syncPublishAvailability(page);
}

// Does not stop a running upload. Removing the record is enough, because placeUploaded and
// markFailed do nothing when its id is no longer found.
void EntryPhotos::deleteUpload(InventoryOperationPage &page, List list, int index)
{
    InventoryOperationState &s = page.state();
    json::array &uploads = entry_photos::records(s, list);
    if (index < 0 || index >= int(uploads.size()))
        return;
    s.update([&] { uploads.erase(uploads.begin() + index); });
}

bool EntryPhotos::reorderEntryImage(InventoryOperationPage &page, const QString &dragged, const QString &target)
{
    InventoryOperationState &s = page.state();
    if (dragged.isEmpty() || target.isEmpty() || dragged == target)
        return false;
    const int from = int(s.entryImages.indexOf(dragged));
    const int to = int(s.entryImages.indexOf(target));
    if (from < 0 || to < 0)
        return false;
    // The photos in between shift by one: in A B C D, dropping A on C gives B C A D, and dropping
    // D on B gives A D B C.
    s.update([&] { s.entryImages.move(from, to); });
    return true;
}

void EntryPhotos::moveEditImageToPrimary(InventoryOperationPage &page, int index)
{
    InventoryOperationState &s = page.state();
    // Index 0 is refused too: that photo is already the main one, and moving it would mark the
    // list modified without a change.
    if (!editPhotosTakenOver(s) || index < 1 || index >= s.editImages.size())
        return;
    s.update([&] {
        s.editImages.move(index, 0);
        s.editImagesModified = true;
    });
}

// Expects a target index such as targetIndexFor returns; its -1 for an empty grid is refused here.
// Dropping a photo on its own place returns false and leaves the modified flag alone.
bool EntryPhotos::moveEditImageToTarget(InventoryOperationPage &page, const QString &url, int target)
{
    InventoryOperationState &s = page.state();
    if (!editPhotosTakenOver(s))
        return false;
    const int from = int(s.editImages.indexOf(url));
    if (from < 0 || target < 0 || target >= s.editImages.size() || from == target)
        return false;
    s.update([&] {
        s.editImages.move(from, target);
        s.editImagesModified = true;
    });
    return true;
}

// Touches no list or record, so it serves both the recorded uploads and the single pick. The page
// is used only for messages, and the upload runs on to its end if the page closes.
QCoro::Task<std::optional<QString>> EntryPhotos::uploadSingleImageFile(QPointer<InventoryOperationPage> page, QString name,
                                                                       QString path, AppImageSourceType source)
{
    const QString userId = InventoryIdentity::resolveUserId();
    const QString storeId = InventoryIdentity::storeIdForUser(userId);
    if (userId.isEmpty() || storeId.isEmpty()) {
        entry_photos::setMessage(page, u"登录信息失效，请重新登录后再试"_s);
        co_return std::nullopt;
    }
    std::exception_ptr failure;
    std::optional<AppImageUploadResult> result;
    try {
        auto preparing = AppImageUploadPipeline::preparePath(name, path, source);
        const PreparedUploadImage prepared = co_await std::move(preparing);
        json::object fields;
        fields["store_id"] = toJsonString(storeId);
        fields["type"] = "product";
        auto uploading = AppImageUploadClient::upload(prepared, fields);
        result = co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        entry_photos::setMessage(page, userFacingActionErrorMessage(failure, u"图片上传"_s));
        co_return std::nullopt;
    }
    // An upload can fail in two ways: by an exception, handled above, or by a completed answer
    // that reports no success, whose message is shown here. `result` holds a value at this point
    // because no exception was caught.
    if (!result->isSuccess()) {
        entry_photos::setMessage(page, sanitizeUserFacingMessage(result->message(), u"图片上传失败，请稍后重试"_s));
        co_return std::nullopt;
    }
    // The address is looked for in order: `url` in the data, then `wechat_permanent_url`, then
    // `url` at the top of the payload.
    const QString address = firstNonEmptyText(
        {valueText(result->data().if_contains("url")), valueText(result->data().if_contains("wechat_permanent_url")),
         valueText(result->payload().if_contains("url"))}, EmptyTexts::blankOrNull);
    const QString url = AppImageUrl::resolveMediaUrl(address);
    // An answer without a usable address counts as a failure, so the record is marked failed and
    // never becomes an empty photo.
    if (url.isEmpty()) {
        entry_photos::setMessage(page, u"服务器未返回图片地址，请重试"_s);
        co_return std::nullopt;
    }
    co_return url;
}

// The caller receives the address and stores it itself. None is returned when the pick was
// cancelled or failed, the page closed during it, or the upload failed.
QCoro::Task<std::optional<QString>> EntryPhotos::pickAndUploadSingleImage(QPointer<InventoryOperationPage> page)
{
    auto picking = pickImages(page, 1);
    const QList<AppPickedImage> picked = co_await std::move(picking);
    if (picked.isEmpty() || !page)
        co_return std::nullopt;
    auto uploading = uploadSingleImageFile(page, picked.first().file.name, picked.first().file.path,
                                           picked.first().sourceType);
    co_return co_await std::move(uploading);
}
