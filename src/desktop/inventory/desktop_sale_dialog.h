// The desktop sale dialog of the inventory workbench: sells one product (or one unit of a grouped new phone)
// with a quantity, the amount of the whole sale, cash or credit, a customer, an extra cost and a remark, or
// edits a recorded sale. Its confirm button sends the one sale request (features/inventory/sales/
// sale_request_body.h); a success marks the home data stale and closes the dialog with true. Also the unit
// picker of a grouped new phone and the sale payload of one unit.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace InventorySale {

struct Prefill {
    int quantity = 1;
    QString salePriceText;
    QString creditAmountText;
    QString extraCostText;
    QString extraCostNote;
    QString remark;
    QString customerId;
    QString customerName;
    QString customerPhone;
    QString customerAddress;
    QString paymentMethod; // "cash" or "credit"
};

Prefill prefill(const json::object &row, bool editing, bool canViewCost);
QString normalizePaymentMethod(const QString &text, double creditAmount);
json::object buildNewPhoneSalePayload(const json::object &group, const json::object &unit);
// The payload of the one unit a new-phone row stands for; nothing when the user must pick one.
std::optional<json::object> singleNewPhoneUnit(const json::object &row);
// The operator id and name of the stored user record ("店员" when it names nobody).
std::pair<QString, QString> operatorInfo();

} // namespace InventorySale

struct DesktopSaleDialogHooks {
    // The customer picker; unset: the desktop's picker dialog.
    std::function<QCoro::Task<std::optional<json::object>>(QWidget *parent)> pickCustomer;
};

// True after a successful sale or edit; false when closed.
QCoro::Task<bool> showDesktopSaleDialog(QWidget *parent, json::object row, bool editing, bool canViewCost,
                                        DesktopSaleDialogHooks hooks = {});

// The unit picker of a grouped new phone: the chosen unit's sale payload, or nothing when closed.
QCoro::Task<std::optional<json::object>> showNewPhoneUnitPicker(QWidget *parent, json::object group, json::array units);
