// A step a fake awaits until the test lets it go: a save, an upload or a reply "under way" for exactly as long as
// the test reads that state, however busy the machine is (a sleep in its place races the test). On its own the
// gate opens after an hour; a gate that goes out of scope opens, so nothing awaiting it outlives its test.
#pragma once

#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

class TestGate
{
public:
    TestGate()
    {
        m_timer->setSingleShot(true);
        m_timer->start(std::chrono::hours(1));
    }
    ~TestGate() { open(); }
    TestGate(const TestGate &) = delete;
    TestGate &operator=(const TestGate &) = delete;

    // Ends once the gate opens (at once when it is open). The task keeps the gate's timer alive on its own.
    QCoro::Task<void> passed() const
    {
        const std::shared_ptr<QTimer> timer = m_timer;
        if (timer->isActive())
            co_await *timer;
    }
    // Lets every waiter go on the next turn of the loop.
    void open()
    {
        if (m_timer->isActive())
            m_timer->start(0);
    }

private:
    std::shared_ptr<QTimer> m_timer = std::make_shared<QTimer>();
};
