// The add trade-in dialog ("回收登记"): the item (required), the seller's real name and phone, the price paid and
// notes. A staff member without the stock-in right is told "暂无入库权限" and gets no dialog (null). True when the
// record was saved; null when the dialog was closed without a save.
#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

QCoro::Task<std::optional<bool>> showDesktopAddRecycleDialog(QWidget *parent);
