#include "core/network/response_parser.h"

#include "core/utils/json_value.h"

namespace {

constexpr int maxDepth = 8;

const json::value *find(const json::object &map, std::string_view key)
{
    return map.if_contains(json::string_view(key.data(), key.size()));
}

const json::object &mapOf(const json::value *value)
{
    static const json::object empty;
    return value ? objectOrEmpty(*value) : empty;
}

} // namespace

const ResponseParser::Keys &ResponseParser::defaultListKeys()
{
    static const Keys keys = {"list",      "items",    "records", "products", "inventory", "customers",
                              "suppliers", "repairs",  "recycles", "ranking", "data"};
    return keys;
}

const ResponseParser::Keys &ResponseParser::defaultObjectKeys()
{
    static const Keys keys = {"item",    "detail",  "record", "customer", "supplier", "repair",
                              "recycle", "store",   "user",   "stats",    "data"};
    return keys;
}

json::object ResponseParser::asMap(const json::value &value)
{
    return objectOrEmpty(value);
}

json::array ResponseParser::extractList(const json::value &payload, const Keys &keys)
{
    const json::value *current = &payload;
    for (int level = 0; level < maxDepth; ++level) {
        if (const auto *list = current->if_array())
            return *list;
        const json::object &map = objectOrEmpty(*current);
        if (map.empty())
            break;
        for (std::string_view key : keys) {
            const json::value *found = find(map, key);
            if (found && found->is_array())
                return found->get_array();
        }
        const json::value *data = find(map, "data");
        if (!data)
            break;
        if (const auto *list = data->if_array())
            return *list;
        if (!data->is_object())
            break;
        current = data;
    }
    return {};
}

std::optional<bool> ResponseParser::parseBoolLike(const json::value *value)
{
    if (!value)
        return std::nullopt;
    switch (value->kind()) {
    case json::kind::bool_:
        return value->get_bool();
    case json::kind::int64:
        return value->get_int64() != 0;
    case json::kind::uint64:
        return value->get_uint64() != 0;
    case json::kind::double_:
        return value->get_double() != 0;
    case json::kind::string: {
        const QString word = toQString(value->get_string()).trimmed().toLower();
        if (word == QLatin1String("1") || word == QLatin1String("true") || word == QLatin1String("yes"))
            return true;
        if (word == QLatin1String("0") || word == QLatin1String("false") || word == QLatin1String("no"))
            return false;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> ResponseParser::extractHasMore(const json::value &payload)
{
    const auto pagingFlag = [](const json::object &map) {
        const json::value *flag = find(map, "has_more");
        if (!flag || flag->is_null())
            flag = find(map, "hasMore");
        return parseBoolLike(flag);
    };
    const json::value *current = &payload;
    for (int level = 0; level < maxDepth; ++level) {
        const json::object &map = objectOrEmpty(*current);
        if (map.empty())
            break;
        if (const auto flag = pagingFlag(map))
            return flag;
        if (const auto flag = pagingFlag(mapOf(find(map, "pagination"))))
            return flag;
        const json::value *data = find(map, "data");
        if (!data || !data->is_object())
            break;
        current = data;
    }
    return std::nullopt;
}

json::value ResponseParser::unwrapDataMap(const json::value &payload)
{
    const json::value *previous = &payload;
    const json::value *current = &payload;
    for (int level = 0; level < maxDepth; ++level) {
        const json::object &map = objectOrEmpty(*current);
        if (map.empty())
            return *previous;
        const json::value *data = find(map, "data");
        if (!data || !data->is_object())
            return *current;
        previous = current;
        current = data;
    }
    return *previous;
}

bool ResponseParser::looksLikePayloadWrapper(const json::object &map)
{
    static constexpr std::string_view wrapperKeys[] = {"data", "list", "items", "records", "result", "pagination"};
    static constexpr std::string_view envelopeKeys[] = {"success", "status", "code", "message", "msg"};
    if (map.empty())
        return false;
    const auto hasAny = [&map](const auto &keys) {
        for (std::string_view key : keys) {
            if (find(map, key))
                return true;
        }
        return false;
    };
    return hasAny(wrapperKeys) && hasAny(envelopeKeys);
}

std::optional<json::object> ResponseParser::extractSingleMap(const json::value &payload,
                                                             const Keys &preferredObjectKeys)
{
    const json::value *current = &payload;
    for (int level = 0; level < maxDepth; ++level) {
        if (const auto *list = current->if_array()) {
            if (list->empty())
                break;
            const json::object &first = objectOrEmpty(list->front());
            if (first.empty())
                break;
            return first;
        }
        const json::object &map = objectOrEmpty(*current);
        if (map.empty())
            break;
        for (std::string_view key : preferredObjectKeys) {
            const json::object &candidate = mapOf(find(map, key));
            if (!candidate.empty() && !looksLikePayloadWrapper(candidate))
                return candidate;
        }
        if (!looksLikePayloadWrapper(map))
            return map;
        const json::value *data = find(map, "data");
        if (!data || !(data->is_array() || data->is_object()))
            break;
        current = data;
    }
    return std::nullopt;
}

QString ResponseParser::extractCreatedInventoryId(const json::value &payload)
{
    const json::value unwrapped = unwrapDataMap(payload);
    const json::object &product = mapOf(member(unwrapped, "product"));
    for (const json::value *source : {&payload, &unwrapped}) {
        const QString id =
            firstNonEmptyText(*source, {"inventory_id", "product_id", "id"}, EmptyTexts::blankOrNull);
        if (!id.isEmpty())
            return id;
    }
    return firstNonEmptyText(product, {"inventory_id", "product_id", "id"}, EmptyTexts::blankOrNull);
}
