// The add-repair dialog ("新建维修单"): the customer chosen in the customer picker, the device model and the
// fault (both required), the IMEI and the estimated cost (optional). A press outside does not close it, nor does
// anything while the order is being saved. True when the order was saved.
#pragma once

#include "core/widgets/customer_pick.h"

#include <qcoro/qcorotask.h>

class QWidget;

// `pickCustomer`: unset, the desktop's customer picker.
QCoro::Task<bool> showDesktopAddRepairDialog(QWidget *parent, PickCustomer pickCustomer = {});
