/*
 * Builds a framed dialog around the preview page, opens it and suspends the calling coroutine
 * until it finishes. Both public functions end in the same helper and differ in the subtitle and
 * in the rule that sizes the dialog from its window. The export data is moved through each step
 * into the page, so no function uses it after passing it on.
 */
#include "desktop/inventory_io/export_preview_nav.h"

#include "core/widgets/dialog_finished.h"
#include "desktop/inventory_io/inventory_io_export_preview_data.h"
#include "desktop/inventory_io/inventory_io_export_preview_page.h"
#include "desktop/shell/desktop_barrier_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
namespace export_preview_nav {

QCoro::Task<void> showPreview(QWidget *context, QString subtitle, boost::json::object data, bool embedded,
                              DesktopBarrierDialog::SizeRule sizeRule)
{
    // A null context ends the coroutine here, before a dialog is built or the data is used.
    QPointer<QWidget> guard(context);
    if (!guard)
        co_return;
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(guard, QStringLiteral("导出预览"), subtitle, std::move(sizeRule));
    dialog->setObjectName(QStringLiteral("exportPreviewDialog"));
    dialog->card()->setStyleSheet(QStringLiteral("#desktopDialogCard { background: #F5F6F8; border-radius: 16px; }"));
    dialog->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    dialog->bodyLayout()->addWidget(new InventoryIoExportPreviewPage(std::move(data), embedded, dialog));
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // The parent can be destroyed while the coroutine waits and takes the dialog with it, so the
    // pointer is checked again before the delete.
    if (dialog)
        dialog->deleteLater();
}

} // namespace export_preview_nav
} // namespace

QCoro::Task<void> showExportPreviewDialog(QWidget *context, QString subtitle, boost::json::object data)
{
    const DesktopBarrierDialog::SizeRule rule = [](const QSize &window, int) { return exportPreviewDialogSize(window); };
    co_await export_preview_nav::showPreview(context, std::move(subtitle), std::move(data), true, rule);
}

QCoro::Task<void> openExportPreviewPage(QWidget *context, bool asDialog, boost::json::object data)
{
    if (asDialog) {
        co_await showExportPreviewDialog(context, QStringLiteral("表格预览 · 下载 Excel 或导出图片"), std::move(data));
        co_return;
    }
    // The desktop has no page stack: the page form covers the whole window, under the same frame's title bar.
    const DesktopBarrierDialog::SizeRule rule = [](const QSize &window, int) { return window; };
    // The rule returns the window size unchanged, so a 1400 x 900 window gets a 1400 x 900 dialog.
    co_await export_preview_nav::showPreview(context, QStringLiteral("表格预览 · 下载 Excel 或导出图片"),
                                             std::move(data), true, rule);
}
