// Pages of a shop's product list, merged by product id.
#pragma once

#include <boost/json/array.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A new list: the items of `existing`, then those of `page`. An item whose trimmed `id` text is neither empty
// nor "null" replaces an earlier item with the same id at that item's place; items without an id are always
// appended. The items are moved out of both lists (pass copies to keep them).
boost::json::array mergeShopProductsById(boost::json::array existing, boost::json::array page);

// The key an item is merged by: the trimmed text of its `id` value as UTF-8, "" for none.
std::string shopProductIdKey(const boost::json::value *id);

// The first position of each id key, in one open-addressed table over keys kept side by side (no allocation per
// id). It holds at most `count` ids in twice as many slots, so a probe always ends at an empty slot.
class ShopIdPositions
{
public:
    explicit ShopIdPositions(std::size_t count);
    // The position first recorded for `key`; nullptr after recording `position` for a new key.
    const std::size_t *findOrAdd(std::string &&key, std::size_t position);

private:
    std::vector<std::uint32_t> m_slots; // an entry's index + 1; 0 for an empty slot
    std::vector<std::pair<std::string, std::size_t>> m_entries;
};
