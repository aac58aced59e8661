/*
 * Reads rows and summary figures out of one inventory reply by trying key names in a fixed order,
 * so the pages need not know which shape the backend answered in. Each function works on the reply
 * alone and returns a copy.
 */
#include "features/inventory/inventory_list_reply.h"

#include "core/network/response_parser.h"

namespace InventoryListReply {

bool isFailedLoad(const json::object &reply)
{
    return reply.empty();
}

json::array items(const json::object &reply)
{
    static const ResponseParser::Keys keys{"products", "inventory", "list", "items", "data", "rows"};
    json::array list = ResponseParser::extractList(reply, keys);
    if (!list.empty())
        return list;
    // Reached only when the reply itself gave no rows; the inner keys leave out "data", which is
    // already opened here.
    const auto data = reply.find("data");
    if (data != reply.end() && data->value().is_object()) {
        static const ResponseParser::Keys inner{"products", "inventory", "list", "items", "rows"};
        return ResponseParser::extractList(data->value().get_object(), inner);
    }
    return {};
}

json::object summary(const json::object &reply)
{
    const json::object *taken = nullptr;
    for (std::string_view key : {"summary", "stats", "stat", "data"}) {
        const auto it = reply.find(key);
        if (it != reply.end() && it->value().is_object()) {
            taken = &it->value().get_object();
            break;
        }
    }
    if (!taken)
        taken = &reply;
    // With {"stats": {"summary": {"total": 5}}} the loop stops at "stats" and this step answers
    // {"total": 5}.
    const auto inner = taken->find("summary");
    if (inner != taken->end() && inner->value().is_object())
        return inner->value().get_object();
    return *taken;
}

QString pickSummary(const json::object &summary, std::initializer_list<std::string_view> keys)
{
    const QString text = firstNonEmptyText(summary, keys, EmptyTexts::blankOrNull);
    return text.isEmpty() ? QStringLiteral("--") : text;
}

} // namespace InventoryListReply
