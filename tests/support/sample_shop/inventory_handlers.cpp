// The stock: the paged inventory list with its filters (also by operator), the stock figures, the detail of one
// product, stock-in and delete.
#include "support/sample_shop/sample_shop_routes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <set>

namespace {

// Applies when a paged request gives no readable limit: page=2 alone shows rows 21 to 40.
constexpr std::int64_t kDefaultLimit = 20;
// A limit of 500 is cut to 100. A request with neither page nor limit is not bound by it and gets
// every row.
constexpr std::int64_t kLargestLimit = 100;
constexpr std::int64_t kLargestPage = 100000; // keeps the row arithmetic far from overflowing
// Upper bound for the quantity of one stock-in.
constexpr std::int64_t kLargestQuantity = 99999;

// Fields a staff member without the cost right never gets.
bool mayViewCost(const SampleCall &call)
{
    // A call without an account counts as allowed, so the pointer has to be tested before the
    // right is asked for.
    return !call.account || call.account->may("view_cost");
}

// Goes by the status and not by the quantity, so an accessory counted down to 0 is not sold; lists
// that want to hide it must test its quantity as well.
bool isSold(const json::object &product)
{
    return sample::text(product, "status") == "sold";
}

// A record without a readable quantity counts as one unit.
std::int64_t quantityOf(const json::object &record)
{
    return sample::integer(record, "quantity").value_or(1);
}

// A date-time text cut to its day: "2026-03-12 10:20:00" -> "2026-03-12".
std::string dayOf(const std::string &dateTime)
{
    return dateTime.substr(0, std::min<std::size_t>(10, dateTime.size()));
}

// Goes through QString because its lower-casing works on Unicode characters, where a bytewise one
// would handle single bytes of the UTF-8 text.
QString lowered(const std::string &text)
{
    return QString::fromStdString(text).toLower();
}

// The filters of a list request, as the client sends them.
struct ListFilter {
    // Decides more than the status: inventoryList takes its rows from the sales instead of the
    // products, and matches compares sale dates instead of stock-in dates.
    bool sold = false;
    std::string productType;      // "", "new", "used", "accessory"
    std::set<std::string> categories; // model or main category ids; empty: all
    QStringList keywords;         // every one must match
    QString brand;
    QString model;
    // Both days are compared as text, which gives the right order for the year-month-day form.
    // Empty means no bound on that side.
    std::string startDay;
    std::string endDay;
    // Has an effect on sold rows alone.
    bool unsettledOnly = false;
    bool zeroStockAccessories = false;
    std::string operatorId;

    // Turns the request into a form that is cheap to compare: the texts are folded once here,
    // while matches folds those of each row. An empty member means that filter is off.
    explicit ListFilter(const SampleCall &call)
    {
        sold = call.param("status") == "sold";
        productType = call.param("product_type");
        if (productType == "all")
            productType.clear();
        // Both parameters end up in one set: category_id "3" with category_ids "3, 5" gives {"3",
        // "5"}. "all" is dropped, so a list with nothing else in it leaves the set empty and
        // filters nothing.
        for (const std::string &key : {std::string("category_id"), std::string("category_ids")}) {
            for (const QString &id : QString::fromStdString(call.param(key)).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                if (id.trimmed() != QLatin1String("all"))
                    categories.insert(id.trimmed().toStdString());
            }
        }
        const std::string search = call.param("search").empty() ? call.param("keyword") : call.param("search");
        keywords = lowered(search).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Spaces are removed here and from the row's text in matches, so "iphone13pro" equals
        // "iPhone 13 Pro". The whole name must still agree; "iphone13" does not select the Pro.
        brand = lowered(call.param("brand")).remove(QLatin1Char(' '));
        model = lowered(call.param("model")).remove(QLatin1Char(' '));
        startDay = call.param("start_date");
        endDay = call.param("end_date");
        unsettledOnly = call.param("credit_status") == "unsettled";
        zeroStockAccessories = call.param("include_zero_stock_accessory") == "1";
        operatorId = call.param("operator_id");
    }

    // The row is a product for the stock list and the result of soldRow for the sold list. Each
    // active filter can reject it; the keyword search comes last, as it has to put together the
    // text of many fields.
    bool matches(const json::object &row) const
    {
        if (!productType.empty() && sample::text(row, "product_type") != productType)
            return false;
        // A row passes when either its own category or its main category is in the set, so picking
        // a main category also selects the models below it.
        if (!categories.empty() && !categories.count(sample::text(row, "category_id"))
            && !categories.count(sample::text(row, "parent_category_id")))
            return false;
        if (!brand.isEmpty() && lowered(sample::text(row, "brand")).remove(QLatin1Char(' ')) != brand)
            return false;
        // The category name counts as a model name too, which finds an accessory that was stocked
        // in without a model of its own.
        if (!model.isEmpty() && lowered(sample::text(row, "model")).remove(QLatin1Char(' ')) != model
            && lowered(sample::text(row, "category_name")).remove(QLatin1Char(' ')) != model)
            return false;
        const std::string day = dayOf(sample::text(row, sold ? "sale_date" : "created_at"));
        // Both bounds are inclusive. With an end day of "2026-03-12", a row of "2026-03-12
        // 23:50:00" is cut to its day first and stays in; uncut, it would sort after the bound. A
        // row without a date fails any start day.
        if ((!startDay.empty() && day < startDay) || (!endDay.empty() && day > endDay))
            return false;
        if (sold && unsettledOnly && sample::text(row, "credit_status") != "unsettled")
            return false;
        // Needed for accessories because a sale leaves them unsold at 0, whereas a phone sold down
        // to 0 changes its status and drops out that way.
        if (!sold && !zeroStockAccessories && sample::isAccessory(row) && quantityOf(row) < 1)
            return false;
        if (!operatorId.empty() && sample::text(row, "operator_id") != operatorId)
            return false;
        return keywords.isEmpty() || matchesKeywords(row);
    }

private:
    bool matchesKeywords(const json::object &row) const
    {
        // Each field ends with a line break, which keeps a word from matching across the end of
        // one field and the start of the next.
        QString haystack;
        for (std::string_view key : {"product_name", "name", "brand", "model", "imei", "serial_number", "color",
                                     "storage", "category_name", "parent_category_name", "supplier_name",
                                     "customer_name", "remark"}) {
            haystack += lowered(sample::text(row, key)) + QLatin1Char('\n');
        }
        // remove works in place, hence the copy. The line breaks remain in it, so the fields stay
        // apart here too, and "iphone13" now finds "iPhone 13".
        const QString compact = QString(haystack).remove(QLatin1Char(' '));
        // The words may match in different fields: "apple 256gb" finds a row by its brand and its
        // storage.
        return std::all_of(keywords.cbegin(), keywords.cend(),
                           [&](const QString &word) { return haystack.contains(word) || compact.contains(word); });
    }
};

// A sold row: the sale record with the product fields it carries, as the sold list shows it; its time is the
// sale's, under the name the list reads (`sold_at`).
json::object soldRow(const json::object &sale)
{
    json::object row = sale;
    // The row's id becomes that of the product, which is what the detail lookup takes; the sale's
    // own id stays in sale_record_id.
    row["id"] = sale.contains("product_id") ? sale.at("product_id") : json::value("");
    row["status"] = "sold";
    if (!row.contains("sold_at"))
        row["sold_at"] = sale.contains("sale_date") ? sale.at("sale_date") : json::value("");
    if (!row.contains("price"))
        row["price"] = sale.contains("sale_price") ? sale.at("sale_price") : json::value("");
    return row;
}

// Adds up the rows it is given and filters nothing itself, so the caller decides what counts. The
// two modes return different member names, which lets stockFigures merge both results.
json::object summaryOf(const json::array &rows, bool sold, bool withCost)
{
    json::object summary;
    if (sold) {
        std::int64_t count = 0;
        double amount = 0;
        for (const json::value &row : rows) {
            // Counts units and not records, while total_amount is added once per record, as it
            // already covers all units of the sale.
            count += quantityOf(row.as_object());
            amount += sample::number(row.as_object(), "total_amount").value_or(0);
        }
        summary["sold_count"] = count;
        summary["sold_amount"] = sample::money(amount);
        return summary;
    }
    std::int64_t total = 0;
    std::int64_t used = 0;
    std::int64_t fresh = 0;
    std::int64_t accessories = 0;
    double cost = 0;
    for (const json::value &value : rows) {
        const json::object &row = value.as_object();
        const std::int64_t quantity = sample::unitsInStock(row);
        total += quantity;
        cost += quantity * sample::number(row, "cost_price").value_or(0);
        // Any type other than "used" and "new" is added to the accessories, so the three counts
        // sum up to the total.
        const std::string type = sample::text(row, "product_type");
        (type == "used" ? used : type == "new" ? fresh : accessories) += quantity;
    }
    summary["total_count"] = total;
    // Left out entirely without the cost right, so that its absence can't be mistaken for a cost
    // of 0.
    if (withCost)
        summary["total_cost"] = sample::money(cost);
    summary["used_count"] = used;
    summary["new_count"] = fresh;
    summary["accessory_count"] = accessories;
    return summary;
}

TestBackend::Response inventoryList(SampleShop &shop, const SampleCall &call)
{
    const ListFilter filter(call);
    const bool withCost = mayViewCost(call);
    json::array rows;
    const std::string store = call.param("store_id");
    // Another store's id leads to an empty but successful list, not to a failure.
    if (store.empty() || shop.isOwnStore(store)) {
        if (filter.sold) {
            for (const json::value &sale : shop.sales()) {
                // Turned into its list form before the filter sees it, and kept in that form when
                // it passes.
                json::object row = soldRow(sale.as_object());
                if (filter.matches(row))
                    rows.push_back(std::move(row));
            }
        } else {
            for (const json::value &product : shop.products()) {
                if (!isSold(product.as_object()) && filter.matches(product.as_object()))
                    rows.push_back(product);
            }
        }
    }

    const std::int64_t total = std::int64_t(rows.size());
    // Without page and limit the whole result is one page. Its limit is the row count, raised to 1
    // for an empty result.
    const bool paged = !call.param("page").empty() || !call.param("limit").empty();
    const std::int64_t page = std::clamp<std::int64_t>(sample::integer(call.param("page")).value_or(1), 1, kLargestPage);
    const std::int64_t limit = paged ? std::clamp<std::int64_t>(sample::integer(call.param("limit")).value_or(kDefaultLimit), 1,
                                                                kLargestLimit)
                                     : std::max<std::int64_t>(total, 1);
    // With 45 rows and a limit of 20, page 3 covers rows 40 to 44. Page 4 would start at 60, is
    // held at 45 and comes back empty, with has_more false. The largest product, 99999 * 100, is
    // 9999900.
    const std::int64_t first = std::min(total, (page - 1) * limit);
    const std::int64_t end = std::min(total, first + limit);

    json::object data;
    json::array pageRows;
    for (std::int64_t i = first; i < end; ++i) {
        // A copy, because the full rows with their costs are still needed for the summary below.
        json::object row = rows[std::size_t(i)].as_object();
        if (!withCost)
            sample::withoutCosts(row);
        pageRows.push_back(std::move(row));
    }
    data["products"] = std::move(pageRows);
    data["total"] = total;
    data["page"] = page;
    data["limit"] = limit;
    data["has_more"] = end < total;
    // Calculated over all filtered rows, not just those of the page. Later pages go without it
    // unless the request asks for it.
    if (page == 1 || call.param("include_summary") == "1")
        data["summary"] = summaryOf(rows, filter.sold, withCost);
    return sample::ok(std::move(data));
}

// The store's stock figures: the in-stock summary and the sold summary in one record.
TestBackend::Response stockFigures(SampleShop &shop, const SampleCall &call)
{
    const std::string store = call.param("store_id");
    json::array inStock;
    json::array sold;
    if (store.empty() || shop.isOwnStore(store)) {
        for (const json::value &product : shop.products()) {
            if (!isSold(product.as_object()))
                inStock.push_back(product);
        }
        for (const json::value &sale : shop.sales())
            sold.push_back(sale);
    }
    json::object figures = summaryOf(inStock, false, mayViewCost(call));
    // The sold figures are called sold_count and sold_amount, so merging them overwrites none of
    // the stock figures.
    for (auto &entry : summaryOf(sold, true, false))
        figures[entry.key()] = entry.value();
    return sample::ok(std::move(figures));
}

TestBackend::Response productDetail(SampleShop &shop, const SampleCall &call)
{
    const std::string store = call.param("store_id");
    // A product asked for under another store's id gets the same answer as one that does not
    // exist.
    json::object *product = store.empty() || shop.isOwnStore(store) ? shop.product(call.param("product_id")) : nullptr;
    if (!product)
        return sample::failure("商品不存在或已删除");
    // Copied so that the sale id added and the costs removed below stay out of the shop's record.
    json::object detail = *product;
    if (isSold(detail)) {
        // The search stops at the first sale of the product, which is its latest, since
        // addSaleBatch inserts new sales at the front.
        for (const json::value &sale : shop.sales()) {
            if (sample::text(sale.as_object(), "product_id") == sample::text(detail, "product_id")) {
                detail["sale_record_id"] = sale.as_object().at("sale_record_id");
                break;
            }
        }
    }
    if (!mayViewCost(call))
        sample::withoutCosts(detail);
    return sample::ok(std::move(detail));
}

// The picture references of a stock-in: its "images" texts, else the "url" of each of its "photos".
json::array imagesOf(const json::object &body)
{
    // Gives null both for a missing member and for one that is not an array, so the code below has
    // one case to handle.
    const auto listOf = [&body](std::string_view key) {
        const json::value *value = body.if_contains(key);
        return value ? value->if_array() : nullptr;
    };
    const json::array *images = listOf("images");
    // Remembered because it also decides how an entry is read: a photo is an object with a url, an
    // image is a plain text.
    const bool fromPhotos = !images || images->empty();
    const json::array *list = fromPhotos ? listOf("photos") : images;
    json::array references;
    if (!list)
        return references;
    for (const json::value &entry : *list) {
        const std::string reference = fromPhotos ? firstNonEmptyText(entry, {"url"}).toStdString()
                                                 : valueText(entry).trimmed().toStdString();
        // At most six references are kept. Blank entries are skipped without using up a place, and
        // a seventh reference is dropped silently.
        if (!reference.empty() && references.size() < 6)
            references.push_back(json::string(reference));
    }
    return references;
}

// Members of a stock-in body that are not copied as they are.
bool isFormMember(std::string_view key)
{
    // Most of these are set by addInventory itself under its own rules; others, such as user_id,
    // are not stored at all. A member missing from this list, for example serial_number, is copied
    // as sent.
    static const std::set<std::string_view> keys{
        "id", "product_id", "store_id", "user_id", "category_id", "name", "brand", "model", "product_type", "quantity",
        "stock", "status", "cost_price", "retail_price", "wholesale_price", "price", "images", "photos", "operator",
        "operator_id", "operator_name", "created_at", "publish_to_tonghangquan", "publish_to_shop", "condition",
        "condition_level", "battery_health", "imei", "supplier_id", "supplier_name"};
    return keys.count(key) > 0;
}

TestBackend::Response addInventory(SampleShop &shop, const SampleCall &call)
{
    // Dereferenced without a test, so the call must have an account.
    const SampleAccount &account = *call.account;
    if (!account.may("add_inventory"))
        return sample::failure("您没有入库权限，请联系店主开通", 403);
    const json::object *parent = nullptr;
    // Also reports the parent category; it is null when the chosen category is a main one, which
    // the category fields below allow for.
    const json::object *category = shop.category(call.param("category_id"), &parent);
    if (!category)
        return sample::failure("请选择商品分类");
    const std::string imei = call.param("imei");
    std::string type = call.param("product_type");
    // An unknown or missing type falls back to that of the category, and to "used" when the
    // category has none.
    if (type != "new" && type != "used" && type != "accessory")
        type = sample::text(*category, "product_type").empty() ? "used" : sample::text(*category, "product_type");
    // Blocks a second phone with the same IMEI while the first is in stock. Sold phones are passed
    // over, so a device that comes back can be stocked in again.
    if (!imei.empty() && type != "accessory") {
        for (const json::value &product : shop.products()) {
            if (!isSold(product.as_object()) && sample::text(product.as_object(), "imei") == imei)
                return sample::failure("该IMEI已在库存中");
        }
    }
    const std::optional<std::int64_t> asked = sample::integer(call.param("quantity"));
    // A quantity of 0 becomes 1 and 150000 becomes 99999; a text that is no number counts as 1.
    const std::int64_t quantity = std::clamp<std::int64_t>(asked.value_or(1), 1, kLargestQuantity);
    const std::string categoryName = sample::text(*category, "name");
    std::string name = call.param("name");
    if (name.empty())
        name = (call.param("brand") + " " + (call.param("model").empty() ? categoryName : call.param("model")));
    // Removes the leading space that the joined name gets when the brand is empty.
    name = QString::fromStdString(name).trimmed().toStdString();

    const std::int64_t id = shop.nextProductId();
    json::object product;
    product["id"] = id;
    // The same number as id, but as text.
    product["product_id"] = std::to_string(id);
    product["store_id"] = shop.storeId();
    product["product_type"] = type;
    product["category_id"] = category->at("id");
    product["category_name"] = categoryName;
    // A product filed directly under a main category has that category as its own parent, so the
    // filter by main category finds it as well.
    product["parent_category_id"] = parent ? parent->at("id") : category->at("id");
    product["parent_category_name"] = parent ? sample::text(*parent, "name") : categoryName;
    product["brand"] = call.param("brand");
    product["model"] = call.param("model").empty() && type != "accessory" ? categoryName : call.param("model");
    product["product_name"] = name;
    product["name"] = name;
    product["imei"] = imei;
    product["condition"] = call.param("condition").empty() ? call.param("condition_level") : call.param("condition");
    // "87%" and "87" are both stored as "87%"; a value that is no whole number is stored as an
    // empty text.
    std::string batteryText = call.param("battery_health");
    std::erase(batteryText, '%');
    const std::optional<std::int64_t> battery = sample::integer(batteryText);
    product["battery_health"] = battery ? std::to_string(*battery) + "%" : std::string();
    const double retail = sample::number(call.body, "retail_price").value_or(0);
    product["cost_price"] = sample::money(sample::number(call.body, "cost_price").value_or(0));
    product["price"] = sample::money(retail);
    product["retail_price"] = sample::money(retail);
    // A missing peer price stays empty, unlike the cost and retail prices, which become 0, so "not
    // set" can be told from a price of 0.
    const std::optional<double> peer = sample::number(call.body, "wholesale_price");
    product["wholesale_price"] = peer ? sample::money(*peer) : std::string();
    product["quantity"] = quantity;
    product["stock"] = quantity;
    product["status"] = "available";
    product["supplier_id"] = call.param("supplier_id");
    product["supplier_name"] = call.param("supplier_name");
    product["operator_id"] = account.id();
    product["operator_name"] = account.name();
    product["created_at"] = SampleShop::now();
    product["images"] = imagesOf(call.body);
    // The rest (colour, storage, notes and the custom spec pairs) as sent.
    for (const auto &entry : call.body) {
        // Has to run after the fields above are set. The last test protects those that
        // isFormMember does not list, such as category_name and product_name, from being replaced
        // by what the client sent. Arrays and objects are not copied.
        if (!isFormMember(entry.key()) && !entry.value().is_structured() && !product.contains(entry.key()))
            product[entry.key()] = entry.value();
    }
    // Added at the front, so the newest stock-in leads the list.
    shop.products().insert(shop.products().begin(), json::value(std::move(product)));

    json::object data;
    data["id"] = id;
    data["product_id"] = std::to_string(id);
    data["inventory_id"] = id;
    return sample::ok(std::move(data), "入库成功");
}

TestBackend::Response deleteProduct(SampleShop &shop, const SampleCall &call)
{
    // Like addInventory, this needs a call with an account.
    if (!call.account->may("delete"))
        return sample::failure("您没有删除权限，请联系店主开通", 403);
    const std::string id = call.param("product_id").empty() ? call.param("id") : call.param("product_id");
    if (id.empty())
        return sample::failure("缺少商品ID");
    if (!shop.removeProduct(id))
        return sample::failure("商品不存在或已删除");
    return sample::ok(json::object(), "删除成功");
}

} // namespace

// Some paths share a handler: the list by operator is the normal list with its operator_id filter,
// and both detail paths give the same answer. Handlers that change the shop are registered with
// write, the others with read.
void installInventoryHandlers(SampleShopRoutes &routes)
{
    routes.read("/api/get-inventory.php", inventoryList);
    routes.read("/api/get-products-by-operator.php", inventoryList);
    routes.read("/api/get-inventory-status.php", stockFigures);
    routes.read("/api/get-inventory-detail.php", productDetail);
    routes.read("/api/get-product-detail.php", productDetail);
    routes.write("/api/add-inventory.php", addInventory);
    routes.write("/api/delete-product.php", deleteProduct);
}
