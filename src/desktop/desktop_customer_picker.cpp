/*
 * Waits for the placeholder dialog and then reports nullopt, however it was closed.
 */
#include "desktop/desktop_customer_picker.h"

#include "desktop/placeholder_dialog.h"

QCoro::Task<std::optional<boost::json::object>> showDesktopCustomerPickerDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("选择客户"));
    co_return std::nullopt;
}
