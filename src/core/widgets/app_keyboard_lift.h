// The keyboard lift: how many pixels the whole window is moved up so that a field near the bottom is not covered
// by an on-screen keyboard. One process-wide value; on the desktop it stays 0 while no keyboard covers the window.
#pragma once

#include "core/lists/load_generation.h"

#include <QObject>
#include <QRectF>
#include <QSizeF>

class QWidget;

class AppKeyboardLift : public QObject
{
    Q_OBJECT
public:
    static AppKeyboardLift &instance();

    static double current() { return instance().m_value; }
    // Cancels any pending setAfterFrame() and applies `lift` at once.
    static void set(double lift);
    // Applies `lift` once the current events are handled, unless set() or setAfterFrame() comes first.
    static void setAfterFrame(double lift);

Q_SIGNALS:
    void valueChanged(double lift);

private:
    AppKeyboardLift() = default;
    // A lift that is not a finite positive number is 0; changes under 0.5 px are ignored.
    void setNow(double lift);

    double m_value = 0;
    LoadGeneration m_generation;
};

// The lift that keeps a field inside the visible part above a keyboard `keyboardInset` high (0 without one).
double appKeyboardLiftForRect(const QRectF &fieldRect, double currentLift, double gap, double keyboardInset,
                              double screenHeight);
// The same for a field widget; `fallback` while the field has not been laid out.
double appKeyboardLiftForInput(const QWidget *input, const QSizeF &screenSize, double fallback, double gap,
                               double keyboardInset);
