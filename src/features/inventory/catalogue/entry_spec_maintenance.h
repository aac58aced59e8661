// Renaming and deleting the attributes of the chosen category from the stock-in forms' maintenance mode, and the
// hints of the attribute rows. A row whose id starts with "actual_" holds a value of the product that no category
// configures: it is renamed or dropped in the form alone, without a request.
#pragma once

#include "core/utils/json_value.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class InventoryOperationPage;

class EntrySpecMaintenance
{
public:
    EntrySpecMaintenance() = delete;

    // The example text of a name's field ("如黑色" for a colour), or "".
    static QString placeholderFor(const QString &name);
    // The hint of a row's input: model and repair status first, then the row's own, then by its name.
    static QString hintText(const json::object &row);
    // Whether the form lets the user rename or delete this row in maintenance mode.
    static bool canEdit(const InventoryOperationPage &page, const json::object &row);

    // Asks the name ("添加规格" or "编辑规格") and saves it.
    static QCoro::Task<void> showSpecDialog(QPointer<InventoryOperationPage> page,
                                            std::optional<json::object> editing = std::nullopt);
    // Renames the row's attribute (update-spec to the category it came from); the row keeps its value.
    static QCoro::Task<void> renameSpec(QPointer<InventoryOperationPage> page, json::object row, QString name);
    // Asks, then deletes the row's attribute (delete-spec) and drops the row with its value.
    static QCoro::Task<void> confirmDelete(QPointer<InventoryOperationPage> page, json::object row);
};
