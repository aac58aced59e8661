// A clock for Qt's animations that moves only when the test moves it. Made on a test's stack, it drives every
// QAbstractAnimation of the thread until it goes out of scope: `step(ms)` lets the animations started since the
// last step join (Qt starts them on the event loop's next turns) and then moves time on by `ms` in one tick. A
// state in mid-animation is then read at the moment the test chose, however busy the machine is, and whatever
// animations were running when the clock came.
#pragma once

#include "support/async_test.h"

#include <QAnimationDriver>

class StepAnimationDriver : public QAnimationDriver
{
public:
    StepAnimationDriver()
    {
        install();
        // Animations already running on the real clock (a spinner a page left) were last moved at their last real
        // tick: Qt would hand the real time since then to the first step, to the animations started under this
        // clock too. One tick now hands it to those already running alone.
        if (isRunning())
            advance();
    }
    ~StepAnimationDriver() override { uninstall(); }
    StepAnimationDriver(const StepAnimationDriver &) = delete;
    StepAnimationDriver &operator=(const StepAnimationDriver &) = delete;

    void step(int ms)
    {
        settleEvents();
        m_elapsed += ms;
        advance();
    }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    // The animation clock counts from each start of the driver, as Qt's own driver does.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
