#include "features/shop/data/shop_pagination.h"

#include "core/utils/json_value.h"

#include <charconv>
#include <string>
#include <unordered_map>

namespace {
namespace shop_pagination {

// The trimmed text of an item's id as UTF-8; "" for none. Whole numbers and ids of plain ASCII characters
// (the usual case) are read without the round trip through QString, which gives the same text.
std::string idKey(const json::value &item)
{
    const json::value *id = member(item, "id");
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

} // namespace shop_pagination
} // namespace

boost::json::array mergeShopProductsById(boost::json::array existing, boost::json::array page)
{
    // Nothing before the page: the page itself becomes the list (moved, so it keeps its storage and its items are
    // not copied into another one), merged in place like an existing list.
    if (existing.empty() && !page.empty())
        return mergeShopProductsById(json::array(std::move(page)), json::array());
    // The merged list is built in the storage of `existing`: its items keep their places unless an earlier one
    // carries the same id, so most of them are never moved.
    existing.reserve(existing.size() + page.size());
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(existing.size() + page.size());
    std::size_t kept = 0;
    const auto add = [&](json::value &item, bool inPlace) {
        std::string key = shop_pagination::idKey(item);
        if (!key.empty() && key != "null") {
            const auto [found, added] = positions.try_emplace(std::move(key), kept);
            if (!added) {
                existing[found->second] = std::move(item);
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
    for (json::value &item : page)
        add(item, false);
    return existing;
}
