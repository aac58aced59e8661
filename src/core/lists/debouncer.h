// A restartable delay: each call() restarts the wait, and only the last action runs once the delay has passed
// with no further call. The delay is given by the owner (tests pass a short one).
#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

class Debouncer : public QObject
{
    Q_OBJECT
public:
    explicit Debouncer(std::chrono::milliseconds delay, QObject *parent = nullptr);

    // Replaces the pending action and restarts the wait.
    void call(std::function<void()> action);
    // Forgets the pending action.
    void cancel();
    // Runs the pending action now, if there is one.
    void flush();
    bool isPending() const;
    void setDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds delay() const;

private:
    void fire();

    QTimer *m_timer;
    std::function<void()> m_action;
};
