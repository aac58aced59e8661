// The account maintenance tasks (clearing or resetting the store's data, deleting the account, importing and
// exporting inventory) in one shared dialog frame over the main window: a yellow title bar with a one-line
// explanation and a close button, and the task's page below it.
#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// The requested size, narrowed to the window width minus 40 (height minus 36) when the window is less than
// the requested size plus 48.
QSize desktopAccountToolDialogSize(const QSize &windowSize, const QSize &requested);

// Each completes, without a value, when its dialog closes (close button, a press outside, or the page).
QCoro::Task<void> showDesktopClearDataDialog(QWidget *parent, QString initialMode = QStringLiteral("partial"));
QCoro::Task<void> showDesktopDeleteAccountDialog(QWidget *parent);
QCoro::Task<void> showDesktopInventoryIoDialog(QWidget *parent);
