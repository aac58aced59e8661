/*
 * Puts the receipt page into a desktop dialog, passes the route's query on to it as page arguments
 * and waits until the dialog has finished.
 */
#include "desktop/printing/desktop_receipt_print_dialog.h"

#include "core/widgets/dialog_finished.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "features/printing/presentation/receipt_print_page.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

QSize desktopReceiptPrintDialogSize(const QSize &windowSize)
{
    // A 1000 x 600 window gives 800 x 500: 860 is cut to 800, while 500 is within range.
    return {std::clamp(windowSize.width() - 140, 580, 800), std::clamp(windowSize.height() - 100, 480, 620)};
}

QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments)
{
    QVariantMap pageArguments;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        pageArguments.insert(it.key(), it.value());
    // A QPointer, because the dialog may already be destroyed when the wait ends; deleteLater() is
    // then skipped.
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(
        parent, QStringLiteral("打印销售票"), QStringLiteral("预览票面 · 选择票型 · 使用电脑系统打印机"),
        [](const QSize &windowSize, int) { return desktopReceiptPrintDialogSize(windowSize); });
    dialog->setObjectName(QStringLiteral("desktopReceiptPrintDialog"));
    dialog->bodyLayout()->addWidget(new ToolReceiptPrintPage(pageArguments, {}, dialog));
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
}
