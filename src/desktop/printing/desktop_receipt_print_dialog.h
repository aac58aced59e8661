// The sales receipt print dialog ("打印销售票"): the receipt page (sale facts, thermal receipt or invoice sheet,
// printing on the computer's printer, saving the picture) in the desktop dialog frame. Opened by the receipt
// route with its query and by the inventory workbench after it wrote the receipt hand-off.
#pragma once

#include "core/routing/app_routes.h"

#include <QSize>
#include <qcoro/qcorotask.h>

class QWidget;

// The dialog's size in a window of `windowSize`: 140 narrower and 100 lower, within 580..800 x 480..620.
QSize desktopReceiptPrintDialogSize(const QSize &windowSize);

// Completes when the dialog is closed in any way.
QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments);
