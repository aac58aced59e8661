// The IMEI tools: tracing one device through the shop's records, and selling several stock items in one request.
#include "support/sample_shop/sample_shop_routes.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {
namespace imei_tools_handlers {

// Folds case byte by byte. The cast to unsigned char is needed because std::tolower is undefined
// for negative values, which the bytes of Chinese UTF-8 text are where char is signed.
std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The size test has to come first: without it the unsigned subtraction would wrap for a text
// shorter than the tail, and compare would throw. An empty tail matches any text.
bool endsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// An amount as the trace writes it in summaries: "3999.00" -> "3999", "12.50" -> "12.5".
std::string shortMoney(const std::string &amount)
{
    // An amount that can't be read as a number counts as 0. The trimming below relies on the
    // decimal point that money writes: "100.00" loses its zeros down to "100.", where the loop
    // stops at the point, so the zeros of the whole part survive.
    std::string text = sample::money(sample::number(amount).value_or(0));
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The name a record goes by: its name, else its product name, else brand and model.
std::string titleOf(const json::object &product)
{
    if (const std::string name = sample::text(product, "name"); !name.empty())
        return name;
    if (const std::string name = sample::text(product, "product_name"); !name.empty())
        return name;
    return sample::text(product, "brand") + " " + sample::text(product, "model");
}

// Any status other than "sold" is labelled as in stock, an empty one included.
std::string statusLabel(const json::object &product)
{
    return sample::text(product, "status") == "sold" ? "已售出" : "在库";
}

// A device by its IMEI, barcode or serial, by the last four digits of its IMEI, by its product id, or (several)
// by a word of its name: a single match comes back with its timeline (its stock-in, its sales, the repair orders
// of its IMEI), several as candidates to pick from.
TestBackend::Response imeiTrace(SampleShop &shop, const SampleCall &call)
{
    const std::string productId = call.param("product_id");
    // keyword wins over imei when both are sent; imei is the fallback name for the same input.
    const std::string keyword = call.param("keyword").empty() ? call.param("imei") : call.param("keyword");
    if (productId.empty() && keyword.empty())
        return sample::failure("请输入 IMEI");
    // These point straight into the shop's product array, so nothing may insert or remove products
    // while they are in use. This handler reads the array and changes none of it.
    std::vector<const json::object *> matches;
    for (const json::value &value : shop.products()) {
        const json::object &product = value.as_object();
        const std::string imei = sample::text(product, "imei");
        bool match = false;
        // One branch of this chain decides for the whole request. With a product_id the keyword is
        // ignored, even if no product has that id.
        if (!productId.empty())
            match = sample::text(product, "product_id") == productId || sample::text(product, "id") == productId;
        else if (keyword.size() == 4 && std::all_of(keyword.begin(), keyword.end(), ::isdigit))
            match = endsWith(imei, keyword);
        else if (keyword == imei || keyword == sample::text(product, "barcode") || keyword == sample::text(product, "serial_number"))
            match = true;
        else if (keyword.size() >= 2 && std::any_of(keyword.begin(), keyword.end(), ::isalpha))
            match = lower(titleOf(product)).find(lower(keyword)) != std::string::npos;
        if (match)
            matches.push_back(&product);
    }
    json::object data;
    data["can_view_cost"] = call.account ? call.account->may("view_cost") : false;
    data["ambiguous"] = matches.size() > 1;
    json::array candidates;
    json::array timeline;
    if (matches.size() > 1) {
        // Candidates get a fixed set of fields with no price or cost among them, so this branch
        // needs no check of the cost right. The timeline stays empty until a single device is
        // picked, for instance by sending its product_id back.
        for (const json::object *product : matches) {
            json::object candidate;
            candidate["product_id"] = sample::text(*product, "product_id");
            candidate["title"] = titleOf(*product);
            candidate["imei"] = sample::text(*product, "imei");
            candidate["color"] = sample::text(*product, "color");
            candidate["storage"] = sample::text(*product, "storage");
            candidate["status"] = sample::text(*product, "status");
            candidate["status_label"] = statusLabel(*product);
            candidates.push_back(std::move(candidate));
        }
        data["product"] = nullptr;
    } else if (matches.size() == 1) {
        const json::object &source = *matches.front();
        // Works on a copy: the labels added and the costs removed below must not reach the shop's
        // own record. `source` keeps pointing at the unchanged original.
        json::object product = source;
        if (call.account && !call.account->may("view_cost"))
            sample::withoutCosts(product);
        product["title"] = titleOf(source);
        product["status_label"] = statusLabel(source);
        product["product_type_label"] = sample::isAccessory(source) ? "配件" : "二手机";
        // The same values are repeated under a second name here: condition as condition_level,
        // remark as notes.
        product["condition_level"] = sample::text(source, "condition");
        product["category_path"] = sample::text(source, "parent_category_name") + " / " + sample::text(source, "category_name");
        product["notes"] = sample::text(source, "remark");
        // Null when the images are missing or not a list; the photos then go out as an empty
        // array.
        const json::array *images = source.contains("images") && source.at("images").is_array() ? &source.at("images").as_array() : nullptr;
        json::array photos;
        if (images)
            for (const json::value &image : *images)
                if (image.is_string())
                    photos.push_back(image);
        // Must run before photos is moved into the product, because it reads the first element.
        // Without pictures the photo member is not set here.
        if (!photos.empty())
            product["photo"] = photos.front();
        product["photos"] = std::move(photos);
        data["product"] = std::move(product);

        // The timeline is built in a fixed order and not sorted by time: first the stock-in, then
        // the sales in the order the shop holds them, then the repairs.
        json::object inbound;
        inbound["type"] = "inbound";
        inbound["at"] = sample::text(source, "created_at");
        inbound["title"] = "入库";
        inbound["operator_name"] = sample::text(source, "operator_name");
        // The right is checked a second time because the summary reads cost_price from `source`,
        // which still has it, and not from the copy that was stripped above.
        const bool withCost = !call.account || call.account->may("view_cost");
        // Reads for example "二手机 · 黑色 · 256GB · 标价¥3999 · 成本¥3500 · 供应商 ..."; without the cost
        // right the 成本 part drops out together with its separator.
        inbound["summary"] = "二手机 · " + sample::text(source, "color") + " · " + sample::text(source, "storage") + " · 标价¥"
                             + shortMoney(sample::text(source, "retail_price"))
                             + (withCost ? " · 成本¥" + shortMoney(sample::text(source, "cost_price")) : std::string())
                             + " · 供应商 " + sample::text(source, "supplier_name");
        timeline.push_back(std::move(inbound));
        for (const json::value &sale : shop.sales()) {
            const json::object &record = sale.as_object();
            if (sample::text(record, "product_id") != sample::text(source, "product_id"))
                continue;
            json::object entry;
            entry["type"] = "sale";
            entry["at"] = sample::text(record, "sale_date");
            entry["title"] = "销售出库";
            entry["operator_name"] = sample::text(record, "operator_name");
            entry["summary"] = "客户 " + sample::text(record, "customer_name") + " · 成交¥" + sample::text(record, "sale_price");
            // The table name and record id let the reader of the timeline get from the entry back
            // to the record behind it.
            entry["ref"] = json::object{{"table", "sale_records"}, {"id", sample::text(record, "sale_record_id")}};
            timeline.push_back(std::move(entry));
        }
        // The device's own repairs: an order of another customer's phone of the same model is no record of this one.
        const std::string deviceImei = sample::text(source, "imei");
        for (const json::value &repair : shop.repairs()) {
            const json::object &order = repair.as_object();
            // The empty test matters: a product without an IMEI would otherwise collect every
            // repair order that has none either.
            if (deviceImei.empty() || sample::text(order, "imei") != deviceImei)
                continue;
            json::object entry;
            entry["type"] = "repair";
            entry["at"] = sample::text(order, "created_at");
            entry["title"] = "维修登记";
            // fault_desc is preferred, and problem stands in when it is empty.
            entry["summary"] = sample::text(order, "fault_desc").empty() ? sample::text(order, "problem") : sample::text(order, "fault_desc");
            entry["ref"] = json::object{{"table", "repairs"}, {"id", sample::text(order, "id")}};
            timeline.push_back(std::move(entry));
        }
    } else {
        // No match is still a successful answer: product is null, ambiguous is false, and timeline
        // and candidates are empty lists.
        data["product"] = nullptr;
    }
    data["timeline"] = std::move(timeline);
    data["candidates"] = std::move(candidates);
    return sample::ok(std::move(data));
}

// Sells every line it can: a line fails on its own (unknown product, sold, not enough stock) and the others go
// through. Each sold line becomes a sale record; a phone whose stock reaches 0 turns "sold".
TestBackend::Response addSaleBatch(SampleShop &shop, const SampleCall &call)
{
    // Needs a call with an account: the pointer is dereferenced without a test, unlike in
    // imeiTrace, which also handles a call that has none.
    const SampleAccount &account = *call.account;
    if (!account.may("sell"))
        return sample::failure("您没有出库权限，请联系店主开通", 403);
    const json::value *items = call.body.if_contains("items");
    if (!items || !items->is_array() || items->as_array().empty())
        return sample::failure("请先添加商品");
    std::int64_t sold = 0;
    double amount = 0;
    json::array results;
    json::array failures;
    // Read once, so that all sales of the batch share the same time.
    const std::string now = SampleShop::now();
    for (const json::value &element : items->as_array()) {
        // An element that is not an object is passed over and counted neither as a success nor as
        // a failure.
        if (!element.is_object())
            continue;
        const json::object &line = element.as_object();
        const std::string productId = sample::text(line, "product_id");
        // Points at the shop's own record, so each sale takes effect at once and later lines see
        // it. With 3 accessories in stock and two lines of 2, the first leaves 1 and the second
        // fails with "当前库存 1".
        json::object *product = productId.empty() ? nullptr : shop.product(productId);
        const std::int64_t inStock = product ? sample::integer(*product, "quantity").value_or(1) : 0;
        const std::int64_t quantity = sample::integer(line, "quantity").value_or(1);
        // A missing or unreadable price becomes -1 and is refused below, while a price of 0 is
        // accepted.
        const double price = sample::number(line, "sale_price").value_or(-1);
        std::string problem;
        // The null test comes first, as the rest of the condition reads the product. A product
        // that was not found also has inStock 0.
        if (!product || sample::text(*product, "status") == "sold" || inStock < 1)
            problem = "商品不存在或已售出";
        else if (quantity < 1 || quantity > inStock)
            problem = "库存不足，当前库存 " + std::to_string(inStock);
        else if (price < 0)
            problem = "请输入正确的出售价格";
        if (!problem.empty()) {
            json::object failure;
            failure["product_id"] = productId;
            // The name is taken from the request, since there may be no product to read it from.
            failure["product_name"] = sample::text(line, "product_name");
            failure["message"] = problem;
            failures.push_back(std::move(failure));
            continue;
        }
        // Drawn after the checks, so a failed line uses up no record id.
        const std::int64_t id = shop.nextSaleRecordId();
        json::object sale;
        sale["sale_record_id"] = id;
        sale["product_id"] = sample::text(*product, "product_id");
        sale["store_id"] = shop.storeId();
        sale["customer_id"] = call.param("customer_id");
        sale["customer_name"] = call.param("customer_name").empty() ? std::string("散客") : call.param("customer_name");
        // The price stands for the whole line and is not multiplied: 3 units at 90 are recorded as
        // 90.00, and the batch amount grows by 90.
        sale["sale_price"] = sample::money(price);
        sale["total_amount"] = sample::money(price);
        sale["quantity"] = quantity;
        sale["extra_cost"] = sample::money(sample::number(line, "extra_cost").value_or(0));
        sale["extra_cost_description"] = sample::text(line, "extra_cost_description");
        sale["payment_method"] = "cash";
        sale["credit_amount"] = "0.00";
        sale["credit_status"] = "settled";
        std::string day = sample::text(line, "sale_date").substr(0, 10);
        // Joins the requested day with the current time of day: "2026-03-10" sent at "2026-03-12
        // 10:20:00" gives "2026-03-10 10:20:00". A day text shorter than ten characters is
        // replaced by today.
        sale["sale_date"] = (day.size() == 10 ? day : now.substr(0, 10)) + now.substr(10);
        sale["operator_id"] = account.id();
        sale["operator_name"] = call.param("operator_name").empty() ? account.name() : call.param("operator_name");
        // Runs before the stock is written down, so the fields it takes still have their values
        // from before this sale.
        SampleShop::copyProductFields(*product, sale);

        const std::int64_t left = inStock - quantity;
        (*product)["quantity"] = left;
        (*product)["stock"] = left;
        // An accessory that reaches 0 keeps its status; the stock list hides it by its quantity
        // instead.
        const bool nowSold = left == 0 && !sample::isAccessory(*product);
        if (nowSold)
            (*product)["status"] = "sold";
        // Inserted at the front, so the newest sale comes first. productDetail relies on this when
        // it takes the first sale it finds for a product.
        shop.sales().insert(shop.sales().begin(), json::value(std::move(sale)));
        ++sold;
        amount += price;
        json::object result;
        result["product_id"] = productId;
        result["sale_record_id"] = id;
        result["new_status"] = nowSold ? "sold" : "in_stock";
        results.push_back(std::move(result));
    }
    json::object data;
    data["success_count"] = sold;
    // Has to be read before failures is moved into the data below.
    data["fail_count"] = std::int64_t(failures.size());
    data["success_amount"] = sample::money(amount);
    data["results"] = std::move(results);
    data["failures"] = std::move(failures);
    // The failure answer is built from a message alone, so its body is parsed, given the data and
    // written back. The caller thus still learns why each line was refused.
    if (sold == 0) {
        TestBackend::Response response = sample::failure("出库失败");
        json::object body = json::parse(response.body).as_object();
        body["data"] = std::move(data);
        response.body = json::serialize(body);
        return response;
    }
    return sample::ok(std::move(data), "出库成功");
}

// The phone behind an identifier, as the stock-in lookup answers: one Android IMEI and one Apple serial are
// known (upper or lower case, separators ignored); anything else is not found.
TestBackend::Response imeiEntryLookup(SampleShop &, const SampleCall &call)
{
    std::string identifier;
    // "c02x-k1ab jg5h" becomes "C02XK1ABJG5H" here. Input made of separators alone ends up empty
    // and is refused like missing input.
    for (char c : call.param("identifier"))
        if (std::isalnum(static_cast<unsigned char>(c)))
            identifier += char(std::toupper(static_cast<unsigned char>(c)));
    if (identifier.empty())
        return sample::failure("请输入 IMEI 或序列号");
    json::object prefill;
    if (identifier == "356789012345678") {
        prefill = {{"brand", "华为"}, {"model", "Mate 50"}, {"color", "曜金黑"}, {"storage", "8GB+256GB"},
                   {"imei", "356789012345678"}, {"serial", ""}};
    } else if (identifier == "C02XK1ABJG5H") {
        prefill = {{"brand", "Apple"}, {"model", "iPhone 13 Pro"}, {"color", "远峰蓝"}, {"storage", "6GB+256GB"},
                   {"imei", ""}, {"serial", "C02XK1ABJG5H"}};
    } else {
        return sample::failure("未查到该串号的机型信息");
    }
    // Put together by hand and not through sample::ok: brand_code and prefill stand at the top
    // level beside success and message. brand_code is echoed from the request and plays no part in
    // the lookup.
    json::object reply;
    reply["success"] = true;
    reply["message"] = "ok";
    reply["brand_code"] = call.param("brand_code");
    reply["prefill"] = std::move(prefill);
    return TestBackend::json(json::serialize(reply));
}

} // namespace imei_tools_handlers
} // namespace

// Must be called for these paths to be served. All three are registered with routes.write,
// including the two lookups that leave the shop unchanged.
void installImeiToolsHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/imei-trace.php", imei_tools_handlers::imeiTrace);
    routes.write("/api/add-sale-batch.php", imei_tools_handlers::addSaleBatch);
    routes.write("/api/imei-entry-lookup.php", imei_tools_handlers::imeiEntryLookup);
}
