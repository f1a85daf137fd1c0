#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>
#include <memory>

class QTimer;

namespace tavenra {

// A timer on the event loop. Its handler runs on the loop's thread, never inside start().
class Timer {
public:
    virtual ~Timer() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual int interval() const = 0;
};

// The console's clock: the protocol's timers and its two kinds of wait. Everything that
// paces the wire takes one, so the program runs on the real clock and the tests on a
// virtual one that they move on by hand.
class TimeSource {
public:
    virtual ~TimeSource() = default;

    // A timer that fires every intervalMs (once, when singleShot), paced precisely. The
    // handler must not throw: wrap it in guarded().
    virtual std::unique_ptr<Timer> makeTimer(int intervalMs, bool singleShot,
                                             std::function<void()> onTimeout) = 0;
    // Delay: waits ms while the event loop goes on, so received blocks, timers and clicks
    // are handled during the wait; callers must expect state to change under them.
    virtual void delay(int ms) = 0;
    // A plain pause: blocks the thread for ms; nothing is handled meanwhile.
    virtual void pause(int ms) = 0;

    // The wall clock, for what is kept with its time (the meeting records); it paces
    // nothing. Milliseconds since the epoch.
    virtual qint64 currentMSecsSinceEpoch() const { return QDateTime::currentMSecsSinceEpoch(); }
    QDateTime currentDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
    }
    // A clock that only moves forward, for how long something lasts (a speech): milliseconds
    // from a start of its own. It paces nothing either.
    virtual qint64 monotonicMSecs() const;
};

// The wall clock: QTimer with Qt::PreciseTimer, a nested event loop for delay, and a sleep
// for pause.
class RealTime : public TimeSource {
public:
    std::unique_ptr<Timer> makeTimer(int intervalMs, bool singleShot,
                                     std::function<void()> onTimeout) override;
    void delay(int ms) override;
    void pause(int ms) override;
};

}  // namespace tavenra
