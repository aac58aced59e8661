// The in-stock units of one new-phone model, in a dialog. Until the units dialog is built here this is a
// stand-in that shows nothing and answers null (closed without a change).
#pragma once

#include "desktop/inventory/desktop_product_dialog_args.h"

// true after a change, {"action": "edit", "unit": {...}} to edit a unit, null when closed.
QCoro::Task<json::value> showDesktopNewPhoneWorkbench(QWidget *parent, DesktopNewPhoneUnitsArgs args);
