#include "link/serialreader.h"

#include "base/time.h"
#include "link/blockassembler.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace tavenra::link {

SerialReader::SerialReader(int handle, qint64 pendingLimit, const QObject *receiver, Sink sink,
                           QObject *parent)
    : QThread(parent), handle_(handle), pendingLimit_(pendingLimit), receiver_(receiver),
      sink_(std::move(sink))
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
    // Counted here, before the block is posted: the receiver's taken() comes after.
    connect(&assembler, &BlockAssembler::block, &assembler,
            [this](const QByteArray &b) { pending_ += b.size(); });
    connect(&assembler, &BlockAssembler::block, receiver_, sink_);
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
