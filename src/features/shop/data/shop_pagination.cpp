#include "features/shop/data/shop_pagination.h"

#include "core/utils/json_value.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

std::string shopProductIdKey(const json::value *id)
{
    // Whole numbers and ids of plain ASCII characters (the usual case) are read without the round trip through
    // QString, which gives the same text.
    if (!id)
        return {};
    if (id->is_int64() || id->is_uint64()) {
        char digits[24];
        const auto end = id->is_int64() ? std::to_chars(digits, digits + sizeof digits, id->get_int64()).ptr
                                        : std::to_chars(digits, digits + sizeof digits, id->get_uint64()).ptr;
        return std::string(digits, end);
    }
    if (const json::string *text = id->if_string()) {
        bool plain = true;
        for (const char c : *text)
            plain = plain && c > 0x20 && c < 0x7F;
        if (plain)
            return std::string(text->data(), text->size());
    }
    return valueText(*id).trimmed().toStdString();
}

ShopIdPositions::ShopIdPositions(std::size_t count)
{
    std::size_t slots = 16;
    while (slots < 2 * count)
        slots *= 2;
    m_slots.assign(slots, 0);
    m_entries.reserve(count);
}

const std::size_t *ShopIdPositions::findOrAdd(std::string &&key, std::size_t position)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::hash<std::string>{}(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = m_slots[slot];
        if (entry == 0) {
            m_entries.emplace_back(std::move(key), position);
            m_slots[slot] = static_cast<std::uint32_t>(m_entries.size());
            return nullptr;
        }
        if (m_entries[entry - 1].first == key)
            return &m_entries[entry - 1].second;
    }
}

boost::json::array mergeShopProductsById(boost::json::array existing, boost::json::array page)
{
    // Nothing before the page: the page itself becomes the list (moved, so it keeps its storage and its items are
    // not copied into another one), merged in place like an existing list.
    if (existing.empty() && !page.empty())
        return mergeShopProductsById(json::array(std::move(page)), json::array());
    // The merged list is built in the storage of `existing`: its items keep their places unless an earlier one
    // carries the same id, so most of them are never moved.
    mergeShopItemsById(existing, page, [](const json::value &item) { return shopProductIdKey(member(item, "id")); });
    return existing;
}
