// The sale detail dialog ("销售详情") of a sold row: the sale record and the product record loaded over the
// row, with price, profit, cost and credit pills, the sale and product cards, and the print receipt, withdraw,
// settle and edit buttons.
#pragma once

#include "desktop/inventory/desktop_product_dialog_args.h"

#include <QString>

QCoro::Task<void> showDesktopSaleDetailDialog(QWidget *parent, DesktopSaleDetailArgs args);

namespace SaleDetailText {
// "微信", "支付宝", "银行卡", "现金", "赊账", or the text as it came.
QString paymentLabel(const QString &text);
// "¥1280", "¥99.50"; "" for nothing (and for a zero unless allowZero).
QString money(const QString &value, bool allowZero);
// The profit text of a sale (its own profit, else sale - cost x quantity - extra), before money formatting.
QString profitOf(const json::object &sale, const json::object &product);
// The sale record inside a get-sale-record reply.
json::object extractRecord(const json::object &reply);
} // namespace SaleDetailText
