// The product edit dialog of the desktop inventory: one stock item that is not sold (a used phone, an accessory or a
// single new phone) in a form that starts from the list row at once, then completes itself from the product's
// record, the store's suppliers and the attributes configured for its category. Saving stays off until the
// category's attributes are loaded. A press outside or Escape never closes it, so typed input is never lost.
#pragma once

#include "core/utils/json_value.h"

#include <qcoro/qcorotask.h>

class QWidget;

// True after a save; false when closed without saving.
QCoro::Task<bool> showDesktopProductEditDialog(QWidget *parent, json::object item, bool canViewCost, bool isNewPhone);
