/*
 * Carries bytes between the simulator and the console, over a pseudo-terminal or a UDP socket.
 * Both announce input through a received signal and take replies through write. On the terminal
 * side replies pass through a queue that a one-shot timer empties with a minimum gap, while the
 * UDP side sends at once to the latest sender.
 */
#include "endpoints.h"

#include <QNetworkDatagram>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tavenra::sim {

PtyEndpoint::PtyEndpoint(QObject *parent) : QObject(parent)
{
    pacer_.setSingleShot(true);
    pacer_.setTimerType(Qt::PreciseTimer);
    connect(&pacer_, &QTimer::timeout, this, &PtyEndpoint::drain);
}

PtyEndpoint::~PtyEndpoint() { hangUp(); }

bool PtyEndpoint::open(QString *error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    path_ = QString::fromLocal8Bit(::ptsname(master_));
    // Holding the slave open ourselves keeps the master readable while the console closes
    // and reopens the port during its search; raw mode so nothing is echoed back.
    slaveKeep_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    // Failing to open the slave is tolerated; the port then works without the raw setting and the
    // held descriptor.
    if (slaveKeep_ >= 0) {
        termios t;
        if (::tcgetattr(slaveKeep_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slaveKeep_, TCSANOW, &t);
        }
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PtyEndpoint::onReadable);
    return true;
}

void PtyEndpoint::onReadable()
{
    char buffer[4096];
    // Takes up to 4096 bytes; if more are waiting, the notifier fires again.
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0)
        emit received(QByteArray(buffer, int(n)));
}

void PtyEndpoint::write(const QByteArray &bytes)
{
    queue_.append(bytes);
    // A running timer will call drain itself, so the new reply just waits its turn.
    if (!pacer_.isActive())
        drain();
}

void PtyEndpoint::drain()
{
    if (queue_.isEmpty())
        return;
    // The first reply finds no earlier one and goes out at once. One queued 50 ms after the last
    // waits another 90 ms.
    const qint64 waited = sinceLast_.isValid() ? sinceLast_.elapsed() : GapMs;
    if (waited < GapMs) {
        pacer_.start(int(GapMs - waited));
        return;
    }
    writeNow(queue_.takeFirst());
    sinceLast_.start();
    if (!queue_.isEmpty())
        pacer_.start(GapMs);
}

void PtyEndpoint::writeNow(const QByteArray &bytes)
{
    // After hangUp, replies still queued are dropped here.
    if (master_ < 0)
        return;
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // The master is non-blocking and may accept only part of a reply. A full buffer or an
    // interrupted call is retried; other errors abandon the rest.
    while (left > 0) {
        const ssize_t n = ::write(master_, p, size_t(left));
        if (n <= 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return;
        }
        p += n;
        left -= n;
    }
}

void PtyEndpoint::hangUp()
{
    // The notifier goes first, as it must not watch a closed descriptor. Resetting everything
    // afterwards lets the destructor call this again.
    if (notifier_) {
        notifier_->setEnabled(false);
        delete notifier_;
        notifier_ = nullptr;
    }
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
    if (master_ >= 0)
        ::close(master_);
    slaveKeep_ = master_ = -1;
}

UdpEndpoint::UdpEndpoint(QObject *parent) : QObject(parent)
{
    connect(&socket_, &QUdpSocket::readyRead, this, [this] {
        // Empties the socket completely, because readyRead is not repeated for datagrams left
        // unread.
        while (socket_.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket_.receiveDatagram();
            // The sender is stored before the signal, so a reply written from a directly connected
            // slot reaches it.
            peer_ = d.senderAddress();
            peerPort_ = quint16(d.senderPort());
            emit received(d.data());
        }
    });
}

bool UdpEndpoint::open(const QHostAddress &host, quint16 port, QString *error)
{
    if (!socket_.bind(host, port,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        *error = socket_.errorString();
        return false;
    }
    return true;
}

void UdpEndpoint::write(const QByteArray &bytes)
{
    // Until a first datagram has arrived there is no one to answer, and the bytes are discarded.
    if (peerPort_ != 0)
        socket_.writeDatagram(bytes, peer_, peerPort_);
}

}  // namespace tavenra::sim
