// How a full page tells the navigator about leaving it.
//
// The navigator gives every full page that it pushes above another screen a way back, page by page alike: a
// title bar (the page's window title and a back control), Escape, the mouse's back button and Alt+Left. Each
// leaves the page with a null result. A page states here only what differs from that:
//
//   - Its own back control. `markBackControl(button)` on the page's back button: the navigator then adds no bar
//     (one back control, not two), and Escape, the mouse's back button and Alt+Left press that button, so they
//     do what it does (step a form back, reset it, or leave). `AuthPageNavBar` marks its button itself.
//   - Busy. `setBusy(page, true)` while a save that cannot be undone runs: every back request is ignored until
//     `setBusy(page, false)`, as the page's own close is.
//
//   - Its own title. `markTitle(label)` on the widget that shows the page's title in its own header: in the
//     navigator's bar that widget becomes the bar's title (moved there, so the page keeps updating it, on a
//     language switch too), and the title is not shown twice. Without one the bar shows the page's
//     `windowTitle()`, followed as it changes.
#pragma once

class QAbstractButton;
class QWidget;

namespace AppPageBack {

void markBackControl(QAbstractButton *control);
// Whether `page` holds a marked back control (shown or not).
bool hasBackControl(const QWidget *page);
// The marked back control of `page` that is shown within it, or null.
QAbstractButton *backControl(const QWidget *page);

void markTitle(QWidget *title);
// The first marked title widget of `page`, or null.
QWidget *titleWidget(const QWidget *page);

void setBusy(QWidget *page, bool busy);
bool isBusy(const QWidget *page);

} // namespace AppPageBack
