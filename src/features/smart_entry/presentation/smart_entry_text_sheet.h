// The recognised-text sheet of smart stock-in: a modal panel at the bottom of the window holding the merged text
// of the photos, selectable with the standard copy menu. Its top edge can be dragged to make it taller or
// shorter; it opens at 0.55 of the window's height and stays within 0.32..0.85.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

// The sheet's height for a drag to `wanted` pixels, within 0.32..0.85 of the window's height.
int smartEntryTextSheetHeight(int windowHeight, int wanted);

// Completes when the sheet is closed ("关闭", a press outside or Escape).
QCoro::Task<void> showSmartEntryRecognizedText(QWidget *page, QString text);
