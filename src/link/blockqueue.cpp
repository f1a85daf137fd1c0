#include "link/blockqueue.h"

#include "link/transport.h"

namespace tavenra::link {

BlockQueue::BlockQueue(Handler handler, QObject *parent)
    : QObject(parent), handler_(std::move(handler))
{
}

void BlockQueue::push(const QByteArray &block)
{
    waiting_.push_back(block);
    schedule();
}

void BlockQueue::schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    // A call posted while the loop hands out its posted events waits for the next turn.
    QMetaObject::invokeMethod(this, &BlockQueue::handOn, Qt::QueuedConnection);
}

void BlockQueue::handOn()
{
    scheduled_ = false;
    for (int n = 0; n < BlocksPerTurn && !waiting_.empty(); ++n) {
        // Taken off first: the handler may close the port, which empties the queue.
        const QByteArray block = std::move(waiting_.front());
        waiting_.pop_front();
        // The blocks after it go on at the next turn, also when the handler waits in a Delay
        // (whose loop then hands them on).
        if (!waiting_.empty())
            schedule();
        handler_(block);
    }
}

}  // namespace tavenra::link
