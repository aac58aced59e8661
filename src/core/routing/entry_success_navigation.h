// Where the user goes after a successful stock-in.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// The two navigation services the step needs: the desktop module request ("inventory") and closing the
// current page with a result. The application binds them at start-up (DesktopModuleRequest::open and the
// AppNavigator); tests bind fakes. Unbound, the step only logs.
struct EntrySuccessNavigator {
    std::function<void(const QString &moduleId)> openModule;
    std::function<bool(QWidget *page)> canClosePage;
    std::function<void(QWidget *page, const QVariant &result)> closePage;
};
void setEntrySuccessNavigator(EntrySuccessNavigator navigator);

// The application's binding: the module request goes to DesktopModuleRequest; a page inside a dialog is closed
// by finishing that dialog (accepted for the result true), any other page by closing its route in the
// AppNavigator it lives in (when the stack allows a pop).
EntrySuccessNavigator appEntrySuccessNavigator();

// Embedded in a desktop dialog: closes the page with the result true. Otherwise: asks the main window for the
// inventory module, then closes the page when it can be closed.
void openInventoryAfterEntry(QWidget *page, bool embedded = false);
