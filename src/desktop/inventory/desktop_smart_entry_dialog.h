// The smart stock-in dialog ("智能入库"): a frame that a press outside does not close, holding the smart stock-in
// page embedded. The page's own close after a successful stock-in finishes the dialog with true; the close
// button with false.
#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// `initialProductType`: "new", "used", "accessory", or anything else for the page's default.
QCoro::Task<bool> showDesktopSmartEntryDialog(QWidget *parent, QString initialProductType = {});
// 72 % of the window's width within 820..980, 86 % of its height within 620..780.
QSize desktopSmartEntryDialogSize(const QSize &windowSize);
