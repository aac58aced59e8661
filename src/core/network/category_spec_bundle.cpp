/*
 * Asks the backend for a category's specification rows and, when wanted, its parent's. fetch sends
 * one cached read, takes the ids from the reply where it reports them, and asks again for the
 * parent only when the reply has no parent_data member. Both lists pass through specList, which
 * drops items that yield no map. Nothing is caught here, so a failure of either read ends the
 * whole fetch.
 */
#include "core/network/category_spec_bundle.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/utils/json_value.h"

using namespace std::chrono_literals;

namespace {

const QString specsEndpoint = QStringLiteral("/api/get-specs.php");
constexpr std::chrono::milliseconds kSpecCacheTtl = 120s;

} // namespace

QString CategorySpecBundleLoader::id(const json::value *value)
{
    return value && !value->is_null() ? valueText(*value).trimmed() : QString();
}

// A null pointer, which if_contains returns for an absent member, gives the same empty list as a
// value of another type, so fetch passes members on unchecked.
std::vector<json::object> CategorySpecBundleLoader::specList(const json::value *value)
{
    std::vector<json::object> rows;
    if (!value || !value->is_array())
        return rows;
    for (const json::value &item : value->get_array()) {
        json::object row = ResponseParser::asMap(item);
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

QCoro::Task<CategorySpecBundle> CategorySpecBundleLoader::fetch(QString categoryId, QString parentCategoryId,
                                                                QString storeId, bool includeParent, ApiReadOwner owner)
{
    const QString requestedId = categoryId.trimmed();
    const QString store = storeId.trimmed();

    ApiGetOptions options;
    options.owner = owner;
    options.query["category_id"] = toJsonString(requestedId);
    options.query["store_id"] = toJsonString(store);
    if (includeParent)
        options.query["include_parent"] = 1;
    options.cacheTtl = kSpecCacheTtl;
    const json::object reply = co_await ApiClient::instance().get(specsEndpoint, std::move(options));

    CategorySpecBundle bundle;
    const QString resolvedId = id(reply.if_contains("resolved_category_id"));
    // The resolved id is settled before the parent branch, which compares against it: a category
    // that is its own parent gets no second read.
    bundle.categoryId = resolvedId.isEmpty() ? requestedId : resolvedId;
    const QString reportedParent = id(reply.if_contains("parent_category_id"));
    bundle.parentCategoryId = reportedParent.isEmpty() ? parentCategoryId.trimmed() : reportedParent;

    // Presence decides, not content: a parent_data of null or [] means the parent has no rows and
    // costs no second read.
    if (includeParent && reply.contains("parent_data")) {
        bundle.parentSpecs = specList(reply.if_contains("parent_data"));
    } else if (includeParent && !bundle.parentCategoryId.isEmpty() && bundle.parentCategoryId != bundle.categoryId) {
        ApiGetOptions parentOptions;
        parentOptions.owner = owner;
        // The parent is read as a category of its own, so its rows arrive under data and
        // include_parent is left out.
        parentOptions.query["category_id"] = toJsonString(bundle.parentCategoryId);
        parentOptions.query["store_id"] = toJsonString(store);
        parentOptions.cacheTtl = kSpecCacheTtl;
        const json::object parentReply = co_await ApiClient::instance().get(specsEndpoint, std::move(parentOptions));
        bundle.parentSpecs = specList(parentReply.if_contains("data"));
    }
    bundle.specs = specList(reply.if_contains("data"));
    co_return bundle;
}
