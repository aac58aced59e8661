// The sales receipt print dialog ("打印销售票"), given the receipt route's query. Until the receipt is built,
// the placeholder dialog with its title.
#pragma once

#include "core/routing/app_routes.h"

#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments);
