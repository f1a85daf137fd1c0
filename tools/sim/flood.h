#pragma once

#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

#include <array>
#include <functional>

namespace tavenra::sim {

// A flood of mixed blocks for load tests: status reports FD EF aa ss among keys, check
// replies, speech mode answers, matrix status, network addresses and stray bytes, sent as one
// datagram each as fast as the receiver takes them.
//
// The pace follows the receiver: before each batch the flood looks at how many bytes wait
// in the receiving socket's queue (Linux /proc/net/udp) and sends only while that stays
// well below a socket buffer, so loopback never has to drop a datagram and the receiver
// can be held to every one of them. Where the queue cannot be read, batches go out every
// millisecond.
class Flood : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const QByteArray &)>;

    Flood(int total, quint32 seed, Send send, QObject *parent = nullptr);

    // Starts sending to a receiver on this local UDP port (the port it sends from).
    void start(quint16 receiverPort);
    bool running() const { return timer_.isActive(); }

    // The n-th block of the flood; the same seed gives the same blocks.
    QByteArray block(int n);

signals:
    void line(const QString &text);
    void finished();

private:
    void batch();
    // Bytes queued for the receiver's socket, or -1 when that cannot be known.
    qint64 receiverQueue() const;
    void finish();

    int total_;
    int sent_ = 0;
    int statusReports_ = 0;
    quint16 port_ = 0;
    Send send_;
    QRandomGenerator dice_;
    QTimer timer_;
    std::array<int, 256> lastStatus_;  // -1: no report for the address
};

}  // namespace tavenra::sim
