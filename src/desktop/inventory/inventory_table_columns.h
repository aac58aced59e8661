// The columns of the inventory table: product (with its thumbnail), type, cost (with the cost right, in stock),
// price, quantity, time and the row actions. Cells are read from the records when painted.
#pragma once

#include "desktop/widgets/desktop_record_table_model.h"

#include <QStringList>

#include <functional>

QList<DesktopRecordColumn> inventoryTableColumns(bool sold, bool canViewCost);
// The chips of a row from the labels of its actions ("详细", "出库", ...).
DesktopRecordColumn inventoryActionColumn(bool sold, std::function<QStringList(const json::object &)> labelsOf);
