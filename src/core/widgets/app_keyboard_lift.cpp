/*
 * Computes how far the window must rise for a field to clear an on-screen keyboard, and holds that
 * number for the process. The free functions work from geometry and store nothing; storing goes
 * through the two setters, which both end in setNow(), where valueChanged is emitted.
 */
#include "core/widgets/app_keyboard_lift.h"

#include <QTimer>
#include <QWidget>

#include <cmath>

AppKeyboardLift &AppKeyboardLift::instance()
{
    static AppKeyboardLift lift;
    return lift;
}

void AppKeyboardLift::set(double lift)
{
    instance().m_generation.invalidate();
    instance().setNow(lift);
}

void AppKeyboardLift::setAfterFrame(double lift)
{
    // Taking a new number outdates any lift still queued, so of several requests in a row the last
    // one wins.
    const quint64 generation = instance().m_generation.next();
    QTimer::singleShot(0, &instance(), [generation, lift] {
        if (instance().m_generation.isCurrent(generation))
            instance().setNow(lift);
    });
}

void AppKeyboardLift::setNow(double lift)
{
    if (!std::isfinite(lift) || lift <= 0)
        lift = 0;
    if (std::abs(lift - m_value) < 0.5)
        return;
    m_value = lift;
    Q_EMIT valueChanged(m_value);
}

double appKeyboardLiftForRect(const QRectF &fieldRect, double currentLift, double gap, double keyboardInset,
                              double screenHeight)
{
    if (keyboardInset <= 0)
        return 0;
    // With a screen of 800, a keyboard of 300, a gap of 12 and a field from 600 to 640, the lift
    // is 640 - 500 + 12 = 152. Measured again once lifted, at 448 to 488, the field still gives
    // 152, so the result does not swing back and forth.
    const QRectF rect = fieldRect.translated(0, currentLift); // where the field is without the present lift
    const double visibleBottom = screenHeight - keyboardInset;
    if (rect.bottom() <= visibleBottom)
        return 0;
    // The field's top never goes above 20 px from the top of the screen.
    const double largest = std::max(0.0, std::min(keyboardInset, rect.top() - 20));
    return std::clamp(rect.bottom() - visibleBottom + gap, 0.0, largest);
}

double appKeyboardLiftForInput(const QWidget *input, const QSizeF &screenSize, double fallback, double gap,
                               double keyboardInset)
{
    if (keyboardInset <= 0)
        return 0;
    if (!input || !input->isVisible() || input->size().isEmpty())
        return fallback;
    const QWidget *window = input->window();
    const QRectF rect(input->mapTo(window, QPoint(0, 0)), input->size());
    return appKeyboardLiftForRect(rect, AppKeyboardLift::current(), gap, keyboardInset, screenSize.height());
}
