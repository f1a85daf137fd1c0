/*
 * Walks the microphone panel one unit per timer tick: start() rewinds the index, and tick() hands
 * the next address to the read callback. The panel's list is looked up again at each tick, so one
 * that shrinks during a walk ends it by the range check.
 */
#include "voting/panelpoll.h"

#include "base/guard.h"

namespace tavenra::voting {

PanelPoll::PanelPoll(const conference::MicPanel &panel, TimeSource &time, int intervalMs,
                     Notifier *notifier, bool stopOnFailure, std::function<void(quint8)> read)
    : panel_(panel), read_(std::move(read))
{
    std::function<void()> onFailure;
    if (stopOnFailure)
        onFailure = [this] { timer_->stop(); };
    timer_ = time.makeTimer(intervalMs, false,
                            guardedHandler(
                                notifier, [this] { tick(); }, std::move(onFailure)));
}

void PanelPoll::start()
{
    index_ = 0;
    timer_->start();
}

void PanelPoll::tick()
{
    const auto &units = panel_.addresses();
    if (index_ < 0 || index_ >= int(units.size())) {
        timer_->stop();
        if (finished_)
            finished_();
        return;
    }
    // Copied before finished_ runs, so the last read keeps its address whatever that callback
    // does.
    const quint8 address = units[size_t(index_)];
    // The walk moves on before the send, so a link that fails reports once per unit
    // instead of every tick.
    const bool last = index_ == int(units.size()) - 1;
    if (last)
        timer_->stop();
    ++index_;
    if (last && finished_)
        finished_();
    read_(address);
}

}  // namespace tavenra::voting
