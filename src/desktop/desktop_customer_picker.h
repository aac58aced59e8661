// The customer picker ("选择客户"): the chosen or newly added customer as a record carrying `id`,
// `customer_id`, `name`, `customer_name`, `phone` and `address`, or nullopt when the picker was closed.
// Pages under src/features do not include this: they take a PickCustomer (core/widgets/customer_pick.h) that
// the desktop's registration binds to this function. Until the picker is built, the placeholder dialog with
// its title, which can only be dismissed.
#pragma once

#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

QCoro::Task<std::optional<boost::json::object>> showDesktopCustomerPickerDialog(QWidget *parent);
