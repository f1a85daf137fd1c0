/*
 * Opens a pseudo-terminal and plays the device on its master side with raw, non-blocking reads and
 * writes. If the set-up of the master fails, close() leaves both descriptors at -1, and read() and
 * write() then do nothing.
 */
#include "support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tavenra::test {

Pty::Pty()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        close();
        return;
    }
    path_ = QString::fromLocal8Bit(::ptsname(master_));
    // Held open so that the master does not start failing with EIO when the console closes its
    // end.
    slaveKeep_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    termios t;
    // Raw mode stops the terminal from echoing bytes or translating line ends, which would spoil
    // binary frames.
    if (slaveKeep_ >= 0 && ::tcgetattr(slaveKeep_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slaveKeep_, TCSANOW, &t);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() { close(); }

void Pty::write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (master_ >= 0 && done < bytes.size()) {
        // One call may take only part of the bytes; the next goes on from done.
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (errno != EAGAIN && errno != EINTR)
            return;
    }
}

QByteArray Pty::read(int minBytes, int ms)
{
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (master_ >= 0) {
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, int(n));
            continue;
        }
        // Checked only once nothing more is waiting, so the result can exceed minBytes, or fall
        // short of it after ms.
        if (out.size() >= minBytes || clock.elapsed() >= ms)
            break;
        // Lets a console living in this same process run and write its answer.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return out;
}

void Pty::close()
{
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
    if (master_ >= 0)
        ::close(master_);
    // Makes a second close() harmless, such as the destructor's.
    slaveKeep_ = master_ = -1;
}

}  // namespace tavenra::test
