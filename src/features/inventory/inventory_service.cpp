/*
 * Loads inventory pages and category lists by turning the caller's filters into one or more
 * backend queries and sending them one at a time until a reply carries data. The row and category
 * readers both work from a list of candidate store ids built from the acting user, the caller's
 * store id and the stored session, while the facet reader sends a single request for the store it
 * is given. Status and product type words pass through shared normalizers, except the product type
 * of fetchInventory, which is used as passed. Session data is read before the first wait, and a
 * failed attempt in a candidate loop is logged and skipped.
 */
#include "features/inventory/inventory_service.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/search_matcher.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QSet>

#include <chrono>
#include <optional>

Q_LOGGING_CATEGORY(lcInventory, "qnz.inventory")

using namespace std::chrono_literals;

namespace {
namespace inventory_service {

// The same constants serve for requesting and for clearing the cache on a forced reload, so a path
// changed here stays in step in both places.
const QString inventoryPath = QStringLiteral("/api/get-inventory.php");
const QString operatorPath = QStringLiteral("/api/get-products-by-operator.php");
const QString facetsPath = QStringLiteral("/api/get-inventory-category-facets.php");
const QString categoriesWithStockPath = QStringLiteral("/api/get-categories-with-stock.php");
const QString availableCategoriesPath = QStringLiteral("/api/get-available-categories.php");

const QString storeUserPrefix = QStringLiteral("store_user_");
const QString statusAvailable = QStringLiteral("available");
const QString statusInStock = QStringLiteral("in_stock");
const QString statusSold = QStringLiteral("sold");
const QString allWord = QStringLiteral("all");

// The session is read only once the preferences store is open; before that (and in tools that never open
// it) there simply is no stored user.
QString storedUserId()
{
    return AppStorage::isInitialized() ? AppStorage::userId().trimmed() : QString();
}

QString storedStoreId()
{
    return AppStorage::isInitialized() ? AppStorage::storeId().trimmed() : QString();
}

json::object storedUserInfo()
{
    if (!AppStorage::isInitialized())
        return {};
    return AppStorage::userInfo().value_or(json::object());
}

// A missing key gives empty text instead of an error, which lets callers list several keys in
// order of preference and take the first that is filled.
QString recordText(const json::object &record, std::string_view key)
{
    const auto *found = record.if_contains(json::string_view(key.data(), key.size()));
    return found ? valueText(*found) : QString();
}

// No owner: the service lives as long as the application, and its reads are shared by every page that asks.
ApiGetOptions readOptions(json::object query, std::chrono::milliseconds cacheTtl, bool dedupe)
{
    ApiGetOptions options;
    options.query = std::move(query);
    options.cacheTtl = cacheTtl;
    options.dedupe = dedupe;
    return options;
}

// The pointer must not be null: the exception is thrown again here only so that its type can be
// told apart, and anything not derived from std::exception gets a fixed text.
QString failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace inventory_service
} // namespace

// The client is kept by reference and has to outlive the service. The clock starts as the system
// time.
InventoryService::InventoryService(ApiClient &apiClient, QObject *parent)
    : QObject(parent)
    , m_apiClient(apiClient)
    , m_now([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

// Only a forced fetchInventory asks the clock, and it calls the function without testing it, so a
// callable one must be passed.
void InventoryService::setClockForTesting(std::function<qint64()> nowMs)
{
    m_now = std::move(nowMs);
}

// hasPayload decides with these keys whether a reply ends the search, so adding or removing one
// also changes which attempt wins.
const std::vector<std::string_view> &InventoryService::inventoryListKeys()
{
    static const std::vector<std::string_view> keys{"products", "inventory", "list", "items", "data"};
    return keys;
}

// Builds the part of the query that all attempts share, then the list of attempts, then sends them
// in order. For a plain load with user 42 and store id S7, and no other ids stored, that is at
// most four requests: store_user_42 with "available", store_user_42 with "in_stock", then S7 with
// the same two words.
QCoro::Task<json::object> InventoryService::fetchInventory(int page, int limit, QString status, QString storeId,
                                                           QString userId, InventoryFetchOptions options)
{
    // Only process-wide objects and locals are touched after the first wait.
    ApiClient *client = &m_apiClient;
    const bool force = options.forceRefresh;

    // Both list paths are cleared, because staffId decides only later which of them this call will
    // use.
    if (force) {
        client->clearCache(inventory_service::inventoryPath);
        client->clearCache(inventory_service::operatorPath);
    }
    // Taken once and before any wait, so the attempts of one forced load carry the same "t" and
    // the service's clock is not needed afterwards.
    const std::optional<qint64> stamp = force ? std::optional<qint64>(m_now()) : std::nullopt;

    const QString searchText = options.search.trimmed();
    const QString keyword =
        searchText.isEmpty() ? QString() : SearchMatcher::buildInventoryServerSearchKeyword(searchText);

    // Only an unforced load without search text asks for 10 seconds of caching. Searches and
    // forced reloads pass zero, but an unforced search may still share an identical read in
    // flight.
    const std::chrono::milliseconds cacheTtl = (!force && searchText.isEmpty()) ? 10'000ms : 0ms;
    const bool dedupe = !force;

    const QString categoryId = options.categoryId.trimmed();
    QStringList categoryPieces;
    // Blank pieces stay in the list and are passed over where it is used: "3, ,7" gives "3", ""
    // and "7".
    for (const QString &piece : options.categoryIds.split(QLatin1Char(',')))
        categoryPieces << piece.trimmed();
    const bool anyCategoryPiece =
        std::any_of(categoryPieces.cbegin(), categoryPieces.cend(), [](const QString &p) { return !p.isEmpty(); });
    const QString normalizedStatus = normalizedInventoryStatus(status);
    const QString creditStatus = options.creditStatus.trimmed().toLower();
    const QString staffId = options.staffId.trimmed();
    const bool operatorMode = !staffId.isEmpty() && staffId != inventory_service::allWord;
    // The reference points into the options parameter, which lives in the coroutine's frame and so
    // survives the waits. The word is compared exactly as passed, without trimming or
    // lower-casing.
    const QString &productType = options.productType;
    const QString startDate = options.startDate.trimmed();
    const QString endDate = options.endDate.trimmed();

    const json::object userInfo = inventory_service::storedUserInfo();
    // The caller's user id comes first, then the session's, then the fields of the user record;
    // the text "null" counts as missing, so it can't become part of a store id.
    const QString actingUserId = firstNonEmptyText({userId, inventory_service::storedUserId(), inventory_service::recordText(userInfo, "boss_user_id"),
                                                    inventory_service::recordText(userInfo, "user_id"), inventory_service::recordText(userInfo, "id")},
                                                   EmptyTexts::blankOrNull);

    // ---- the query every attempt shares, in the order the backend's logs show it ----
    const bool localCategoryAmong =
        isLocalCategoryId(categoryId)
        || std::any_of(categoryPieces.cbegin(), categoryPieces.cend(), [](const QString &p) { return isLocalCategoryId(p); });
    // Matters only without serverPaginationV2: page, limit and include_summary are then left out
    // when this is true. Product type "all" with status "available" therefore asks without paging,
    // while "all" with "sold" asks for a page, provided there is no search text and no local
    // category.
    const bool clientFilteringPending = localCategoryAmong
                                        || (productType == inventory_service::allWord && normalizedStatus != inventory_service::statusSold)
                                        || productType == QLatin1String("new") || !searchText.isEmpty();
    // The summary is requested with the first page only; later pages send 0.
    const int includeSummary = page == 1 ? 1 : 0;

    json::object shared;
    shared["supplier_id"] = "all";
    if (!keyword.isEmpty())
        shared["search"] = toJsonString(keyword);
    if (options.serverPaginationV2) {
        shared["pagination_v2"] = 1;
        shared["page"] = page;
        shared["limit"] = limit;
        shared["include_summary"] = includeSummary;
    } else if (!clientFilteringPending) {
        shared["page"] = page;
        shared["limit"] = limit;
        shared["include_summary"] = includeSummary;
    }
    shared["fields"] = "list";
    if (productType != inventory_service::allWord)
        shared["product_type"] = toJsonString(productType);
    // Local category ids are never sent as category_id or category_ids. With "multiple" and
    // "3,local_category:9,7" the query gets category_ids "3,7"; when every piece is local or
    // blank, the parameter is left out.
    if (!categoryId.isEmpty() && categoryId != inventory_service::allWord && categoryId != QLatin1String("multiple")
        && !isLocalCategoryId(categoryId)) {
        shared["category_id"] = toJsonString(categoryId);
    } else if (categoryId == QLatin1String("multiple")) {
        QStringList remote;
        for (const QString &piece : categoryPieces) {
            if (!piece.isEmpty() && !isLocalCategoryId(piece))
                remote << piece;
        }
        if (!remote.isEmpty())
            shared["category_ids"] = toJsonString(remote.join(QLatin1Char(',')));
    }
    if (options.serverPaginationV2 && !options.virtualCategoryFilters.empty())
        shared["virtual_filters"] = toJsonString(toJsonText(options.virtualCategoryFilters));
    // The range is sent only when both ends are given, yet a single date is enough for the load to
    // count as filtered below.
    if (!startDate.isEmpty() && !endDate.isEmpty()) {
        shared["start_date"] = toJsonString(startDate);
        shared["end_date"] = toJsonString(endDate);
    }
    if (normalizedStatus == inventory_service::statusSold && creditStatus == QLatin1String("unsettled"))
        shared["credit_status"] = "unsettled";
    if (productType == QLatin1String("accessory") && normalizedStatus == inventory_service::statusAvailable)
        shared["include_zero_stock_accessory"] = 1;

    // ---- which attempts to make ----
    const bool filtered = productType != inventory_service::allWord || !searchText.isEmpty()
                          || (!categoryId.isEmpty() && categoryId != inventory_service::allWord) || anyCategoryPiece || operatorMode
                          || creditStatus == QLatin1String("unsettled") || !startDate.isEmpty()
                          || !endDate.isEmpty() || normalizedStatus == inventory_service::statusSold;
    // A load for "sold" always counts as filtered, so the second word "in_stock" is tried only for
    // a plain load of available stock.
    const QStringList statuses = filtered ? QStringList{normalizedStatus} : QStringList{inventory_service::statusAvailable, inventory_service::statusInStock};

    struct Attempt {
        QString path;
        json::object query;
    };
    std::vector<Attempt> attempts;
    // Staff mode is itself a filter, so exactly one status is tried here, and the acting user
    // takes the place of the store ids.
    if (operatorMode) {
        // Without an acting user no request is made; the empty object is what
        // InventoryListReply::isFailedLoad reports as a failed load.
        if (actingUserId.isEmpty())
            co_return json::object();
        for (const QString &candidate : statuses) {
            json::object query = shared;
            query["user_id"] = toJsonString(actingUserId);
            query["operator_id"] = toJsonString(staffId);
            query["status"] = toJsonString(candidate);
            if (stamp)
                query["t"] = *stamp;
            attempts.push_back({inventory_service::operatorPath, std::move(query)});
        }
    } else {
        // Filtered loads normally get one store id, so that an empty result for a filter is not
        // followed by a search in other stores.
        const QStringList stores = filtered ? strictCandidateStoreIds(storeId, actingUserId, userInfo)
                                            : candidateStoreIds(storeId, actingUserId, userInfo);
        QSet<QString> tried;
        // Both status words are tried for one store before the next store is considered, so the
        // order of the stores outranks the order of the words.
        for (const QString &store : stores) {
            for (const QString &candidate : statuses) {
                const QString pair = store + QLatin1Char('\n') + candidate;
                if (tried.contains(pair))
                    continue;
                tried.insert(pair);
                json::object query = shared;
                query["store_id"] = toJsonString(store);
                query["status"] = toJsonString(candidate);
                if (stamp)
                    query["t"] = *stamp;
                attempts.push_back({inventory_service::inventoryPath, std::move(query)});
            }
        }
    }

    // ---- one after another; the first reply with data wins ----
    std::optional<json::object> last;
    // The attempts run strictly in turn, because a later one is needed only when the earlier ones
    // brought nothing. A reply without data replaces the one remembered before it, while an
    // exception leaves it alone: if the first store answers an empty list and the second fails,
    // the caller gets the empty list. Only when every attempt fails, or there was none, is the
    // answer an empty object.
    for (Attempt &attempt : attempts) {
        std::exception_ptr failure;
        try {
            const auto attemptOptions = inventory_service::readOptions(std::move(attempt.query), cacheTtl, dedupe);
            json::object reply =
                co_await client->get(attempt.path, attemptOptions);
            if (hasPayload(reply))
                co_return reply;
            last = std::move(reply);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qCInfo(lcInventory).noquote() << "inventory attempt skipped:" << attempt.path << inventory_service::failureText(failure);
    }
    co_return last.value_or(json::object());
}

// Makes one request with the store id as passed, without trying candidates, and lets exceptions
// through to the caller.
QCoro::Task<json::object> InventoryService::fetchInventoryCategoryFacets(QString storeId, QString productType,
                                                                         QString status, bool forceRefresh)
{
    const QString type = normalizedProductType(productType);
    // Unknown words are normalized to "all", so a misspelt type also ends here without a request.
    if (type == inventory_service::allWord)
        co_return json::object();
    ApiClient *client = &m_apiClient;
    if (forceRefresh)
        client->clearCache(inventory_service::facetsPath);
    json::object query;
    query["store_id"] = toJsonString(storeId);
    query["status"] = toJsonString(normalizedInventoryStatus(status));
    query["product_type"] = toJsonString(type);
    const auto facetOptions = inventory_service::readOptions(std::move(query), 0ms, !forceRefresh);
    co_return co_await client->get(inventory_service::facetsPath, facetOptions);
}

// Not a coroutine itself: it hands on the task of fetchCategoryList, which owns the moved strings
// as its own parameters.
QCoro::Task<json::object> InventoryService::fetchCategoriesWithStock(QString storeId, QString productType,
                                                                     QString status, bool forceRefresh)
{
    return fetchCategoryList(inventory_service::categoriesWithStockPath, std::move(storeId), std::move(productType), std::move(status),
                             forceRefresh);
}

QCoro::Task<json::object> InventoryService::fetchAvailableCategories(QString storeId, QString productType,
                                                                     QString status, bool forceRefresh)
{
    return fetchCategoryList(inventory_service::availableCategoriesPath, std::move(storeId), std::move(productType), std::move(status),
                             forceRefresh);
}

// Sends one request per candidate store, with a single status word, and stops at the first reply
// that lists a category. With no candidate store the loop does not run and the answer is an empty
// object.
QCoro::Task<json::object> InventoryService::fetchCategoryList(QString endpoint, QString storeId, QString productType,
                                                              QString status, bool forceRefresh)
{
    static const ResponseParser::Keys categoryKeys{"categories", "list", "items", "data"};
    ApiClient *client = &m_apiClient;
    const QString normalizedStatus = normalizedInventoryStatus(status);
    const QString type = normalizedProductType(productType);
    const json::object userInfo = inventory_service::storedUserInfo();
    const QString actingUserId = firstNonEmptyText({inventory_service::storedUserId(), inventory_service::recordText(userInfo, "boss_user_id"),
                                                    inventory_service::recordText(userInfo, "user_id"), inventory_service::recordText(userInfo, "id")},
                                                   EmptyTexts::blankOrNull);
    const QStringList stores = candidateStoreIds(storeId, actingUserId, userInfo);

    std::optional<json::object> last;
    for (const QString &store : stores) {
        json::object query;
        query["store_id"] = toJsonString(store);
        query["status"] = toJsonString(normalizedStatus);
        if (type != inventory_service::allWord)
            query["product_type"] = toJsonString(type);
        std::exception_ptr failure;
        try {
            // Category lists may be cached for two minutes, against ten seconds for the rows; a
            // forced read asks for neither caching nor sharing.
            const auto listOptions = inventory_service::readOptions(std::move(query), forceRefresh ? 0ms : 120'000ms, !forceRefresh);
            json::object reply = co_await client->get(
                endpoint, listOptions);
            if (!ResponseParser::extractList(reply, categoryKeys).empty())
                co_return reply;
            last = std::move(reply);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            qCInfo(lcInventory).noquote() << "category list attempt skipped:" << endpoint << inventory_service::failureText(failure);
    }
    co_return last.value_or(json::object());
}

// The order is the order of preference: ids derived from users, then the caller's store id, then
// the stored ones. A repeat keeps its first place, so user 42, user_id 57 and store id
// "store_user_42" give store_user_42, store_user_57.
QStringList InventoryService::candidateStoreIds(const QString &storeId, const QString &userId,
                                                const json::object &userInfo)
{
    QStringList ids;
    const auto add = [&ids](const QString &id) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !ids.contains(trimmed))
            ids << trimmed;
    };
    const QStringList users{userId, inventory_service::recordText(userInfo, "boss_user_id"), inventory_service::recordText(userInfo, "user_id"),
                            inventory_service::recordText(userInfo, "id"), inventory_service::storedUserId()};
    for (const QString &user : users) {
        // Checked before the prefix is added; afterwards a blank or "null" user could no longer be
        // told from a real store id.
        const QString id = firstNonEmptyText({user}, EmptyTexts::blankOrNull);
        if (!id.isEmpty())
            add(inventory_service::storeUserPrefix + id);
    }
    add(storeId);
    add(inventory_service::storedStoreId());
    add(firstNonEmptyText(
        {inventory_service::recordText(userInfo, "store_id"), inventory_service::recordText(userInfo, "storeId"), inventory_service::recordText(userInfo, "shop_id")},
        EmptyTexts::blankOrNull));
    return ids;
}

// Answers the single best store id, and the acting user's own store wins over the one the caller
// passed: user 42 with store id S7 gives only store_user_42.
QStringList InventoryService::strictCandidateStoreIds(const QString &storeId, const QString &userId,
                                                      const json::object &userInfo)
{
    const QString first =
        firstNonEmptyText({canonicalStoreId(userId), storeId, inventory_service::storedStoreId(), inventory_service::recordText(userInfo, "store_id"),
                             inventory_service::recordText(userInfo, "storeId"), inventory_service::recordText(userInfo, "shop_id")},
                            EmptyTexts::blankOrNull);
    if (!first.isEmpty())
        return {first};
    return candidateStoreIds(storeId, userId, userInfo);
}

// A blank user gives empty text and not the bare prefix, which would otherwise win as first choice
// in strictCandidateStoreIds.
QString InventoryService::canonicalStoreId(const QString &userId)
{
    const QString id = userId.trimmed();
    return id.isEmpty() ? QString() : inventory_service::storeUserPrefix + id;
}

// Decides whether an attempt ends the search: the reply has rows, or it states a positive total,
// as a page past the last row may do.
bool InventoryService::hasPayload(const json::object &reply)
{
    if (!ResponseParser::extractList(reply, inventoryListKeys()).empty())
        return true;
    const json::value inner = ResponseParser::unwrapDataMap(reply);
    if (!inner.is_object())
        return false;
    // The first key with a value other than null decides alone. {"totalCount": null, "total": 5}
    // has data, but {"totalCount": 0, "total": 5} has none.
    for (const char *key : {"totalCount", "total_count", "total", "count"}) {
        const json::value *found = inner.as_object().if_contains(key);
        if (!found || found->is_null())
            continue;
        // Boost.JSON keeps signed, unsigned and floating numbers as separate kinds, and each
        // getter may be used only on its own kind.
        if (found->is_int64())
            return found->get_int64() > 0;
        if (found->is_uint64())
            return found->get_uint64() > 0;
        if (found->is_double())
            return found->get_double() > 0;
        if (found->is_string()) {
            bool ok = false;
            // Totals sent as text count too: "12" is positive, while "" and "abc" fail to convert
            // and mean no data.
            const double number = toQString(found->get_string()).trimmed().toDouble(&ok);
            return ok && number > 0;
        }
        return false;
    }
    return false;
}

// Everything other than "sold" becomes "available", including "in_stock" and empty text.
QString InventoryService::normalizedInventoryStatus(const QString &status)
{
    return status.trimmed().toLower() == inventory_service::statusSold ? inventory_service::statusSold : inventory_service::statusAvailable;
}

// Trims and lower-cases before comparing: " Used " becomes "used", and an unknown word becomes
// "all".
QString InventoryService::normalizedProductType(const QString &type)
{
    const QString word = type.trimmed().toLower();
    if (word == QLatin1String("new") || word == QLatin1String("used") || word == QLatin1String("accessory"))
        return word;
    return inventory_service::allWord;
}

bool InventoryService::isLocalCategoryId(const QString &id)
{
    return id.trimmed().startsWith(QLatin1String("local_category:"));
}
