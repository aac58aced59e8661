// Takes the focus away from text fields (and hides an on-screen keyboard): at once, after a press outside the
// focused field anywhere in the application, or once no field holds the focus any more.
#pragma once

#include <QObject>

class QWidget;

class AppKeyboard
{
public:
    // Whether `widget` (the focus widget when null) is an editable text field or lies inside one.
    static bool isEditableFocus(const QWidget *widget = nullptr);
    // Removes the focus (and, with a context, any focus inside the context's window) and hides the keyboard.
    static void dismissNow(QWidget *context = nullptr);
    // Watches every press of the application: a press outside the focused field dismisses the keyboard a
    // moment later, unless the focus has moved on by then (a press on another field keeps it).
    static void installPointerDismissal();
    // Hides the keyboard once no editable field holds the focus after the pending events have settled.
    static void dismissIfIdle();

    // The settle time after the two pending rounds of events, in milliseconds.
    static constexpr int settleMs = 50;
};
