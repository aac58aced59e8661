/*
 * Shows the placeholder and, once it closes, reports that no supplier was picked.
 */
#include "desktop/desktop_supplier_picker.h"

#include "desktop/placeholder_dialog.h"

QCoro::Task<std::optional<boost::json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("选择供应商"));
    co_return std::nullopt;
}
