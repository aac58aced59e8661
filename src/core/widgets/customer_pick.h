// How a page asks for a customer without knowing the picker: it takes a PickCustomer as a constructor
// argument, and the desktop's route or dialog registration binds it to showDesktopCustomerPickerDialog (a
// desktop dialog that pages under src/features cannot include). The answer is the chosen or newly added
// customer record (`id`, `customer_id`, `name`, `customer_name`, `phone`, `address`), or nullopt when the
// picker was closed. Tests pass a function that answers a fixed record.
#pragma once

#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

using PickCustomer = std::function<QCoro::Task<std::optional<boost::json::object>>(QWidget *parent)>;
