// Smart stock-in's publishing writes: listing a product in the shop and publishing it to the peer circle.
#include "support/sample_shop/sample_shop_routes.h"

namespace {
namespace smart_entry_handlers {

json::object *ownProduct(SampleShop &shop, const SampleCall &call)
{
    const std::string store = call.param("store_id");
    if (!store.empty() && !shop.isOwnStore(store))
        return nullptr;
    std::string id = call.param("product_id");
    if (id.empty())
        id = call.param("id");
    return id.empty() ? nullptr : shop.product(id);
}

// {id, product_id, is_listed 0/1, store_id}: the product's shop listing.
TestBackend::Response updateProductListStatus(SampleShop &shop, const SampleCall &call)
{
    json::object *product = ownProduct(shop, call);
    if (!product)
        return sample::failure("商品不存在");
    const std::optional<std::int64_t> listed = sample::integer(call.param("is_listed"));
    if (!listed || (*listed != 0 && *listed != 1))
        return sample::failure("上架状态无效");
    (*product)["is_listed"] = *listed;
    json::object data;
    data["id"] = product->at("id");
    data["is_listed"] = *listed;
    return sample::ok(std::move(data), *listed == 1 ? "上架成功" : "下架成功");
}

// The stock-in record plus user_id and product_id: the product shows in the peer circle.
TestBackend::Response publishToTonghangquan(SampleShop &shop, const SampleCall &call)
{
    json::object *product = ownProduct(shop, call);
    if (!product)
        return sample::failure("商品不存在");
    const std::optional<double> peerPrice = sample::number(call.body, "wholesale_price");
    if (!peerPrice || *peerPrice <= 0)
        return sample::failure("请先填写同行价");
    (*product)["is_tonghangquan"] = 1;
    (*product)["wholesale_price"] = *peerPrice;
    json::object data;
    data["product_id"] = product->at("id");
    return sample::ok(std::move(data), "发布成功");
}

} // namespace smart_entry_handlers
} // namespace

void installSmartEntryHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/update-product-list-status.php", smart_entry_handlers::updateProductListStatus);
    routes.write("/api/publish-to-tonghangquan-complete.php", smart_entry_handlers::publishToTonghangquan);
}
