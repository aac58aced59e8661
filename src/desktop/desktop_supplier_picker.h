// The supplier picker ("选择供应商"): the picked supplier record, or null when the picker was dismissed.
// Until the picker is built, the placeholder dialog with its title, which can only be dismissed.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

QCoro::Task<std::optional<boost::json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from);
