// The about dialog: the product's card (name, version, description) and the more-information entries (web
// version, mini program, customer service, the two legal documents and the version check).
#pragma once

#include <QSize>
#include <qcoro/qcorotask.h>

class QWidget;

// 780 x 560 in a window of at least 920 x 760; smaller windows leave 40 (width) and 36 (height).
QSize desktopAboutDialogSize(const QSize &windowSize);

// Completes when the dialog has closed (close button, barrier or Escape).
QCoro::Task<void> showDesktopAboutDialog(QWidget *parent);
