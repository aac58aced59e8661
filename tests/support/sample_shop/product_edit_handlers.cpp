// The desktop edit of a single new phone: /api/update-product.php changes the product row (colour, capacity, IMEI,
// prices, notes, supplier, attributes), so the next stock and detail reads show the edit.
#include "support/sample_shop/sample_shop_routes.h"

namespace {
namespace product_edit_handlers {

// The supplier's name for an id of the shop's list; "" when the list has none.
std::string supplierName(const SampleShop &shop, const std::string &id)
{
    for (const json::value &value : shop.suppliers()) {
        if (value.is_object() && sample::text(value.get_object(), "id") == id)
            return sample::text(value.get_object(), "name");
    }
    return {};
}

// {id, store_id, color, storage, imei, cost_price, wholesale_price, retail_price, notes, supplier_id,
// custom_specs}: keys left out keep their value.
TestBackend::Response updateProduct(SampleShop &shop, const SampleCall &call)
{
    if (!call.account->may("delete"))
        return sample::failure("您没有编辑商品的权限", 403);
    const std::string store = call.param("store_id");
    if (!store.empty() && !shop.isOwnStore(store))
        return sample::failure("商品不存在");
    json::object *product = shop.product(call.param("id"));
    if (!product)
        return sample::failure("商品不存在");
    if (sample::text(*product, "status") == "sold")
        return sample::failure("商品已售出，无法编辑");
    for (const char *key : {"color", "storage", "imei", "notes", "custom_specs"}) {
        if (call.body.contains(key))
            (*product)[key] = call.param(key);
    }
    if (call.body.contains("notes"))
        (*product)["remark"] = call.param("notes");
    if (call.body.contains("supplier_id")) {
        (*product)["supplier_id"] = call.param("supplier_id");
        (*product)["supplier_name"] = supplierName(shop, call.param("supplier_id"));
    }
    for (const char *key : {"cost_price", "wholesale_price", "retail_price"}) {
        if (!call.body.contains(key))
            continue;
        const std::optional<double> value = sample::number(call.body, key);
        if (!value || *value < 0)
            return sample::failure("价格格式不正确");
        (*product)[key] = sample::money(*value);
    }
    if (call.body.contains("retail_price"))
        (*product)["price"] = (*product)["retail_price"];
    json::object data;
    data["id"] = product->at("id");
    return sample::ok(std::move(data), "修改成功");
}

} // namespace product_edit_handlers
} // namespace

void installProductEditHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/update-product.php", product_edit_handlers::updateProduct);
}
