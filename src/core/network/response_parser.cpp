/*
 * Digs lists, single records, paging flags and new ids out of server replies whose useful part may
 * sit under nested "data" members. The public overloads wrap a whole value or a bare object in a
 * Node, so one private walk serves both. The walks hand back pointers into the payload, which must
 * outlive them; the extract methods then copy the result out, or move it when the caller gives the
 * payload away. Each walk stops at the first match, at a level it cannot read, or at a shared
 * depth limit.
 */
#include "core/network/response_parser.h"

#include "core/utils/json_value.h"

namespace {
namespace response_parser {

// Bounds each walk: the payload and at most seven nested "data" maps are examined, and anything
// deeper counts as not found.
constexpr int maxDepth = 8;

// A null map is accepted, so lookups can be chained without checks. A member holding JSON null
// still gives a non-null pointer; only an absent key gives nullptr.
const json::value *find(const json::object *map, std::string_view key)
{
    return map ? map->if_contains(json::string_view(key.data(), key.size())) : nullptr;
}

bool isFilledMap(const json::object *map)
{
    return map && !map->empty();
}

} // namespace response_parser
} // namespace

// A node made from a bare object may have no value to copy, hence the second test. With neither,
// the result is JSON null.
json::value ResponseParser::Node::toValue() const
{
    if (value)
        return *value;
    if (object)
        return *object;
    return nullptr;
}

const ResponseParser::Keys &ResponseParser::defaultListKeys()
{
    // Order is priority: with both "items" and "list" holding arrays, "list" wins.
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

// Nearest level first, and within a level the order of the keys decides. A key whose member is not
// an array is passed over, but an empty array counts as found and ends the search.
const json::array *ResponseParser::findList(Node current, const Keys &keys)
{
    for (int level = 0; level < response_parser::maxDepth; ++level) {
        if (current.array)
            return current.array;
        if (!response_parser::isFilledMap(current.object))
            break;
        for (std::string_view key : keys) {
            const json::value *found = response_parser::find(current.object, key);
            if (found && found->is_array())
                return &found->get_array();
        }
        // "data" is tried even when the caller's keys leave it out. For {"data":{"items":[1]}} no
        // key matches an array at the top, so the walk goes down and returns [1].
        const json::value *data = response_parser::find(current.object, "data");
        if (!data)
            break;
        if (const auto *list = data->if_array())
            return list;
        if (!data->is_object())
            break;
        current = Node::of(*data);
    }
    return nullptr;
}

json::array ResponseParser::extractList(const json::value &payload, const Keys &keys)
{
    const json::array *found = findList(Node::of(payload), keys);
    return found ? *found : json::array();
}

json::array ResponseParser::extractList(const json::object &payload, const Keys &keys)
{
    const json::array *found = findList(Node::of(payload), keys);
    return found ? *found : json::array();
}

json::array ResponseParser::extractList(json::object &&payload, const Keys &keys)
{
    // The reply is ours: the list can be moved out of it.
    auto *found = const_cast<json::array *>(findList(Node::of(payload), keys));
    // The parentheses matter: braces could pick the initializer-list constructor and nest the list
    // inside a new array. The payload keeps a moved-from array in that place.
    return found ? json::array(std::move(*found)) : json::array();
}

// Any non-zero number is true, 0.5 included. Null, arrays and objects give nullopt, which callers
// must keep apart from false.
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
    case json::kind::string:
        return yesNoWord(toQString(value->get_string()));
    default:
        return std::nullopt;
    }
}

std::optional<bool> ResponseParser::findHasMore(Node current)
{
    const auto pagingFlag = [](const json::object *map) {
        // JSON null in "has_more" counts as absent, so {"has_more":null,"hasMore":1} gives true.
        // Another unreadable value does not fall back to "hasMore".
        const json::value *flag = response_parser::find(map, "has_more");
        if (!flag || flag->is_null())
            flag = response_parser::find(map, "hasMore");
        return parseBoolLike(flag);
    };
    for (int level = 0; level < response_parser::maxDepth; ++level) {
        if (!response_parser::isFilledMap(current.object))
            break;
        // Tests whether a flag was read, not its value: an explicit false ends the search too.
        if (const auto flag = pagingFlag(current.object))
            return flag;
        const json::value *pagination = response_parser::find(current.object, "pagination");
        if (const auto flag = pagingFlag(pagination ? pagination->if_object() : nullptr))
            return flag;
        const json::value *data = response_parser::find(current.object, "data");
        if (!data || !data->is_object())
            break;
        current = Node::of(*data);
    }
    return std::nullopt;
}

std::optional<bool> ResponseParser::extractHasMore(const json::value &payload)
{
    return findHasMore(Node::of(payload));
}

std::optional<bool> ResponseParser::extractHasMore(const json::object &payload)
{
    return findHasMore(Node::of(payload));
}

// Finds the innermost filled "data" map. An empty one is not entered: {"data":{"id":5,"data":{}}}
// gives the map with id 5, as previous trails current by one level. A payload that is no object
// comes back unchanged.
ResponseParser::Node ResponseParser::findDataMap(Node payload)
{
    Node previous = payload;
    Node current = payload;
    for (int level = 0; level < response_parser::maxDepth; ++level) {
        if (!response_parser::isFilledMap(current.object))
            return previous;
        const json::value *data = response_parser::find(current.object, "data");
        if (!data || !data->is_object())
            return current;
        previous = current;
        current = Node::of(*data);
    }
    return previous;
}

json::value ResponseParser::unwrapDataMap(const json::value &payload)
{
    return findDataMap(Node::of(payload)).toValue();
}

json::value ResponseParser::unwrapDataMap(const json::object &payload)
{
    return findDataMap(Node::of(payload)).toValue();
}

// Requires a key from both groups, because a plain record may well have a "status" of its own:
// {"id":5,"status":"sold"} is no wrapper, {"code":0,"data":null} is. Presence alone counts,
// whatever the value.
bool ResponseParser::looksLikePayloadWrapper(const json::object &map)
{
    static constexpr std::string_view wrapperKeys[] = {"data", "list", "items", "records", "result", "pagination"};
    static constexpr std::string_view envelopeKeys[] = {"success", "status", "code", "message", "msg"};
    if (map.empty())
        return false;
    const auto hasAny = [&map](const auto &keys) {
        for (std::string_view key : keys) {
            if (response_parser::find(&map, key))
                return true;
        }
        return false;
    };
    return hasAny(wrapperKeys) && hasAny(envelopeKeys);
}

// With the default keys, {"code":0,"data":[{"id":5}]} has no map under a preferred key and is a
// wrapper, so the walk enters the array and returns {"id":5}.
const json::object *ResponseParser::findSingleMap(Node current, const Keys &preferredObjectKeys)
{
    for (int level = 0; level < response_parser::maxDepth; ++level) {
        if (current.array) {
            if (current.array->empty())
                break;
            // Only the first element is considered; [{},{"id":5}] finds nothing.
            const json::object *first = current.array->front().if_object();
            return response_parser::isFilledMap(first) ? first : nullptr;
        }
        if (!response_parser::isFilledMap(current.object))
            break;
        for (std::string_view key : preferredObjectKeys) {
            const json::value *member = response_parser::find(current.object, key);
            const json::object *candidate = member ? member->if_object() : nullptr;
            if (response_parser::isFilledMap(candidate) && !looksLikePayloadWrapper(*candidate))
                return candidate;
        }
        // Reached when no preferred member fits: a map that is not a wrapper is taken to be the
        // record itself.
        if (!looksLikePayloadWrapper(*current.object))
            return current.object;
        const json::value *data = response_parser::find(current.object, "data");
        if (!data || !(data->is_array() || data->is_object()))
            break;
        current = Node::of(*data);
    }
    return nullptr;
}

std::optional<json::object> ResponseParser::extractSingleMap(const json::value &payload,
                                                             const Keys &preferredObjectKeys)
{
    const json::object *found = findSingleMap(Node::of(payload), preferredObjectKeys);
    return found ? std::optional<json::object>(*found) : std::nullopt;
}

std::optional<json::object> ResponseParser::extractSingleMap(const json::object &payload,
                                                             const Keys &preferredObjectKeys)
{
    const json::object *found = findSingleMap(Node::of(payload), preferredObjectKeys);
    return found ? std::optional<json::object>(*found) : std::nullopt;
}

// The outer payload is asked before the unwrapped map, and "product" inside that map last, so an
// id beside "data" wins over one within it.
QString ResponseParser::findCreatedInventoryId(Node payload)
{
    // Stands in for a missing source, since the text lookup is given a map rather than a pointer.
    static const json::object empty;
    const Node unwrapped = findDataMap(payload);
    const json::value *product = response_parser::find(unwrapped.object, "product");
    const json::object *productMap = product ? product->if_object() : nullptr;
    for (const json::object *source : {payload.object, unwrapped.object, productMap}) {
        const QString id =
            firstNonEmptyText(source ? *source : empty, {"inventory_id", "product_id", "id"}, EmptyTexts::blankOrNull);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QString ResponseParser::extractCreatedInventoryId(const json::value &payload)
{
    return findCreatedInventoryId(Node::of(payload));
}

QString ResponseParser::extractCreatedInventoryId(const json::object &payload)
{
    return findCreatedInventoryId(Node::of(payload));
}
