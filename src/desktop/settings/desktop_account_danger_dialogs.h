// The account maintenance tasks (clearing or resetting the store's data, deleting the account, importing and
// exporting inventory) in one shared dialog frame over the main window: a yellow title bar with a one-line
// explanation and a close button, and the task's page below it.
#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

// Builds the page a tool dialog shows. The page gets `closeHost`, which closes the dialog, for when its task
// is done; the dialog takes ownership of the page.
using AccountToolPageFactory = std::function<QWidget *(const std::function<void()> &closeHost)>;

// The shared frame: `title` over `subtitle` in the yellow bar with a close button, the factory's page below
// filling a box of the `requested` size (narrowed to the window as below). A press outside closes it too.
// Completes when the dialog closes, by the close button, a press outside or the page's `closeHost`. The factory
// is called before the dialog opens, never after, so the caller's factory only has to outlive the call.
QCoro::Task<void> showAccountToolDialog(QWidget *parent, QString title, QString subtitle, QSize requested,
                                        const AccountToolPageFactory &pageFactory);

// The requested size, narrowed to the window width minus 40 (height minus 36) when the window is less than
// the requested size plus 48.
QSize desktopAccountToolDialogSize(const QSize &windowSize, const QSize &requested);

// Each completes, without a value, when its dialog closes (close button, a press outside, or the page).
QCoro::Task<void> showDesktopClearDataDialog(QWidget *parent, QString initialMode = QStringLiteral("partial"));
QCoro::Task<void> showDesktopDeleteAccountDialog(QWidget *parent);
QCoro::Task<void> showDesktopInventoryIoDialog(QWidget *parent);
