/*
 * Collects phones of one category into a pending list and sends them to the server one request per
 * phone. addItem turns the form into a JSON item, the image methods attach pictures to items and
 * remember one per colour in batchColorImages, and submit passes each item through requestBody.
 * Phones that were stored leave the list; the others stay, with the reason of their failure where
 * there is one. Everything works on the page's shared InventoryOperationState, so code that
 * resumes after an await checks the page pointer again before touching it.
 */
#include "features/inventory/entry/entry_batch.h"

#include "core/localization/composed_sentence.h"
#include "core/auth/staff_permission.h"
#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/routing/entry_success_navigation.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_attribute_pairs.h"
#include "features/inventory/entry/entry_photos.h"
#include "features/inventory/entry/entry_submission.h"
#include "features/inventory/entry/entry_submit_rules.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QRegularExpression>

#include <cmath>
#include <map>

namespace {
namespace entry_batch {

// The reason a phone's failure shows when the reply named none.
QString fallbackReason()
{
    return QStringLiteral("入库失败，请稍后重试");
}

// A text of the client's own (its fallback, or a sentence it composed) reads in the user's language inside a
// larger sentence; anything else is the backend's and stays as it came.
bool isClientSentence(const QString &text)
{
    return text == fallbackReason() || composedSentence(text).has_value();
}

// Makes every run of blanks one space before trimming, so "  Deep   Blue " becomes "Deep Blue".
QString collapsed(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
    return QString(text).replace(blanks, QStringLiteral(" ")).trimmed();
}

// The typed value of the first row whose canonical key is `fieldKey`; none when no row has that key.
std::optional<QString> specValueByFieldKey(InventoryOperationState &s, const QString &fieldKey)
{
    for (const json::value &row : s.specRows) {
        if (productSpecificationFieldKey(row) == fieldKey)
            return s.specControllerFor(memberText(row.as_object(), "id").trimmed())->trimmed();
    }
    // None means that no row has the key; a row that exists but is blank returns an empty string
    // instead. Callers that use value_or take their fallback only in the first case.
    return std::nullopt;
}

// Finds the field that specValueByFieldKey would read, so that addItem can empty the same one; the
// fallback is the form's own field when no row has the key.
InventoryTextValue *controllerOfField(InventoryOperationState &s, const QString &fieldKey, InventoryTextValue *fallback)
{
    for (const json::value &row : s.specRows) {
        if (productSpecificationFieldKey(row) == fieldKey)
            return s.specControllerFor(memberText(row.as_object(), "id").trimmed());
    }
    return fallback;
}

std::optional<double> priceNumber(const QString &text)
{
    return inventory_operation::parseDoubleText(text);
}

// Gives JSON null for text that is no number and for zero or less, which requestBody then leaves
// out of the request: "2999" gives 2999, "0" gives null.
json::value positivePrice(const QString &text)
{
    const std::optional<double> value = priceNumber(text);
    return value && *value > 0 ? json::value(*value) : json::value(nullptr);
}

// Holds the one replacement uploader in a function-local static, so setting it affects every page
// until it is set again. While it is unset it tests as false and pickAndUpload takes the normal
// road.
EntryBatch::ImageUploader &uploaderOverride()
{
    static EntryBatch::ImageUploader uploader;
    return uploader;
}

// One photo picked and uploaded through the forms' one upload road (store, type "product", the resolved address,
// the login check, failures in the inline message).
QCoro::Task<std::optional<QString>> pickAndUpload(QPointer<InventoryOperationPage> page)
{
    if (const EntryBatch::ImageUploader &uploader = uploaderOverride()) {
        auto upload = uploader(page);
        co_return co_await std::move(upload);
    }
    auto upload = EntryPhotos::pickAndUploadSingleImage(page);
    co_return co_await std::move(upload);
}

} // namespace entry_batch
} // namespace

void EntryBatch::setImageUploaderForTesting(ImageUploader uploader)
{
    entry_batch::uploaderOverride() = std::move(uploader);
}

// Leaves out the model, brand and product name rows because requestBody fills those from the
// chosen category instead of from typed attributes. The rest keep the order sortedCategorySpecs
// gives them.
json::array EntryBatch::visibleSpecs(const InventoryOperationState &s)
{
    json::array visible;
    for (const json::value &row : EntrySpecRows::sortedCategorySpecs(s.specRows)) {
        const QString key = productSpecificationFieldKey(row);
        if (key == QLatin1String("model") || key == QLatin1String("brand") || key == QLatin1String("product_name"))
            continue;
        visible.push_back(row);
    }
    return visible;
}

// A configured colour row wins over the form's own colour field even when the row is blank; the
// field counts only when the category has no such row. storageValue follows the same rule.
QString EntryBatch::colorValue(InventoryOperationState &s)
{
    return entry_batch::specValueByFieldKey(s, QStringLiteral("color")).value_or(s.color->trimmed()).trimmed();
}

QString EntryBatch::storageValue(InventoryOperationState &s)
{
    return entry_batch::specValueByFieldKey(s, QStringLiteral("storage")).value_or(s.storage->trimmed()).trimmed();
}

bool EntryBatch::canAddItem(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    // Until the category's rows have loaded, the required ones cannot be checked, so nothing may
    // be added.
    if (s.specsLoading || !s.specsLoaded || s.specsLoadFailed)
        return false;
    if (s.selectedCategoryId.trimmed().isEmpty() || !EntrySpecRows::requiredSpecsFilled(page))
        return false;
    // A cost above zero is demanded only from users who may see costs. For the others a blank cost
    // does not hold the phone back, and requestBody turns that blank into 0.
    if (InventoryOperationPage::hasPermission(StaffPermissionKeys::canViewCost))
        return entry_batch::priceNumber(s.costPrice->text()).value_or(0) > 0;
    return true;
}

// Keys the typed values by the display names of their rows. Blank values are skipped, and if two
// rows share a display name the later value replaces the earlier one.
json::object EntryBatch::customSpecsPayload(InventoryOperationState &s)
{
    json::object pairs;
    for (const json::value &row : visibleSpecs(s)) {
        const QString value = s.specControllerFor(memberText(row.as_object(), "id").trimmed())->trimmed();
        if (value.isEmpty())
            continue;
        pairs[toJsonString(EntrySpecRows::displayName(row.as_object()))] = toJsonString(value);
    }
    return pairs;
}

std::optional<qint64> EntryBatch::batteryHealth(const QString &text)
{
    return inventory_operation::wholePercentText(text, inventory_operation::FractionRule::halfAwayFromZero);
}

// Tests canAddItem again itself, so a call made while the form is incomplete changes nothing.
// Everything is read into the item first, and the form is emptied only in the closing update.
void EntryBatch::addItem(InventoryOperationPage &page)
{
    if (!canAddItem(page))
        return;
    InventoryOperationState &s = page.state();
    const QString imei = s.imei->trimmed();
    // The duplicate test covers only the pending list, and only phones with an IMEI; several
    // phones without one may be pending together.
    if (!imei.isEmpty()) {
        for (const json::value &pending : s.pendingBatchItems) {
            if (valueText(pending.as_object().if_contains("imei")) == imei) {
                s.update([&] { s.inlineMessage = QStringLiteral("待入库列表里已经存在相同串码"); });
                return;
            }
        }
    }
    const QString color = entry_batch::collapsed(colorValue(s));
    const QString storage = entry_batch::collapsed(storageValue(s));
    const QString cost = s.costPrice->trimmed();
    const QString peer = s.peerPrice->trimmed();
    const QString retail = s.retailPrice->trimmed();
    // A missing battery row is read as empty text. A battery value that cannot be worked out is
    // stored as JSON null, not as 0, so it stays distinct from a real reading.
    const std::optional<qint64> battery =
        batteryHealth(entry_batch::specValueByFieldKey(s, QStringLiteral("battery")).value_or(QString()));
    // A picture chosen for this phone comes first; otherwise the one remembered for its colour is
    // used. With a blue phone's picture already known, the next blue phone gets it without another
    // upload.
    QString image = s.currentBatchImageUrl.trimmed();
    if (image.isEmpty())
        image = s.batchColorImages.value(color).trimmed();
    const json::object specs = customSpecsPayload(s);
    // Repeats the same pairs as an ordered list of name and value objects. requestBody reads the
    // customSpecs object, not this list.
    json::array specList;
    for (const auto &pair : specs) {
        json::object entry;
        entry["name"] = json::string(pair.key());
        entry["value"] = pair.value();
        specList.push_back(std::move(entry));
    }
    json::object item;
    item["color"] = toJsonString(color);
    item["storage"] = toJsonString(storage);
    item["condition"] = toJsonString(entry_batch::specValueByFieldKey(s, QStringLiteral("condition")).value_or(QString()));
    item["battery_health"] = battery ? json::value(*battery) : json::value(nullptr);
    item["imei"] = toJsonString(imei);
    item["cost_price"] = toJsonString(cost);
    // Blank peer and retail prices take the cost text: cost "3000" with a blank peer price stores
    // transfer_price "3000", which requestBody sends as wholesale_price 3000.
    item["transfer_price"] = toJsonString(peer.isEmpty() ? cost : peer);
    item["retail_price"] = toJsonString(retail.isEmpty() ? cost : retail);
    item["remark"] = toJsonString(s.remark->trimmed());
    item["image"] = toJsonString(image);
    item["customSpecs"] = specs;
    item["customSpecsList"] = std::move(specList);

    // Called while the fields still hold this phone's values, since the update below empties them.
    EntrySuggestions::saveCurrent(page);
    InventoryTextValue *colorField = entry_batch::controllerOfField(s, QStringLiteral("color"), s.color);
    InventoryTextValue *storageField = entry_batch::controllerOfField(s, QStringLiteral("storage"), s.storage);
    s.update([&] {
        s.pendingBatchItems.push_back(std::move(item));
        if (!color.isEmpty() && !image.isEmpty())
            s.batchColorImages.insert(color, image);
        // Only what belongs to a single phone is emptied. The other attribute rows keep their
        // text, so the next phone of the same kind needs less typing.
        for (InventoryTextValue *field : {colorField, storageField, s.imei, s.costPrice, s.peerPrice, s.retailPrice, s.remark})
            field->setText(QString());
        s.currentBatchImageUrl.clear();
        s.manualSpecIds.clear();
        s.inlineMessage.clear();
    });
}

QCoro::Task<void> EntryBatch::pickCurrentImage(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    const std::optional<QString> url = co_await entry_batch::pickAndUpload(page);
    // The page can be closed while the picture uploads, so its pointer is tested again before the
    // state is touched.
    if (!url || !page)
        co_return;
    InventoryOperationState &s = page->state();
    // The colour is read after the upload, so the picture is remembered under whatever colour the
    // form holds by then. Without a colour it belongs to the current phone alone.
    const QString color = colorValue(s);
    s.update([&] {
        s.currentBatchImageUrl = *url;
        if (!color.isEmpty())
            s.batchColorImages.insert(color, *url);
    });
}

void EntryBatch::deleteCurrentImage(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    s.update([&] { s.currentBatchImageUrl.clear(); });
}

// Gives a pending phone the picture already known for its colour, or uploads a new one. The index
// is trusted only up to the await, because the list may have changed by the time the upload ends.
QCoro::Task<void> EntryBatch::pickPendingImage(QPointer<InventoryOperationPage> page, int index)
{
    if (!page || index < 0 || std::size_t(index) >= page->state().pendingBatchItems.size())
        co_return;
    InventoryOperationState *s = &page->state();
    // A copy, not a reference: it is what the phone is recognized by after the upload, when the
    // list may have moved or been replaced.
    const json::object picked = s->pendingBatchItems[std::size_t(index)].as_object();
    const QString color = memberText(picked, "color").trimmed();
    const QString known = s->batchColorImages.value(color).trimmed();
    // The inserts in this class skip empty colours, so a phone without a colour normally finds
    // nothing here and goes on to the upload.
    if (!known.isEmpty()) {
        s->update([&] { s->pendingBatchItems[std::size_t(index)].as_object()["image"] = toJsonString(known); });
        co_return;
    }
    const std::optional<QString> url = co_await entry_batch::pickAndUpload(page);
    if (!url || !page)
        co_return;
    s = &page->state();
    s->update([&] {
        // Phones may have been removed or submitted while the picture was uploading: the phone is found again by
        // its content, so the picture never lands on another phone; a phone that is gone gets nothing.
        for (json::value &pending : s->pendingBatchItems) {
            json::object &item = pending.as_object();
            json::object withoutImage = item;
            // The phone's picture may itself have changed during the upload, for instance filled
            // in through another phone of its colour. Putting the earlier picture back in the copy
            // keeps such a change from hiding the match.
            withoutImage["image"] = picked.contains("image") ? picked.at("image") : json::value("");
            if (withoutImage == picked) {
                item["image"] = toJsonString(*url);
                // Stops at the first match, so of two pending phones with equal content only one
                // is given the picture by this loop.
                break;
            }
        }
        if (color.isEmpty())
            return;
        // The picture is kept for the colour even when the phone itself has gone. Pending phones
        // of that colour without a picture receive it, while those that have their own keep it.
        s->batchColorImages.insert(color, *url);
        for (json::value &pending : s->pendingBatchItems) {
            json::object &item = pending.as_object();
            if (memberText(item, "color").trimmed() == color && memberText(item, "image").trimmed().isEmpty())
                item["image"] = toJsonString(*url);
        }
    });
}

// For a phone with a colour the picture goes from every pending phone of that colour, including
// ones that had a different picture. For a phone without a colour only its own is cleared.
void EntryBatch::deletePendingImage(InventoryOperationPage &page, int index)
{
    InventoryOperationState &s = page.state();
    if (index < 0 || std::size_t(index) >= s.pendingBatchItems.size())
        return;
    s.update([&] {
        json::object &item = s.pendingBatchItems[std::size_t(index)].as_object();
        item["image"] = "";
        const QString color = memberText(item, "color").trimmed();
        if (color.isEmpty())
            return;
        // Without this the remembered picture would come back by itself on the next phone added in
        // this colour.
        s.batchColorImages.remove(color);
        for (json::value &pending : s.pendingBatchItems) {
            if (memberText(pending.as_object(), "color").trimmed() == color)
                pending.as_object()["image"] = "";
        }
    });
}

// Takes out only the phone; the picture remembered for its colour stays for later ones.
void EntryBatch::removeItem(InventoryOperationPage &page, int index)
{
    InventoryOperationState &s = page.state();
    if (index < 0 || std::size_t(index) >= s.pendingBatchItems.size())
        return;
    s.update([&] { s.pendingBatchItems.erase(s.pendingBatchItems.begin() + index); });
}

// Takes the first usable value among staff_id, id and user_id of the stored user, then the given
// userId.
QString EntryBatch::operatorId(const QString &userId)
{
    const json::object info = AppStorage::userInfo().value_or(json::object());
    QString id = firstNonEmptyText({firstNonEmptyText(info, {"staff_id"}, EmptyTexts::blankOrNull),
                                    firstNonEmptyText(info, {"id"}, EmptyTexts::blankOrNull),
                                    firstNonEmptyText(info, {"user_id"}, EmptyTexts::blankOrNull), userId},
                                   EmptyTexts::blankOrNull);
    // The prefix is 11 characters long, so "store_user_42" becomes "42". The prefix and the count
    // must change together.
    if (id.startsWith(QLatin1String("store_user_")))
        id = id.mid(11);
    return id;
}

QString EntryBatch::operatorName()
{
    const json::object info = AppStorage::userInfo().value_or(json::object());
    const QString name = firstNonEmptyText(info, {"nickname", "name", "username"}, EmptyTexts::blankOrNull);
    return name.isEmpty() ? QStringLiteral("店主") : name;
}

// Builds one phone's request in three steps: fixed keys from the item and the context, then the
// attribute pairs over them, then a copy without the null values. It reads no page state, so it
// can run after the page has closed.
json::object EntryBatch::requestBody(const json::object &item, const EntryBatchContext &context)
{
    const QString image = memberText(item, "image").trimmed();
    const auto text = [&item](std::string_view key) { return toJsonString(valueText(item.if_contains(key))); };
    const auto optionalText = [](const QString &value) {
        return value.isEmpty() ? json::value(nullptr) : json::value(toJsonString(value));
    };
    json::object body;
    body["store_id"] = toJsonString(context.storeId);
    body["category_id"] = toJsonString(context.categoryId);
    // The category path becomes the product name: "A > B > C" is sent as "A B C".
    body["name"] = toJsonString(QString(context.trail).replace(QStringLiteral(" > "), QStringLiteral(" ")).trimmed());
    body["brand"] = toJsonString(context.brand);
    body["model"] = toJsonString(context.model);
    body["color"] = text("color");
    body["storage"] = text("storage");
    body["imei"] = text("imei");
    // Unreadable or blank cost is sent as the number 0, unlike the two prices below, which are
    // left out when they are not above zero.
    body["cost_price"] = entry_batch::priceNumber(valueText(item.if_contains("cost_price"))).value_or(0);
    body["wholesale_price"] = entry_batch::positivePrice(valueText(item.if_contains("transfer_price")));
    body["retail_price"] = entry_batch::positivePrice(valueText(item.if_contains("retail_price")));
    // Each pending item stands for a single phone, so a batch of five makes five requests of
    // quantity 1.
    body["quantity"] = 1;
    body["condition"] = text("condition");
    body["condition_level"] = text("condition");
    const json::value *battery = item.if_contains("battery_health");
    body["battery_health"] = battery ? *battery : json::value(nullptr);
    body["product_type"] = "new";
    body["notes"] = text("remark");
    body["remark"] = text("remark");
    json::array photos;
    json::array images;
    if (!image.isEmpty()) {
        json::object photo;
        photo["url"] = toJsonString(image);
        photo["isMain"] = true;
        photos.push_back(std::move(photo));
        images.push_back(toJsonString(image));
    }
    body["photos"] = std::move(photos);
    body["images"] = std::move(images);
    body["supplier_id"] = optionalText(context.supplierId.trimmed());
    body["supplier_name"] = optionalText(context.supplierName.trimmed());
    body["operator"] = toJsonString(context.operatorId);
    body["operator_id"] = toJsonString(context.operatorId);
    body["operator_name"] = toJsonString(context.operatorName);
    // Added after the fixed keys so that an attribute can replace a descriptive one such as the
    // colour. appendAttributePairs drops the names that must not be replaced.
    QList<std::pair<QString, QString>> pairs;
    if (const json::object *specs = memberObject(item, "customSpecs")) {
        for (const auto &pair : *specs)
            pairs.append({toQString(pair.key()), valueText(pair.value())});
    }
    entry_attribute_pairs::appendAttributePairs(body, pairs);
    // Copied rather than erased in place: erasing from a JSON object moves its last key into the gap.
    json::object sent;
    for (const auto &entry : body) {
        if (!entry.value().is_null())
            sent[entry.key()] = entry.value();
    }
    return sent;
}

QString EntryBatch::failureLine(const json::object &item, const QString &reason)
{
    // The phone's IMEI, colour and storage are the shop's; the reason is the backend's own words, or a sentence
    // of the client's that reads in the user's language.
    const ComposedSentence::Part why{.name = QStringLiteral("reason"), .text = reason,
                                     .clientWords = entry_batch::isClientSentence(reason)};
    const QString imei = memberText(item, "imei").trimmed();
    if (!imei.isEmpty())
        return composeSentence(QStringLiteral("sentence.batchEntryImeiFailed"), QStringLiteral("串码 {imei}：{reason}"),
                               {{.name = QStringLiteral("imei"), .text = imei}, why});
    // Without an IMEI the phone is named by what is known of it: colour "Blue" and storage "256GB"
    // give "Blue 256GB：" before the reason. With neither, the reason stands alone.
    QStringList parts;
    for (const char *key : {"color", "storage"}) {
        const QString part = memberText(item, key).trimmed();
        if (!part.isEmpty())
            parts << part;
    }
    if (!parts.isEmpty() && !reason.isEmpty())
        return composeSentence(QStringLiteral("sentence.batchEntryItemFailed"), QStringLiteral("{item}：{reason}"),
                               {{.name = QStringLiteral("item"), .text = parts.join(QLatin1Char(' '))}, why});
    return reason;
}

// Sends the pending phones one after another and waits for each reply, so one failure does not
// stop the rest unless it is a missing permission. The list is rebuilt only after the loop, and
// the page then shows a dialog, a summary or the way to the inventory.
QCoro::Task<void> EntryBatch::submit(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    InventoryOperationState *s = &page->state();
    const QString userId = InventoryIdentity::resolveUserId();
    const QString storeId = InventoryIdentity::storeIdForUser(userId);
    if (userId.isEmpty() || storeId.isEmpty()) {
        s->update([&] { s->inlineMessage = QStringLiteral("登录信息失效，请重新登录后再试"); });
        co_return;
    }
    if (s->pendingBatchItems.empty()) {
        s->update([&] { s->inlineMessage = QStringLiteral("请先添加待入库商品"); });
        co_return;
    }
    // Reasons from an earlier attempt are removed before the list is copied, so a phone shows only
    // what happened in this one.
    s->update([&] {
        s->busy = true;
        s->inlineMessage.clear();
        for (json::value &pending : s->pendingBatchItems)
            pending.as_object().erase("submit_error");
    });
    // The loop works from this copy and from the context, not from the page, so the remaining
    // phones can still be sent if the page closes midway. Positions in the copy also index done
    // and reasons.
    const json::array items = s->pendingBatchItems;
    EntryBatchContext context;
    context.storeId = storeId;
    context.categoryId = s->selectedCategoryId.trimmed();
    context.trail = EntrySpecRows::categoryTrail(*s);
    context.brand = s->selectedBrandName;
    context.model = s->selectedCategoryName;
    context.supplierId = s->selectedSupplierId;
    context.supplierName = s->selectedSupplierName;
    context.operatorId = operatorId(userId);
    context.operatorName = operatorName();

    int successes = 0;
    int failures = 0;
    std::vector<bool> done(items.size(), false);
    std::map<std::size_t, QString> reasons;
    std::exception_ptr noPermission;
    std::exception_ptr unexpected;
    try {
        for (std::size_t i = 0; i < items.size(); ++i) {
            ApiPostOptions options;
            options.body = requestBody(items[i].as_object(), context);
            std::exception_ptr failure;
            try {
                auto post = ApiClient::instance().post(QStringLiteral("/api/add-inventory.php"), std::move(options));
                co_await std::move(post);
            } catch (...) {
                // The exception is kept and handled after the block, because C++ does not allow
                // co_await inside a catch handler and the permission dialog has to be awaited.
                failure = std::current_exception();
            }
            if (!failure) {
                ++successes;
                done[i] = true;
                continue;
            }
            QString reason = entry_submit::errorMessage(failure);
            if (reason.isEmpty())
                reason = entry_batch::fallbackReason();
            reasons[i] = reason.trimmed();
            // The sending stops here, since the same user would send the remaining phones. This
            // phone keeps its reason but is not counted in failures; those after it stay in the
            // list without one.
            if (entry_submit::isNoPermission(failure)) {
                noPermission = failure;
                break;
            }
            ++failures;
        }
        // One stored phone is enough to make the inventory and home lists out of date. The flags
        // are written before the page test below, so they are set even when the page has closed.
        if (successes > 0) {
            auto inventory = AppStorage::setBool(QString(StorageKeys::needRefreshInventory), true);
            auto home = AppStorage::setBool(QString(StorageKeys::needRefreshHome), true);
            co_await std::move(inventory);
            co_await std::move(home);
        }
    } catch (...) {
        unexpected = std::current_exception();
    }
    if (!page)
        co_return;
    s = &page->state();
    // Meant for errors outside a single request, such as a failed flag write. Busy is cleared
    // before the error goes on to the caller, or the page would stay locked.
    if (unexpected) {
        s->update([&] { s->busy = false; });
        std::rethrow_exception(unexpected);
    }
    // Phones that were not stored keep their order. If the second of three was refused, the new
    // list holds just that one, now with its submit_error.
    json::array remaining;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (done[i])
            continue;
        json::object item = items[i].as_object();
        item.erase("submit_error");
        if (const auto reason = reasons.find(i); reason != reasons.end())
            item["submit_error"] = toJsonString(reason->second);
        remaining.push_back(std::move(item));
    }
    s->update([&] {
        s->pendingBatchItems = remaining;
        // Pictures by colour are kept while any phone is left, so a retry or a further phone can
        // still use them.
        if (remaining.empty())
            s->batchColorImages.clear();
    });

    // Comes before the summary: a missing permission gets its own dialog, even when earlier phones
    // were stored.
    if (noPermission) {
        s->update([&] { s->busy = false; });
        auto dialog = EntrySubmission::handleSubmitError(page, noPermission);
        co_await std::move(dialog);
        co_return;
    }
    if (failures > 0) {
        // Composed in Chinese from its parts, so that the line and the alert read whole in the user's language
        // and follow a switch while they show; the counts each take their own noun.
        const QString succeeded = countSentence(QStringLiteral("sentence.batchEntrySucceeded"), QStringLiteral("成功 {count} 台"), successes);
        const QString failed = countSentence(QStringLiteral("sentence.batchEntryFailed"), QStringLiteral("失败 {count} 台"), failures);
        const QString summary = composeSentence(QStringLiteral("sentence.batchEntrySummary"), QStringLiteral("批量入库完成：{succeeded}，{failed}"),
                                                {{.name = QStringLiteral("succeeded"), .text = succeeded, .clientWords = true},
                                                 {.name = QStringLiteral("failed"), .text = failed, .clientWords = true}});
        QString line;
        // Quotes only the first failed phone in list order; the reasons of the others are found on
        // their items in the pending list.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (const auto reason = reasons.find(i); reason != reasons.end()) {
                line = failureLine(items[i].as_object(), reason->second);
                break;
            }
        }
        const QList<ComposedSentence::Part> parts{
            {.name = QStringLiteral("summary"), .text = summary, .clientWords = true},
            {.name = QStringLiteral("line"), .text = line, .clientWords = entry_batch::isClientSentence(line)}};
        page->showTransientInlineMessage(
            composeSentence(QStringLiteral("sentence.batchEntryResultLine"), QStringLiteral("{summary}；{line}"), parts));
        // With one phone stored and two failed, the alert says 成功 1 台 and 失败 2 台, quotes the first
        // failure and points to the list for the other. A single failure needs no such pointer.
        const QString content =
            failures >= 2 ? composeSentence(QStringLiteral("sentence.batchEntryResultMore"),
                                            QStringLiteral("{summary}\n\n{line}\n其余失败原因已标在待入库列表中"), parts)
                          : composeSentence(QStringLiteral("sentence.batchEntryResult"), QStringLiteral("{summary}\n\n{line}"), parts);
        // Cleared before the alert is awaited, so the page is not held busy for as long as the
        // alert stays open.
        s->update([&] { s->busy = false; });
        const QString known = page->translate(QStringLiteral("inventory.entry.known"), QStringLiteral("知道了"));
        auto dialog = showAppAlertDialog(page, known, content, QStringLiteral("批量入库结果"));
        co_await std::move(dialog);
        co_return;
    }
    // Reached only when every phone was stored, so the count equals the size of the batch.
    const QString done_ = countSentence(QStringLiteral("sentence.batchEntryDone"), QStringLiteral("批量入库成功，共 {count} 台"), successes);
    page->showTransientInlineMessage(done_);
    AppToast::show(page, page->literal(done_));
    // Busy ends before the move to the inventory, which comes last because nothing here needs the
    // page afterwards.
    s->update([&] { s->busy = false; });
    openInventoryAfterEntry(page);
}
