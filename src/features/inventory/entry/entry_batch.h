// The new-phone batch of the stock-in page: one phone composed at a time (its attribute rows, IMEI, remark, photo
// and prices), added to a pending list that lives only as long as the page, and submitted as one stock-in request
// per phone, strictly one after another. Phones the backend refused stay in the list with their reason; a refusal
// for missing rights stops the run. A photo chosen for a phone is remembered for its colour and given to the next
// phones of that colour.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class InventoryOperationPage;
class InventoryOperationState;

// What every phone of one submission shares.
struct EntryBatchContext {
    QString storeId;
    QString categoryId;
    QString trail; // "brand > model" or the model alone
    QString brand;
    QString model;
    QString supplierId;
    QString supplierName;
    QString operatorId;
    QString operatorName;
};

class EntryBatch
{
public:
    EntryBatch() = delete;

    // Picks one image and uploads it: its address, or none (cancelled or failed; the failure already shown).
    using ImageUploader = std::function<QCoro::Task<std::optional<QString>>(QPointer<InventoryOperationPage>)>;
    static void setImageUploaderForTesting(ImageUploader uploader);

    // ---- the phone being composed -------------------------------------------------------------------------
    // The category's attribute rows without model, brand and product name.
    static json::array visibleSpecs(const InventoryOperationState &s);
    static QString colorValue(InventoryOperationState &s);
    static QString storageValue(InventoryOperationState &s);
    static bool canAddItem(InventoryOperationPage &page);
    // Label to value of each filled visible row, in order.
    static json::object customSpecsPayload(InventoryOperationState &s);
    static void addItem(InventoryOperationPage &page);

    // ---- photos ---------------------------------------------------------------------------------------------
    static QCoro::Task<void> pickCurrentImage(QPointer<InventoryOperationPage> page);
    static void deleteCurrentImage(InventoryOperationPage &page);
    static QCoro::Task<void> pickPendingImage(QPointer<InventoryOperationPage> page, int index);
    static void deletePendingImage(InventoryOperationPage &page, int index);
    static void removeItem(InventoryOperationPage &page, int index);

    // ---- submission -----------------------------------------------------------------------------------------
    static QCoro::Task<void> submit(QPointer<InventoryOperationPage> page);

    // Pure parts.
    // "%" removed and trimmed; an integer, else a number rounded half away from zero, else none.
    static std::optional<qint64> batteryHealth(const QString &text);
    // The add-inventory body of one pending phone, keys in the backend's order.
    static json::object requestBody(const json::object &item, const EntryBatchContext &context);
    // "串码 <imei>：<reason>", else "<colour> <storage>：<reason>", else the reason.
    static QString failureLine(const json::object &item, const QString &reason);
    // The stored user record's staff_id, id, user_id, else `userId`; one leading "store_user_" removed.
    static QString operatorId(const QString &userId);
    static QString operatorName();
};
