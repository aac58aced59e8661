/*
 * Describes the inventory table as a list of column records whose lambdas turn a row into text,
 * colour, picture or chips when they are called. inventoryTableColumns() builds the data columns
 * and inventoryActionColumn() the chip column, both for either the stock or the sold tab. The
 * lambdas read rows through InventoryRows and the small helpers here, which are also used by the
 * side panel so that type, money and sold quantity look alike in both places. The tab and the cost
 * right are fixed when the list is built; a change of either needs a new list.
 */
#include "desktop/inventory/inventory_table_columns.h"

#include "core/auth/staff_permission.h"
#include "core/storage/app_storage.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/widgets/desktop_format.h"

#include <QHash>

namespace {
namespace inventory_table_columns {

using namespace InventoryRows;

// The first usable text wins. A sold row whose sale_price is null and whose retail_price is 3299
// therefore shows 3299, while a stock row never looks at the sale keys.
QString priceTextOf(const json::object &row, bool sold)
{
    const QString text = sold ? firstNonEmpty(row, {"sale_price", "salePrice", "retail_price", "retail", "price"})
                              : firstNonEmpty(row, {"retail_price", "retail", "price"});
    return inventoryMoneyText(text);
}

} // namespace inventory_table_columns
} // namespace

// False until the storage is initialised, because the user's record is read from it; cost stays
// hidden rather than shown while the right is unknown.
bool inventoryCostShown()
{
    return AppStorage::isInitialized() && resolveStaffPermission(AppStorage::userInfo(), StaffPermissionKeys::canViewCost);
}

// Expects the lower-cased result of productTypeOf(), as the comparison is case-sensitive. A row
// without a type arrives as "used" and gets "二手"; an unlisted type such as "tablet" ends at the
// grey "其他".
InventoryTypeLook inventoryTypeLook(const QString &type)
{
    if (type == QLatin1String("used"))
        return {QStringLiteral("二手"), QColor(0xF59E0B)};
    if (type == QLatin1String("new"))
        return {QStringLiteral("全新"), QColor(0x3B82F6)};
    if (type == QLatin1String("accessory"))
        return {QStringLiteral("配件"), QColor(0x10B981)};
    return {QStringLiteral("其他"), QColor(0x6B7280)};
}

// Hands the amount on as a JSON text, not a number, so parsing and the handling of an empty text
// are left to desktopSignedMoney().
QString inventoryMoneyText(const QString &text)
{
    return desktopSignedMoney(json::value(toJsonString(text)));
}

// A sale row without a quantity counts as one piece. Only an empty text is replaced, so a quantity
// of "0" stays "0", and fractions are not rounded.
QString inventorySoldQuantityText(const json::object &row)
{
    const QString text = InventoryRows::firstNonEmpty(row, {"soldQuantity", "quantity"});
    return text.isEmpty() ? QStringLiteral("1") : text;
}

// The lambdas capture `sold` by value because they outlive this call. Designated initialisers have
// to follow the member order of DesktopRecordColumn. The flex values add up to 86, or 98 with the
// cost column.
QList<DesktopRecordColumn> inventoryTableColumns(bool sold, bool cost)
{
    using namespace inventory_table_columns;
    QList<DesktopRecordColumn> columns;
    columns.append({.title = QStringLiteral("商品"),
                    .text = [](const json::object &r) {
                        const QString title = titleOf(r).isEmpty() ? QStringLiteral("未命名商品") : titleOf(r);
                        const QString spec = specText(r);
                        // specText() answers "--" when it finds nothing; that is dropped here so
                        // the cell has one line instead of a second one of dashes.
                        return spec.isEmpty() || spec == QLatin1String("--") ? title : title + QLatin1Char('\n') + spec;
                    },
                    // The shop's name of its goods and their specs, as it wrote them; only the stand-in is translated.
                    .shopTextOf = [](const json::object &r) { return !titleOf(r).isEmpty(); },
                    .flex = 42,
                    .thumbnail = [](const json::object &r) {
                        // Rows of the workbench carry their picture, found once when the page arrived.
                        const auto it = r.find("_image");
                        // The presence of the key decides, not its content: an empty "_image"
                        // means no picture was found, and the row's picture fields are not
                        // searched again at each paint.
                        return it != r.end() ? valueText(it->value()) : imageOf(r);
                    }});
    columns.append({.title = QStringLiteral("类型"),
                    .text = [](const json::object &r) { return inventoryTypeLook(productTypeOf(r)).text; },
                    .flex = 10,
                    .color = [](const json::object &r) { return inventoryTypeLook(productTypeOf(r)).color; },
                    .fontWeight = QFont::Bold});
    // The sold tab has no cost column even for staff with the right; they find cost and profit in
    // the side panel.
    if (cost && !sold) {
        columns.append({.title = QStringLiteral("进货价"),
                        .text = [](const json::object &r) { return inventoryMoneyText(firstNonEmpty(r, {"cost_price", "cost"})); },
                        .flex = 12});
    }
    columns.append({.title = sold ? QStringLiteral("售价") : QStringLiteral("零售价"),
                    .text = [sold](const json::object &r) { return priceTextOf(r, sold); },
                    .flex = 12,
                    .fontWeight = QFont::Bold});
    columns.append({.title = sold ? QStringLiteral("数量") : QStringLiteral("库存"),
                    .text = [sold](const json::object &r) { return sold ? inventorySoldQuantityText(r) : QString::number(qty(r)); },
                    .flex = 8,
                    .fontWeight = QFont::Bold});
    columns.append({.title = QStringLiteral("时间"),
                    .text = [sold](const json::object &r) { return timeText(r, sold); },
                    .flex = 14,
                    .whole = true,
                    .color = [](const json::object &) { return QColor(0x9CA3AF); },
                    .fontPixelSize = 12});
    return columns;
}

// `labelsOf` decides which chips a row gets and in what order; this column only adds each label's
// action id and colours. It is copied into the lambda, so whatever it captures must live as long
// as the column.
DesktopRecordColumn inventoryActionColumn(bool sold, std::function<QStringList(const json::object &)> labelsOf)
{
    QList<DesktopRecordColumn> columns;
    columns.append({.title = QStringLiteral("操作"),
                    .flex = sold ? 36 : 32,
                    .alignment = Qt::AlignRight,
                    .chips = [labelsOf](const json::object &r) {
                        QList<DesktopChipSpec> chips;
                        const QStringList labels = labelsOf(r);
                        for (const QString &label : labels) {
                            // Built once, on first use, and shared by later calls. The keys are
                            // the untranslated labels, so `labelsOf` must return exactly these
                            // texts. The ids for edit, sale detail, return, settle and print match
                            // those of the side panel's buttons.
                            static const QHash<QString, std::pair<QString, std::pair<QColor, QColor>>> looks{
                                {QStringLiteral("编辑"), {QStringLiteral("edit"), {QColor(0xEFF6FF), QColor(0x2563EB)}}},
                                {QStringLiteral("详情"), {QStringLiteral("saleDetail"), {QColor(0xF5F3FF), QColor(0x7C3AED)}}},
                                {QStringLiteral("撤回"), {QStringLiteral("return"), {QColor(0xFFF7ED), QColor(0xEA580C)}}},
                                {QStringLiteral("结清"), {QStringLiteral("settle"), {QColor(0xFEF2F2), QColor(0xDC2626)}}},
                                {QStringLiteral("打印票"), {QStringLiteral("printReceipt"), {QColor(0xECFDF5), QColor(0x059669)}}},
                                {QStringLiteral("删除"), {QStringLiteral("delete"), {QColor(0xFEF2F2), QColor(0xDC2626)}}},
                                {QStringLiteral("详细"), {QStringLiteral("detail"), {QColor(0xF5F3FF), QColor(0x6D28D9)}}},
                                {QStringLiteral("推广"), {QStringLiteral("promote"), {QColor(0xECFDF5), QColor(0x059669)}}},
                                {QStringLiteral("出库"), {QStringLiteral("sell"), {QColor(0xFFEB3B), QColor(0x111827)}}}};
                            // "撤回" gives the id "return" and its two orange shades. A label
                            // without an entry still becomes a chip, but with an empty id and
                            // invalid colours, so a new label needs its entry above.
                            const auto look = looks.value(label);
                            chips << DesktopChipSpec{look.first, label, look.second.first, look.second.second};
                        }
                        return chips;
                    }});
    // Returned as a copy, so the column outlives the local list.
    return columns.front();
}
