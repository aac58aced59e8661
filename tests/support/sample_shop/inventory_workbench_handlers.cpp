// The inventory workbench's writes on recorded sales: editing a sale, withdrawing it (the goods go back into
// stock) and settling a credit sale. Each changes the shop, so the next list or record read shows it.
#include "support/sample_shop/sample_shop_routes.h"

namespace {
namespace inventory_workbench_handlers {

// The sale named by the request: its record id, else the latest sale of the product.
json::array::iterator findSale(SampleShop &shop, const SampleCall &call)
{
    // A filled "sale_record_id" wins over "id", so a request carrying both is resolved by the
    // former.
    const std::string id = call.param("sale_record_id").empty() ? call.param("id") : call.param("sale_record_id");
    const std::string productId = call.param("product_id");
    json::array &sales = shop.sales();
    // The scan stops at the first match, so "latest" holds as long as the sales list keeps its
    // newest entry first.
    for (auto it = sales.begin(); it != sales.end(); ++it) {
        const json::object &sale = it->as_object();
        // Once a record id is given, the product id is ignored, even if that record id matches
        // nothing. With both empty no sale matches, which keeps a bare request from touching the
        // first sale.
        if (!id.empty() ? sample::text(sale, "sale_record_id") == id : (!productId.empty() && sample::text(sale, "product_id") == productId))
            return it;
    }
    return sales.end();
}

// Every check comes before the first assignment, so a refused edit leaves the recorded sale as it
// was.
TestBackend::Response updateSale(SampleShop &shop, const SampleCall &call)
{
    if (!call.account->may("delete"))
        return sample::failure("您没有编辑销售记录的权限", 403);
    auto found = findSale(shop, call);
    if (found == shop.sales().end())
        return sample::failure("未找到销售记录");
    json::object &sale = found->as_object();
    const std::optional<double> price = sample::number(call.body, "sale_price");
    // A missing price is refused like a negative one; zero is accepted.
    if (!price || *price < 0)
        return sample::failure("请输入正确的出售价格");
    const double total = sample::number(call.body, "total_amount").value_or(*price);
    const bool credit = call.param("payment_method") == "credit";
    // The debt stays between nothing and the total. For a credit sale with a total of 500, a
    // credit_amount of 800 is cut to 500 and a missing one means the full 500; a cash sale owes 0.
    const double owed = credit ? std::clamp(sample::number(call.body, "credit_amount").value_or(total), 0.0, total) : 0.0;
    // A quantity that is absent, not an integer or below 1 keeps the recorded one, unlike the
    // customer fields below, which are overwritten on each edit.
    if (const std::optional<std::int64_t> quantity = sample::integer(call.param("quantity")); quantity && *quantity >= 1)
        sale["quantity"] = *quantity;
    sale["customer_id"] = call.param("customer_id");
    sale["customer_name"] = call.param("customer_name").empty() ? std::string("散客") : call.param("customer_name");
    sale["customer_phone"] = call.param("customer_phone");
    sale["customer_address"] = call.param("customer_address");
    sale["sale_price"] = sample::money(*price);
    sale["total_amount"] = sample::money(total);
    sale["extra_cost"] = sample::money(sample::number(call.body, "extra_cost").value_or(0));
    sale["extra_cost_description"] = call.param("extra_cost_description");
    sale["payment_method"] = credit ? "credit" : "cash";
    sale["credit_amount"] = sample::money(owed);
    // The status follows the debt, not the payment method: a credit sale with credit_amount 0 is
    // stored as "credit" and "settled".
    sale["credit_status"] = owed > 0 ? "unsettled" : "settled";
    sale["remark"] = call.param("remark").empty() ? call.param("notes") : call.param("remark");
    json::object data;
    data["sale_record_id"] = sale.at("sale_record_id");
    return sample::ok(std::move(data), "更新成功");
}

TestBackend::Response returnProduct(SampleShop &shop, const SampleCall &call)
{
    if (!call.account->may("sell"))
        return sample::failure("您没有撤回销售的权限", 403);
    auto found = findSale(shop, call);
    if (found == shop.sales().end())
        return sample::failure("未找到销售记录");
    // This is a copy, not a reference, because the row is erased below and its record id is still
    // needed for the reply.
    const json::object sale = found->as_object();
    const std::int64_t sold = std::max<std::int64_t>(1, sample::integer(sale, "quantity").value_or(1));
    // If the product row is gone, the restocking is skipped and the sale is still withdrawn.
    if (json::object *product = shop.product(sample::text(sale, "product_id"))) {
        // A sold product counts as 0 left whatever its quantity says: a sold row with quantity 1
        // and a sale of 1 gives 1, not 2. An unsold row with 3 left and a sale of 2 gives 5.
        const std::int64_t left = sample::text(*product, "status") == "sold" ? 0 : sample::integer(*product, "quantity").value_or(0);
        (*product)["quantity"] = left + sold;
        (*product)["stock"] = left + sold;
        (*product)["status"] = "available";
    }
    shop.sales().erase(found);
    json::object data;
    data["sale_record_id"] = sale.at("sale_record_id");
    return sample::ok(std::move(data), "撤回成功");
}

TestBackend::Response settleCredit(SampleShop &shop, const SampleCall &call)
{
    auto found = findSale(shop, call);
    if (found == shop.sales().end())
        return sample::failure("未找到销售记录");
    json::object &sale = found->as_object();
    // Settling sets the status to "settled", so a repeated request for the same sale ends here.
    if (sample::text(sale, "credit_status") != "unsettled")
        return sample::failure("该笔销售没有未结清的赊账");
    sale["credit_amount"] = sample::money(0);
    sale["credit_status"] = "settled";
    sale["settled_at"] = SampleShop::now();
    json::object data;
    data["sale_record_id"] = sale.at("sale_record_id");
    return sample::ok(std::move(data), "结清成功");
}

} // namespace inventory_workbench_handlers
} // namespace

void installInventoryWorkbenchHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/update-sale.php", inventory_workbench_handlers::updateSale);
    routes.write("/api/return-product.php", inventory_workbench_handlers::returnProduct);
    routes.write("/api/settle-credit.php", inventory_workbench_handlers::settleCredit);
}
