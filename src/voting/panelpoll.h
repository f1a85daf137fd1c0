#pragma once

#include "base/notifier.h"
#include "base/time.h"
#include "conference/micpanel.h"

#include <functional>
#include <memory>

namespace tavenra::voting {

// Reads the units of the microphone panel one per tick, in panel order, and stops after the
// last: the vote's key collection and the sign-in poll walk the panel this way.
class PanelPoll {
public:
    // read sends the read of one unit. Its failures go to notifier, or are dropped when
    // notifier is null; stopOnFailure ends the walk at the first one.
    PanelPoll(const conference::MicPanel &panel, TimeSource &time, int intervalMs,
              Notifier *notifier, bool stopOnFailure, std::function<void(quint8)> read);

    // From the first unit of the panel.
    void start();
    void stop() { timer_->stop(); }
    bool isActive() const { return timer_->isActive(); }
    int interval() const { return timer_->interval(); }
    // The next unit's place in the panel.
    int index() const { return index_; }

    // One tick: the read of the next unit; the walk stops after the last unit, or at once
    // when the index is outside the panel.
    void tick();
    // Runs when a walk has ended: just before the read of the last unit, or at the tick that
    // finds no unit left.
    void onFinished(std::function<void()> finished) { finished_ = std::move(finished); }

private:
    const conference::MicPanel &panel_;
    std::function<void(quint8)> read_;
    std::function<void()> finished_;
    std::unique_ptr<Timer> timer_;
    int index_ = 0;
};

}  // namespace tavenra::voting
