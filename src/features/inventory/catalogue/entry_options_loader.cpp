/*
 * Loads the category and supplier rows of a stock-in page and puts them into the page state.
 * bootstrap drives the work: it resolves the identity, shows cached rows at once, reads the
 * categories, starts the supplier load beside them and last selects the category the route or the
 * edited product names. Each option read goes through fetchOptionMaps, which tries several query
 * variants, and fetchEntryCategories lays stock counts over the category tree. EntryOptionCache
 * keeps rows per store and user beyond the life of one page. Pages travel as QPointer because they
 * can be destroyed while a coroutine is suspended.
 */
#include "features/inventory/catalogue/entry_options_loader.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/catalogue/entry_category_group_set.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/operation/inventory_detail_loader.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <qcoro/qcorotimer.h>

#include <QSet>

#include <algorithm>

namespace {
namespace entry_options_loader {


constexpr auto optionCacheTtl = std::chrono::seconds(120);

// Names one request so that fetchOptionMaps can skip a repeat. The parts are sorted, so the order
// in which the query was filled does not matter: user_id=7 with store_id=3 gives
// "?store_id=3&user_id=7" after the endpoint either way.
QString attemptKey(const QString &endpoint, const json::object &query)
{
    QStringList parts;
    for (const auto &entry : query)
        parts << toQString(entry.key()) + QLatin1Char('=') + valueText(entry.value());
    parts.sort();
    return endpoint + QLatin1Char('?') + parts.join(QLatin1Char('&'));
}

// Elements that yield no fields are dropped, so an empty result means the reply held no usable
// row. fetchOptionMaps relies on that to move on to its next variant.
json::array mapsOf(const json::object &reply, const std::vector<std::string> &keys)
{
    ResponseParser::Keys views(keys.begin(), keys.end());
    json::array rows;
    for (const json::value &element : ResponseParser::extractList(reply, views)) {
        json::object row = ResponseParser::asMap(element);
        if (!row.empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

// Rows are empty both for a failed read and for a store without stock; success tells the two
// apart.
struct Facet {
    json::array rows;
    bool success = false;
};

// The arguments are taken by value because the coroutine outlives the call expression. A failure
// is recorded in the result and not thrown, so one failed facet does not cost the caller the other
// two.
QCoro::Task<Facet> fetchFacet(bool forceRefresh, QString type, QString storeId, ApiReadOwner owner)
{
    ApiGetOptions options;
    options.owner = owner;
    options.query["store_id"] = toJsonString(storeId);
    options.query["status"] = "available";
    options.query["product_type"] = toJsonString(type);
    options.cacheTtl = forceRefresh ? std::chrono::milliseconds(0) : std::chrono::milliseconds(optionCacheTtl);
    options.dedupe = false;
    Facet facet;
    try {
        const json::object reply =
            co_await ApiClient::instance().get(QStringLiteral("/api/get-inventory-category-facets.php"), options);
        facet.rows = mapsOf(reply, {"products", "categories", "list", "items", "data"});
        facet.success = true;
    } catch (...) {
        facet.rows = json::array();
    }
    co_return facet;
}

const std::vector<std::string> &categoryKeys()
{
    static const std::vector<std::string> keys{"categories", "list", "items", "data"};
    return keys;
}

json::object baseQuery(const QString &storeId, const QString &userId)
{
    json::object query;
    query["store_id"] = toJsonString(storeId);
    query["user_id"] = toJsonString(userId);
    return query;
}

} // namespace entry_options_loader
} // namespace


EntryOptionCache &EntryOptionCache::instance()
{
    static EntryOptionCache cache;
    return cache;
}

// Both ids are trimmed because the callers differ: bootstrap passes them as resolved, the supplier
// load passes them trimmed. Store 3 and user 7 give "3|7" from either side.
QString EntryOptionCache::key(const QString &storeId, const QString &userId)
{
    return storeId.trimmed() + QLatin1Char('|') + userId.trimmed();
}

// No value means nothing was stored under the key. A stored empty list is a hit, and bootstrap
// then shows it without the loading state.
std::optional<json::array> EntryOptionCache::categories(const QString &key) const
{
    const auto found = m_categories.constFind(key);
    return found == m_categories.constEnd() ? std::nullopt : std::optional<json::array>(*found);
}

void EntryOptionCache::setCategories(const QString &key, const json::array &rows)
{
    m_categories.insert(key, rows);
}

void EntryOptionCache::removeCategories(const QString &key)
{
    m_categories.remove(key);
}

std::optional<json::array> EntryOptionCache::suppliers(const QString &key) const
{
    const auto found = m_suppliers.constFind(key);
    return found == m_suppliers.constEnd() ? std::nullopt : std::optional<json::array>(*found);
}

void EntryOptionCache::setSuppliers(const QString &key, const json::array &rows)
{
    m_suppliers.insert(key, rows);
}

void EntryOptionCache::clearForTesting()
{
    m_categories.clear();
    m_suppliers.clear();
}

// Tries every distinct variant on the first endpoint before going to the next, and stops at the
// first reply with rows. anySucceeded becomes true on any reply that did not throw, even an empty
// one, so a caller can tell "nothing there" from "could not ask".
QCoro::Task<EntryOptionRows> EntryOptionsLoader::fetchOptionMaps(QStringList endpoints,
                                                                 std::vector<std::string> replyKeys,
                                                                 json::object baseQuery, bool forceRefresh,
                                                                 ApiReadOwner owner)
{
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(false);
    const QString userId = firstNonEmptyText({auth.userId, InventoryIdentity::resolveUserId()},
                                             EmptyTexts::blankOrNull);
    // A store id in the base query wins over the one of the session, and the lookup by user comes
    // last.
    const QString storeId = firstNonEmptyText({valueText(baseQuery.if_contains("store_id")),
                                           valueText(baseQuery.if_contains("storeId")), auth.storeId,
                                           InventoryIdentity::storeIdForUser(userId)}, EmptyTexts::blankOrNull);
    // With store 3 and user 7 in the base query and the same user resolved, the variants are the
    // base, store only, user only, store with user_id, and store with userId. The fourth has the
    // same key as the base and is skipped, which leaves at most four requests per endpoint.
    std::vector<json::object> variants{baseQuery};
    if (!storeId.isEmpty())
        variants.push_back(json::object{{"store_id", toJsonString(storeId)}});
    if (!userId.isEmpty())
        variants.push_back(json::object{{"user_id", toJsonString(userId)}});
    if (!storeId.isEmpty() && !userId.isEmpty()) {
        variants.push_back(json::object{{"store_id", toJsonString(storeId)}, {"user_id", toJsonString(userId)}});
        variants.push_back(json::object{{"store_id", toJsonString(storeId)}, {"userId", toJsonString(userId)}});
    }
    EntryOptionRows result;
    QSet<QString> tried;
    for (const QString &endpoint : endpoints) {
        for (const json::object &variant : variants) {
            const QString key = entry_options_loader::attemptKey(endpoint, variant);
            if (tried.contains(key))
                continue;
            tried.insert(key);
            // Checked before each request, so a closed page does not set off the remaining
            // variants. The result then has no rows.
            if (owner.gone())
                co_return result;
            ApiGetOptions options;
            options.owner = owner;
            options.query = variant;
            options.cacheTtl = forceRefresh ? std::chrono::milliseconds(0) : std::chrono::milliseconds(entry_options_loader::optionCacheTtl);
            options.dedupe = false;
            json::array rows;
            try {
                const json::object reply = co_await ApiClient::instance().get(endpoint, options);
                rows = entry_options_loader::mapsOf(reply, replyKeys);
                result.anySucceeded = true;
            } catch (...) {
                // A failed request counts like an empty one: the loop goes on with the next
                // variant.
                rows = json::array();
            }
            if (!rows.empty()) {
                result.rows = std::move(rows);
                co_return result;
            }
        }
    }
    co_return result;
}

// Takes the first key, in this order, whose value reads as a number; a null, empty or non-numeric
// value falls through to the next key. "12" is read as a whole number, "1.5" fails that and is
// read as a decimal. Zero is a valid count and ends the search, while no value means that no key
// held a number.
std::optional<double> EntryOptionsLoader::countValue(const json::object &row)
{
    for (const char *key : {"product_count", "stock_count", "total_quantity", "count", "stock_quantity", "quantity",
                            "source_rows"}) {
        const json::value *value = row.if_contains(key);
        if (!value || value->is_null())
            continue;
        const QString text = valueText(*value);
        if (text.isEmpty())
            continue;
        bool ok = false;
        const qlonglong whole = text.trimmed().toLongLong(&ok);
        if (ok)
            return double(whole);
        const double decimal = text.trimmed().toDouble(&ok);
        if (ok)
            return decimal;
    }
    return std::nullopt;
}

// Rows that share an id are added up: counts 2 and 3 for id 5 give 5. A row without a readable
// count creates no entry, which matters to mergeStockCounts, where a missing id falls back to the
// other source and a zero does not.
QHash<QString, double> EntryOptionsLoader::countsById(const json::array &rows)
{
    QHash<QString, double> sums;
    for (const json::value &value : rows) {
        if (!value.is_object())
            continue;
        const QString id = firstNonEmptyText(value.as_object(), {"id", "category_id", "categoryId"},
                                             EmptyTexts::blankOrNull);
        const std::optional<double> count = countValue(value.as_object());
        if (!id.isEmpty() && count)
            sums[id] += *count;
    }
    return sums;
}

// Works on copies of the rows and leaves the input as it is. The count of the chosen scope goes
// first, then the with-stock count, and a row found in neither keeps the product_count it came
// with. If id 5 has 0 in the scope and 8 with stock, the row gets 0. Values that are not objects
// are dropped.
json::array EntryOptionsLoader::mergeStockCounts(const json::array &rows, const QHash<QString, double> &scopeCounts,
                                                 const QHash<QString, double> &withStockCounts)
{
    json::array merged;
    for (const json::value &value : rows) {
        if (!value.is_object())
            continue;
        json::object row = value.as_object();
        const QString id = firstNonEmptyText(row, {"id", "category_id", "categoryId"}, EmptyTexts::blankOrNull);
        // Whole counts are written as JSON integers: 4.0 becomes 4, while 2.5 stays a decimal.
        const auto put = [&row](double count) {
            if (count == double(std::int64_t(count)))
                row["product_count"] = std::int64_t(count);
            else
                row["product_count"] = count;
        };
        if (scopeCounts.contains(id))
            put(scopeCounts.value(id));
        else if (withStockCounts.contains(id))
            put(withStockCounts.value(id));
        // Nested categories get their counts by the same rule at every depth; a parent's count is
        // not computed from its children.
        for (const char *key : {"children", "subCategories"}) {
            if (json::value *list = row.if_contains(key); list && list->is_array())
                *list = mergeStockCounts(list->as_array(), scopeCounts, withStockCounts);
        }
        merged.push_back(std::move(row));
    }
    return merged;
}

// Takes the tree from the category endpoint and the counts from the facet of the wanted scope. All
// three facets are read although only one supplies the counts, because their rows also stand in
// for a missing tree and their success decides whether the with-stock endpoint is asked.
QCoro::Task<EntryOptionRows> EntryOptionsLoader::fetchEntryCategories(bool forceRefresh, QString storeId,
                                                                      QString userId, QString scope,
                                                                      ApiReadOwner owner)
{
    auto categoriesTask = fetchOptionMaps({QStringLiteral("/api/get-categories.php")}, entry_options_loader::categoryKeys(),
                                          entry_options_loader::baseQuery(storeId, userId), forceRefresh, owner);
    EntryOptionRows categories = co_await std::move(categoriesTask);
    // The three facets run together and are awaited together.
    auto usedTask = entry_options_loader::fetchFacet(forceRefresh, QStringLiteral("used"), storeId, owner);
    auto newTask = entry_options_loader::fetchFacet(forceRefresh, QStringLiteral("new"), storeId, owner);
    auto accessoryTask = entry_options_loader::fetchFacet(forceRefresh, QStringLiteral("accessory"), storeId, owner);
    // QCoro tasks start when they are called, so these awaits only collect results; the wait is
    // about as long as the slowest of the three.
    const entry_options_loader::Facet used = co_await std::move(usedTask);
    const entry_options_loader::Facet fresh = co_await std::move(newTask);
    const entry_options_loader::Facet accessory = co_await std::move(accessoryTask);
    const bool complete = used.success && fresh.success && accessory.success;
    // Any scope other than "accessory" and "new" is counted as used stock.
    const entry_options_loader::Facet &scoped = scope == QLatin1String("accessory") ? accessory : scope == QLatin1String("new") ? fresh : used;
    QHash<QString, double> withStock;
    // One failed facet is enough to ask for the with-stock counts, even if the scoped facet
    // succeeded. They only fill in ids the scoped facet has no count for. When all three succeeded
    // the table stays empty.
    if (!complete) {
        auto withStockTask = fetchOptionMaps({QStringLiteral("/api/get-categories-with-stock.php")}, entry_options_loader::categoryKeys(),
                                             entry_options_loader::baseQuery(storeId, userId), forceRefresh, owner);
        const EntryOptionRows withStockRows = co_await std::move(withStockTask);
        withStock = countsById(withStockRows.rows);
    }
    json::array rows = categories.rows;
    // Without category rows, the facet rows form the list, in the order used, new, accessory.
    if (rows.empty()) {
        for (const entry_options_loader::Facet *facet : {&used, &fresh, &accessory})
            for (const json::value &row : facet->rows)
                rows.push_back(row);
    }
    EntryOptionRows result;
    // Success is that of the category read alone. Facet rows may fill the list after a failed
    // read, and ensureAccessoryMainCategory must not take such a list as proof that the main
    // category is absent.
    result.anySucceeded = categories.anySucceeded;
    result.rows = mergeStockCounts(rows, countsById(scoped.rows), withStock);
    co_return result;
}

// Brings the field names of the supplier endpoints to id, name and notes. A row without an id or a
// name, the entry that stands for all suppliers, and a repeated id are left out; the first row of
// an id wins. A row with supplier_id 4 and title X becomes id "4", name "X".
json::array EntryOptionsLoader::normalizeSupplierOptions(const json::array &rows)
{
    json::array options;
    QSet<QString> seen;
    for (const json::value &value : rows) {
        if (!value.is_object())
            continue;
        const json::object &row = value.as_object();
        const QString id = firstNonEmptyText(row, {"id", "supplier_id"}, EmptyTexts::blankOrNull);
        const QString name = firstNonEmptyText(row, {"name", "supplier_name", "title"}, EmptyTexts::blankOrNull);
        if (id.isEmpty() || name.isEmpty() || id.toLower() == QLatin1String("all")
            || name == QStringLiteral("全部供应商") || seen.contains(id))
            continue;
        seen.insert(id);
        json::object option;
        option["id"] = toJsonString(id);
        option["name"] = toJsonString(name);
        option["notes"] = toJsonString(firstNonEmptyText(row, {"notes", "remark"}, EmptyTexts::blankOrNull));
        options.push_back(std::move(option));
    }
    return options;
}

// The result picks the facet in fetchEntryCategories and the stored custom order in
// applyCategoryOptions, so these three strings have to stay the same in all places. The accessory
// route is tested first and never reaches the product type.
QString EntryOptionsLoader::customOrderScope(const InventoryOperationPage &page)
{
    if (page.route().isAccessoryEntry())
        return QStringLiteral("accessory");
    const InventoryOperationState &s = page.state();
    if (page.route().entryProductType(s.editProductType, s.productDetail) == QLatin1String("new"))
        return QStringLiteral("new");
    return QStringLiteral("used");
}

// Serves cached and freshly read rows alike, so it can run twice in one bootstrap. The raw rows
// stay in the state as categoryTree, and the groups are built from them with the custom order
// saved for this store and scope.
void EntryOptionsLoader::applyCategoryOptions(InventoryOperationPage &page, const json::array &rows)
{
    InventoryOperationState &s = page.state();
    EntryCategoryScope scope;
    scope.scope = customOrderScope(page);
    scope.accessoryRoute = page.route().isAccessoryEntry();
    scope.newProductType = scope.scope == QLatin1String("new");
    const QString storeId = InventoryIdentity::storeIdForUser(InventoryIdentity::resolveUserId()).trimmed();
    s.categoryTree = rows;
    // The groups get their own shared copy of the rows, so they do not depend on the caller's
    // array, which may be a local.
    const EntryCategoryGroupSet groups = EntryCategoryGroupSet::build(
        std::make_shared<const json::array>(rows), scope, EntryCategoryGroups::storedCustomOrder(storeId, scope.scope));
    EntrySpecRows::applyResolvedGroups(page, groups);
}

// Replaces the options and ends the loading state, then selects the supplier named by the route.
// If the route names none, or one that is not in the list, the current selection stays.
void EntryOptionsLoader::applySupplierOptions(InventoryOperationPage &page, const json::array &rows)
{
    InventoryOperationState &s = page.state();
    const json::array options = normalizeSupplierOptions(rows);
    s.update([&] {
        s.supplierOptions = options;
        s.suppliersLoading = false;
    });
    const QString named = page.route().firstNonEmpty({"supplier_id", "supplierId"});
    if (named.isEmpty())
        return;
    for (const json::value &option : s.supplierOptions) {
        if (valueText(option.as_object().if_contains("id")) == named) {
            s.update([&] {
                s.selectedSupplierId = named;
                s.selectedSupplierName = valueText(option.as_object().if_contains("name"));
            });
            return;
        }
    }
}

// Ids passed in win over those of the session; without both a store and a user nothing is read.
// The page is tested after each await, because it may have closed meanwhile.
QCoro::Task<void> EntryOptionsLoader::ensureSupplierOptionsLoaded(QPointer<InventoryOperationPage> page,
                                                                  QString storeId, QString userId)
{
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    const QString store = (storeId.isEmpty() ? auth.storeId : storeId).trimmed();
    const QString user = (userId.isEmpty() ? auth.userId : userId).trimmed();
    if (!page || store.isEmpty() || user.isEmpty())
        co_return;
    InventoryOperationState &s = page->state();
    // A filled list that is not marked as loading is final, so suppliers shown from the cache are
    // not read again. An empty list is.
    if (!s.supplierOptions.empty() && !s.suppliersLoading)
        co_return;
    // Concurrent callers share the load in flight.
    if (page->property("entrySupplierLoadRunning").toBool())
        co_return;
    // The flag is a property of the page, so it holds per page and goes away with it. There is no
    // await between the test and this line, so two callers on the page's thread cannot both get
    // through.
    page->setProperty("entrySupplierLoadRunning", true);
    if (s.supplierOptions.empty())
        s.update([&] { s.suppliersLoading = true; });
    json::object query = entry_options_loader::baseQuery(store, user);
    auto load = fetchOptionMaps({QStringLiteral("/api/get-suppliers.php"), QStringLiteral("/api/get-available-suppliers.php")},
                                {"suppliers", "list", "items", "data"}, query, false, page.data());
    const EntryOptionRows rows = co_await std::move(load);
    if (!page)
        co_return;
    // Reached also when every request failed, since fetchOptionMaps absorbs request errors; a
    // later call can then try again.
    page->setProperty("entrySupplierLoadRunning", false);
    // The rows are cached as received, and applySupplierOptions normalizes them on each use.
    EntryOptionCache::instance().setSuppliers(EntryOptionCache::key(store, user), rows.rows);
    applySupplierOptions(*page, rows.rows);
}

// Looks for the main category in three steps: the groups already on the page, a fresh read, and
// last its creation. An empty result means none was found or made.
QCoro::Task<QString> EntryOptionsLoader::ensureAccessoryMainCategory(QPointer<InventoryOperationPage> page,
                                                                     QString storeId)
{
    if (!page)
        co_return QString();
    if (page->route().isAccessoryEntry() && !page->state().categoryGroups.empty()) {
        const json::object first = page->state().categoryGroups.groupRow(0);
        // A virtual group, or one with the id "accessory-root", is not accepted as the main
        // category, and the search goes on to the server.
        if (!page->state().categoryGroups.isVirtual(0) && valueText(first.if_contains("id")) != QLatin1String("accessory-root")) {
            const QString id = firstNonEmptyText(first, {"id", "parent_category_id", "parent_id"},
                                                 EmptyTexts::blankOrNull);
            if (!id.isEmpty())
                co_return id;
        }
    }
    const QString userId = InventoryIdentity::resolveUserId();
    // The refresh is forced because a tree up to 120 seconds old could lack a main category added
    // since, and a second one would be created.
    auto readTask = fetchEntryCategories(true, storeId, userId, QStringLiteral("accessory"), page.data());
    const EntryOptionRows read = co_await std::move(readTask);
    const QString found = EntryCategoryGroups::accessoryMainCategoryId(read.rows);
    // A failed or timed-out read proves nothing: creating the root then would make a second one.
    if (!found.isEmpty() || !read.anySucceeded)
        co_return found;
    ApiPostOptions post;
    post.body["name"] = "手机配件";
    post.body["description"] = "";
    post.body["store_id"] = toJsonString(storeId);
    post.body["is_accessory"] = 1;
    post.body["for_new_phone"] = 0;
    post.body["entry_type"] = "accessory";
    QString created;
    try {
        (void)co_await ApiClient::instance().post(QStringLiteral("/api/add-category.php"), post);
        // The id comes from a new read, not from the reply to the post. If the post throws or the
        // read finds nothing, the result is empty.
        auto againTask = fetchEntryCategories(true, storeId, userId, QStringLiteral("accessory"), page.data());
        const EntryOptionRows again = co_await std::move(againTask);
        created = EntryCategoryGroups::accessoryMainCategoryId(again.rows);
    } catch (...) {
        created.clear();
    }
    co_return created;
}

// Started at attempt 0, it resolves the identity up to three times, 320 ms apart, and then gives
// up silently. From there cached rows are shown first and replaced by the rows read.
QCoro::Task<void> EntryOptionsLoader::bootstrap(QPointer<InventoryOperationPage> page, int attempt, bool forceRefresh)
{
    const bool hasToken = !AppStorage::token().value_or(QString()).trimmed().isEmpty();
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
        // Without a stored token there is no session to wait for, so missing ids end the load at
        // once.
        if (!hasToken || attempt >= 2)
            co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(320));
        if (!page)
            co_return;
        auto retry = bootstrap(page, attempt + 1, forceRefresh);
        co_await std::move(retry);
        co_return;
    }
    InventoryOperationState &s = page->state();
    const QString key = EntryOptionCache::key(auth.storeId, auth.userId);
    EntryOptionCache &cache = EntryOptionCache::instance();
    // Only the categories are dropped; cached suppliers are still used on a forced refresh.
    if (forceRefresh)
        cache.removeCategories(key);
    const std::optional<json::array> cachedCategories = forceRefresh ? std::nullopt : cache.categories(key);
    const std::optional<json::array> cachedSuppliers = cache.suppliers(key);
    s.update([&] {
        s.inlineMessage.clear();
        // The loading state is set only where the cache has no list, so cached rows stay visible
        // while the read runs.
        s.categoriesLoading = !cachedCategories;
        s.suppliersLoading = !cachedSuppliers;
    });
    if (cachedCategories)
        applyCategoryOptions(*page, *cachedCategories);
    if (cachedSuppliers)
        applySupplierOptions(*page, *cachedSuppliers);

    // The exception is kept until after the try block, so that one page check covers both the
    // failed and the normal end.
    std::exception_ptr failure;
    try {
        startDetached(InventoryDetailLoader::loadStoreName(page, auth.userId, true), QStringLiteral("entry store name"));
        const QString scope = customOrderScope(*page);
        auto categoriesTask = fetchEntryCategories(forceRefresh, auth.storeId, auth.userId, scope, page.data());
        EntryOptionRows categories = co_await std::move(categoriesTask);
        if (!page)
            co_return;
        // Not awaited: the category selection below does not have to wait for the suppliers, which
        // enter the state on their own.
        startDetached(ensureSupplierOptionsLoaded(page, auth.storeId, auth.userId), QStringLiteral("entry suppliers"));
        if (page->route().isAccessoryEntry()) {
            const EntryAccessoryCategories accessory = EntryCategoryGroups::extractAccessoryCategories(
                EntryCategoryGroups::normalizeCategoryTree(categories.rows));
            // The main category is created only when the read succeeded and shows no parent
            // category. After a failed read its absence is unknown.
            if (accessory.parentCategoryId.isEmpty() && categories.anySucceeded) {
                auto ensureTask = ensureAccessoryMainCategory(page, auth.storeId);
                const QString created = co_await std::move(ensureTask);
                if (!created.isEmpty()) {
                    // The tree is read again so that the new main category is among the rows. If
                    // none was made, the rows of the first read stay in use.
                    auto againTask = fetchEntryCategories(true, auth.storeId, auth.userId, scope, page.data());
                    categories = co_await std::move(againTask);
                }
            }
        }
        // Stored before the page check, so the next page profits from the read even if this one
        // has closed.
        cache.setCategories(key, categories.rows);
        if (!page)
            co_return;
        s.update([&] { s.categoriesLoading = false; });
        applyCategoryOptions(*page, categories.rows);

        // The route's category goes first. Only an accessory edit falls back to the category
        // already selected and then to the one in the product detail; on other routes an empty id
        // leaves the selection alone.
        QString categoryId = page->route().firstNonEmpty({"category_id", "categoryId"});
        if (categoryId.isEmpty() && page->route().isAccessoryEdit())
            categoryId = firstNonEmptyText({s.selectedCategoryId,
                                            firstNonEmptyText(s.productDetail,
                                                              {"category_id", "categoryId", "source_category_id"},
                                                              EmptyTexts::blankOrNull)},
                                           EmptyTexts::blankOrNull);
        if (!categoryId.isEmpty()) {
            // The groups are searched first, because a match there gives both group and category
            // for the full selection. The plain option is applied only when no group matches.
            const std::optional<EntryCategoryMatch> match = EntrySpecRows::findCategoryMatch(s, categoryId);
            if (match) {
                auto select = EntrySpecRows::selectEntryCategory(page, match->group, match->category, false,
                                                                 page->route().isEntryMode());
                co_await std::move(select);
            } else if (const std::optional<json::object> option = EntrySpecRows::findCategoryOption(s, categoryId)) {
                EntrySpecRows::applySelectedCategory(*page, *option);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // s refers to the state of the page, so it must not be touched below unless the page still
    // exists.
    if (!page)
        co_return;
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("入库选项加载"));
        s.update([&] {
            s.categoriesLoading = false;
            s.inlineMessage = message;
        });
    } else if (s.categoriesLoading) {
        s.update([&] { s.categoriesLoading = false; });
    }
}
