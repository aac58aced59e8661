// The UI-free rules of a stock-in: the request body of add-inventory (used phone and accessory) and of an
// accessory edit, the attribute pairs that may join a body, the operator keys, the product name, the quantity
// stepper, the publish rule of the peer circle, and how a failed request is read (code, message, no permission).
// The forms fill an EntryBodyInput from the page; everything here is plain data in and out.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

// Attribute label -> value, in row order.
using EntryAttributePairs = QList<std::pair<QString, QString>>;

// The values a body takes from attribute rows first, else from the form's own fields.
struct EntryFieldValues {
    QString model, color, storage, condition, description, notes;
    std::optional<int> batteryHealth;
};

struct EntryBodyInput {
    QString storeId, categoryId, supplierId, supplierName;
    QString categoryName;      // the chosen category's name (or the record's)
    QString selectedBrandName; // the chosen brand or main category
    QString brandField, nameField, productIdField;
    QString productType;       // used, new or accessory
    QString imei, remark;
    QString costText, peerText, retailText, quantityText;
    QString operatorId, operatorName;
    bool publishToTonghangquan = false;
    bool publishToShop = false;
    QStringList images;
    EntryFieldValues fields;
    EntryAttributePairs attributes;
};

namespace entry_submit {

// "87%" -> 87, "87.5" -> 88 (halves away from zero), "" or no number -> none.
std::optional<int> batteryHealthFromText(const QString &text);

// Trimmed, blank parts and repeats (any letter case) dropped, joined with one blank.
QString joinUniqueEntryParts(const QStringList &parts);
// The category name and the model joined as above, else "手机商品".
QString buildUsedEntryProductName(const QString &base, const QString &model = {});

// The stepper's next value: the text as an integer (1 when it is none) plus delta, kept within 1..99999.
int changedQuantity(const QString &text, int delta);
// The quantity sent: the trimmed text as an integer, 1 when it is none.
int quantityValue(const QString &text);

// The peer price as typed ("," dropped) is above 0; an empty or unreadable text counts as 0.
bool peerPriceAboveZero(const QString &peerText);

// The operator of a request from the stored user record: its staff_id, id or user_id (else the acting user id),
// trimmed, one leading "store_user_" removed; the name from nickname, name, username, else "店主".
QString entryOperatorId(const json::object &userInfo, const QString &fallbackUserId);
QString entryOperatorName(const json::object &userInfo);


// {url, isMain} per address, the first the main photo.
json::array photoEntries(const QStringList &images);

json::object buildUsedEntryBody(const EntryBodyInput &input);
json::object buildAccessoryEntryBody(const EntryBodyInput &input, bool editing);
// The accessory edit as the admin page takes it: `photos` and `images` as JSON texts.
json::object accessoryEditRequest(const json::object &body);

// ---- reading a failure -------------------------------------------------------------------------------------
QString findErrorCode(const json::value &value, int depth = 0);
QString findErrorMessage(const json::value &value, int depth = 0);
// Technical prefixes and runs of blanks removed; "NO_PERMISSION" kept; anything else made user-facing.
QString sanitizeErrorMessage(const QString &text);
QString errorCode(std::exception_ptr error);
QString errorMessage(std::exception_ptr error);
bool isNoPermission(std::exception_ptr error);

} // namespace entry_submit
