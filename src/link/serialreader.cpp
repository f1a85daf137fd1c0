#include "link/serialreader.h"

#include "base/time.h"
#include "link/blockassembler.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace tavenra::link {

SerialReader::SerialReader(int handle, qint64 pendingLimit, QObject *parent)
    : QThread(parent), handle_(handle), pendingLimit_(pendingLimit)
{
}

SerialReader::~SerialReader()
{
    // A quit asked before the thread's loop runs would be lost: ask again until it ends.
    requestInterruption();
    do
        quit();
    while (!wait(50));
    ::close(handle_);
}

void SerialReader::run()
{
    // Everything here lives on this thread: its timers and the notifier run on its own loop.
    RealTime time;
    BlockAssembler assembler(time);
    connect(&assembler, &BlockAssembler::block, &assembler, [this](const QByteArray &b) {
        pending_ += b.size();
        emit block(b);
    });
    QSocketNotifier notifier(handle_, QSocketNotifier::Read);
    // While the window thread is behind by more than the limit, reading waits.
    QTimer resume;
    resume.setSingleShot(true);
    resume.setInterval(20);
    connect(&resume, &QTimer::timeout, &notifier, [&] { notifier.setEnabled(true); });
    connect(&notifier, &QSocketNotifier::activated, &notifier, [&] {
        if (pending_ >= pendingLimit_) {
            notifier.setEnabled(false);
            resume.start();
            return;
        }
        char buffer[4096];
        const ssize_t n = ::read(handle_, buffer, sizeof buffer);
        if (n > 0) {
            assembler.feed(QByteArray(buffer, int(n)));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            notifier.setEnabled(false);
            emit lost();
        }
    });
    if (!isInterruptionRequested())
        exec();
}

}  // namespace tavenra::link
