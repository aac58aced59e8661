// The panel beside the inventory table ("商品详情" in stock, "销售预览" on the sold tab), 320 px wide: the hint
// "点击表格中的商品查看详情" while no row is selected, else the selected row's picture, title, type badge and
// its facts (cost and profit only with the cost right), with a button that opens the full detail and, for a sale,
// its action buttons (edit with the edit right, full detail, print receipt, return, settle an unpaid credit).
// Values are plain text. The workbench builds it afresh whenever the selection, the tab or the language changes.
#pragma once

#include "core/utils/json_value.h"

#include <functional>
#include <optional>

class QWidget;

struct InventorySidePanelArgs {
    std::optional<json::object> row; // the selected row
    bool sold = false;
    std::function<void()> openDetail;
    // A sale's action button: the row and the action id ("edit", "saleDetail", "printReceipt", "return", "settle").
    std::function<void(const json::object &row, const QString &actionId)> runAction;
};

// `scopeOwner`: the widget whose scope translates the panel's texts.
QWidget *buildInventorySidePanel(QWidget *scopeOwner, InventorySidePanelArgs args, QWidget *parent);
