// The catalogue: categories (the tree, the main categories, the model categories with stock and the stock facets),
// the specification fields configured for a category and the store's own record; and the stock-in catalogue's
// writes (add, rename and delete a category or a spec, the category order), which change the next read.
#include "support/sample_shop/sample_shop_routes.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

// Stock per model category id for a status ("sold": units sold; else units in stock) and a product type ("" = all).
std::map<std::string, std::int64_t> countsByCategory(SampleShop &shop, bool sold, const std::string &type)
{
    // Categories without a matching record get no entry, so callers must treat a missing key as 0.
    // The keys are ids as text, which is why lookups go through sample::text too.
    std::map<std::string, std::int64_t> counts;
    const json::array &records = sold ? shop.sales() : shop.products();
    for (const json::value &value : records) {
        const json::object &record = value.as_object();
        // Sold products stay in the product list, so they are skipped when stock is counted. Sales
        // need no such test.
        if (!sold && sample::text(record, "status") == "sold")
            continue;
        if (!type.empty() && sample::text(record, "product_type") != type)
            continue;
        // A record without a quantity counts as one unit and a negative quantity as none: 2,
        // missing and -1 add up to 3.
        counts[sample::text(record, "category_id")] += std::max<std::int64_t>(0, sample::integer(record, "quantity").value_or(1));
    }
    return counts;
}

// Turns "all" into the empty text that the filters here read as no restriction, so "all" and a
// missing parameter behave alike.
std::string typeParam(const SampleCall &call)
{
    const std::string type = call.param("product_type");
    return type == "all" ? std::string() : type;
}

// Exactly "sold" selects the sales; a missing or different status means stock.
bool isSoldParam(const SampleCall &call)
{
    return call.param("status") == "sold";
}

// A model category as the lists give it, with its main category named and its count.
json::object modelCategory(const json::object &child, const json::object &main, std::int64_t count)
{
    // Id, name and count each go out under two keys, and both have to be kept in step. The child
    // must have "id" and "name", since at() throws on a missing key; a main category without a
    // product type gives "".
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

// The size is read before the list is moved into the object; the other way round, "total" could
// not be relied on.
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
    // The type is applied twice: to the records when they are counted and to the main categories
    // when they are walked. A used product filed under a category of new phones is therefore left
    // out of a "used" list.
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
            // A category without units is dropped, not listed with 0. The rows follow the order of
            // the category tree, not the size of the count.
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
    // The empty type counts stock of every kind, and sold products are left out.
    const std::map<std::string, std::int64_t> counts = countsByCategory(shop, false, {});
    // A copy, so the counts written below go into the reply and never into the shop's own
    // categories.
    json::array tree = shop.categories();
    for (json::value &mainValue : tree) {
        json::object &main = mainValue.as_object();
        std::int64_t mainCount = 0;
        if (json::value *children = main.if_contains("children"); children && children->is_array()) {
            for (json::value &child : children->as_array()) {
                const auto found = counts.find(sample::text(child.as_object(), "id"));
                // Unlike the lists with stock, the tree keeps empty categories and gives them 0.
                const std::int64_t count = found == counts.end() ? 0 : found->second;
                child.as_object()["product_count"] = count;
                mainCount += count;
            }
        }
        // The sum over the children: two models with 2 and 3 units give 5, and a main category
        // without children gives 0.
        main["product_count"] = mainCount;
    }
    return sample::ok(withList("categories", std::move(tree)));
}

// Lists the main categories without counts, including those that have no stock.
TestBackend::Response mainCategories(SampleShop &shop, const SampleCall &call)
{
    const std::string type = typeParam(call);
    json::array rows;
    for (const json::value &mainValue : shop.categories()) {
        // Copied because the children are erased from it next; a reference would remove the model
        // categories from the shop.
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

// Uses the same rows as categoriesWithStock and adds the filters as they were understood: "all"
// comes back as "", and a status other than "sold" as "available".
TestBackend::Response categoryFacets(SampleShop &shop, const SampleCall &call)
{
    json::object data = withList("categories", stockedModelCategories(shop, call));
    // The inventory export's category picker reads the same rows as stock entries under "products".
    data["products"] = data["categories"];
    data["product_type"] = typeParam(call);
    data["status"] = isSoldParam(call) ? "sold" : "available";
    return sample::ok(std::move(data));
}

// The category's own attribute rows under "data", those of its kind (used, new, accessory) under "parent_data".
// The tools hub keeps a store-wide list of model attributes (brand, model, name and value) that belongs to no
// category: it reads it without a category id and adds to it with `spec_name` instead of `name`.
json::array &storeSpecList(SampleShop &shop)
{
    // The list is created on first use, even by a read. It sits among the kinds' lists in the
    // specs, so nextSpecId counts its ids and deleteSpec finds its rows without special treatment.
    json::value &list = shop.specs()["store_specs"];
    if (!list.is_array())
        list = json::array();
    return list.as_array();
}

TestBackend::Response categorySpecs(SampleShop &shop, const SampleCall &call)
{
    // No category id means the store-wide list, not an error.
    if (call.param("category_id").empty())
        return sample::ok(storeSpecList(shop), "ok");
    const json::object *main = nullptr;
    // main tells the two cases apart below: set, the id belongs to a model category; null, the
    // category is itself a main one.
    const json::object *category = shop.category(call.param("category_id"), &main);
    if (!category)
        return sample::failure("分类不存在");
    // The kind is taken from the main category when there is one, so a model category need not
    // carry a product type of its own.
    const std::string type = sample::text(main ? *main : *category, "product_type");
    const json::object &specs = shop.specs();
    const json::value *kindSpecs = specs.if_contains(type);
    const json::value *byCategory = specs.if_contains("by_category");
    // Each step may be absent: no "by_category" yet, or no entry for this id. Either way own ends
    // up null and the reply gets an empty array.
    const json::value *own = byCategory && byCategory->is_object() ? byCategory->as_object().if_contains(sample::text(*category, "id"))
                                                                 : nullptr;
    const json::array noSpecs;
    json::object reply;
    reply["success"] = true;
    reply["message"] = "ok";
    reply["resolved_category_id"] = category->at("id");
    reply["parent_category_id"] = main ? main->at("id") : json::value("");
    if (main) {
        // A model category's "data" holds only what was added to it. The inherited fields come
        // separately and on request: three fields of the kind plus one of the brand give a
        // "parent_data" of four.
        reply["data"] = own && own->is_array() ? *own : json::value(noSpecs);
        if (call.param("include_parent") == "1") {
            // The kind's fields, then those added to the brand itself.
            json::array parent = kindSpecs && kindSpecs->is_array() ? kindSpecs->as_array() : noSpecs;
            const json::value *brandSpecs = byCategory && byCategory->is_object()
                                                ? byCategory->as_object().if_contains(sample::text(*main, "id"))
                                                : nullptr;
            if (brandSpecs && brandSpecs->is_array())
                for (const json::value &spec : brandSpecs->as_array())
                    parent.push_back(spec);
            reply["parent_data"] = std::move(parent);
        }
    } else {
        // A main category has no parent to inherit from, so the kind's fields are its "data" and
        // "parent_data" is left out.
        reply["data"] = kindSpecs && kindSpecs->is_array() ? *kindSpecs : json::value(noSpecs);
    }
    // Serialized here instead of going through sample::ok because the resolved ids and
    // "parent_data" stand beside "data" at the top level.
    return TestBackend::json(json::serialize(reply));
}

// ---- writes of the stock-in catalogue ------------------------------------------------------------------------

bool ownStoreCall(SampleShop &shop, const SampleCall &call)
{
    // A call that names no store passes, the same rule categoryTree applies.
    const std::string store = call.param("store_id");
    return store.empty() || shop.isOwnStore(store);
}

// Main and model categories share one range of ids, so both levels are searched: ids 3, 7 and 12
// give 13, and an empty tree gives 1. The id of a deleted category is given out again if it was
// the highest.
std::int64_t nextCategoryId(const json::array &tree)
{
    std::int64_t top = 0;
    for (const json::value &main : tree) {
        top = std::max(top, sample::integer(main.as_object(), "id").value_or(0));
        if (const json::value *children = main.as_object().if_contains("children"); children && children->is_array())
            for (const json::value &child : children->as_array())
                top = std::max(top, sample::integer(child.as_object(), "id").value_or(0));
    }
    return top + 1;
}

// The list holding category `id` (the main list or a main category's children) and its position there.
std::pair<json::array *, std::size_t> findCategorySlot(json::array &tree, const std::string &id)
{
    // The result points into the tree and holds only until that list changes. A null list means
    // not found, and callers must test it before using the position.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        json::object &main = tree[i].as_object();
        if (sample::text(main, "id") == id)
            return {&tree, i};
        json::value *children = main.if_contains("children");
        if (!children || !children->is_array())
            continue;
        json::array &list = children->as_array();
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (sample::text(list[k].as_object(), "id") == id)
                return {&list, k};
        }
    }
    return {nullptr, 0};
}

TestBackend::Response addCategory(SampleShop &shop, const SampleCall &call)
{
    const std::string name = call.param("name");
    if (name.empty())
        return sample::failure("分类名称不能为空");
    if (!ownStoreCall(shop, call))
        return sample::failure("无权操作该店铺");
    json::array &tree = shop.categories();
    const std::int64_t id = nextCategoryId(tree);
    // Either parameter marks an accessory, so callers may send the flag or the entry type.
    const bool accessory = call.param("is_accessory") == "1" || call.param("entry_type") == "accessory";
    const bool forNew = call.param("for_new_phone") == "1";
    json::object row;
    row["id"] = id;
    row["category_id"] = id;
    row["name"] = name;
    row["for_new_phone"] = forNew ? 1 : 0;
    row["is_accessory"] = accessory ? 1 : 0;
    const std::string parentId = call.param("parent_id");
    if (!parentId.empty()) {
        auto [list, at] = findCategorySlot(tree, parentId);
        // Covers two cases at once: an unknown id gives null and a model category gives its
        // parent's list. Refusing both keeps the tree at two levels.
        if (list != &tree)
            return sample::failure("上级分类不存在");
        json::object &main = tree[at].as_object();
        // The parent's name is stored in the child as well, which is why updateCategory has to
        // rename it there too.
        row["parent_id"] = main.at("id");
        row["parent_name"] = main.at("name");
        row["product_type"] = main.contains("product_type") ? main.at("product_type") : json::value("used");
        if (!main.contains("for_new_phone") || !forNew)
            row["for_new_phone"] = main.contains("for_new_phone") ? main.at("for_new_phone") : json::value(0);
        // The key is created when the main category has none, and a value that is not an array is
        // replaced before the push.
        json::value &children = main["children"];
        if (!children.is_array())
            children = json::array();
        children.as_array().push_back(std::move(row));
    } else {
        // Accessory wins when both flags are set. The empty children array lets the first model
        // category be added like the later ones.
        row["product_type"] = accessory ? "accessory" : forNew ? "new" : "used";
        row["children"] = json::array();
        tree.push_back(std::move(row));
    }
    json::object data;
    data["id"] = id;
    data["category_id"] = id;
    return sample::ok(std::move(data), "添加成功");
}

// Works on both levels, since findCategorySlot searches both. An empty name is refused before the
// lookup.
TestBackend::Response updateCategory(SampleShop &shop, const SampleCall &call)
{
    const std::string name = call.param("name");
    if (name.empty())
        return sample::failure("分类名称不能为空");
    auto [list, at] = findCategorySlot(shop.categories(), call.param("id"));
    if (!list)
        return sample::failure("分类不存在");
    json::object &row = (*list)[at].as_object();
    row["name"] = name;
    // Children hold a copy of the name, so without this loop they would still show the old one. A
    // category without children skips it.
    if (json::value *children = row.if_contains("children"); children && children->is_array())
        for (json::value &child : children->as_array())
            child.as_object()["parent_name"] = name;
    return sample::ok(json::object{{"id", row.at("id")}}, "修改成功");
}

// Deleting a main category takes its model categories with it, as they are stored inside it.
// Products and sales keep their category id, but the counts follow the tree, so their units vanish
// from the category lists.
TestBackend::Response deleteCategory(SampleShop &shop, const SampleCall &call)
{
    auto [list, at] = findCategorySlot(shop.categories(), call.param("id"));
    if (!list)
        return sample::failure("分类不存在");
    list->erase(list->begin() + std::ptrdiff_t(at));
    return sample::ok(nullptr, "删除成功");
}

// Items {id, sort_order}: each gets its sort_order and every list they sit in is sorted by it.
TestBackend::Response updateCategoryOrder(SampleShop &shop, const SampleCall &call)
{
    const json::value *items = call.body.if_contains("items");
    if (!items || !items->is_array() || items->as_array().empty())
        return sample::failure("排序数据为空");
    std::set<json::array *> touched;
    for (const json::value &item : items->as_array()) {
        if (!item.is_object())
            continue;
        auto [list, at] = findCategorySlot(shop.categories(), sample::text(item.as_object(), "id"));
        // Items that are not objects or name an unknown category are passed over, and the rest of
        // the order is still saved.
        if (!list)
            continue;
        (*list)[at].as_object()["sort_order"] = sample::integer(item.as_object(), "sort_order").value_or(0);
        touched.insert(list);
    }
    for (json::array *list : touched) {
        std::vector<json::value> rows(list->begin(), list->end());
        // Rows without a sort_order count as 0, and the stable sort leaves equal rows as they
        // stood: A with 2, B without one and C with 1 end up as B, C, A.
        std::stable_sort(rows.begin(), rows.end(), [](const json::value &a, const json::value &b) {
            return sample::integer(a.as_object(), "sort_order").value_or(0)
                   < sample::integer(b.as_object(), "sort_order").value_or(0);
        });
        list->clear();
        for (json::value &row : rows)
            list->push_back(std::move(row));
    }
    return sample::ok(nullptr, "排序已保存");
}

// Looks through every list, the kinds', the store-wide one and, one level deeper, each category's.
// Unique ids matter because updateSpec and deleteSpec get only an id and act on the first match.
std::int64_t nextSpecId(const json::object &specs)
{
    std::int64_t top = 0;
    const auto scan = [&top](const json::value &list) {
        if (list.is_array())
            for (const json::value &spec : list.as_array())
                top = std::max(top, sample::integer(spec.as_object(), "id").value_or(0));
    };
    for (const auto &entry : specs) {
        if (entry.key() == "by_category" && entry.value().is_object())
            for (const auto &own : entry.value().as_object())
                scan(own.value());
        else
            scan(entry.value());
    }
    return top + 1;
}

// Calls `visit` with each spec list (the kinds' and every category's) until it answers true.
bool eachSpecList(json::object &specs, const std::function<bool(json::array &)> &visit)
{
    // The answer tells whether a visit succeeded, which the callers use as found or not found.
    // Stopping right after a true also lets a visitor erase from the list it was given.
    for (auto &entry : specs) {
        if (entry.key() == "by_category" && entry.value().is_object()) {
            for (auto &own : entry.value().as_object())
                if (own.value().is_array() && visit(own.value().as_array()))
                    return true;
        } else if (entry.value().is_array() && visit(entry.value().as_array())) {
            return true;
        }
    }
    return false;
}

TestBackend::Response addSpec(SampleShop &shop, const SampleCall &call)
{
    const std::string name = call.param("name");
    const std::string category = call.param("category_id");
    // A spec_name without a category goes to the store-wide list; with a category id the call is
    // treated as a category's field and needs "name".
    if (category.empty() && !call.param("spec_name").empty()) {
        const std::int64_t id = nextSpecId(shop.specs());
        json::object row;
        row["id"] = id;
        for (const char *key : {"brand", "model", "spec_name", "spec_value"})
            row[key] = call.param(key);
        storeSpecList(shop).push_back(std::move(row));
        return sample::ok(json::object{{"id", id}, {"spec_id", id}}, "添加成功");
    }
    if (name.empty() || category.empty())
        return sample::failure("规格名称和分类不能为空");
    // Without this check, rows could gather under ids that categorySpecs refuses to look up.
    if (!shop.category(category))
        return sample::failure("分类不存在");
    json::object &specs = shop.specs();
    const std::int64_t id = nextSpecId(specs);
    json::value &byCategory = specs["by_category"];
    if (!byCategory.is_object())
        byCategory = json::object();
    // Stored under the id text as sent, and categorySpecs looks it up by the category's id as
    // text. The entry and its array are made with the first spec of the category.
    json::value &own = byCategory.as_object()[category];
    if (!own.is_array())
        own = json::array();
    // The caller sets just the name and the description; a new field starts as optional, without a
    // placeholder or options.
    json::object spec;
    spec["id"] = id;
    spec["name"] = name;
    spec["required"] = 0;
    spec["placeholder"] = "";
    spec["description"] = call.param("description");
    spec["options"] = json::array();
    own.as_array().push_back(std::move(spec));
    return sample::ok(json::object{{"id", id}, {"spec_id", id}}, "添加成功");
}

TestBackend::Response updateSpec(SampleShop &shop, const SampleCall &call)
{
    const std::string id = call.param("id");
    const std::string name = call.param("name");
    if (id.empty() || name.empty())
        return sample::failure("规格名称不能为空");
    // Searches all lists because the call does not say which category the spec belongs to. Only
    // the name changes, and the reply returns the id as the text that was sent.
    const bool found = eachSpecList(shop.specs(), [&](json::array &list) {
        for (json::value &spec : list) {
            if (sample::text(spec.as_object(), "id") == id) {
                spec.as_object()["name"] = name;
                return true;
            }
        }
        return false;
    });
    return found ? sample::ok(json::object{{"id", id}}, "修改成功") : sample::failure("规格不存在");
}

TestBackend::Response deleteSpec(SampleShop &shop, const SampleCall &call)
{
    const std::string id = call.param("id");
    const bool found = eachSpecList(shop.specs(), [&](json::array &list) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (sample::text(list[i].as_object(), "id") == id) {
                // The erase shifts the later rows, so the visitor returns at once and does not go
                // on with the loop.
                list.erase(list.begin() + std::ptrdiff_t(i));
                return true;
            }
        }
        return false;
    });
    return found ? sample::ok(nullptr, "删除成功") : sample::failure("规格不存在");
}

} // namespace

// The handlers are plain functions without state of their own: everything they change lives in the
// SampleShop they are given, and the reads compute from it on each call. That is how a write shows
// up in the next read.
void installCatalogueHandlers(SampleShopRoutes &routes)
{
    routes.read("/api/get-categories.php", categoryTree);
    routes.read("/api/get-available-categories.php", mainCategories);
    routes.read("/api/get-categories-with-stock.php", categoriesWithStock);
    routes.read("/api/get-inventory-category-facets.php", categoryFacets);
    routes.read("/api/get-specs.php", categorySpecs);
    routes.write("/api/add-category.php", addCategory);
    routes.write("/api/update-category.php", updateCategory);
    routes.write("/api/delete-category.php", deleteCategory);
    routes.write("/api/update-category-order.php", updateCategoryOrder);
    routes.write("/api/add-spec.php", addSpec);
    routes.write("/api/update-spec.php", updateSpec);
    routes.write("/api/delete-spec.php", deleteSpec);
}
