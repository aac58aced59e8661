// The catalogue: categories (the tree, the main categories, the model categories with stock and the stock facets),
// the specification fields configured for a category and the store's own record.
#include "support/sample_shop/sample_shop_routes.h"

#include <map>

namespace {

// Stock per model category id for a status ("sold": units sold; else units in stock) and a product type ("" = all).
std::map<std::string, std::int64_t> countsByCategory(SampleShop &shop, bool sold, const std::string &type)
{
    std::map<std::string, std::int64_t> counts;
    const json::array &records = sold ? shop.sales() : shop.products();
    for (const json::value &value : records) {
        const json::object &record = value.as_object();
        if (!sold && sample::text(record, "status") == "sold")
            continue;
        if (!type.empty() && sample::text(record, "product_type") != type)
            continue;
        counts[sample::text(record, "category_id")] += std::max<std::int64_t>(0, sample::integer(record, "quantity").value_or(1));
    }
    return counts;
}

std::string typeParam(const SampleCall &call)
{
    const std::string type = call.param("product_type");
    return type == "all" ? std::string() : type;
}

bool isSoldParam(const SampleCall &call)
{
    return call.param("status") == "sold";
}

// A model category as the lists give it, with its main category named and its count.
json::object modelCategory(const json::object &child, const json::object &main, std::int64_t count)
{
    json::object row;
    row["id"] = child.at("id");
    row["category_id"] = child.at("id");
    row["name"] = child.at("name");
    row["category_name"] = child.at("name");
    row["parent_id"] = main.at("id");
    row["parent_name"] = main.at("name");
    row["product_type"] = main.contains("product_type") ? main.at("product_type") : json::value("");
    row["count"] = count;
    row["stock_count"] = count;
    return row;
}

json::object withList(const char *key, json::array list)
{
    json::object data;
    data["total"] = std::int64_t(list.size());
    data[key] = std::move(list);
    return data;
}

// Every model category of the type that has stock of the status, main category by main category.
json::array stockedModelCategories(SampleShop &shop, const SampleCall &call)
{
    const std::string type = typeParam(call);
    const std::map<std::string, std::int64_t> counts = countsByCategory(shop, isSoldParam(call), type);
    json::array rows;
    for (const json::value &mainValue : shop.categories()) {
        const json::object &main = mainValue.as_object();
        if (!type.empty() && sample::text(main, "product_type") != type)
            continue;
        const json::value *children = main.if_contains("children");
        if (!children || !children->is_array())
            continue;
        for (const json::value &child : children->as_array()) {
            const auto found = counts.find(sample::text(child.as_object(), "id"));
            if (found != counts.end() && found->second > 0)
                rows.push_back(modelCategory(child.as_object(), main, found->second));
        }
    }
    return rows;
}

TestBackend::Response categoryTree(SampleShop &shop, const SampleCall &call)
{
    // The tree belongs to one store: another store's id sees no categories.
    if (const std::string store = call.param("store_id"); !store.empty() && !shop.isOwnStore(store))
        return sample::ok(withList("categories", json::array()));
    const std::map<std::string, std::int64_t> counts = countsByCategory(shop, false, {});
    json::array tree = shop.categories();
    for (json::value &mainValue : tree) {
        json::object &main = mainValue.as_object();
        std::int64_t mainCount = 0;
        if (json::value *children = main.if_contains("children"); children && children->is_array()) {
            for (json::value &child : children->as_array()) {
                const auto found = counts.find(sample::text(child.as_object(), "id"));
                const std::int64_t count = found == counts.end() ? 0 : found->second;
                child.as_object()["product_count"] = count;
                mainCount += count;
            }
        }
        main["product_count"] = mainCount;
    }
    return sample::ok(withList("categories", std::move(tree)));
}

TestBackend::Response mainCategories(SampleShop &shop, const SampleCall &call)
{
    const std::string type = typeParam(call);
    json::array rows;
    for (const json::value &mainValue : shop.categories()) {
        json::object main = mainValue.as_object();
        if (!type.empty() && sample::text(main, "product_type") != type)
            continue;
        main.erase("children");
        rows.push_back(std::move(main));
    }
    return sample::ok(withList("categories", std::move(rows)));
}

TestBackend::Response categoriesWithStock(SampleShop &shop, const SampleCall &call)
{
    return sample::ok(withList("categories", stockedModelCategories(shop, call)));
}

TestBackend::Response categoryFacets(SampleShop &shop, const SampleCall &call)
{
    json::object data = withList("categories", stockedModelCategories(shop, call));
    // The inventory export's category picker reads the same rows as stock entries under "products".
    data["products"] = data["categories"];
    data["product_type"] = typeParam(call);
    data["status"] = isSoldParam(call) ? "sold" : "available";
    return sample::ok(std::move(data));
}

// The category's own spec rows under "data", those of its kind (used, new, accessory) under "parent_data".
TestBackend::Response categorySpecs(SampleShop &shop, const SampleCall &call)
{
    const json::object *main = nullptr;
    const json::object *category = shop.category(call.param("category_id"), &main);
    if (!category)
        return sample::failure("分类不存在");
    const std::string type = sample::text(main ? *main : *category, "product_type");
    const json::object &specs = shop.specs();
    const json::value *kindSpecs = specs.if_contains(type);
    const json::value *byCategory = specs.if_contains("by_category");
    const json::value *own = byCategory && byCategory->is_object() ? byCategory->as_object().if_contains(sample::text(*category, "id"))
                                                                 : nullptr;
    const json::array noSpecs;
    json::object reply;
    reply["success"] = true;
    reply["message"] = "ok";
    reply["resolved_category_id"] = category->at("id");
    reply["parent_category_id"] = main ? main->at("id") : json::value("");
    if (main) {
        reply["data"] = own && own->is_array() ? *own : json::value(noSpecs);
        if (call.param("include_parent") == "1")
            reply["parent_data"] = kindSpecs && kindSpecs->is_array() ? *kindSpecs : json::value(noSpecs);
    } else {
        reply["data"] = kindSpecs && kindSpecs->is_array() ? *kindSpecs : json::value(noSpecs);
    }
    return TestBackend::json(json::serialize(reply));
}

} // namespace

void installCatalogueHandlers(SampleShopRoutes &routes)
{
    routes.read("/api/get-categories.php", categoryTree);
    routes.read("/api/get-available-categories.php", mainCategories);
    routes.read("/api/get-categories-with-stock.php", categoriesWithStock);
    routes.read("/api/get-inventory-category-facets.php", categoryFacets);
    routes.read("/api/get-specs.php", categorySpecs);
}
