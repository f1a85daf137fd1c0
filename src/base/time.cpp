#include "base/time.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tavenra {

namespace {

class RealTimer : public Timer {
public:
    RealTimer(int intervalMs, bool singleShot, std::function<void()> onTimeout)
    {
        timer_.setInterval(intervalMs);
        timer_.setSingleShot(singleShot);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(onTimeout));
    }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }
    int interval() const override { return timer_.interval(); }

private:
    QTimer timer_;
};

}  // namespace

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
