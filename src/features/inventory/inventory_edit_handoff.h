// The device's short list of products the user has just edited, kept for the lists that show them next.
//
// Stored under "pending_inventory_edit_handoffs_v1" as {"version": 1, "entries": [...]}, oldest first. Every
// write keeps at most 20 entries, none older than 24 hours and at most one per user and product; the entries
// of different users share the one list.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class InventoryEditHandoff
{
public:
    QString userId;               // trimmed, never empty
    QString productId;            // never empty
    boost::json::object product;  // the edited product as the editing screen sent it
    bool categoryChanged = false; // the edit moved the product to another category
    qint64 createdAt = 0;         // milliseconds since the epoch, > 0

    static constexpr qint64 maxAgeMs = 86'400'000;
    static constexpr int maxEntries = 20;

    // Adds the product's entry, replacing an older one of the same user and product. Nothing is stored for a
    // blank user id or a product without an id. Never raises: a failed write leaves the previous list.
    static QCoro::Task<void> enqueue(boost::json::object product, QString userId, bool categoryChanged);

    // The stored form: user_id, product_id, product, category_changed, created_at (in this order).
    boost::json::object toJson() const;

    // Milliseconds since the epoch; an empty function restores the system clock.
    static void setClockForTesting(std::function<qint64()> nowMs);

private:
    static QCoro::Task<void> writeEntries(const std::vector<InventoryEditHandoff> &entries);
    static std::vector<InventoryEditHandoff> readFreshEntries(std::optional<qint64> now = std::nullopt);
    static std::optional<InventoryEditHandoff> fromJson(const boost::json::object &map);
    static qint64 now();
};
