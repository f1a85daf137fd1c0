/*
 * Cuts a stream of bytes into blocks by length and by silence. feed emits full blocks at once and
 * starts the timer for a remainder, which flush emits when the timer fires.
 */
#include "link/blockassembler.h"

namespace tavenra::link {

BlockAssembler::BlockAssembler(TimeSource &time, QObject *parent)
    : QObject(parent), silence_(time.makeTimer(SilenceMs, true, [this] { flush(); }))
{
}

void BlockAssembler::feed(const QByteArray &bytes)
{
    pending_.append(bytes);
    while (pending_.size() >= MaxBlock) {
        const QByteArray full = pending_.left(MaxBlock);
        pending_.remove(0, MaxBlock);
        emit block(full);
    }
    if (pending_.isEmpty())
        silence_->stop();
    else
        silence_->start();
}

void BlockAssembler::reset()
{
    silence_->stop();
    pending_.clear();
}

void BlockAssembler::flush()
{
    if (pending_.isEmpty())
        return;
    QByteArray done;
    // Emptied before the emit, so a slot that calls feed or reset doesn't touch this block.
    done.swap(pending_);
    emit block(done);
}

}  // namespace tavenra::link
