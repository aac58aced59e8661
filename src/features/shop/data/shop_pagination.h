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

// Merges `incoming` into `existing` in place, by the rule of mergeShopProductsById: `keyOf(item)` gives an item's id
// key ("" or "null" for none). `existing` keeps its items' places; an item whose id came before replaces the first
// item with that id. Works over a json::array and a std::vector alike.
template <typename List, typename Incoming, typename KeyOf>
void mergeShopItemsById(List &existing, Incoming &incoming, KeyOf keyOf)
{
    existing.reserve(existing.size() + incoming.size());
    ShopIdPositions positions(existing.size() + incoming.size());
    std::size_t kept = 0;
    const auto add = [&](auto &item, bool inPlace) {
        std::string key = keyOf(item);
        if (!key.empty() && key != "null") {
            if (const std::size_t *first = positions.findOrAdd(std::move(key), kept)) {
                existing[*first] = std::move(item);
                return;
            }
        }
        if (!inPlace)
            existing.push_back(std::move(item));
        else if (&existing[kept] != &item)
            existing[kept] = std::move(item);
        ++kept;
    };
    const std::size_t existingSize = existing.size();
    for (std::size_t at = 0; at < existingSize; ++at)
        add(existing[at], true);
    existing.resize(kept);
    for (auto &item : incoming)
        add(item, false);
}
