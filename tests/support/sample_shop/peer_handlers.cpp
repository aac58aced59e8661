// The peer side of the sample shop: the desktop shop view of the own shop (its listed stock, 24 a page, with
// category counts) or of a peer dealer, and the peer product wall of two cities (西安, 北京). Peer prices reach
// only a granted viewer: the owner's session. Another dealer's shop never carries them, and one dealer on the
// wall withdraws them row by row.
#include "support/sample_shop/peer_stores.h"
#include "support/sample_shop/sample_shop_routes.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace {
namespace peer_handlers {

// One fixture folder's peer records; both arrays stay empty when the file can't be opened or
// doesn't parse to an object.
struct PeerData {
    json::array stores;
    json::array products;
};

// Loads a folder's peer file on first use and answers later calls from the cache. The returned
// reference stays valid because entries are never erased and std::map doesn't move its nodes when
// others are added.
const PeerData &dataOf(const SampleShop &shop)
{
    static std::map<std::string, PeerData> loaded;
    static std::mutex mutex;
    // The lock covers lookup, loading and insertion, so two threads asking at once can't both read
    // the file or change the map together.
    std::lock_guard lock(mutex);
    auto found = loaded.find(shop.fixturesDir());
    if (found != loaded.end())
        return found->second;
    PeerData data;
    QFile file(QString::fromStdString(shop.fixturesDir() + "/shop/peer_wall.json"));
    if (file.open(QIODevice::ReadOnly)) {
        if (std::optional<json::value> parsed = parseJson(file.readAll()); parsed && parsed->is_object()) {
            data.stores = arrayOrEmpty(parsed->as_object()["stores"]);
            data.products = arrayOrEmpty(parsed->as_object()["products"]);
        }
    }
    // An empty result is cached as well, so a file that appears later in the run isn't picked up.
    return loaded.emplace(shop.fixturesDir(), std::move(data)).first->second;
}

// Every word of the search must occur somewhere in the row, in any order and ignoring case. A
// search without words matches every row.
bool containsWords(const json::object &row, const std::string &search)
{
    QString haystack;
    for (std::string_view key : {"product_name", "name", "brand", "model", "color", "storage", "category_name",
                                 "parent_category_name", "shop_name"})
        haystack += QString::fromStdString(sample::text(row, key)) + QLatin1Char(' ');
    // Spaces are dropped from the joined fields so that spacing in the data doesn't matter:
    // "iPhone 15 Pro" becomes "iphone15pro", which both "iphone15" and "pro iphone" match.
    haystack = haystack.toLower().remove(QLatin1Char(' '));
    for (const QString &word : QString::fromStdString(search).toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!haystack.contains(word))
            return false;
    return true;
}

// Zero, negative and unreadable values give the fallback, so the paging code below can subtract 1
// from the page and multiply by the limit without starting before the first row.
int intParam(const SampleCall &call, const std::string &key, int fallback)
{
    const std::optional<std::int64_t> value = sample::integer(call.param(key));
    return value && *value > 0 ? static_cast<int>(*value) : fallback;
}

// The public fields of a listed product: no cost, IMEI, supplier or operator; the peer price only for the own shop.
json::object listedRow(const json::object &product, bool ownShop)
{
    // Fields are erased from a copy, so the stored product keeps them.
    json::object row = product;
    for (std::string_view key : {"cost_price", "cost", "purchase_price", "imei", "serial_number", "supplier_id",
                                 "supplier_name", "operator_id", "operator_name", "remark", "specs"})
        row.erase(key);
    if (!ownShop)
        for (std::string_view key : {"wholesale_price", "transfer_price", "transfer", "canViewPeerPrice"})
            row.erase(key);
    return row;
}

// Picks the own stock or the peer products, filters them, counts categories on the way and cuts
// out one page.
TestBackend::Response shopProducts(SampleShop &shop, const SampleCall &call)
{
    const std::string user = call.param("user_id");
    const bool ownShop = user == std::to_string(sample::integer(shop.store(), "user_id").value_or(10001));
    // An id that is neither the own shop's nor a known dealer's fails here, so an empty list means
    // a known shop with nothing to show.
    if (!ownShop && !sample::peerStore(shop, user))
        return sample::failure("店铺不存在");
    const std::string search = call.param("search");
    const std::string category = call.param("category_id");
    json::array listed;
    std::map<std::string, std::pair<std::string, std::int64_t>> counts; // main category -> name, units
    const json::array &source = ownShop ? shop.products() : sample::peerProducts(shop);
    for (const json::value &value : source) {
        const json::object &product = value.as_object();
        // The peer array mixes all dealers, so rows of the others are dropped.
        if (!ownShop && sample::text(product, "user_id") != user)
            continue;
        // A row without a quantity counts as one unit and stays listed.
        if (sample::text(product, "status") == "sold" || sample::integer(product, "quantity").value_or(1) <= 0)
            continue;
        const std::string main = sample::text(product, "parent_category_id");
        // Counting happens before the category and search filters, so the category counts stay the
        // same whichever filter the viewer picks.
        auto &count = counts[main];
        count.first = sample::text(product, "parent_category_name");
        count.second += std::max<std::int64_t>(1, sample::integer(product, "quantity").value_or(1));
        // The requested id may name a main category or a subcategory.
        if (!category.empty() && category != main && category != sample::text(product, "category_id"))
            continue;
        if (!search.empty() && !containsWords(product, search))
            continue;
        listed.push_back(listedRow(product, ownShop));
    }
    const int page = intParam(call, "page", 1);
    const int limit = std::min(intParam(call, "limit", 24), 100);
    json::array rows;
    // Page 2 with a limit of 24 starts at index 24 and stops before 48. A page past the end yields
    // no rows.
    for (std::size_t i = std::size_t(page - 1) * limit; i < listed.size() && rows.size() < std::size_t(limit); ++i)
        rows.push_back(listed[i]);
    json::array categories;
    for (const auto &[id, entry] : counts)
        categories.push_back(json::object{{"id", id}, {"name", entry.first}, {"count", entry.second}});
    json::object data;
    data["products"] = std::move(rows);
    data["page"] = page;
    // With 50 listed products and 24 a page, page 2 has more (48 < 50) and page 3 doesn't (72 is
    // not below 50).
    data["has_more"] = std::size_t(page) * limit < listed.size();
    data["total"] = listed.size();
    data["categories"] = std::move(categories);
    return sample::ok(std::move(data));
}

// Filters the products of all peer dealers, strips the prices the viewer may not see and returns
// one page along with the viewer's right.
TestBackend::Response wallProducts(SampleShop &shop, const SampleCall &call)
{
    // The owner's session is a granted viewer; staff and visitors see retail prices only.
    const bool granted = call.account && !call.account->isStaff();
    const std::string city = call.param("city");
    const std::string brand = call.param("brand");
    const std::string search = call.param("search");
    // Maps the request's brand keys to the lower-cased brand text of the rows; a key not in this
    // table matches no row.
    static const std::map<std::string, std::string> brandNames = {
        {"apple", "apple"}, {"huawei", "华为"}, {"honor", "荣耀"}, {"oppo", "oppo"}, {"vivo", "vivo"},
        {"xiaomi", "小米"}, {"redmi", "红米"}, {"samsung", "三星"}, {"oneplus", "一加"}, {"meizu", "魅族"},
        {"iqoo", "iqoo"}};
    json::array matching;
    for (const json::value &value : sample::peerProducts(shop)) {
        const json::object &row = value.as_object();
        // A substring test, so a longer shop_city that contains the requested name also passes.
        if (!city.empty() && sample::text(row, "shop_city").find(city) == std::string::npos)
            continue;
        if (!brand.empty()) {
            const auto name = brandNames.find(brand);
            const QString rowBrand = QString::fromStdString(sample::text(row, "brand")).toLower();
            if (name == brandNames.end() || rowBrand != QString::fromStdString(name->second))
                continue;
        }
        if (!search.empty() && !containsWords(row, search))
            continue;
        json::object shown = row;
        if (!granted)
            for (std::string_view key : {"wholesale_price", "transfer_price", "transfer"})
                shown.erase(key);
        // A granted viewer still loses the wholesale price and specs on rows whose
        // canViewPeerPrice is 0; a row without that field counts as allowed.
        if (!granted || sample::integer(row, "canViewPeerPrice").value_or(1) == 0) {
            shown.erase("specs");
            shown.erase("wholesale_price");
        }
        matching.push_back(std::move(shown));
    }
    const int page = intParam(call, "page", 1);
    const int limit = std::min(intParam(call, "limit", 20), 100);
    json::array rows;
    for (std::size_t i = std::size_t(page - 1) * limit; i < matching.size() && rows.size() < std::size_t(limit); ++i)
        rows.push_back(matching[i]);
    json::object data;
    data["list"] = std::move(rows);
    data["has_more"] = std::size_t(page) * limit < matching.size();
    // The total counts the rows left after filtering, not those on this page.
    data["total"] = matching.size();
    // The viewer's right stands beside the envelope's data, where the wall reads it.
    json::object reply{{"success", true}, {"message", "ok"}, {"data", std::move(data)},
                       {"permissions", json::object{{"can_view_peer_price", granted}}}};
    return TestBackend::json(toJsonBytes(reply).toStdString());
}

} // namespace peer_handlers
} // namespace

namespace sample {

// The pointer leads into the cached data of dataOf, so the caller doesn't own it. An empty id
// never matches, even against a record whose own id is empty.
const json::object *peerStore(const SampleShop &shop, const std::string &userId)
{
    for (const json::value &value : peer_handlers::dataOf(shop).stores)
        if (!userId.empty() && sample::text(value.as_object(), "user_id") == userId)
            return &value.as_object();
    return nullptr;
}

// Refers to the same cached array on each call, so callers can loop over it without copying.
const json::array &peerProducts(const SampleShop &shop)
{
    return peer_handlers::dataOf(shop).products;
}

} // namespace sample

void installPeerHandlers(SampleShopRoutes &routes)
{
    routes.read("/api/get-shop-products.php", peer_handlers::shopProducts);
    routes.read("/api/get-tonghangquan-products.php", peer_handlers::wallProducts);
}
