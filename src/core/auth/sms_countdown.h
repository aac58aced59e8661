// The lock of an SMS code button after a code was sent: counts whole seconds down from the lock length to 0 and
// says so on every tick. The tick length is the owner's (tests shorten it).
#pragma once

#include <QObject>

class QTimer;

class SmsCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int defaultSeconds = 60;

    explicit SmsCountdown(QObject *parent = nullptr, int tickMs = 1000);

    // Starts (or restarts) the lock at `seconds`.
    void start(int seconds = defaultSeconds);
    // Ends the lock at once (a failed send gives the button back).
    void stop();
    // Seconds left; 0 when the button is free.
    int remaining() const { return m_remaining; }
    bool isRunning() const { return m_remaining > 0; }
    void setTickMs(int tickMs);

Q_SIGNALS:
    // Emitted on start, on every tick and when the lock ends (remaining 0).
    void changed(int remaining);

private:
    void tick();

    QTimer *m_timer;
    int m_remaining = 0;
};
