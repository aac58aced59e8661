// The row readers of the desktop inventory workbench: identity, type, title, quantity, pictures, money and spec
// texts of the backend's stock and sale rows, the normalising of every reply row and the grouping of in-stock
// new phones into one table row per model. Rows are string-keyed records read through ordered alias keys; no
// reader changes its row. UI-free, so the benchmarks and the dialogs read rows the same way.
#pragma once

#include "core/utils/json_value.h"

#include <QString>

namespace InventoryRows {

// The first usable text: null skipped, other values as their trimmed text, "null" in any case counting as empty.
QString firstNonEmpty(const json::object &row, std::initializer_list<std::string_view> keys);
QString firstNonEmpty(const QStringList &texts);
// A number, or a text without ",", "¥" and "￥" parsed as one; 0 otherwise.
double toDouble(const json::value &value);
double toDouble(const json::object &row, std::string_view key);
// true, a non-zero number, or the text "1", "true" or "yes".
bool flag(const json::value *value);
bool flag(const json::object &row, std::string_view key);

// "accessory", "used", "new" or the lower-cased type itself; "used" when no type is given.
QString productTypeOf(const json::object &row);
QString productId(const json::object &row);
QString rowId(const json::object &row);
QString saleRecordId(const json::object &row);
QString titleOf(const json::object &row);
// The stock quantity rounded half away from zero; 1 when absent or unreadable.
int qty(const json::object &row);
// Colour, storage and code joined with " · "; else the category name; else "--".
QString specText(const json::object &row);
// The first usable picture address of the row (or of its units); "" when none.
QString imageOf(const json::object &row);
QString normalizeImageToken(const QString &text);
// "2025-03-01T14:22:05" -> "2025-03-01 14:22"; "--" when the row has no time.
QString timeText(const json::object &row, bool sold);

json::array groupedNewPhoneItems(const json::object &row);
bool isNewPhoneItem(const json::object &row);
bool isAccessoryItem(const json::object &row);
bool isAccessoryZeroStock(const json::object &row);
bool isGroupedNewPhone(const json::object &row);

double creditAmountOf(const json::object &row);
bool isCreditSale(const json::object &row);

json::object normalizeInventoryRow(const json::object &row);
// The display row with its picture found once ("_image"), so painting never walks the picture fields again.
void rememberImage(json::object &row);
// The display rows of one in-stock page for a type filter ("all", "new", "used", "accessory"). The forms taking
// the rows by rvalue move them into the result instead of copying them.
json::array buildDisplayItems(const json::array &rows, const QString &typeFilter);
json::array buildDisplayItems(json::array &&rows, const QString &typeFilter);
json::array groupNewPhoneItems(const json::array &rows);
json::array groupNewPhoneItems(json::array &&rows);

} // namespace InventoryRows
