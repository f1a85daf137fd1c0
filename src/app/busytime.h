#pragma once

#include "base/time.h"

namespace tavenra::app {

// The console's clock as the operator meets it: a plain pause takes no input, so for its
// length the busy cursor shows that the console is working, not hung. Timers and Delay
// pass straight through; the pause keeps its length.
class BusyTime : public TimeSource {
public:
    explicit BusyTime(TimeSource &inner) : inner_(inner) {}

    std::unique_ptr<Timer> makeTimer(int intervalMs, bool singleShot,
                                     std::function<void()> onTimeout) override
    {
        return inner_.makeTimer(intervalMs, singleShot, std::move(onTimeout));
    }
    void delay(int ms) override { inner_.delay(ms); }
    void pause(int ms) override;

private:
    TimeSource &inner_;
};

}  // namespace tavenra::app
