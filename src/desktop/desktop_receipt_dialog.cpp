/*
 * Shows the placeholder under the receipt title and finishes when it closes.
 */
#include "desktop/desktop_receipt_dialog.h"

#include "desktop/placeholder_dialog.h"

QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("打印销售票"));
}
