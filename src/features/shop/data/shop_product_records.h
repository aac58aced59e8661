// The rules of the desktop shop view over the backend's loose product maps: reading values, normalising one
// product, finding its pictures, reducing another dealer's product to its public fields, grouping new phones of
// one model into one card with price ranges, the category chips with their counts, the local category filter,
// money texts, and the small decisions of the view's loading (whose shop, more pages, share tokens, the store
// record). All of them are pure functions, so the view, its tests and its benchmark share them.
#pragma once

#include "core/utils/json_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace shop_records {

// The first value of `keys` whose text, trimmed, is neither empty nor "null"; "" when none.
QString first(const json::object &record, std::initializer_list<std::string_view> keys);
// The same over texts already read.
QString first(const QStringList &texts);
// An integer unchanged, another number truncated, a text parsed as a whole number; 0 otherwise.
qint64 toInt(const json::value *value);
// Trimmed; "//x" -> "https://x", "http://" -> "https://"; "" and "null" give "".
QString https(const QString &text);
// Picture addresses without repeats, walking lists and maps at most five levels below the top.
QStringList extractImages(const json::value *value);

// isNewPhoneProduct's answer, reading a stored text as bytes where that gives the same answer (the grouping
// tests every product of a list).
bool isNewPhone(const json::object &product);

// The product as the view keeps it: every entry of `product` plus the canonical ones (id, brand, model, ...,
// `name`, `formattedSpecs`, `isGrouped` false, `groupItems` empty), the source's entries in their order and the
// canonical ones it lacks after them. It is built in `storage` (that of the list it goes into, so the list takes it
// without a copy), or for a product moved in, in that product's storage.
json::object normalizeProduct(const json::object &product, json::storage_ptr storage = {});
json::object normalizeProduct(json::object &&product);
// An empty product list whose records are allocated from one arena it shares with them: building a page's
// records takes no allocation of its own per key, and dropping the list frees them at once. The arena frees
// nothing before the last value using it goes, so the memory of a record replaced or grown in the list stays
// until the list is dropped (on a reload); copies meant to outlive the list or to travel are made in the
// default storage (ShopDisplayList::fullItem and groupItems do so).
std::shared_ptr<json::array> makeProductList();
// The product maps of a products reply (empty maps dropped).
json::array parseProductRows(const json::object &reply);
// Another dealer's product keeps only its public fields (no cost, IMEI, supplier, customer or note fields) and,
// unless the view is a peer share, no peer price. The own shop's products pass unchanged.
json::object sanitizeForAccess(const json::object &product, bool viewingOtherStore, bool peerShare);

class ShopDisplayList;

// The shop view's product list. Each product keeps its source map by reference (the list holds the pages it was
// read from) and what the merge and the grouping read, worked out once when it comes in: its id and its grouping
// facts. Its normalised map (what normalizeProduct gives for it, its display name included) is made the first time
// it is asked for, in the default storage, and kept; for a product shown in a card that is once, and a list of
// thousands of products pays for the maps and names of the cards seen rather than for all of them. The list is
// used from one thread at a time.
class ShopProductList
{
public:
    struct Product;

    ShopProductList();
    ShopProductList(ShopProductList &&) noexcept;
    ShopProductList &operator=(ShopProductList &&) noexcept;
    ~ShopProductList();

    // The maps of `rows` normalised, in order (other values are skipped); the list keeps `rows`.
    static ShopProductList normalize(std::shared_ptr<const json::array> rows);
    // The values of `records` as they stand (records already normalised), kept by the list.
    static ShopProductList of(std::shared_ptr<const json::array> records);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The normalised map at `position`; an empty map out of range or for a value that is not a map.
    const json::object &at(std::size_t position) const;
    // The products of `page` after these, merged by id as mergeShopProductsById merges two lists.
    void merge(ShopProductList &&page);
    // Copies of every product's map, in the default storage.
    json::array toArray() const;

private:
    friend class ShopDisplayList;
    friend ShopDisplayList groupNewPhones(std::shared_ptr<const ShopProductList> products);

    std::vector<std::shared_ptr<const json::array>> m_sources;
    std::vector<Product> m_products;
};

// The rows the shop view shows over its product list: the group cards it built, then the other products, each
// of them read in the product list by its position rather than copied.
class ShopDisplayList
{
public:
    ShopDisplayList() = default;

    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // The product or group card of `row`; an empty map for a row out of range or a product that is not a map.
    const json::object &at(std::size_t row) const;
    // The position of `row`'s product in the product list; -1 for a group card or a row out of range.
    std::int64_t productPosition(std::size_t row) const;
    // Copies of the products of `row`'s group card, in list order, in the default storage; empty for a product.
    json::array groupItems(std::size_t row) const;
    // `row` as the detail shows it: a copy in the default storage, a group card with its `groupItems`.
    json::object fullItem(std::size_t row) const;
    // Every row as fullItem gives it.
    json::array toArray() const;
    const ShopProductList &products() const;

private:
    friend ShopDisplayList groupNewPhones(std::shared_ptr<const ShopProductList> products);

    std::shared_ptr<const ShopProductList> m_products;
    // The group cards; in the list their `groupItems` stay empty, the products are in m_members.
    json::array m_groups;
    std::vector<std::vector<std::size_t>> m_members;
    // Per row: a product's position (>= 0) or the group's index as ~index (< 0).
    std::vector<std::int64_t> m_rows;
};

// New phones of one brand and model become one card "group_<brand>_<model>" (in the order of their first
// item) with summed quantity and price ranges; the other items follow in input order, then new phones
// without brand and model.
ShopDisplayList groupNewPhones(std::shared_ptr<const ShopProductList> products);
// The same over records already normalised.
ShopDisplayList groupNewPhones(std::shared_ptr<const json::array> products);
inline ShopDisplayList groupNewPhones(std::nullptr_t)
{
    return groupNewPhones(std::shared_ptr<const json::array>());
}
QString rangeText(double min, double max);

// The category chips: "全部" with the total first, then the server's categories (or, without them, those of
// the items) by count, largest first.
json::array buildCategories(const json::object &reply, const json::array &items);
json::array buildCategories(const json::object &reply, const ShopDisplayList &items);
// The items of the selected category ("all": every item).
json::array visibleProducts(const json::array &displayItems, const QString &selectedId, const json::array &categories);
// The same as rows of a display list.
std::vector<std::size_t> visibleRows(const ShopDisplayList &items, const QString &selectedId, const json::array &categories);
// The value sent to the server for the selected chip.
QString serverCategoryId(const json::array &categories, const QString &selectedId);
// Whether a chip with `id` exists.
bool hasCategory(const json::array &categories, const QString &id);

// "¥" and the amount (no decimals when whole), a range without the sign, "" for nothing, zero or less.
QString money(const QString &text);
QString money(const json::value *value);

// Whose shop: "" for empty, "0" and "null".
QString normalizeUserId(const QString &text);
// The user id after "store_user_", or "".
QString userIdFromStoreId(const QString &storeId);
// The user id, the owner's id and the store id's user id, without empties and repeats.
QStringList targetCandidates(const QString &userId, const QString &ownerUserId, const QString &storeId);

// "peer" or "customer".
QString normalizeShareType(const QString &text);
// Stores the share tokens a products reply carries under their share type.
void captureShareTokens(const json::object &reply, const QString &shareType, QHash<QString, QString> &tokens);

// Whether another page may follow the page just loaded.
bool hasMorePages(const json::object &reply, int rowCount, bool reset, qsizetype mergedSize, qsizetype previousSize,
                  int pageSize = 24);

// The store fields of a store reply; empty when the reply holds no store.
json::object extractStoreMap(const json::object &reply, const QString &currentName);

// Columns of the product grid for a width.
int gridColumns(int width);

} // namespace shop_records
