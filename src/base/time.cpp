#include "base/time.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tavenra {

namespace {

// A repeating timer is a single shot started again as it fires. QTimer's own repeat
// catches up after a late tick (the loop was busy): the next tick then follows at once,
// two messages go out closer than the protocol's period, the central unit's two answers
// arrive as one block and the second is lost. Started again on firing, ticks are always a
// whole period apart.
class RealTimer : public Timer {
public:
    RealTimer(int intervalMs, bool singleShot, std::function<void()> onTimeout)
        : repeat_(!singleShot), onTimeout_(std::move(onTimeout))
    {
        timer_.setInterval(intervalMs);
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (repeat_)
                timer_.start();  // before the handler, which may stop it
            onTimeout_();
        });
    }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    const bool repeat_;
    std::function<void()> onTimeout_;
    QTimer timer_;
};

}  // namespace

qint64 TimeSource::monotonicMSecs() const
{
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

std::unique_ptr<Timer> RealTime::makeTimer(int intervalMs, bool singleShot,
                                           std::function<void()> onTimeout)
{
    return std::make_unique<RealTimer>(intervalMs, singleShot, std::move(onTimeout));
}

void RealTime::delay(int ms)
{
    if (ms <= 0)
        return;
    QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A nested loop may be left early (quit of the application); keep waiting until the
    // deadline so callers always get their full pause.
    while (!deadline.hasExpired()) {
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        // -1: the application is quitting and no loop runs any more; waiting on would only
        // spin.
        if (loop.exec() < 0 || QCoreApplication::closingDown())
            break;
    }
}

void RealTime::pause(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

}  // namespace tavenra
