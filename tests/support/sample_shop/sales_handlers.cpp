// Sales: selling stock (cash or on credit) and the sale records.
#include "support/sample_shop/sample_shop_routes.h"

#include <algorithm>

namespace {

// The record as the client reads it, without costs for a staff member who may not see them.
json::object shown(const json::object &sale, const SampleCall &call)
{
    // Works on a copy, so erasing the costs leaves the stored sale whole for the next reader, who
    // may be allowed to see them.
    json::object record = sale;
    if (call.account && !call.account->may("view_cost")) {
        sample::withoutCosts(record);
    }
    return record;
}

// Takes units of one stock row and writes the sale for them. Each check comes before the first
// change, so a refused sale leaves the stock, the sale list and the id counter as they were. The
// call must carry an account: it is dereferenced at once.
TestBackend::Response addSale(SampleShop &shop, const SampleCall &call)
{
    const SampleAccount &account = *call.account;
    if (!account.may("sell"))
        return sample::failure("您没有出库权限，请联系店主开通", 403);
    const std::string productId = call.param("product_id");
    if (productId.empty())
        return sample::failure("缺少商品ID");
    json::object *product = shop.product(productId);
    // A row that names no readable quantity counts as one unit; a missing row counts as none.
    const std::int64_t inStock = product ? sample::integer(*product, "quantity").value_or(1) : 0;
    if (!product || sample::text(*product, "status") == "sold" || inStock < 1)
        return sample::failure("商品不存在或已售出");
    // No quantity means one unit. "abc", "1.5" and "0" are refused rather than rounded or
    // replaced.
    const std::string asked = call.param("quantity");
    const std::optional<std::int64_t> quantity = asked.empty() ? std::optional<std::int64_t>(1) : sample::integer(asked);
    if (!quantity || *quantity < 1)
        return sample::failure("出库数量无效");
    const std::int64_t sold = *quantity;
    if (sold > inStock)
        return sample::failure("库存不足，当前库存 " + std::to_string(inStock));
    const std::optional<double> price = sample::number(call.body, "sale_price");
    if (!price || *price < 0)
        return sample::failure("请输入正确的出售价格");
    const double total = sample::number(call.body, "total_amount").value_or(*price);
    if (total < 0)
        return sample::failure("请输入正确的成交金额");
    const bool credit = call.param("payment_method") == "credit";
    // A credit sale that names no amount owes the whole total, and a named amount is held between
    // 0 and the total: with a total of 500, 800 becomes 500 and -20 becomes 0. std::clamp needs
    // its lower bound not above the upper one, which the refusal of a negative total ensures.
    const double owed = credit ? std::clamp(sample::number(call.body, "credit_amount").value_or(total), 0.0, total) : 0.0;
    // Keeps the day of a date that also has a time. The test below is on length alone: "2026-3-5"
    // has eight characters, so today's date is taken instead.
    std::string day = call.param("sale_date").substr(0, 10);
    const std::string now = SampleShop::now();
    if (day.size() != 10)
        day = now.substr(0, 10);

    // The number is drawn after the last refusal, so a failed request uses none up.
    const std::int64_t id = shop.nextSaleRecordId();
    json::object sale;
    sale["sale_record_id"] = id;
    // Taken from the row, not from the request: the lookup also accepts the row's "id", while
    // later readers find the sale by its product_id.
    sale["product_id"] = sample::text(*product, "product_id");
    sale["store_id"] = shop.storeId();
    sale["customer_id"] = call.param("customer_id");
    sale["customer_name"] = call.param("customer_name").empty() ? std::string("散客") : call.param("customer_name");
    sale["customer_phone"] = call.param("customer_phone");
    sale["customer_address"] = call.param("customer_address");
    sale["sale_price"] = sample::money(*price);
    sale["total_amount"] = sample::money(total);
    sale["quantity"] = sold;
    sale["extra_cost"] = sample::money(sample::number(call.body, "extra_cost").value_or(0));
    sale["extra_cost_description"] = call.param("extra_cost_description");
    sale["payment_method"] = credit ? "credit" : "cash";
    sale["credit_amount"] = sample::money(owed);
    sale["credit_status"] = owed > 0 ? "unsettled" : "settled";
    sale["remark"] = call.param("remark").empty() ? call.param("notes") : call.param("remark");
    // From position 10 the time text holds the space and the clock, so "2026-03-10" becomes
    // "2026-03-10 14:05:09".
    sale["sale_date"] = day + now.substr(10);
    sale["operator_id"] = account.id();
    sale["operator_name"] = call.param("operator_name").empty() ? account.name() : call.param("operator_name");
    // Comes after the sale's own members because it fills only keys that are still absent. The
    // cost price is kept this way as it stood at the sale, unaffected by later edits or a delete
    // of the product.
    SampleShop::copyProductFields(*product, sale);

    // A phone leaves the stock; accessories count down and stay listed at zero.
    const std::int64_t left = inStock - sold;
    (*product)["quantity"] = left;
    (*product)["stock"] = left;
    // Of 3 units with 2 sold, the row keeps its status. At zero a phone is refused next time by
    // this status, an accessory by its count.
    if (left == 0 && !sample::isAccessory(*product))
        (*product)["status"] = "sold";
    // Goes to the front to keep the list newest first; saleRecord relies on that when it takes the
    // first match as the latest sale of a product.
    shop.sales().insert(shop.sales().begin(), json::value(std::move(sale)));

    json::object data;
    data["sale_record_id"] = id;
    data["product_id"] = productId;
    return sample::ok(std::move(data), "出库成功");
}

// One sale by its id or by the product sold (the latest sale of it; that reply nested as
// {data:{sale_record:{…}}}); without either, every sale.
TestBackend::Response saleRecord(SampleShop &shop, const SampleCall &call)
{
    // sale_record_id wins when both names are sent.
    const std::string id = call.param("sale_record_id").empty() ? call.param("sale_id") : call.param("sale_record_id");
    const std::string productId = call.param("product_id");
    if (id.empty() && productId.empty()) {
        json::array records;
        for (const json::value &sale : shop.sales())
            records.push_back(shown(sale.as_object(), call));
        json::object data;
        // Counted before the records are moved into the reply on the next line.
        data["total"] = std::int64_t(records.size());
        data["records"] = std::move(records);
        data["has_more"] = false;
        return sample::ok(std::move(data));
    }
    // An empty criterion matches every sale, so when both an id and a product are given, both must
    // fit the same record.
    for (const json::value &sale : shop.sales()) {
        const json::object &record = sale.as_object();
        if ((id.empty() || sample::text(record, "sale_record_id") == id)
            && (productId.empty() || sample::text(record, "product_id") == productId)) {
            if (!id.empty())
                return sample::ok(shown(record, call));
            // Asked by the product alone, the record comes one level deeper, as older backends send it.
            json::object data;
            data["sale_record"] = shown(record, call);
            return sample::ok(std::move(data));
        }
    }
    return sample::failure("未找到销售记录");
}

} // namespace

void installSalesHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/add-sale.php", addSale);
    routes.read("/api/get-sale-record.php", saleRecord);
}
