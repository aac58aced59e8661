/*
 * Turns a drop in the brand, model or series list into a changed group set, which the page takes
 * over at once, and into a detached job that saves and sends the new id order. The job writes to
 * the device first, so the order outlives a failed or skipped request. It then enters a lane
 * shared by the whole process: the first caller runs the send loop, while a later one leaves its
 * body in the lane and returns. Pages are held by QPointer across the waits, because one may close
 * while a request runs.
 */
#include "features/inventory/catalogue/entry_category_order.h"

#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/catalogue/entry_category_group_set.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_category_series.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QHash>
#include <QSet>

namespace {
namespace entry_category_order {

QString idOf(const json::value &row)
{
    return valueText(member(row, "id")).trimmed();
}

json::array toJson(const QStringList &ids)
{
    json::array out;
    for (const QString &id : ids)
        out.push_back(toJsonString(id));
    return out;
}

// The order requests of one store and scope: the one in flight and the newest waiting behind it.
struct OrderLane {
    // True from just before drain starts until it finds nothing waiting; sync reads it to choose
    // between sending and leaving its body here.
    bool running = false;
    std::optional<json::object> waiting;
    QPointer<InventoryOperationPage> waitingPage;
};

// Keyed by store id, "|" and scope. Entries stay in the map after their requests end, so a lane is
// reused by the next order.
QHash<QString, OrderLane> &lanes()
{
    static QHash<QString, OrderLane> all;
    return all;
}

// Sends the body, then whatever has come to wait in the lane meanwhile, until nothing waits. A
// failed request does not end the loop, so a waiting order still goes out. When B and C arrive
// while A is being sent, the loop sends A and then C, since C has replaced B in the lane.
QCoro::Task<void> drain(QString laneKey, json::object body, QPointer<InventoryOperationPage> page)
{
    for (;;) {
        std::exception_ptr failure;
        try {
            ApiPostOptions post;
            post.body = body;
            (void)co_await ApiClient::instance().post(QStringLiteral("/api/update-category-order.php"), post);
        } catch (...) {
            failure = std::current_exception();
        }
        // The cached category lists still hold the former order, so they are cleared even when the
        // page has closed meanwhile.
        if (!failure) {
            for (const char *pattern : {"/api/get-categories.php", "/api/get-available-categories.php",
                                        "/api/get-categories-with-stock.php"})
                ApiClient::instance().clearCache(QString::fromLatin1(pattern));
        } else if (page) {
            const QString message = userFacingActionErrorMessage(failure, QStringLiteral("分类顺序同步"));
            InventoryOperationState &s = page->state();
            s.update([&] { s.inlineMessage = message; });
            page->showTransientInlineMessage(QStringLiteral("分类顺序仅在本机暂存，请稍后重试同步"));
        }
        // Looked up after the wait instead of being held across it: another store or scope may
        // have been inserted in between, and an insertion into a QHash can invalidate references.
        OrderLane &lane = lanes()[laneKey];
        if (!lane.waiting) {
            lane.running = false;
            co_return;
        }
        // The waiting order takes over with the page that asked for it, so a failure is shown
        // there. running stays true, which keeps a second loop from starting.
        body = std::move(*lane.waiting);
        page = lane.waitingPage;
        lane.waiting.reset();
    }
}

QString storeIdNow()
{
    return InventoryIdentity::storeIdForUser(InventoryIdentity::resolveUserId()).trimmed();
}

// Blank ids are left out, so the result can be shorter than the group set and its positions need
// not match the groups' positions.
QStringList idsOf(const EntryCategoryGroupSet &groups)
{
    QStringList ids;
    for (const QString &id : groups.ids()) {
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    }
    return ids;
}

QStringList childIdsOf(const EntryCategoryGroupSet &groups, std::size_t group)
{
    QStringList ids;
    for (std::size_t i = 0; i < groups.childCount(group); ++i) {
        const QString id = groups.childId(group, i).trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

// The position of the first group with this id, which the caller passes trimmed.
std::optional<std::size_t> groupIndex(const EntryCategoryGroupSet &groups, const QString &groupId)
{
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (groups.id(i).trimmed() == groupId)
            return i;
    }
    return std::nullopt;
}

} // namespace entry_category_order
} // namespace


// Dropping the first item of A, B, C, D into slot 3 gives target 2 and the result B, C, A, D. The
// slots directly before and after the item both lead back to its own place.
json::array EntryCategoryOrder::moveItem(const json::array &list, int oldIndex, int newIndex)
{
    json::array copy = list;
    const int length = int(copy.size());
    if (oldIndex < 0 || oldIndex >= length || newIndex < 0 || newIndex > length)
        return copy;
    // Removing the item shifts the later slots down by one, so a slot behind it is lowered to
    // match.
    const int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (target == oldIndex)
        return copy;
    json::value item = copy[std::size_t(oldIndex)];
    copy.erase(copy.begin() + oldIndex);
    copy.insert(copy.begin() + target, std::move(item));
    return copy;
}

void EntryCategoryOrder::reorderGroups(InventoryOperationPage &page, int oldIndex, int newIndex)
{
    const EntryCategoryGroupSet moved = page.state().categoryGroups.withGroupMoved(oldIndex, newIndex);
    EntrySpecRows::applyResolvedGroups(page, moved);
    // Detached, so the drop handler does not wait for storage or network. The page pointer becomes
    // a QPointer in sync's parameter.
    startDetached(sync(&page, {QString(), std::nullopt, entry_category_order::idsOf(moved)}), QStringLiteral("category order"));
}

void EntryCategoryOrder::reorderChildren(InventoryOperationPage &page, const QString &groupId, int oldIndex, int newIndex)
{
    const QString id = groupId.trimmed();
    const EntryCategoryGroupSet groups = page.state().categoryGroups;
    // A blank id is refused before the search, since it would match a group that itself has a
    // blank id.
    const std::optional<std::size_t> at = id.isEmpty() ? std::nullopt : entry_category_order::groupIndex(groups, id);
    if (!at)
        return;
    // moveItem's rule over the models' positions.
    std::vector<std::size_t> order(groups.childCount(*at));
    // Starts as 0, 1, 2 and so on, so a move out of range leaves the models in their present
    // order.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const int length = int(order.size());
    if (oldIndex >= 0 && oldIndex < length && newIndex >= 0 && newIndex <= length) {
        const int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
        const std::size_t item = order[std::size_t(oldIndex)];
        order.erase(order.begin() + oldIndex);
        order.insert(order.begin() + target, item);
    }
    const EntryCategoryGroupSet moved = groups.withChildOrder(*at, order);
    EntrySpecRows::applyResolvedGroups(page, moved);
    startDetached(sync(&page, {id, entry_category_order::childIdsOf(moved, *at), std::nullopt}),
                  QStringLiteral("category order"));
}

// Moves a whole series by rewriting the brand's model order. With models a, b, c, d and series [a,
// c] and [b], dropping the second series into slot 0 collects b, a, c; the positions become 1, 0,
// 2 and then 3 for d, which is in no series.
void EntryCategoryOrder::reorderSeries(InventoryOperationPage &page, const QString &groupId, const json::array &series,
                                       int oldIndex, int newIndex)
{
    const QString id = groupId.trimmed();
    if (id.isEmpty() || series.empty())
        return;
    const json::array movedSeries = moveItem(series, oldIndex, newIndex);
    QStringList collected;
    for (const json::value &entry : movedSeries) {
        const json::array *items = memberArray(entry, "items");
        if (!items)
            continue;
        for (const json::value &item : *items) {
            const QString itemId = item.is_object() ? entry_category_order::idOf(item) : QString();
            // A model listed in two series keeps its first place, so no position is taken twice.
            if (!itemId.isEmpty() && !collected.contains(itemId))
                collected << itemId;
        }
    }
    if (collected.isEmpty())
        return;
    const EntryCategoryGroupSet groups = page.state().categoryGroups;
    const std::optional<std::size_t> at = entry_category_order::groupIndex(groups, id);
    if (!at)
        return;
    // The series' models first, in their new order, then the other models with an id.
    std::vector<std::size_t> order;
    for (const QString &wanted : collected) {
        for (std::size_t i = 0; i < groups.childCount(*at); ++i) {
            if (groups.childId(*at, i).trimmed() == wanted) {
                order.push_back(i);
                // Stops at the first model with this id, so one wanted id yields one position at
                // most.
                break;
            }
        }
    }
    for (std::size_t i = 0; i < groups.childCount(*at); ++i) {
        const QString childId = groups.childId(*at, i).trimmed();
        if (!childId.isEmpty() && !collected.contains(childId))
            order.push_back(i);
    }
    const EntryCategoryGroupSet moved = groups.withChildOrder(*at, order);
    EntrySpecRows::applyResolvedGroups(page, moved);
    startDetached(sync(&page, {id, entry_category_order::childIdsOf(moved, *at), std::nullopt}),
                  QStringLiteral("category order"));
}

// Merges the change into the stored order and writes the whole object back. If the device holds
// groups 1, 2 and a model order for brand 1, a change for brand 2 keeps both and adds the order
// for brand 2.
QCoro::Task<void> EntryCategoryOrder::saveLocally(QString storeId, QString scope, EntryCategoryOrderChange change)
{
    const json::object stored = EntryCategoryGroups::storedCustomOrder(storeId, scope);
    // An absent list means unchanged and falls back to the stored one; a list that is present but
    // empty does replace it.
    const QStringList groups = change.groupIds ? *change.groupIds
                                               : EntryCategoryGroups::orderedIds(stored.if_contains("groups"));
    const json::object *storedChildren = memberObject(stored, "children");
    json::object children = storedChildren ? *storedChildren : json::object();
    const QString childGroup = change.childGroupId.trimmed();
    if (!childGroup.isEmpty() && change.childIds)
        children[toJsonString(childGroup)] = entry_category_order::toJson(*change.childIds);
    json::object payload;
    payload["version"] = 1;
    payload["groups"] = entry_category_order::toJson(groups);
    payload["children"] = std::move(children);
    const auto key = EntryCategoryGroups::customOrderStorageKey(storeId, scope);
    co_await AppStorage::setJson(key, payload);
}

// The request's store id comes from the resolved auth state, whereas the device copy uses the id
// known at once, so saving need not wait for that step.
QCoro::Task<void> EntryCategoryOrder::sync(QPointer<InventoryOperationPage> page, EntryCategoryOrderChange change)
{
    if (!page)
        co_return;
    // Read before the first wait, while the page is known to exist; later steps use the text and
    // the guarded pointer.
    const QString scope = EntryOptionsLoader::customOrderScope(*page);
    auto save = saveLocally(entry_category_order::storeIdNow(), scope, change);
    co_await std::move(save);
    QStringList ids;
    for (const QString &id : change.groupIds ? *change.groupIds : change.childIds.value_or(QStringList())) {
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    }
    // One id or none has no order to send. The device copy is already written at this point.
    if (ids.size() < 2)
        co_return;
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    const QString storeId = auth.storeId.trimmed();
    if (storeId.isEmpty())
        co_return;
    json::object body;
    body["store_id"] = toJsonString(storeId);
    json::array items;
    // Positions count from 1: ids 7 and 3 go out as 7 with sort_order 1 and 3 with sort_order 2.
    for (int i = 0; i < ids.size(); ++i)
        items.push_back(json::object{{"id", toJsonString(ids[i])}, {"sort_order", i + 1}});
    body["items"] = std::move(items);
    const QString laneKey = storeId + QLatin1Char('|') + scope;
    entry_category_order::OrderLane &lane = entry_category_order::lanes()[laneKey];
    if (lane.running) {
        // Only the newest order waits; an older waiting one is superseded.
        lane.waiting = std::move(body);
        lane.waitingPage = page;
        co_return;
    }
    // Set before drain is called, because drain clears it when it ends; setting it afterwards
    // could leave the lane marked busy with no loop running.
    lane.running = true;
    auto run = entry_category_order::drain(laneKey, std::move(body), page);
    co_await std::move(run);
}
