// The stock-in page's product edit: complete-update-product.php on the admin address (the sample backend serves
// the admin paths itself) changes the product row, so the next stock read shows the edit.
#include "support/sample_shop/sample_shop_routes.h"

namespace {
namespace stock_in_handlers {

// Presence is tested on the body, so a key left out keeps the stored text while a key sent empty
// clears it. The value itself goes through param(), which trims it and prefers a query value of
// the same name.
void putText(json::object &product, const char *key, const SampleCall &call, const char *param)
{
    if (call.body.contains(param))
        product[key] = call.param(param);
}

// Three outcomes: an absent key changes nothing, a number is stored as sample::money text, and a
// value that does not read as a number empties the field.
void putMoney(json::object &product, const char *key, const SampleCall &call, const char *param)
{
    if (!call.body.contains(param))
        return;
    const std::optional<double> value = sample::number(call.body, param);
    product[key] = value ? sample::money(*value) : std::string();
}

// {id, store_id, category_id, name, brand, model, color, storage, battery_health, condition_level, notes, remark,
// cost_price, wholesale_price, retail_price, supplier_id, imei, quantity, custom_specs, images_modified, photos,
// images}: the edit of one product of the shop; keys left out keep their value.
TestBackend::Response completeUpdateProduct(SampleShop &shop, const SampleCall &call)
{
    // The account is used without a null check because this handler is registered with write(),
    // which answers 401 before calling it when no account is signed in. Registering it with open()
    // or read() would need a check here.
    if (!call.account->may("delete"))
        return sample::failure("您没有编辑商品的权限", 403);
    const std::string store = call.param("store_id");
    // A request without store_id passes; another store's id gets the same reply as an unknown
    // product.
    if (!store.empty() && !shop.isOwnStore(store))
        return sample::failure("商品不存在");
    // Points at the shop's own row rather than a copy, so each assignment below changes the stock
    // directly.
    json::object *product = shop.product(call.param("id"));
    if (!product)
        return sample::failure("商品不存在");
    // Resolved before any field is written, so an unknown category leaves the product untouched. A
    // category without a parent is stored as its own parent: a top-level category with id 5 gives
    // both category_id 5 and parent_category_id 5.
    if (call.body.contains("category_id")) {
        const json::object *parent = nullptr;
        const json::object *category = shop.category(call.param("category_id"), &parent);
        if (!category)
            return sample::failure("请选择商品分类");
        (*product)["category_id"] = category->at("id");
        (*product)["category_name"] = sample::text(*category, "name");
        (*product)["parent_category_id"] = parent ? parent->at("id") : category->at("id");
        (*product)["parent_category_name"] = parent ? sample::text(*parent, "name") : sample::text(*category, "name");
    }
    // The row holds the name under two keys, which must change together or readers of one would
    // show the old name.
    if (call.body.contains("name")) {
        (*product)["name"] = call.param("name");
        (*product)["product_name"] = call.param("name");
    }
    putText(*product, "brand", call, "brand");
    putText(*product, "model", call, "model");
    putText(*product, "color", call, "color");
    putText(*product, "storage", call, "storage");
    // One request key feeds both condition and condition_level, keeping the two equal.
    putText(*product, "condition", call, "condition_level");
    putText(*product, "condition_level", call, "condition_level");
    putText(*product, "description", call, "description");
    putText(*product, "notes", call, "notes");
    putText(*product, "remark", call, "remark");
    putText(*product, "imei", call, "imei");
    // The name is looked up from the supplier list, not taken from the request. An empty or
    // unknown id therefore leaves supplier_name empty instead of keeping the previous supplier's
    // name.
    if (call.body.contains("supplier_id")) {
        (*product)["supplier_id"] = call.param("supplier_id");
        std::string name;
        for (const json::value &supplier : shop.suppliers())
            if (supplier.is_object() && sample::text(supplier.get_object(), "id") == call.param("supplier_id"))
                name = sample::text(supplier.get_object(), "name");
        (*product)["supplier_name"] = name;
    }
    putText(*product, "custom_specs", call, "custom_specs");
    if (call.body.contains("battery_health")) {
        // A whole number, or the text the record shows ("95%").
        std::string batteryText = call.param("battery_health");
        // Dropping one trailing "%" lets both forms end alike: "95" and "95%" are each stored as
        // "95%". Text that is no whole number, such as "good", stores an empty value.
        if (!batteryText.empty() && batteryText.back() == '%')
            batteryText.pop_back();
        const std::optional<std::int64_t> battery = sample::integer(batteryText);
        (*product)["battery_health"] = battery ? std::to_string(*battery) + "%" : std::string();
    }
    putMoney(*product, "cost_price", call, "cost_price");
    putMoney(*product, "wholesale_price", call, "wholesale_price");
    // price mirrors retail_price and is copied after putMoney, so it takes the formatted text, or
    // the empty text when the value was no number.
    if (call.body.contains("retail_price")) {
        putMoney(*product, "retail_price", call, "retail_price");
        (*product)["price"] = (*product)["retail_price"];
    }
    // A missing, unreadable, zero or negative quantity is passed over without an error, and both
    // counts keep their value.
    if (const std::optional<std::int64_t> quantity = sample::integer(call.body, "quantity"); quantity && *quantity > 0) {
        (*product)["quantity"] = *quantity;
        (*product)["stock"] = *quantity;
    }
    // The picture list is replaced only when the flag is 1; images sent without it are ignored.
    // The list is read as JSON text, so "[]" removes every picture, while text that is not an
    // array is refused.
    if (sample::integer(call.body, "images_modified").value_or(0) == 1) {
        const std::optional<json::value> images = parseJson(call.param("images"));
        if (!images || !images->is_array())
            return sample::failure("图片数据无效");
        (*product)["images"] = images->as_array();
    }
    json::object data;
    // The id comes from the row, so the reply carries it in its stored JSON type rather than as
    // the request's text.
    data["id"] = product->at("id");
    return sample::ok(std::move(data), "修改成功");
}

} // namespace stock_in_handlers
} // namespace

void installStockInHandlers(SampleShopRoutes &routes)
{
    routes.write("/complete-update-product.php", stock_in_handlers::completeUpdateProduct);
}
