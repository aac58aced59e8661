/*
 * Keeps a short list of recently edited products in the app storage, at most one entry per user
 * and product after each enqueue. enqueue reads the entries that are still fresh, replaces the one
 * for the same user and product, trims the list and writes it back whole. toJson and fromJson
 * define the stored form and must stay in step. Time comes from now(), which a test clock can
 * override.
 */
#include "features/inventory/inventory_edit_handoff.h"

#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEditHandoff, "qnz.inventory.handoff")

namespace {

const QString storageKey = QStringLiteral("pending_inventory_edit_handoffs_v1");

// Empty by default, which makes now() fall back to the system clock.
std::function<qint64()> &handoffClock()
{
    static std::function<qint64()> nowMs;
    return nowMs;
}

} // namespace

void InventoryEditHandoff::setClockForTesting(std::function<qint64()> nowMs)
{
    handoffClock() = std::move(nowMs);
}

qint64 InventoryEditHandoff::now()
{
    return handoffClock() ? handoffClock()() : QDateTime::currentMSecsSinceEpoch();
}

// Does nothing without a user id or product id, since the two together identify an entry. Storage
// failures are logged and not passed on, so the caller cannot tell from the result whether the
// entry was kept.
QCoro::Task<void> InventoryEditHandoff::enqueue(json::object product, QString userId, bool categoryChanged)
{
    const QString user = userId.trimmed();
    const QString productId = firstNonEmptyText(product, {"product_id", "id", "productId"}, EmptyTexts::blankOrNull);
    if (user.isEmpty() || productId.isEmpty())
        co_return;

    std::exception_ptr failure;
    try {
        // One stamp serves both the age check and the new entry, so both use the same moment.
        const qint64 stamp = now();
        std::vector<InventoryEditHandoff> entries = readFreshEntries(stamp);
        // The earlier entry is removed rather than updated in place, so the newer edit moves to
        // the end of the list.
        std::erase_if(entries, [&](const InventoryEditHandoff &entry) {
            return entry.userId == user && entry.productId == productId;
        });
        entries.push_back(InventoryEditHandoff{user, productId, std::move(product), categoryChanged, stamp});
        // New entries go to the end, so the surplus is cut from the front: one entry over the
        // limit drops just the first.
        if (entries.size() > size_t(maxEntries))
            entries.erase(entries.begin(), entries.end() - maxEntries);
        co_await writeEntries(entries);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            qCWarning(lcEditHandoff) << "edit hand-off not stored:" << error.what();
        } catch (...) {
            qCWarning(lcEditHandoff) << "edit hand-off not stored";
        }
    }
}

json::object InventoryEditHandoff::toJson() const
{
    json::object map;
    map["user_id"] = toJsonString(userId);
    map["product_id"] = toJsonString(productId);
    map["product"] = product;
    map["category_changed"] = categoryChanged;
    map["created_at"] = createdAt;
    return map;
}

// Takes the list by reference across a wait, so the caller has to keep it alive until the task
// ends. An empty list removes the key instead of storing an empty record.
QCoro::Task<void> InventoryEditHandoff::writeEntries(const std::vector<InventoryEditHandoff> &entries)
{
    if (entries.empty()) {
        co_await AppStorage::remove(storageKey);
        co_return;
    }
    json::array list;
    list.reserve(entries.size());
    for (const InventoryEditHandoff &entry : entries)
        list.push_back(entry.toJson());
    json::object record;
    record["version"] = 1;
    record["entries"] = std::move(list);
    co_await AppStorage::setJson(storageKey, record);
}

// Returns the entries of all users, in stored order. Malformed and expired ones are skipped but
// stay in storage until the next write.
std::vector<InventoryEditHandoff> InventoryEditHandoff::readFreshEntries(std::optional<qint64> now)
{
    std::vector<InventoryEditHandoff> fresh;
    const std::optional<json::object> stored = AppStorage::getJson(storageKey);
    if (!stored)
        return fresh;
    const json::value *entries = stored->if_contains("entries");
    if (!entries || !entries->is_array())
        return fresh;
    // The parameter hides the static now(), hence the qualified call. An entry exactly maxAgeMs
    // old still passes the comparison below.
    const qint64 cutoff = now.value_or(InventoryEditHandoff::now()) - maxAgeMs;
    for (const json::value &element : entries->get_array()) {
        if (!element.is_object())
            continue;
        std::optional<InventoryEditHandoff> entry = fromJson(element.as_object());
        if (entry && entry->createdAt >= cutoff)
            fresh.push_back(std::move(*entry));
    }
    return fresh;
}

// Rejects an entry without user id, product id, product object or positive creation time.
std::optional<InventoryEditHandoff> InventoryEditHandoff::fromJson(const json::object &map)
{
    InventoryEditHandoff entry;
    entry.userId = firstNonEmptyText(map, {"user_id"}, EmptyTexts::blankOrNull);
    entry.productId = firstNonEmptyText(map, {"product_id"}, EmptyTexts::blankOrNull);
    const json::value *product = map.if_contains("product");
    bool parsed = false;
    const qint64 created = valueText(map.if_contains("created_at")).toLongLong(&parsed);
    // An unreadable time becomes 0, which the next check rejects.
    entry.createdAt = parsed ? created : 0;
    if (entry.userId.isEmpty() || entry.productId.isEmpty() || !product || !product->is_object() || entry.createdAt <= 0)
        return std::nullopt;
    entry.product = product->as_object();
    const json::value *changed = map.if_contains("category_changed");
    // Accepts the boolean that toJson writes and also a value whose text is "1"; a missing field
    // means false.
    entry.categoryChanged = changed && ((changed->is_bool() && changed->get_bool()) || valueText(*changed) == QLatin1String("1"));
    return entry;
}
