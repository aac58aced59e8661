// The dialog that stands in for a desktop dialog not built yet: the real dialog's title and a close button.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// Completes when the dialog closes.
QCoro::Task<void> showPlaceholderDialog(QWidget *parent, QString title);
