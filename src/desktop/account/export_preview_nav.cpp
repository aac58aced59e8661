/*
 * Stores each call's arguments in one process-wide list before the placeholder dialog is awaited,
 * so a test can read them while the dialog is still open; the list grows until the reset function
 * clears it.
 */
#include "desktop/account/export_preview_nav.h"

#include "desktop/placeholder_dialog.h"

namespace {
namespace export_preview_nav {

std::vector<ExportPreviewCall> &calls()
{
    static std::vector<ExportPreviewCall> list;
    return list;
}

} // namespace export_preview_nav
} // namespace

QCoro::Task<void> openExportPreviewPage(QWidget *parent, bool asDialog, json::object data)
{
    export_preview_nav::calls().push_back({asDialog, std::move(data)});
    co_await showPlaceholderDialog(parent, QStringLiteral("导出预览"));
}

const std::vector<ExportPreviewCall> &exportPreviewCallsForTesting()
{
    return export_preview_nav::calls();
}

void resetExportPreviewCallsForTesting()
{
    export_preview_nav::calls().clear();
}
