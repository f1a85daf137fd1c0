/*
 * Runs time for tests as a number that moves only on request. Timers and posted functions wait in
 * two unsorted lists; fireNext picks the earliest of both, sets the clock to its time and calls
 * it, and advance, step, delay and runUntilIdle build on that. One counter numbers starts, repeats
 * and posts alike, so things due at the same moment happen in the order they were scheduled.
 */
#include "support/virtualtime.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace tavenra::test {

// Registers its own address with the clock for as long as it exists, so it must be destroyed
// before the VirtualTime it was made from.
class VirtualTimer : public Timer {
public:
    VirtualTimer(VirtualTime &time, int intervalMs, bool singleShot, std::function<void()> fn)
        : time_(time), interval_(intervalMs), singleShot_(singleShot), fn_(std::move(fn))
    {
        time_.timers_.push_back(this);
    }
    ~VirtualTimer() override
    {
        auto &all = time_.timers_;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    void start() override
    {
        active_ = true;
        due_ = time_.now_ + std::max(0, interval_);
        order_ = ++time_.order_;
    }
    void stop() override { active_ = false; }
    bool isActive() const override { return active_; }
    int interval() const override { return interval_; }

    void fire()
    {
        if (singleShot_) {
            active_ = false;
        } else {
            // Counted from the last due time, not from now: a 100 ms timer due at 100 that fires
            // late at 350 is next due at 200 and catches up. The minimum of 1 keeps a zero
            // interval from holding advance at one moment for ever.
            due_ += std::max(1, interval_);
            order_ = ++time_.order_;
        }
        fn_();
    }

    VirtualTime &time_;
    int interval_;
    bool singleShot_;
    std::function<void()> fn_;
    bool active_ = false;
    qint64 due_ = 0;
    quint64 order_ = 0;
};

VirtualTime::VirtualTime() = default;

qint64 VirtualTime::wallClockAtZero()
{
    static const qint64 start = QDateTime(QDate(2026, 3, 5), QTime(9, 0)).toMSecsSinceEpoch();
    return start;
}

VirtualTime::~VirtualTime() = default;

std::unique_ptr<Timer> VirtualTime::makeTimer(int intervalMs, bool singleShot,
                                              std::function<void()> onTimeout)
{
    return std::make_unique<VirtualTimer>(*this, intervalMs, singleShot, std::move(onTimeout));
}

void VirtualTime::delay(int ms)
{
    waits << Wait{QStringLiteral("delay"), ms, now_};
    // Emptied before the call, so a wait begun inside the function does not run it again.
    if (duringNextWait)
        std::exchange(duringNextWait, nullptr)();
    advance(ms);
}

void VirtualTime::pause(int ms)
{
    waits << Wait{QStringLiteral("pause"), ms, now_};
    if (duringNextWait)
        std::exchange(duringNextWait, nullptr)();
    // Nothing is handled during a plain pause; what fell due happens late, afterwards.
    now_ += std::max(0, ms);
}

void VirtualTime::post(qint64 afterMs, std::function<void()> fn)
{
    posted_.push_back(Posted{now_ + std::max<qint64>(0, afterMs), ++order_, std::move(fn)});
}

bool VirtualTime::fireNext(qint64 limit)
{
    VirtualTimer *timer = nullptr;
    for (VirtualTimer *t : timers_) {
        if (t->active_ && t->due_ <= limit &&
            (!timer || t->due_ < timer->due_ ||
             (t->due_ == timer->due_ && t->order_ < timer->order_)))
            timer = t;
    }
    auto post = posted_.end();
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (it->at <= limit && (post == posted_.end() || it->at < post->at ||
                                (it->at == post->at && it->order < post->order)))
            post = it;
    }
    const bool postFirst =
        post != posted_.end() && (!timer || post->at < timer->due_ ||
                                  (post->at == timer->due_ && post->order < timer->order_));
    if (postFirst) {
        // After a pause the due time may lie behind the clock, which must not go back.
        now_ = std::max(now_, post->at);
        // Taken out of the list before it runs, since it may post again and so invalidate the
        // iterator.
        std::function<void()> fn = std::move(post->fn);
        posted_.erase(post);
        fn();
        return true;
    }
    if (timer) {
        now_ = std::max(now_, timer->due_);
        timer->fire();
        return true;
    }
    return false;
}

void VirtualTime::advance(qint64 ms)
{
    const qint64 target = now_ + std::max<qint64>(0, ms);
    while (fireNext(target)) {
    }
    // A callback may itself have advanced the clock beyond target.
    now_ = std::max(now_, target);
}

bool VirtualTime::step() { return fireNext(std::numeric_limits<qint64>::max()); }

bool VirtualTime::idle() const
{
    if (!posted_.empty())
        return false;
    return std::none_of(timers_.begin(), timers_.end(), [](VirtualTimer *t) { return t->active_; });
}

void VirtualTime::runUntilIdle(qint64 limitMs)
{
    // A running repeating timer keeps the clock from ever being idle; the limit ends the loop
    // then.
    const qint64 limit = now_ + limitMs;
    while (!idle() && now_ < limit && fireNext(limit)) {
    }
}

}  // namespace tavenra::test
