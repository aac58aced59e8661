/*
 * Turns an inventory row and its product record into editable texts, decides whether the edited
 * form may be saved, and builds the request body and the updated product from it. The functions
 * keep no state between calls; they work on the arguments they are given, mainly one draft.
 * initialTexts comes first and fillBlankTexts completes its result, while normalizeCategorySpecs
 * feeds extraSpecRows, whose rows customSpecsPayload pairs with the entered values. formProblem
 * has to return an empty text before saveValues runs, because saveValues replaces unreadable
 * numbers with defaults. Its result then drives both requestBody and handoffProduct, so the two
 * agree on the amounts.
 */
#include "desktop/inventory/desktop_product_edit_save.h"

#include "core/widgets/app_number_field.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/inventory_rows.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
namespace desktop_product_edit_save {

using ProductDialogKit::first;

// A price text as the money field reads it; 0 for a text that is none, which the checks have refused by then.
double moneyOf(const QString &text)
{
    return AppNumberField::moneyValue(text).value_or(0.0);
}

// Fields with a field of their own in the form never show again among the attributes.
bool isFixedField(const QString &fieldKey)
{
    // The entries are field keys, not display names, so a caller has to convert a name with
    // productSpecificationFieldKey before asking.
    static const QStringList fixed{u"product_name"_s, u"brand"_s,   u"model"_s,       u"color"_s, u"storage"_s,
                                   u"battery"_s,      u"condition"_s, u"description"_s, u"notes"_s, u"applicable_model"_s};
    return fixed.contains(fieldKey);
}

// A price is sent with the cost right always, without it only when the user changed its text.
bool sendsPrice(const ProductEditDraft &draft, const QString &text, const QString &baseline)
{
    // Until the baseline has been taken there is nothing to compare with, so without the cost
    // right no price counts as changed. With a baseline of "2500", the text " 2500 " is unchanged
    // and "2600" is sent.
    return draft.canViewCost || (draft.priceBaselineTaken && text.trimmed() != baseline);
}

// A filled text wins. A blank one falls back to the cost for a user who may see it: with cost 2000
// and no retail text the retail price becomes 2000. Without the cost right the result is 0, so the
// cost never slips out through another price.
double priceOrCost(const ProductEditDraft &draft, const QString &text, double cost)
{
    if (!text.trimmed().isEmpty())
        return moneyOf(text);
    return draft.canViewCost ? cost : 0.0;
}

// A price that goes out must be a price: a filled text that is no amount would otherwise go out as 0.
bool sendsNoAmount(const ProductEditDraft &draft, const QString &text, const QString &baseline)
{
    // A blank text passes here, since priceOrCost has a defined value for it. A price that will
    // not be sent passes too, whatever its text.
    return sendsPrice(draft, text, baseline) && !text.trimmed().isEmpty() && !AppNumberField::moneyValue(text);
}

QString productTypeSent(const ProductEditDraft &draft)
{
    return draft.isAccessory ? u"accessory"_s : draft.productType;
}

} // namespace desktop_product_edit_save
} // namespace

namespace DesktopProductEdit {

using ProductDialogKit::first;

// Blank means no price is known, which is different from a price of zero: a missing or blank value
// gives an empty text, while a stored 0 gives "0". fillBlankTexts relies on this, as it replaces
// blank texts only.
QString priceText(const json::value *value)
{
    const double n = ProductDialogKit::num(value);
    if (n <= 0 && (!value || firstNonEmptyText({valueText(*value)}, EmptyTexts::blankOrNull).isEmpty()))
        return QString();
    // Whole amounts lose their decimals, so 2999.0 shows as "2999" and 12.5 as "12.50". The bound
    // of 1e15 keeps the cast well inside the range of qint64.
    if (std::floor(n) == n && std::abs(n) < 1e15)
        return QString::number(qint64(n));
    return QString::number(n, 'f', 2);
}

// Each text comes from the first usable name in its list, so the order of the names is a priority:
// a row with both cost_price and cost shows cost_price.
ProductEditTexts initialTexts(const json::object &row)
{
    ProductEditTexts t;
    t.name = ProductDialogKit::title(row);
    t.brand = first(row, {"brand", "brand_name"});
    t.model = first(row, {"model", "model_name"});
    t.color = first(row, {"color", "colour"});
    t.storage = first(row, {"storage", "rom", "memory"});
    t.imei = first(row, {"imei", "barcode"});
    t.condition = first(row, {"condition_level", "condition"});
    t.battery = first(row, {"battery_health", "battery"});
    t.cost = priceText(firstPresent(row, {"cost_price", "cost"}));
    t.wholesale = priceText(firstPresent(row, {"transfer_price", "transfer", "wholesale_price", "peer_price"}));
    t.retail = priceText(firstPresent(row, {"retail_price", "retail", "price"}));
    t.quantity = first(row, {"quantity", "stock_quantity", "stock"});
    // This default also marks the quantity as open: fillBlankTexts treats "1" like a blank and
    // lets the record replace it.
    if (t.quantity.isEmpty())
        t.quantity = u"1"_s;
    t.remark = first(row, {"remark", "notes", "note"});
    return t;
}

// Runs on texts that may already hold the row's values or typed input, so a text that is not blank
// stays as it is. The quantity is the one exception.
void fillBlankTexts(ProductEditTexts &t, const json::object &record)
{
    const auto fill = [](QString &text, const QString &value) {
        if (text.trimmed().isEmpty())
            text = value;
    };
    fill(t.name, ProductDialogKit::title(record));
    fill(t.brand, first(record, {"brand", "brand_name"}));
    fill(t.model, first(record, {"model", "model_name"}));
    fill(t.color, first(record, {"color", "colour"}));
    fill(t.storage, first(record, {"storage", "rom", "memory"}));
    fill(t.imei, first(record, {"imei", "barcode"}));
    fill(t.condition, first(record, {"condition_level", "condition"}));
    fill(t.battery, first(record, {"battery_health", "battery"}));
    fill(t.cost, priceText(firstPresent(record, {"cost_price", "cost"})));
    // The record's own peer price only: a bare `peer_price` is the row's way of naming it, not the record's.
    fill(t.wholesale, priceText(firstPresent(record, {"transfer_price", "transfer", "wholesale_price"})));
    fill(t.retail, priceText(firstPresent(record, {"retail_price", "retail", "price"})));
    // A list row often carries a quantity of 1 for a product whose stock is larger: the record's count wins it.
    const QString quantity = t.quantity.trimmed();
    // With a stored count of 7, a text of "1" or blank becomes "7", while "3" stays "3". If the
    // record has no count, the text is left alone.
    if (quantity.isEmpty() || quantity == u"1"_s) {
        const QString stored = first(record, {"quantity", "stock_quantity", "stock"});
        if (!stored.isEmpty())
            t.quantity = stored;
    }
    fill(t.remark, first(record, {"remark", "notes", "note"}));
}

// One sign is enough: the caller's flag, the product type in any letter case, or either spelling
// of the flag in the row.
bool isNewPhone(bool newPhoneFlag, const QString &productType, const json::object &row)
{
    return newPhoneFlag || productType.toLower() == u"new"_s || InventoryRows::flag(row, "is_new_phone")
           || InventoryRows::flag(row, "isNewPhone");
}

bool isAccessory(const QString &productType, const json::object &row)
{
    return productType.toLower() == u"accessory"_s || InventoryRows::flag(row, "is_accessory")
           || InventoryRows::flag(row, "isAccessory");
}

// Brings category rows with differing key names to one shape, in their original order. Empty rows
// and rows without a name are dropped, because the field key is derived from the name.
json::array normalizeCategorySpecs(const std::vector<json::object> &rows, const QString &sourceCategoryId)
{
    json::array specs;
    for (const json::object &source : rows) {
        if (source.empty())
            continue;
        // Starting from a copy keeps the keys that are not rewritten below.
        json::object spec = source;
        const QString name = first(source, {"displayName", "name", "spec_name"});
        spec["id"] = toJsonString(first(source, {"id", "spec_id"}));
        spec["name"] = toJsonString(name);
        const json::value *required = source.if_contains("required");
        // A "required" that is present but null counts as absent, so is_required gets its turn.
        // With neither, the result is null rather than false.
        spec["required"] = required && !required->is_null() ? *required
                                                            : (source.contains("is_required") ? source.at("is_required") : json::value());
        spec["placeholder"] = toJsonString(first(source, {"placeholder", "hint", "spec_value"}));
        spec["fieldKey"] = toJsonString(productSpecificationFieldKey(name));
        spec["sourceCategoryId"] = toJsonString(sourceCategoryId);
        spec["isConfiguredSpec"] = true;
        if (!name.isEmpty())
            specs.push_back(std::move(spec));
    }
    return specs;
}

// Configured attributes take precedence. Without them the product's own attributes are listed only
// if the caller asks for it; otherwise the list is empty.
QList<ProductSpecification> extraSpecRows(const json::object &product, const json::array &configured,
                                          bool includeExistingWhenUnconfigured)
{
    QList<ProductSpecification> rows;
    if (!configured.empty()) {
        EditableSpecOptions options;
        options.configuredSpecs = configured;
        rows = buildEditableProductSpecifications(product, options);
    } else if (includeExistingWhenUnconfigured) {
        rows = extractExistingProductSpecifications(product);
    }
    QList<ProductSpecification> kept;
    for (const ProductSpecification &row : std::as_const(rows)) {
        // Dropped here are rows without a name, rows that would duplicate a field of the form, and
        // container keys, which hold a set of attributes instead of a single one. A container can
        // show in the raw key or in the name, so both are tested.
        if (row.name.trimmed().isEmpty() || desktop_product_edit_save::isFixedField(productSpecificationFieldKey(row))
            || isProductSpecContainerKey(row.rawKey) || isProductSpecContainerKey(row.name))
            continue;
        kept.append(row);
    }
    return kept;
}

// The values passed to customSpecsPayload must be stored under this same key, or they will not be
// found there.
QString specKey(const ProductSpecification &row)
{
    return row.id.isEmpty() ? row.name : row.id;
}

// The limit is inclusive: 520 gives two columns, 519 gives one.
int extraSpecColumns(int availableWidth)
{
    return availableWidth >= 520 ? 2 : 1;
}

// Values are looked up by specKey but written under the attribute's name. A missing or blank value
// leaves its attribute out, and if two rows share a name the later filled one wins.
json::object customSpecsPayload(const QList<ProductSpecification> &rows, const QHash<QString, QString> &values)
{
    json::object specs;
    for (const ProductSpecification &row : rows) {
        const QString key = specKey(row);
        const QString value = values.value(key).trimmed();
        if (!key.isEmpty() && !value.isEmpty())
            specs[toJsonString(row.name)] = toJsonString(value);
    }
    return specs;
}

// Returns the first problem in the order below, or an empty text when the form may be saved.
QString formProblem(const ProductEditDraft &draft)
{
    if (draft.specsLoading)
        return u"分类规格加载中，请稍后再保存"_s;
    // A draft whose attributes are neither loading nor loaded is refused as well, so saving needs
    // a completed load.
    if (draft.specsFailed || !draft.specsLoaded)
        return specsFailedMessage.toString();
    if (draft.productId.trimmed().isEmpty())
        return u"商品ID无效"_s;
    if (draft.isNewPhone && draft.texts.color.trimmed().isEmpty())
        return u"请填写颜色"_s;
    // A blank or unreadable cost reads as 0 and is refused here, which is why the cost needs no
    // sendsNoAmount check. A user without the cost right is not asked for it.
    if (draft.canViewCost && desktop_product_edit_save::moneyOf(draft.texts.cost) <= 0)
        return u"请填写进货价"_s;
    if (!draft.isNewPhone && draft.texts.name.trimmed().isEmpty())
        return u"请填写商品名称"_s;
    // A number the user did not mean is never saved: a price that is no amount, or a stock that is no whole
    // number of at least 1 (a new phone is one unit and sends no stock).
    if (desktop_product_edit_save::sendsNoAmount(draft, draft.texts.wholesale, draft.baselineWholesale))
        return badPeerPriceMessage.toString();
    if (desktop_product_edit_save::sendsNoAmount(draft, draft.texts.retail, draft.baselineRetail))
        return badRetailPriceMessage.toString();
    // A blank or unreadable stock becomes 0 and fails the same test as a typed 0.
    if (!draft.isNewPhone && AppNumberField::countValue(draft.texts.quantity).value_or(0) < 1)
        return badStockMessage.toString();
    return QString();
}

// Expects a draft that formProblem has accepted. The cost is computed even without the cost right,
// so whoever uses the result has to test canViewCost before passing it on.
ProductEditSaveValues saveValues(const ProductEditDraft &draft, const QString &userId, const json::object &userInfo)
{
    using namespace desktop_product_edit_save;
    ProductEditSaveValues v;
    v.operatorId = firstNonEmptyText({first(userInfo, {"staff_id"}), first(userInfo, {"id"}), first(userInfo, {"user_id"}), userId},
                                     EmptyTexts::blankOrNull);
    v.operatorName = firstNonEmptyText({first(userInfo, {"nickname", "name", "username"}), u"店主"_s}, EmptyTexts::blankOrNull);
    v.cost = moneyOf(draft.texts.cost);
    v.peer = priceOrCost(draft, draft.texts.wholesale, v.cost);
    v.retail = priceOrCost(draft, draft.texts.retail, v.cost);
    v.sendPeer = sendsPrice(draft, draft.texts.wholesale, draft.baselineWholesale);
    v.sendRetail = sendsPrice(draft, draft.texts.retail, draft.baselineRetail);
    // The fallback of 1 matters for a new phone, whose quantity text formProblem does not check.
    v.quantity = AppNumberField::countValue(draft.texts.quantity).value_or(1);
    return v;
}

// A key left out means the value is not being sent, so prices, cost, supplier and category are
// added conditionally, while the other texts go out even when blank.
json::object requestBody(const ProductEditDraft &draft, const ProductEditSaveValues &v, const QString &storeId)
{
    const ProductEditTexts &t = draft.texts;
    const QString supplierId = draft.supplierId.trimmed();
    // The attributes travel as JSON text inside a string, not as a nested object.
    const QString customSpecs = toJsonText(draft.customSpecs);
    json::object body;
    body["id"] = toJsonString(draft.productId);
    body["store_id"] = toJsonString(storeId);
    // A new phone has its own, shorter body and returns early. Name, brand, model and product type
    // are not in it, and the peer price goes out under wholesale_price alone.
    if (draft.isNewPhone) {
        body["color"] = toJsonString(t.color.trimmed());
        body["storage"] = toJsonString(t.storage.trimmed());
        body["imei"] = toJsonString(t.imei.trimmed());
        if (draft.canViewCost)
            body["cost_price"] = v.cost;
        if (v.sendPeer)
            body["wholesale_price"] = v.peer;
        if (v.sendRetail)
            body["retail_price"] = v.retail;
        body["notes"] = toJsonString(t.remark.trimmed());
        if (!supplierId.isEmpty())
            body["supplier_id"] = toJsonString(supplierId);
        body["custom_specs"] = toJsonString(customSpecs);
        return body;
    }
    if (!draft.categoryId.trimmed().isEmpty())
        body["category_id"] = toJsonString(draft.categoryId.trimmed());
    body["name"] = toJsonString(t.name.trimmed());
    body["brand"] = toJsonString(t.brand.trimmed());
    body["model"] = toJsonString(t.model.trimmed());
    body["product_type"] = toJsonString(desktop_product_edit_save::productTypeSent(draft));
    body["color"] = toJsonString(t.color.trimmed());
    body["storage"] = toJsonString(t.storage.trimmed());
    body["battery_health"] = toJsonString(t.battery.trimmed());
    body["condition_level"] = toJsonString(t.condition.trimmed());
    body["notes"] = toJsonString(t.remark.trimmed());
    body["remark"] = toJsonString(t.remark.trimmed());
    if (draft.canViewCost)
        body["cost_price"] = v.cost;
    if (v.sendPeer) {
        body["transfer_price"] = v.peer;
        body["wholesale_price"] = v.peer;
    }
    if (v.sendRetail)
        body["retail_price"] = v.retail;
    if (!supplierId.isEmpty())
        body["supplier_id"] = toJsonString(supplierId);
    body["imei"] = toJsonString(t.imei.trimmed());
    body["quantity"] = v.quantity;
    body["operator"] = toJsonString(v.operatorId);
    body["operator_name"] = toJsonString(v.operatorName);
    body["custom_specs"] = toJsonString(customSpecs);
    return body;
}

// Lays the saved values over a copy of the detail, so fields the form does not hold survive. A
// price that was not sent keeps the detail's value: with sendPeer false, a transfer_price of 2500
// stays 2500.
json::object handoffProduct(const json::object &detail, const ProductEditDraft &draft, const ProductEditSaveValues &v)
{
    const ProductEditTexts &t = draft.texts;
    json::object product = detail;
    product["id"] = toJsonString(draft.productId);
    product["product_id"] = toJsonString(draft.productId);
    product["name"] = toJsonString(t.name.trimmed());
    product["brand"] = toJsonString(t.brand.trimmed());
    product["model"] = toJsonString(t.model.trimmed());
    product["color"] = toJsonString(t.color.trimmed());
    product["storage"] = toJsonString(t.storage.trimmed());
    product["imei"] = toJsonString(t.imei.trimmed());
    product["condition_level"] = toJsonString(t.condition.trimmed());
    product["battery_health"] = toJsonString(t.battery.trimmed());
    if (draft.canViewCost) {
        // Amounts are written under each of their alternative names, so a reader that prefers one
        // name does not pick up an old amount.
        product["cost"] = v.cost;
        product["cost_price"] = v.cost;
    }
    if (v.sendPeer) {
        product["transfer"] = v.peer;
        product["transfer_price"] = v.peer;
        product["wholesale_price"] = v.peer;
    }
    if (v.sendRetail) {
        product["retail"] = v.retail;
        product["retail_price"] = v.retail;
    }
    product["notes"] = toJsonString(t.remark.trimmed());
    product["remark"] = toJsonString(t.remark.trimmed());
    // Unlike in the request, a blank supplier is written here and replaces the one in the detail.
    product["supplier_id"] = toJsonString(draft.supplierId.trimmed());
    product["supplier_name"] = toJsonString(draft.supplierName.trimmed());
    product["quantity"] = v.quantity;
    product["custom_specs"] = toJsonString(toJsonText(draft.customSpecs));
    // The new phone test comes first, so a draft flagged both ways is handed on as "new".
    product["product_type"] = toJsonString(draft.isNewPhone    ? u"new"_s
                                           : draft.isAccessory ? u"accessory"_s
                                                               : draft.productType);
    return product;
}

} // namespace DesktopProductEdit
