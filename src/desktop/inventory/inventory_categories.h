// The category filter of the inventory workbench: merging the backend's category lists into parent and child
// categories, grouping the children under their parents, and the two-pane picker (one child, or every child of
// one parent at once).
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QWidget;

namespace InventoryCategories {

// Children {id, name, parent_id, parent_name}: unique ids, never "all", sorted by parent name then name.
json::array normalizeChildren(const json::array &items, const json::array &parents);
// Parents {id, name}: unique names, in order.
json::array normalizeParents(const json::array &items);
json::array parentsFromChildren(const json::array &children);
// Parent name -> children, the known parents first (those with children), then the rest as the children name them.
QList<std::pair<QString, json::array>> groupByParent(const json::array &children, const json::array &parents);

} // namespace InventoryCategories

struct InventoryCategoryChoice {
    QString id;   // "all", a child id, or "multiple"
    QString ids;  // the comma-joined child ids of "multiple"
    QString name;
};

// The tree picker; nothing when closed without a choice.
QCoro::Task<std::optional<InventoryCategoryChoice>> showInventoryCategoryPicker(QWidget *parent, json::array children,
                                                                                json::array parents, QString currentId,
                                                                                QString currentIds);
