// The product edit dialog of the desktop inventory. Until the edit form is built here this is a stand-in that
// shows nothing and answers false (nothing saved), so the workbench's edit action has its one opener already.
#pragma once

#include "core/utils/json_value.h"

#include <qcoro/qcorotask.h>

class QWidget;

// True after a save; false when cancelled.
QCoro::Task<bool> showDesktopProductEditDialog(QWidget *parent, json::object item, bool canViewCost, bool isNewPhone);
