#include "link/delay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace tavenra::link {

void Delay(int ms)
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

void plainPause(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

}  // namespace tavenra::link
