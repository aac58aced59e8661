// The frame of the stock-in page's bottom sheets (the option list, the category picker): a modal panel that slides
// up from the bottom of the window over a dimmed page, white with rounded top corners. A press outside or Escape
// closes it without an answer.
#pragma once

#include <QString>

class AppDialogFrame;
class InventoryOperationPage;
class QFrame;

struct EntryBottomSheet {
    AppDialogFrame *frame = nullptr; // open it, and end it with done()
    QFrame *body = nullptr;          // the sheet itself: give it a layout and its content

    // A sheet `heightShare` of the window's height whose body is named `bodyName` and rounded by `cornerRadius`.
    // Not yet open.
    static EntryBottomSheet create(InventoryOperationPage &page, const QString &frameName, const QString &bodyName,
                                   double heightShare, int cornerRadius);
};
