/*
 * Turns the edit page's state into one update request and carries it through. submit checks the
 * input, reads the state once into a Draft, and derives from it both the request body and the
 * product handed on to InventoryEditHandoff. Both are finished before the first suspension, so
 * later typing can't alter them. The remaining functions build the attribute rows, and a snapshot
 * that keeps typed values when the category changes. Rows and typed texts are matched by row id
 * throughout.
 */
#include "features/inventory/edit/product_edit_save.h"

#include "core/auth/staff_permission.h"
#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/product/product_preview_payload.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/edit/product_edit_photos.h"
#include "features/inventory/inventory_edit_handoff.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <cmath>

namespace {
namespace product_edit_save {


QString rowId(const json::object &row)
{
    return firstNonEmptyText(row, {"id", "spec_id"}, EmptyTexts::blankOrNull);
}

QString rowLabel(const json::object &row)
{
    return firstNonEmptyText(row, {"displayName", "name", "spec_name"}, EmptyTexts::blankOrNull);
}

QString configuredField(const json::object &row)
{
    return productEditInventoryFieldKey(row);
}

// The stored value of an edit field on the product.
QString storedValue(const json::object &product, const QString &field)
{
    // Several spellings of a key are tried in the order listed, and the first usable text wins. A
    // field not named in these tests ends at the notes lookup on the last line.
    if (field == QLatin1String("model"))
        return firstNonEmptyText(product, {"model", "model_name"}, EmptyTexts::blankOrNull);
    if (field == QLatin1String("color"))
        return firstNonEmptyText(product, {"color", "colour"}, EmptyTexts::blankOrNull);
    if (field == QLatin1String("storage"))
        return firstNonEmptyText(product, {"storage", "memory", "capacity", "rom"}, EmptyTexts::blankOrNull);
    if (field == QLatin1String("battery"))
        return firstNonEmptyText(product, {"battery_health", "battery"}, EmptyTexts::blankOrNull);
    if (field == QLatin1String("condition"))
        return firstNonEmptyText(product, {"condition_level", "condition"}, EmptyTexts::blankOrNull);
    if (field == QLatin1String("description"))
        return firstNonEmptyText(product, {"description"}, EmptyTexts::blankOrNull);
    return firstNonEmptyText(product, {"notes", "note"}, EmptyTexts::blankOrNull);
}

// The brand and the category joined by a blank, empty parts and case-insensitive repeats left out.
QString joinUnique(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            continue;
        bool repeated = false;
        // Whole parts are compared, not words: "Alpha" and "alpha" give "Alpha", while "Alpha" and
        // "Alpha Pro" give "Alpha Alpha Pro".
        for (const QString &earlier : std::as_const(kept))
            repeated |= earlier.compare(trimmed, Qt::CaseInsensitive) == 0;
        if (!repeated)
            kept << trimmed;
    }
    return kept.join(QLatin1Char(' '));
}

// Collects the trimmed text of the controller behind each row, keyed by the row's trimmed id. Two
// rows with the same id share one entry.
QHash<QString, QString> typedValues(InventoryOperationState &s)
{
    QHash<QString, QString> values;
    for (const json::value &row : s.specRows) {
        const QString id = memberText(row.as_object(), "id").trimmed();
        values.insert(id, s.specControllerFor(id)->trimmed());
    }
    return values;
}

// An absent number becomes an explicit JSON null, which requestBody then either keeps or drops
// depending on the key.
json::value optionalWhole(const std::optional<qint64> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

json::value optionalNumber(const std::optional<double> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

// Everything one save sends, read once from the page.
struct Draft {
    QString productId;
    QString storeId;
    QString categoryId;
    QString categoryName;
    QString brandId;
    QString brandName;
    QString name;
    QString productType;
    ProductEditSpecFields fields;
    QString remark;
    // The send flags separate "leave this price out" from "send it without a value": a false flag
    // omits the keys altogether, while a true flag with an empty optional yields null.
    bool sendCost = false;
    double cost = 0;
    bool sendPeer = false;
    std::optional<double> peer;
    bool sendRetail = false;
    std::optional<double> retail;
    QString supplierId;
    QString supplierName;
    QString imei;
    qint64 quantity = 1;
    QString operatorId;
    QString operatorName;
    QString customSpecs;
    ProductEditPhotoSet photos;
};

// Reads the page without suspending, so the draft is one consistent moment of the form. Selections
// come first and the product's stored values fill the gaps. It doesn't validate: unreadable
// numbers get defaults here, and submit relies on canSubmit having refused them beforehand.
Draft draftOf(InventoryOperationPage &page, const QString &userId, const QString &storeId, bool categoryChanged)
{
    InventoryOperationState &s = page.state();
    const json::object &product = s.productDetail;
    Draft d;
    d.productId = s.productId->trimmed();
    d.storeId = storeId;
    d.categoryId = s.selectedCategoryId.trimmed();
    d.categoryName = firstNonEmptyText({s.selectedCategoryName, memberText(product, "category_name").trimmed()},
                                       EmptyTexts::blankOrNull);
    // The brand chosen on the page wins, then the product's parent category, then its main
    // category.
    d.brandId = firstNonEmptyText({s.selectedBrandId, memberText(product, "parent_category_id").trimmed(),
                                   memberText(product, "main_category_id").trimmed()},
                                  EmptyTexts::blankOrNull);
    d.brandName = firstNonEmptyText({s.selectedBrandName, s.brand->trimmed()}, EmptyTexts::blankOrNull);
    d.name = joinUnique({d.brandName, d.categoryName});
    d.productType = page.route().entryProductType(s.editProductType, product);
    const QHash<QString, QString> values = typedValues(s);
    d.fields = ProductEditSave::specFields(categoryChanged, product, s.specRows, values);
    d.remark = s.remark->trimmed();
    // The remark box replaces whatever notes value specFields found in the rows or on the product.
    d.fields.notes = d.remark;
    d.customSpecs = ProductEditSave::customSpecsText(s.specRows, values, d.remark);
    d.photos = productEditPhotosForSave(s);

    bool wholeQuantity = false;
    const qint64 quantity = s.quantity->trimmed().toLongLong(&wholeQuantity);
    // toLongLong accepts whole numbers only, so "12" gives 12, while "2.5" or an empty text gives
    // 1.
    d.quantity = wholeQuantity ? quantity : 1;
    const bool costRight = InventoryOperationPage::hasPermission(StaffPermissionKeys::canViewCost);
    d.sendCost = costRight;
    d.cost = inventory_operation::parseDoubleText(s.costPrice->text()).value_or(0);
    // Zero, negative and unreadable prices count as no price: "120" gives 120, "0" gives an empty
    // optional.
    const auto positive = [](const QString &text) -> std::optional<double> {
        const std::optional<double> value = inventory_operation::parseDoubleText(text);
        return value && *value > 0 ? value : std::nullopt;
    };
    d.peer = positive(s.peerPrice->text());
    d.retail = positive(s.retailPrice->text());
    if (costRight) {
        // With the cost right both prices go out even when unchanged, so an emptied field is sent
        // as no price.
        d.sendPeer = d.sendRetail = true;
    } else {
        // Without the cost right only the prices the user changed are sent, so a hidden value is never rewritten.
        d.sendPeer = s.priceBaselineTaken && s.peerPrice->trimmed() != s.baselinePeerPriceText;
        // Compared as text against the baseline: with baseline "120", the text "120" is left out
        // and "130" is sent. Emptying the field also counts as a change. Until a baseline has been
        // taken nothing can be called changed, so neither price is sent.
        d.sendRetail = s.priceBaselineTaken && s.retailPrice->trimmed() != s.baselineRetailPriceText;
    }
    d.supplierId = s.selectedSupplierId.trimmed();
    d.supplierName = s.selectedSupplierName.trimmed();
    d.imei = s.imei->trimmed();

    const json::object info = AppStorage::userInfo().value_or(json::object());
    // The stored user info is tried from staff_id to id to user_id; the id that submit resolved is
    // the last resort.
    d.operatorId = firstNonEmptyText({firstNonEmptyText(info, {"staff_id"}, EmptyTexts::blankOrNull),
                                      firstNonEmptyText(info, {"id"}, EmptyTexts::blankOrNull),
                                      firstNonEmptyText(info, {"user_id"}, EmptyTexts::blankOrNull), userId},
                                     EmptyTexts::blankOrNull);
    d.operatorName = firstNonEmptyText(
        {firstNonEmptyText(info, {"nickname", "name", "username"}, EmptyTexts::blankOrNull),
         firstNonEmptyText(product, {"operator_name"}, EmptyTexts::blankOrNull), QStringLiteral("店主")},
        EmptyTexts::blankOrNull);
    return d;
}

// Builds the body in two passes: every key that applies is written first, possibly with null, then
// the nulls are filtered out except for three keys. Adding a nullable field therefore also means
// deciding whether its null belongs in that exception list.
json::object requestBody(const Draft &d)
{
    json::object body;
    body["id"] = toJsonString(d.productId);
    body["store_id"] = toJsonString(d.storeId);
    // An empty category or supplier id leaves its key out, unlike the text fields around it, which
    // are sent even when empty.
    if (!d.categoryId.isEmpty())
        body["category_id"] = toJsonString(d.categoryId);
    body["name"] = toJsonString(d.name);
    body["brand"] = toJsonString(d.brandName);
    body["model"] = toJsonString(d.fields.model);
    body["product_type"] = toJsonString(d.productType);
    body["color"] = toJsonString(d.fields.color);
    body["storage"] = toJsonString(d.fields.storage);
    body["battery_health"] = optionalWhole(d.fields.batteryHealth);
    body["description"] = toJsonString(d.fields.description);
    body["notes"] = toJsonString(d.remark);
    body["remark"] = toJsonString(d.remark);
    body["condition_level"] = toJsonString(d.fields.conditionLevel);
    if (d.sendCost)
        body["cost_price"] = d.cost;
    if (d.sendPeer) {
        body["transfer_price"] = optionalNumber(d.peer);
        body["wholesale_price"] = optionalNumber(d.peer);
    }
    if (d.sendRetail)
        body["retail_price"] = optionalNumber(d.retail);
    if (!d.supplierId.isEmpty())
        body["supplier_id"] = toJsonString(d.supplierId);
    body["imei"] = toJsonString(d.imei);
    body["quantity"] = d.quantity;
    body["operator"] = toJsonString(d.operatorId);
    body["operator_name"] = toJsonString(d.operatorName);
    body["custom_specs"] = toJsonString(d.customSpecs);
    body["images_modified"] = d.photos.modified ? 1 : 0;
    // Unchanged photos are signalled by images_modified 0 with neither list present. When they did
    // change, the lists go out even if empty, which is how removing the last photo is expressed.
    if (d.photos.modified) {
        json::array photos;
        json::array images;
        for (const ProductEditPhoto &photo : d.photos.photos) {
            json::object entry;
            entry["url"] = toJsonString(photo.url);
            entry["type"] = "product";
            photos.push_back(std::move(entry));
            images.push_back(toJsonString(photo.url));
        }
        // Both lists travel as JSON text inside a string, not as nested arrays; photos holds url
        // and type objects, images the bare addresses in the same order.
        body["photos"] = toJsonString(toJsonText(photos));
        body["images"] = toJsonString(toJsonText(images));
    }
    // Copied rather than erased in place: erasing from a JSON object moves its last key into the gap.
    json::object sent;
    for (const auto &entry : body) {
        // These three keys keep their null, so a cleared battery, wholesale or retail value is
        // present in the request. A null transfer_price is dropped: with the peer price emptied,
        // the body has wholesale_price null and no transfer_price.
        const bool keepNull = entry.key() == "battery_health" || entry.key() == "wholesale_price" || entry.key() == "retail_price";
        if (!entry.value().is_null() || keepNull)
            sent[entry.key()] = entry.value();
    }
    return sent;
}

// The saved values in the shape of a product, to be laid over the old one by handoffProduct.
// Unlike the request body it keeps nulls and empty texts, because those have to overwrite earlier
// values. Several values are stored under more than one key, such as quantity and stock_quantity,
// so that no stale twin survives the overlay.
json::object editRecord(const Draft &d)
{
    json::object record;
    record["id"] = toJsonString(d.productId);
    record["product_id"] = toJsonString(d.productId);
    record["category_id"] = toJsonString(d.categoryId);
    record["category_name"] = toJsonString(d.categoryName);
    record["parent_category_id"] = toJsonString(d.brandId);
    record["parent_category_name"] = toJsonString(d.brandName);
    record["brand"] = toJsonString(d.brandName);
    record["name"] = toJsonString(d.name);
    record["model"] = toJsonString(d.fields.model);
    record["color"] = toJsonString(d.fields.color);
    record["storage"] = toJsonString(d.fields.storage);
    record["battery_health"] = optionalWhole(d.fields.batteryHealth);
    record["description"] = toJsonString(d.fields.description);
    record["notes"] = toJsonString(d.remark);
    record["remark"] = toJsonString(d.remark);
    record["product_type"] = toJsonString(d.productType);
    record["condition"] = toJsonString(d.fields.conditionLevel);
    record["condition_level"] = toJsonString(d.fields.conditionLevel);
    // Prices that aren't sent are left out here too, so the overlay doesn't replace the value the
    // product already carries with a blank.
    if (d.sendCost) {
        record["cost"] = d.cost;
        record["cost_price"] = d.cost;
    }
    if (d.sendPeer) {
        record["transfer"] = optionalNumber(d.peer);
        record["transfer_price"] = optionalNumber(d.peer);
        record["wholesale_price"] = optionalNumber(d.peer);
    }
    if (d.sendRetail) {
        record["retail"] = optionalNumber(d.retail);
        record["retail_price"] = optionalNumber(d.retail);
    }
    record["supplier_id"] = toJsonString(d.supplierId);
    record["supplier_name"] = toJsonString(d.supplierName);
    record["imei"] = toJsonString(d.imei);
    record["quantity"] = d.quantity;
    record["stock_quantity"] = d.quantity;
    record["operator"] = toJsonString(d.operatorId);
    record["operator_name"] = toJsonString(d.operatorName);
    record["custom_specs"] = toJsonString(d.customSpecs);
    return record;
}

// Builds the product in layers, where the order matters: the preview of the old product, four
// flags from it, the saved record on top, and finally the ids and pictures. Moving the record
// earlier would let old values win over the edit.
json::object handoffProduct(const json::object &base, const json::object &record, const QStringList &images,
                            const QString &productIdText)
{
    json::object product = buildProductPreviewPayload(base);
    for (const char *key : {"is_accessory", "is_listed", "is_published_tonghangquan", "server_display_item"}) {
        // The flags are taken straight from the old product, and a flag it lacks isn't created by
        // this loop.
        if (const json::value *value = base.if_contains(key))
            product[key] = *value;
    }
    for (const auto &entry : record)
        product[entry.key()] = entry.value();
    const QString id = firstNonEmptyText({memberText(record, "product_id").trimmed(),
                                          memberText(record, "id").trimmed(),
                                          memberText(product, "product_id").trimmed(),
                                          memberText(product, "id").trimmed(), productIdText},
                                         EmptyTexts::blankOrNull);
    // Both id keys get the same text, so a reader may use either one.
    product["id"] = toJsonString(id);
    product["product_id"] = toJsonString(id);
    json::array imageList;
    json::array photos;
    for (const QString &url : images) {
        imageList.push_back(toJsonString(url));
        json::object photo;
        photo["url"] = toJsonString(url);
        // Evaluated before the push below, so the first address is marked as main and the rest are
        // not.
        photo["isMain"] = photos.empty();
        photos.push_back(std::move(photo));
    }
    product["images"] = std::move(imageList);
    product["photos"] = std::move(photos);
    product["image"] = toJsonString(images.isEmpty() ? QString() : images.front());
    return product;
}

// The common row shape for editableRows and existingEditableRows. No row made here is required;
// whether it counts as configured and which field key it carries is the caller's choice.
json::object specRowMap(const ProductSpecification &spec, bool configured, const QString &sourceId, const QString &fieldKey)
{
    json::object row;
    row["id"] = toJsonString(spec.id);
    row["name"] = toJsonString(spec.name);
    row["fieldKey"] = toJsonString(fieldKey);
    row["isConfiguredSpec"] = configured;
    row["required"] = false;
    row["sourceCategoryId"] = toJsonString(sourceId);
    row["initialValue"] = toJsonString(spec.initialValue);
    return row;
}

} // namespace product_edit_save
} // namespace

// Typed and stored battery texts both pass through here in specFields, so they follow the same
// fraction rule. An empty result ends up as null in battery_health.
std::optional<qint64> ProductEditSave::wholeBattery(const QString &text)
{
    return inventory_operation::wholePercentText(text, inventory_operation::FractionRule::towardZero);
}

// Tells whether a row label means the remark, so that customSpecsText can leave the row out in
// favour of the remark box. Surrounding blanks are ignored and the English names match in any
// case: " Remark " is true, "Remark 2" is false.
bool ProductEditSave::isRemarkName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed == QStringLiteral("备注") || trimmed == QStringLiteral("说明") || trimmed == QStringLiteral("商品备注"))
        return true;
    const QString lower = trimmed.toLower();
    return lower == QLatin1String("notes") || lower == QLatin1String("note") || lower == QLatin1String("remark")
           || lower == QLatin1String("remarks");
}

// Decides the value of each field from two sources: a row for that field first, the stored product
// second, and the second only while the category is unchanged. With a stored color "Black" and no
// color row, the result is "Black" in the same category and empty after a change, so attributes of
// the old category don't leak into the new one.
ProductEditSpecFields ProductEditSave::specFields(bool categoryChanged, const json::object &product, const json::array &rows,
                                                  const QHash<QString, QString> &values)
{
    const auto configured = [&](const QString &field) -> std::optional<QString> {
        for (const json::value &row : rows) {
            // The first matching row decides, even if its text is blank. That is why the result is
            // an optional: a row the user emptied must count as an answer and not fall back to the
            // stored value, whereas nullopt means there is no such row.
            if (product_edit_save::configuredField(row.as_object()) == field)
                return normalizeProductText(json::value(toJsonString(values.value(product_edit_save::rowId(row.as_object())))));
        }
        return std::nullopt;
    };
    const auto pick = [&](const QString &field) {
        if (const std::optional<QString> value = configured(field))
            return *value;
        return categoryChanged ? QString() : product_edit_save::storedValue(product, field);
    };
    ProductEditSpecFields fields;
    // The model has no stored fallback, even in an unchanged category: without a model row it is
    // empty.
    fields.model = configured(QStringLiteral("model")).value_or(QString());
    fields.color = pick(QStringLiteral("color"));
    fields.storage = pick(QStringLiteral("storage"));
    // Handled apart from pick because the battery is a number: without a row in a changed category
    // it stays unset instead of becoming an empty text.
    if (const std::optional<QString> battery = configured(QStringLiteral("battery")))
        fields.batteryHealth = wholeBattery(*battery);
    else if (!categoryChanged)
        fields.batteryHealth = wholeBattery(product_edit_save::storedValue(product, QStringLiteral("battery")));
    fields.conditionLevel = pick(QStringLiteral("condition"));
    fields.description = pick(QStringLiteral("description"));
    fields.notes = pick(QStringLiteral("notes"));
    return fields;
}

// Writes the typed attributes as a JSON object keyed by label, in text form. For example, a row
// "Color" with "Black", a row "Notes" with "x" and the remark "boxed" give Color and 备注 entries,
// the latter holding "boxed". Two rows with one label share a key, so the later value stays.
QString ProductEditSave::customSpecsText(const json::array &rows, const QHash<QString, QString> &values, const QString &remark)
{
    json::object specs;
    for (const json::value &value : rows) {
        const json::object &row = value.as_object();
        const QString key = productSpecificationFieldKey(value);
        // Product name, brand and model are left out here; the request has keys of its own for
        // them.
        if (key == QLatin1String("product_name") || key == QLatin1String("brand")
            || product_edit_save::configuredField(row) == QLatin1String("model"))
            continue;
        const QString typed = values.value(memberText(row, "id").trimmed()).trimmed();
        const QString label = EntrySpecRows::displayName(row);
        if (typed.isEmpty() || label.isEmpty() || isRemarkName(label))
            continue;
        specs[toJsonString(label)] = toJsonString(typed);
    }
    // Remark rows were skipped above, so this entry comes from the remark box alone, and an empty
    // box leaves it out.
    if (!remark.trimmed().isEmpty())
        specs["备注"] = toJsonString(remark.trimmed());
    return toJsonText(specs);
}

// Fits the product's values to the category's configured attributes. Each row records whether its
// attribute is among them; the field key is left empty.
json::array ProductEditSave::editableRows(const json::object &product, const json::array &configured, const QString &sourceId)
{
    EditableSpecOptions options;
    options.configuredSpecs = configured;
    json::array rows;
    for (const ProductSpecification &spec : buildEditableProductSpecifications(product, options)) {
        const bool isConfigured = isConfiguredProductEditSpecification(spec, configured);
        rows.push_back(product_edit_save::specRowMap(spec, isConfigured, sourceId, QString()));
    }
    return rows;
}

// Rows made from the product's own attributes, with no category configuration consulted. They are
// marked as configured and carry their field key, so they can be matched to a field later.
json::array ProductEditSave::existingEditableRows(const json::object &product, const QString &categoryId)
{
    json::array rows;
    for (const ProductSpecification &spec : extractExistingProductSpecifications(product)) {
        const QString key = productSpecificationFieldKey(spec);
        if (key == QLatin1String("brand") || key == QLatin1String("product_name"))
            continue;
        rows.push_back(product_edit_save::specRowMap(spec, true, categoryId, key));
    }
    return rows;
}

// Copies the product with the current form values written in, leaving productDetail itself
// untouched. Known attribute keys are blanked first and refilled from rows, so a value the user
// cleared stays cleared: with stored color "Black" and an emptied color row, the copy's color is
// empty.
json::object ProductEditSave::snapshot(InventoryOperationState &s)
{
    json::object copy = s.productDetail;
    for (const char *key : {"model", "color", "storage", "condition", "condition_level", "description", "notes",
                            "specs", "specifications", "attributes", "formattedSpecs", "productSpecs"})
        copy[key] = "";
    copy["battery_health"] = nullptr;

    json::array rows;
    QHash<QString, QString> values;
    // The rows on the screen are preferred because they hold what the user typed. Without any,
    // rows are derived from the product, including attributes that aren't configured, so its
    // values still reach the copy.
    if (!s.specRows.empty()) {
        rows = s.specRows;
        values = product_edit_save::typedValues(s);
    } else {
        EditableSpecOptions options;
        options.includeUnconfiguredExisting = true;
        for (const ProductSpecification &spec : buildEditableProductSpecifications(s.productDetail, options)) {
            json::object row;
            row["id"] = toJsonString(spec.id);
            row["name"] = toJsonString(spec.name);
            row["fieldKey"] = toJsonString(spec.fieldKey);
            row["initialValue"] = toJsonString(spec.initialValue);
            const QString initial = spec.initialValue.trimmed();
            // An initial value that is the literal word "null" is treated as empty, so it can't
            // appear as an attribute text.
            values.insert(spec.id, initial == QLatin1String("null") ? QString() : initial);
            rows.push_back(std::move(row));
        }
    }
    json::object custom;
    for (const json::value &value : rows) {
        const json::object &row = value.as_object();
        const QString typed = values.value(product_edit_save::rowId(row)).trimmed();
        const QString label = product_edit_save::rowLabel(row);
        if (label.isEmpty() || typed.isEmpty())
            continue;
        const QString field = product_edit_save::configuredField(row);
        const QString key = productSpecificationFieldKey(value);
        // The custom attributes and the named fields are filled independently: a color row lands
        // in custom and, below, in the copy's own color key as well.
        if (key != QLatin1String("product_name") && key != QLatin1String("brand") && field != QLatin1String("model"))
            custom[toJsonString(label)] = toJsonString(typed);
        // Battery and condition are special because their product keys differ from the field name
        // or exist twice; other fields are written under their own name.
        if (field == QLatin1String("battery")) {
            copy["battery_health"] = toJsonString(typed);
        } else if (field == QLatin1String("condition")) {
            copy["condition"] = toJsonString(typed);
            copy["condition_level"] = toJsonString(typed);
        } else if (!field.isEmpty()) {
            copy[toJsonString(field)] = toJsonString(typed);
        }
    }
    copy["remark"] = toJsonString(s.remark->trimmed());
    copy["custom_specs"] = toJsonString(toJsonText(custom));
    return copy;
}

// Prepares a snapshot for a newly chosen category: brand and name follow the selection and the old
// model is cleared, while the other values, including custom_specs, pass through. The name is the
// category alone here; draftOf joins brand and category at save time.
json::object ProductEditSave::categoryChangeCopy(const QString &brandName, const QString &categoryName, json::object snapshot)
{
    snapshot["brand"] = toJsonString(brandName.trimmed());
    snapshot["model"] = "";
    snapshot["name"] = toJsonString(categoryName.trimmed());
    return snapshot;
}

// The gate for saving, without any message to the user. submit tests some of the same conditions
// beforehand in order to name the reason, so a new condition here falls under its general message
// unless a specific one is added there.
bool ProductEditSave::canSubmit(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    if (s.specsLoading || s.specsLoadFailed || !s.specsLoaded)
        return false;
    if (!s.uploadingEditImages.empty())
        return false;
    if (s.productId->trimmed().isEmpty() || s.selectedCategoryId.trimmed().isEmpty())
        return false;
    bool whole = false;
    const qint64 quantity = s.quantity->trimmed().toLongLong(&whole);
    // "3" passes; "0", "-1", "2.5" and an empty text don't.
    if (!whole || quantity <= 0)
        return false;
    // A positive cost is demanded only from users who may see it; for the others the cost isn't
    // sent, so it can't hold up the save.
    if (InventoryOperationPage::hasPermission(StaffPermissionKeys::canViewCost)
        && inventory_operation::parseDoubleText(s.costPrice->text()).value_or(0) <= 0)
        return false;
    // One non-empty name, brand, model, category name or a loaded product is enough; the save is
    // refused when all five are missing.
    return !(s.name->trimmed().isEmpty() && s.brand->trimmed().isEmpty() && s.model->trimmed().isEmpty()
             && s.selectedCategoryName.trimmed().isEmpty() && s.productDetail.empty());
}

// Runs one save from check to result. The page is held by QPointer because it can be destroyed
// during any await; the network call, handoff and refresh marks don't depend on it, so they finish
// even if the user has left.
QCoro::Task<void> ProductEditSave::submit(QPointer<InventoryOperationPage> page)
{
    // busy is set further down before the first co_await, so a second call during a running save
    // returns here.
    if (!page || page->state().busy)
        co_return;
    InventoryOperationState *s = &page->state();
    const QString userId = InventoryIdentity::resolveUserId();
    const QString storeId = InventoryIdentity::storeIdForUser(userId);
    // Captures the pointer s by reference, so it is meant for the checks before the first await,
    // while the page is known to exist.
    const auto say = [&s](const QString &text) { s->update([&] { s->inlineMessage = text; }); };
    if (userId.isEmpty() || storeId.isEmpty()) {
        say(QStringLiteral("登录信息失效，请重新登录后再试"));
        co_return;
    }
    // Still loading ends quietly, whereas a failed load gets a message, since the user has to
    // retry it.
    if (s->specsLoading)
        co_return;
    if (s->specsLoadFailed || !s->specsLoaded) {
        say(QStringLiteral("分类规格加载失败，请重试后保存"));
        co_return;
    }
    if (s->selectedCategoryId.trimmed().isEmpty()) {
        say(QStringLiteral("请选择分类"));
        co_return;
    }
    if (!canSubmit(*page)) {
        say(s->uploadingEditImages.empty() ? QStringLiteral("请先补齐进货价和数量等必填信息")
                                           : QStringLiteral("请等待图片上传完成"));
        co_return;
    }
    // A product without a stored category id counts as changed too, because the selected id is
    // known to be non-empty here.
    const bool categoryChanged =
        s->selectedCategoryId.trimmed() != memberText(s->productDetail, "category_id").trimmed();
    const product_edit_save::Draft draft = product_edit_save::draftOf(*page, userId, storeId, categoryChanged);
    const json::object record = product_edit_save::editRecord(draft);
    const json::object handoff =
        product_edit_save::handoffProduct(s->productDetail, record, draft.photos.urls(), s->productId->trimmed());
    ApiPostOptions options;
    options.body = product_edit_save::requestBody(draft);
    s->update([&] {
        s->busy = true;
        s->inlineMessage.clear();
    });
    std::exception_ptr failure;
    try {
        const QString address = ApiClient::instance().adminUrl(QStringLiteral("/complete-update-product.php"));
        auto post = ApiClient::instance().post(address, std::move(options));
        co_await std::move(post);
        // Reached only once the post has completed without throwing, so a failed request queues no
        // handoff and marks no screen for refresh.
        auto handed = InventoryEditHandoff::enqueue(handoff, userId, categoryChanged);
        auto inventory = AppStorage::setBool(QString(StorageKeys::needRefreshInventory), true);
        auto home = AppStorage::setBool(QString(StorageKeys::needRefreshHome), true);
        co_await std::move(handed);
        co_await std::move(inventory);
        co_await std::move(home);
        // Checked again after the awaits; with the page gone the save has still succeeded and just
        // isn't announced.
        if (page) {
            const QString done = QStringLiteral("商品修改成功");
            AppToast::show(page, page->literal(done));
            page->showTransientInlineMessage(done);
            if (page->canPop())
                page->pop();
        }
    } catch (...) {
        // The handler only keeps the exception; showing it needs a live page, which is tested
        // next.
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    // Read again from the page after the null check, because the earlier pointer is valid only as
    // long as the page lives.
    s = &page->state();
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("商品修改"));
        AppToast::show(page, page->literal(message));
        s->update([&] { s->inlineMessage = message; });
    }
    // Reached after success and failure alike, so the page accepts another save in both cases.
    s->update([&] { s->busy = false; });
}
