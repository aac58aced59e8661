// The supplier picker ("选择供应商"): pages through the store's active suppliers, filters the loaded rows as
// the user types, and adds a supplier in one step ("新增并选择"). Completes with the chosen supplier (its `id`
// and `supplier_id`, `name` and `supplier_name` set, and `from` when the caller names itself), which is also
// kept under `selectedSupplier`; null when the picker was dismissed.
#pragma once

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

QCoro::Task<std::optional<boost::json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from);

// What the picker closes with for a chosen row and the caller tag `from`.
boost::json::object supplierPickerResult(const boost::json::object &row, const QString &from);
