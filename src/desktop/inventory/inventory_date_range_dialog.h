// The custom date range of the inventory time filter ("自定义时间"): two day fields, the quick ranges
// "近7天", "近30天", "本月", and "取消" / "确定". Whole calendar days; the end never before the start.
#pragma once

#include "desktop/inventory/inventory_filter_dates.h"

#include <qcoro/qcorotask.h>

class QWidget;

struct InventoryDateRangeHooks {
    // The day picker; unset: showDesktopDatePicker.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *parent, QString title, QDate initial, QDate min, QDate max)> pickDay;
};

QCoro::Task<std::optional<InventoryDateRange>> showInventoryDateRangeDialog(QWidget *parent, InventoryDateRange initial,
                                                                            QDate today, InventoryDateRangeHooks hooks = {});
