/*
 * Turns a product record into a JSON preview that travels inside a route's query string. The route
 * function asks the encoder for a value, the encoder asks the builder for a payload, and the
 * builder copies listed keys from the record after cleaning their values. The key lists alone
 * decide which top-level members can get into the payload, so a field missing from them is dropped
 * silently. No state is kept between calls, and the record is only read.
 */
#include "core/product/product_preview_payload.h"

#include "core/utils/ecma_regex.h"
#include "core/product/product_display.h"

#include <QUrl>

#include <optional>

namespace {
namespace product_preview_payload {

// List used when publicOnly is off. Its order is also the order in which new members enter the
// payload, whatever order the record has.
constexpr std::string_view fullKeys[] = {
    "id", "product_id", "productId", "name", "title", "display_name", "original_name", "finalName", "displayName",
    "model", "brand", "brand_name", "category_name", "category_id", "categoryId", "parent_category_name",
    "parent_category_id", "parent_id", "parent_name", "main_category_name", "source_category_id", "product_name",
    "goods_name", "specs", "spec", "custom_specs", "formattedSpecs", "memory", "storage", "storage_spec", "color",
    "imei", "barcode", "cost", "cost_price", "transfer", "transfer_price", "wholesale_price", "retail",
    "retail_price", "sale_price", "salePrice", "sale_record_id", "sale_id", "sale_date", "sale_time", "price",
    "amount", "total_amount", "profit", "stock_quantity", "soldQuantity", "quantity", "extra_cost",
    "extra_cost_description", "image", "photo", "thumb", "cover", "images", "photos", "user_id", "boss_user_id",
    "product_type", "type", "condition", "condition_level", "conditionLevel", "condition_name", "conditionName",
    "quality", "quality_level", "qualityLevel", "grade", "grade_name", "gradeName", "appearance", "battery_health",
    "battery", "remark", "note", "remarks", "memo", "comment", "sale_remark", "description", "notes",
    "supplier_name", "supplier", "supplier_id", "created_at", "status", "payment_method", "credit_amount",
    "debt_amount", "customer_id", "customer_name", "customer_phone", "customer_address", "inventory_operator_name",
    "inventory_operator_avatar", "inventory_staff_id", "sale_operator_name", "sale_operator_avatar",
    "sale_operator_type", "sale_staff_id", "operator_name", "operator_id", "operator_avatar", "operator",
    "updated_at",
};
// The count must change together with the list, or the build stops; this catches a key lost or
// added by accident.
static_assert(std::size(fullKeys) == 111);

// List used when publicOnly is on. It leaves out cost, imei, customer, supplier and remark fields,
// as well as the specification containers. It is not a subset of fullKeys: main_category_id,
// owner_user_id, store_id and is_listed stand only here, so a new key has to be considered for
// both lists.
constexpr std::string_view publicKeys[] = {
    "id", "product_id", "productId", "name", "title", "display_name", "original_name", "finalName", "displayName",
    "model", "brand", "brand_name", "category_name", "category_id", "categoryId", "parent_category_name",
    "parent_category_id", "parent_id", "parent_name", "main_category_name", "main_category_id",
    "source_category_id", "product_name", "goods_name", "memory", "storage", "storage_spec", "color", "barcode",
    "retail", "retail_price", "sale_price", "salePrice", "price", "stock_quantity", "soldQuantity", "quantity",
    "image", "photo", "thumb", "cover", "images", "photos", "user_id", "boss_user_id", "owner_user_id", "store_id",
    "product_type", "type", "condition", "condition_level", "conditionLevel", "condition_name", "conditionName",
    "quality", "quality_level", "qualityLevel", "grade", "grade_name", "gradeName", "appearance", "battery_health",
    "battery", "created_at", "updated_at", "status", "is_listed",
};
static_assert(std::size(publicKeys) == 67);

// Added to the public list on request; fullKeys already holds these three.
constexpr std::string_view peerPriceKeys[] = {"transfer", "transfer_price", "wholesale_price"};

// Zero and false count as meaningful, so a stock of 0 survives. The test looks only at the top
// level: a list holding a single null passes, which is why callers clean a value before testing
// it.
bool isMeaningfulPreviewValue(const json::value &value)
{
    switch (value.kind()) {
    case json::kind::null:
        return false;
    case json::kind::string: {
        const QString trimmed = ecmaTrim(toQString(value.get_string()));
        return !trimmed.isEmpty() && trimmed != QLatin1String("null");
    }
    case json::kind::array:
        return !value.get_array().empty();
    case json::kind::object:
        return !value.get_object().empty();
    default:
        return true;
    }
}

// Cleans a value: texts trimmed, empty and "null" texts, empty lists and maps and blank keys left out.
std::optional<json::value> sanitizePreviewValue(const json::value &value)
{
    // Works from the inside out, so a container left empty by cleaning vanishes as well: {"a":
    // [null, " "]} loses both items, then the list, then the key, and finally yields nullopt.
    switch (value.kind()) {
    case json::kind::null:
        return std::nullopt;
    case json::kind::string: {
        const QString trimmed = ecmaTrim(toQString(value.get_string()));
        if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
            return std::nullopt;
        return json::value(toJsonString(trimmed));
    }
    case json::kind::array: {
        json::array cleaned;
        for (const json::value &item : value.get_array()) {
            std::optional<json::value> element = sanitizePreviewValue(item);
            if (element && isMeaningfulPreviewValue(*element))
                cleaned.push_back(std::move(*element));
        }
        if (cleaned.empty())
            return std::nullopt;
        return json::value(std::move(cleaned));
    }
    case json::kind::object: {
        json::object cleaned;
        for (const auto &entry : value.get_object()) {
            const QString key = ecmaTrim(toQString(entry.key()));
            if (key.isEmpty())
                continue;
            std::optional<json::value> element = sanitizePreviewValue(entry.value());
            // Keys are stored trimmed, so "a" and " a" fall together and the later one with a
            // meaningful value wins.
            if (element && isMeaningfulPreviewValue(*element))
                cleaned[toJsonString(key)] = std::move(*element);
        }
        if (cleaned.empty())
            return std::nullopt;
        return json::value(std::move(cleaned));
    }
    // Numbers and booleans pass through with their kind unchanged.
    default:
        return value;
    }
}

// Copies the listed members that exist and still hold something after cleaning. A member that
// cleans to nothing leaves the payload as it was, so a value put there earlier stays.
void copyKeys(const json::object &product, const std::string_view *begin, const std::string_view *end,
              json::object &payload)
{
    for (const std::string_view *key = begin; key != end; ++key) {
        const json::value *value = product.if_contains(*key);
        if (!value)
            continue;
        std::optional<json::value> cleaned = sanitizePreviewValue(*value);
        if (cleaned && isMeaningfulPreviewValue(*cleaned))
            payload[*key] = std::move(*cleaned); // an existing key keeps its position
    }
}

} // namespace product_preview_payload
} // namespace

json::object buildProductPreviewPayload(const json::object &product, const ProductPreviewOptions &options)
{
    json::object payload;
    // Both id members are filled from the first usable alias before copying, so a record with only
    // productId still gets them. The copy then overrides them where the record has its own value:
    // with {"id": 7, "product_id": " "} both start as the text "7", id becomes the number 7 again,
    // and product_id keeps "7".
    const QString id = pickFirstFilledProductField(product, {"id", "product_id", "productId"});
    if (!id.isEmpty()) {
        payload["id"] = toJsonString(id);
        payload["product_id"] = toJsonString(id);
    }
    if (options.publicOnly) {
        product_preview_payload::copyKeys(product, std::begin(product_preview_payload::publicKeys), std::end(product_preview_payload::publicKeys), payload);
        // Without publicOnly this option has no effect.
        if (options.includePeerPrice)
            product_preview_payload::copyKeys(product, std::begin(product_preview_payload::peerPriceKeys), std::end(product_preview_payload::peerPriceKeys), payload);
    } else {
        product_preview_payload::copyKeys(product, std::begin(product_preview_payload::fullKeys), std::end(product_preview_payload::fullKeys), payload);
    }
    return payload;
}

QString encodeProductPreviewQueryValue(const json::object &product, const ProductPreviewOptions &options)
{
    const json::object payload = buildProductPreviewPayload(product, options);
    // An empty result tells the route function that there is nothing to attach.
    if (payload.empty())
        return {};
    // encodeURIComponent: everything but letters, digits and - _ . ! ~ * ' ( ) is percent-encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(toJsonBytes(payload)), "!~*'()"));
}

QString appendProductPreviewToRoute(const QString &route, const json::object &product,
                                    const ProductPreviewOptions &options)
{
    const QString value = encodeProductPreviewQueryValue(product, options);
    if (value.isEmpty())
        return route;
    // Joins with "?" or "&" depending on the route: "/item" becomes "/item?preview=..." and
    // "/item?id=7" becomes "/item?id=7&preview=...". The value is already percent-encoded, so an
    // "&" or "#" in a product name cannot end the parameter early.
    return route + (route.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QLatin1String("preview=")
           + value;
}
