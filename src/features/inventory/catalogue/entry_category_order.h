// The custom order of the stock-in catalogue: a drop in one of the three reorderable lists (brands, a brand's
// models, a brand's series) shows the new order at once, stores it on the device (per store and scope) and sends
// it to the backend. Order requests go out one at a time per store and scope; while one runs only the newest
// order waits, so an older order can never land after a newer one.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

class InventoryOperationPage;

struct EntryCategoryOrderChange {
    QString childGroupId;
    std::optional<QStringList> childIds;
    std::optional<QStringList> groupIds;
};

class EntryCategoryOrder
{
public:
    EntryCategoryOrder() = delete;

    // `newIndex` is the drop slot counted before the dragged item is removed; out-of-range moves change nothing.
    static json::array moveItem(const json::array &list, int oldIndex, int newIndex);

    static void reorderGroups(InventoryOperationPage &page, int oldIndex, int newIndex);
    static void reorderChildren(InventoryOperationPage &page, const QString &groupId, int oldIndex, int newIndex);
    static void reorderSeries(InventoryOperationPage &page, const QString &groupId, const json::array &series,
                              int oldIndex, int newIndex);

    // Stores the order on the device: a group order replaces the stored one and keeps every model order; a model
    // order replaces that brand's only.
    static QCoro::Task<void> saveLocally(QString storeId, QString scope, EntryCategoryOrderChange change);
    // Stores, then sends (two ids at least, a store id known); the page shows a failure for 2 s.
    static QCoro::Task<void> sync(QPointer<InventoryOperationPage> page, EntryCategoryOrderChange change);
};
