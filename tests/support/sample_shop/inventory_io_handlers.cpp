// Inventory import and export: the export (a small spreadsheet with a table made from the stock the filters
// select, and the totals a summary asks for), the import templates in both formats, the import check (the first
// row of every import fails, so both looks show) and the import itself, which adds nothing to the shop.
#include "support/sample_shop/sample_shop_routes.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {
namespace inventory_io_handlers {

// Reads the file anew on each call. A missing or malformed file gives an empty object, not an
// error, so callers have to expect absent members.
json::object fixture(SampleShop &shop)
{
    std::ifstream in(shop.fixturesDir() + "/shop/inventory_io.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<json::value> value = parseJson(text.str());
    return value && value->is_object() ? value->as_object() : json::object();
}

// Case counts here, unlike in the search of the stock list.
bool contains(const std::string &haystack, const std::string &needle)
{
    return needle.empty() || haystack.find(needle) != std::string::npos;
}

// The stock the export filters select (status, product type, category, keyword; the time filters are not
// applied to the sample stock), by the stock list's rule of what is in stock.
std::vector<const json::object *> selected(SampleShop &shop, const SampleCall &call)
{
    const std::string status = call.param("status");
    const std::string type = call.param("product_type");
    const std::string keyword = call.param("q");
    const std::string categoryId = call.param("category_id");
    const std::string categoryIds = call.param("category_ids");
    // The pointers lead into the shop's product array and hold as long as no product is added or
    // removed; both users of this result only read.
    std::vector<const json::object *> rows;
    for (const json::value &value : shop.products()) {
        const json::object &product = value.as_object();
        const bool sold = sample::text(product, "status") == "sold";
        // No status means in stock, while "all" passes both this test and the next one.
        if ((status == "in_stock" || status.empty()) && sold)
            continue;
        if (status == "sold" && !sold)
            continue;
        // Like the stock list: an accessory counted down to zero is no stock.
        if (!sold && sample::unitsInStock(product) < 1)
            continue;
        if (!type.empty() && type != "all" && sample::text(product, "product_type") != type)
            continue;
        const std::string category = sample::text(product, "category_id");
        // The commas around both sides make whole ids match: in ",12,3," the id 3 is found as
        // ",3,", but 1 is not, although "12" contains it.
        if (!categoryIds.empty() && ("," + categoryIds + ",").find("," + category + ",") == std::string::npos)
            continue;
        // Applies when no category_ids are sent; "0" stands for every category.
        if (categoryIds.empty() && !categoryId.empty() && categoryId != "0" && category != categoryId)
            continue;
        // The keyword is searched as one phrase, spaces included, in the joined text. "Apple
        // iPhone 13" can therefore match across the brand and the model.
        if (!contains(sample::text(product, "product_name") + " " + sample::text(product, "imei") + " " +
                          sample::text(product, "brand") + " " + sample::text(product, "model"),
                      keyword))
            continue;
        rows.push_back(&product);
    }
    return rows;
}

json::object summaryOf(const std::vector<const json::object *> &rows, bool withCost)
{
    double quantity = 0, retail = 0, cost = 0;
    for (const json::object *product : rows) {
        // The stock rule of every other figure of the shop; a sold phone counts the units it was sold in.
        const double units = sample::text(*product, "status") == "sold"
                                 ? std::max<double>(1, double(sample::integer(*product, "quantity").value_or(1)))
                                 : double(sample::unitsInStock(*product));
        quantity += units;
        retail += units * sample::number(*product, "price").value_or(0);
        cost += units * sample::number(*product, "cost_price").value_or(0);
    }
    json::object summary;
    summary["total_quantity"] = quantity;
    summary["total_retail"] = sample::money(retail);
    summary["includes_sale_price"] = false;
    summary["includes_cost"] = withCost;
    if (withCost)
        summary["total_cost"] = sample::money(cost);
    return summary;
}

// Serves both a row's type and the filter's, which is why an empty or unknown type reads as "全部".
const char *typeWord(const std::string &type)
{
    return type == "used" ? "二手" : type == "new" ? "全新" : type == "accessory" ? "配件" : "全部";
}

TestBackend::Response exportInventory(SampleShop &shop, const SampleCall &call)
{
    const std::vector<const json::object *> rows = selected(shop, call);
    // A call without an account gets no costs here, which is stricter than mayViewCost in the
    // stock list.
    const bool withCost = call.account && call.account->may("view_cost");
    json::object data;
    data["count"] = std::int64_t(rows.size());
    data["truncated"] = false;
    data["limit"] = 3000;
    data["summary"] = summaryOf(rows, withCost);
    data["includes_cost"] = withCost;
    // Returns before the preview table is built and the fixture file is read.
    if (call.param("summary_only") == "1")
        return sample::ok(std::move(data));

    const std::string status = call.param("status");
    const char *statusWord = status == "sold" ? "已售" : status == "all" ? "全部" : "在库";
    json::array headers{"类型", "品牌", "型号", "IMEI", "颜色", "容量", "成色", "零售价", "入库时间", "状态"};
    json::array table;
    // 100 rows when nothing readable is sent. The lower bound is applied while the number is still
    // signed; converted first, a -5 would turn into a huge limit.
    const std::size_t previewLimit =
        std::size_t(std::max<std::int64_t>(1, sample::integer(call.param("preview_limit")).value_or(100)));
    for (const json::object *product : rows) {
        if (table.size() >= previewLimit)
            break;
        // The cells must stay in the order of the headers above, as nothing but the position ties
        // them together.
        table.push_back(json::array{typeWord(sample::text(*product, "product_type")), sample::text(*product, "brand"),
                                    sample::text(*product, "model"), sample::text(*product, "imei"),
                                    sample::text(*product, "color"), sample::text(*product, "storage"),
                                    sample::text(*product, "condition"), sample::text(*product, "price"),
                                    sample::text(*product, "created_at").substr(0, 10),
                                    sample::text(*product, "status") == "sold" ? "已售" : "在库"});
    }
    // A copy and not a reference, because the members added to data below can move its storage.
    const json::object summary = data["summary"].as_object();
    // Both preview members must be set before the table is moved into data.
    data["preview_count"] = std::int64_t(table.size());
    data["preview_truncated"] = table.size() < rows.size();
    data["headers"] = std::move(headers);
    data["rows"] = std::move(table);
    // The file is the fixed one from the fixture and does not follow the selected rows. If it is
    // absent, the member becomes null.
    data["content_base64"] = fixture(shop)["export_xlsx_base64"];
    data["filename"] = "库存导出_" + std::string(statusWord) + ".xlsx";
    data["mime"] = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    data["store_name"] = shop.store().at("store_name");
    data["meta_lines"] = json::array{
        "导出范围：" + std::string(statusWord) + " · " + typeWord(call.param("product_type")) + " · 按时间",
        "合计：" + std::to_string(rows.size()) + " 条 · 零售合计 ¥" + std::string(summary.at("total_retail").as_string()),
    };
    return sample::ok(std::move(data));
}

TestBackend::Response importInventory(SampleShop &shop, const SampleCall &call)
{
    const std::string action = call.param("action");
    // Handled first, since a template is asked for without any content to import. The other
    // actions must pass the content check below.
    if (action == "template") {
        const json::object files = fixture(shop);
        const bool csv = call.param("format") == "csv";
        json::object data;
        if (csv) {
            // The fixture holds the CSV as plain text, so it is encoded here; the spreadsheet is
            // stored already encoded.
            const std::string text = files.contains("template_csv") ? std::string(files.at("template_csv").as_string()) : "";
            const QByteArray encoded = QByteArray::fromStdString(text).toBase64();
            data["content_base64"] = encoded.toStdString();
            data["filename"] = "quindaroz_inventory_import_template.csv";
            data["mime"] = "text/csv; charset=utf-8";
        } else {
            data["content_base64"] = files.at("template_xlsx_base64");
            data["filename"] = "quindaroz_inventory_import_template.xlsx";
        }
        return sample::ok(std::move(data));
    }
    const bool fromFile = !call.param("content_base64").empty();
    if (!fromFile && call.param("csv_text").empty())
        return sample::failure("请上传文件或粘贴 CSV");
    // A pasted CSV (trimmed, so without a last line break) has as many rows as line breaks; a file counts as
    // three rows.
    std::int64_t total = 3;
    if (!fromFile) {
        const std::string text = call.param("csv_text");
        // The header line makes the line breaks equal the data rows: a header and two rows have 2
        // breaks. A header alone gives 0 rows.
        total = std::int64_t(std::count(text.begin(), text.end(), '\n'));
    }
    if (action == "preview") {
        json::array rows;
        for (std::int64_t line = 0; line < total; ++line) {
            json::object row;
            row["line"] = line + 2;
            row["ok"] = line != 0;
            row["name"] = line == 0 ? "Apple iPhone 13" : "Huawei Mate 60";
            // This number has 14 digits, in keeping with the error below that asks for 15.
            row["imei"] = line == 0 ? "35678901234567" : "";
            row["errors"] = line == 0 ? json::array{"IMEI 须为 15 位"} : json::array{};
            rows.push_back(std::move(row));
        }
        json::object data;
        data["total"] = total;
        // With 3 rows, 2 are valid and 1 is not. For an empty import the lower bound keeps the
        // result at 0 instead of -1.
        data["valid"] = std::max<std::int64_t>(0, total - 1);
        data["invalid"] = total > 0 ? 1 : 0;
        data["rows"] = std::move(rows);
        return sample::ok(std::move(data));
    }
    if (action == "commit") {
        json::object data;
        // The same total that the preview works with, so both steps report the same number of rows
        // for the same content.
        data["inserted_count"] = total;
        data["failed_count"] = 0;
        data["created_categories"] = json::array{};
        return sample::ok(std::move(data), "导入成功");
    }
    return sample::failure("未知操作");
}

} // namespace inventory_io_handlers
} // namespace

// Both paths are registered with routes.write, although neither handler changes the shop's
// records.
void installInventoryIoHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/export-inventory.php", inventory_io_handlers::exportInventory);
    routes.write("/api/import-inventory.php", inventory_io_handlers::importInventory);
}
