// The user agreement or the privacy policy in a dialog over the main window; one document per opening.
#pragma once

#include "features/legal/presentation/legal_document_page.h"

#include <QSize>
#include <qcoro/qcorotask.h>

class QWidget;

// 760 x 720 in a window of at least 900 x 820; narrower or lower windows leave 40 (width) and 36 (height).
QSize desktopLegalDialogSize(const QSize &windowSize);

// Completes when the dialog has closed (close button, barrier or Escape).
QCoro::Task<void> showDesktopLegalDialog(QWidget *parent, LegalDocumentType type);
