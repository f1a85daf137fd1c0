#pragma once

#include "base/time.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace tavenra::test {

// A clock the test moves on by hand. Timers fire, and posted events (a device's replies)
// arrive, in time order as the clock passes them; a delay moves the clock and lets them
// happen on the way, a plain pause moves it and lets nothing happen. Every wait is recorded.
class VirtualTime : public TimeSource {
public:
    struct Wait {
        QString kind;  // "delay" or "pause"
        int ms = 0;
        qint64 at = 0;  // when it began
    };

    VirtualTime();
    ~VirtualTime() override;

    std::unique_ptr<Timer> makeTimer(int intervalMs, bool singleShot,
                                     std::function<void()> onTimeout) override;
    void delay(int ms) override;
    void pause(int ms) override;

    qint64 now() const { return now_; }
    // The wall clock stands at 2026-03-05 09:00:00 local time when the virtual one is at 0,
    // and moves with it.
    qint64 currentMSecsSinceEpoch() const override { return wallClockAtZero() + now_; }
    static qint64 wallClockAtZero();
    qint64 monotonicMSecs() const override { return now_; }
    // Moves the clock on by ms; what falls due on the way happens, in time order.
    void advance(qint64 ms);
    // Moves the clock on to the next thing due, which happens; false when nothing waits.
    bool step();
    // fn happens afterMs from now.
    void post(qint64 afterMs, std::function<void()> fn);
    // Moves on until no timer runs and nothing is posted (at most limitMs).
    void runUntilIdle(qint64 limitMs = 24 * 3600 * 1000);
    bool idle() const;

    QList<Wait> waits;
    // Runs inside the next wait (delay or pause), once, as an operator or a device would.
    std::function<void()> duringNextWait;

private:
    friend class VirtualTimer;
    struct Posted {
        qint64 at;
        quint64 order;
        std::function<void()> fn;
    };
    // The next thing due at or before limit; false when there is none.
    bool fireNext(qint64 limit);

    qint64 now_ = 0;
    quint64 order_ = 0;
    std::vector<class VirtualTimer *> timers_;
    std::vector<Posted> posted_;
};

}  // namespace tavenra::test
