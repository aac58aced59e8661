// The scan page's retry clock in a test (`AppScanPageTimings::retryClock`): it keeps the delay of every try the
// page schedules after a failed start and carries the last one out when the test fires it, so a test reads the
// delay and never waits it out. Copies of the clock share what it kept, and it may outlive the test's object.
#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <utility>

class ScanRetryClock
{
public:
    std::function<void(int delayMs, std::function<void()> retry)> clock() const
    {
        return [kept = m_kept](int delayMs, std::function<void()> retry) {
            kept->delays.append(delayMs);
            kept->due = std::move(retry);
        };
    }
    // The delays of the tries scheduled so far, in order.
    QList<int> delays() const { return m_kept->delays; }
    // Whether a scheduled try has not been fired yet.
    bool due() const { return bool(m_kept->due); }
    // Carries the scheduled try out now, as the end of its delay would (nothing when none is due). The page
    // ignores a try it has dropped since.
    void fire()
    {
        const std::function<void()> retry = take();
        if (retry)
            retry();
    }
    // The scheduled try, no longer due here, for a test to carry out later (or never).
    std::function<void()> take() { return std::exchange(m_kept->due, {}); }

private:
    struct Kept {
        QList<int> delays;
        std::function<void()> due;
    };
    std::shared_ptr<Kept> m_kept = std::make_shared<Kept>();
};
