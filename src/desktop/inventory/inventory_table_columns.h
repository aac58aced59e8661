// The columns of the inventory table: product (with its thumbnail), type, cost (with the cost right, in stock),
// price, quantity, time and the row actions. Cells are read from the records when painted. The cell readers the
// side panel shows too (type, money, sold quantity) and the cost right that decides the columns live here.
#pragma once

#include "desktop/widgets/desktop_record_table_model.h"

#include <QStringList>

#include <functional>

QList<DesktopRecordColumn> inventoryTableColumns(bool sold, bool canViewCost);
// The chips of a row from the labels of its actions ("详细", "出库", ...).
DesktopRecordColumn inventoryActionColumn(bool sold, std::function<QStringList(const json::object &)> labelsOf);

// The signed-in user may see cost prices and profits (read afresh at every call).
bool inventoryCostShown();

// A product type's badge: "二手" amber, "全新" blue, "配件" green, anything else "其他" grey.
struct InventoryTypeLook {
    QString text;
    QColor color;
};
InventoryTypeLook inventoryTypeLook(const QString &type);
// A money text of a row: "--" for a blank or "--", a text that starts with "¥" or "￥" as it came, a number
// (commas allowed) as "¥1299" or "¥1299.50" with a negative one as "-¥320", any other text unchanged.
QString inventoryMoneyText(const QString &text);
// The quantity of a sold row; "1" when the row gives none.
QString inventorySoldQuantityText(const json::object &row);
