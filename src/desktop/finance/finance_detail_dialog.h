// The record detail dialog of the bookkeeping workbench: a ledger record ("记账详细") or a debt ("欠款详细")
// with its figures, rows and proof photos, and the actions the record allows. The dialog changes nothing
// itself: it closes and tells the workbench which action was chosen.
#pragma once

#include "core/utils/json_value.h"

#include <qcoro/qcorotask.h>

class QWidget;

enum class FinanceDetailAction { none, remove, toggleStatus, edit };

QCoro::Task<FinanceDetailAction> showFinanceDetailDialog(QWidget *parent, json::object record, bool debtView);
