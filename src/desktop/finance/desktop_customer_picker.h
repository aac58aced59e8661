// The customer picker ("选择客户"): pages through the store's active customers, most frequent buyers first,
// filters the loaded rows as the user types, and adds a customer in one step ("新增并选择", which can fill
// itself from pasted contact text). Completes with the chosen customer, its `id`, `customer_id`, `name`,
// `customer_name`, `phone` and `address` set from their aliases, or nullopt when the picker was closed.
// Pages under src/features do not include this: they take a PickCustomer (core/widgets/customer_pick.h) that
// the desktop's registration binds to this function.
#pragma once

#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;
struct PartnerForm;

QCoro::Task<std::optional<boost::json::object>> showDesktopCustomerPickerDialog(QWidget *parent);

// What the picker closes with for a chosen row.
boost::json::object customerPickerResult(const boost::json::object &row);
// Highest purchase count first; equal counts keep their order.
void sortCustomersByPurchaseCount(boost::json::array &rows);
// "粘贴识别": fills the name, phone and address of `form` from the clipboard's text, telling the user how it went.
void pasteContact(const PartnerForm &form, QWidget *context);
