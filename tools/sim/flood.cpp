#include "flood.h"

#include <QFile>
#include <QStringList>

namespace tavenra::sim {

namespace {

// Well below the default receive buffer (about 208 KiB on Linux), counted the way the
// kernel counts a queued datagram (its buffer, not just its bytes).
constexpr qint64 QueueLimit = 64 * 1024;
constexpr int BatchSize = 32;

}  // namespace

Flood::Flood(int total, quint32 seed, Send send, QObject *parent)
    : QObject(parent), total_(total), send_(std::move(send)), dice_(seed)
{
    lastStatus_.fill(-1);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Flood::batch);
}

void Flood::start(quint16 receiverPort)
{
    if (timer_.isActive() || sent_ > 0)
        return;
    port_ = receiverPort;
    emit line(QStringLiteral("FLOOD start %1 blocks to port %2").arg(total_).arg(port_));
    timer_.start(0);
}

QByteArray Flood::block(int n)
{
    const auto byte = [this](quint32 bound) { return char(dice_.bounded(bound)); };
    QByteArray b;
    switch (n % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: {
        // Status report: 00 closed, 01 open, 02 and 03 the same with the speaker's light.
        const quint8 address = quint8(dice_.bounded(256));
        const quint8 status = quint8(dice_.bounded(4));
        b = QByteArray("\xFD\xEF", 2);
        b.append(char(address));
        b.append(char(status));
        lastStatus_[address] = status;
        ++statusReports_;
        break;
    }
    case 5:  // a key
        b = QByteArray(1, char(0xB2));
        b.append(byte(256));
        b.append(char(0x0A));
        b.append(char(1 + dice_.bounded(3)));
        break;
    case 6:  // a check reply
        b = QByteArray(1, char(0xB2));
        b.append(byte(256));
        b.append(char(0x0E));
        b.append(char(0x00));
        b.append(char(0xC0));
        break;
    case 7:  // the matrix status
        b = QByteArray("\xBE\x03\x02", 3);
        for (int i = 0; i < 5; ++i)
            b.append(byte(4));
        break;
    case 8:  // the network address
        b = QByteArray("\xFE\x00\x23\x01", 4);
        for (int i = 0; i < 4; ++i)
            b.append(byte(256));
        break;
    default: {
        // Stray bytes of any length up to 40, never starting like a status report.
        const int length = 1 + int(dice_.bounded(40));
        for (int i = 0; i < length; ++i)
            b.append(byte(256));
        if (quint8(b.at(0)) == 0xFD)
            b[0] = char(0x00);
        break;
    }
    }
    return b;
}

qint64 Flood::receiverQueue() const
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = table.readAll();
    const QByteArray wanted = ':' + QByteArray::number(port_, 16).toUpper().rightJustified(4, '0');
    qint64 queued = -1;
    for (const QByteArray &row : all.split('\n')) {
        const QList<QByteArray> f = row.simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue ...
        if (f.size() < 5 || !f[1].endsWith(wanted))
            continue;
        // The receiver is bound to every address; the simulator's own socket on its loopback
        // address may share the port number.
        if (!f[1].startsWith("00000000"))
            continue;
        bool ok = false;
        const qint64 rx = f[4].mid(f[4].indexOf(':') + 1).toLongLong(&ok, 16);
        if (ok)
            queued = qMax(queued, rx);
    }
    return queued;
}

void Flood::batch()
{
    const qint64 queued = receiverQueue();
    if (queued >= QueueLimit) {
        timer_.start(0);
        return;
    }
    for (int i = 0; i < BatchSize && sent_ < total_; ++i)
        send_(block(sent_++));
    if (sent_ >= total_) {
        finish();
        return;
    }
    // Unknown queue: one batch per millisecond.
    timer_.start(queued < 0 ? 1 : 0);
}

void Flood::finish()
{
    timer_.stop();
    QStringList states;
    for (int a = 0; a < 256; ++a) {
        if (lastStatus_[size_t(a)] >= 0)
            states << QStringLiteral("%1:%2").arg(a).arg(lastStatus_[size_t(a)]);
    }
    emit line(
        QStringLiteral("FLOOD sent %1 blocks, %2 status reports").arg(sent_).arg(statusReports_));
    emit line(QStringLiteral("FLOOD last %1").arg(states.join(QLatin1Char(' '))));
    emit finished();
}

}  // namespace tavenra::sim
