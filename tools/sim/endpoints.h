#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUdpSocket>

class QSocketNotifier;

namespace tavenra::sim {

// The central unit's serial side: a pseudo-terminal whose slave the console opens as its
// serial port.
class PtyEndpoint : public QObject {
    Q_OBJECT
public:
    explicit PtyEndpoint(QObject *parent = nullptr);
    ~PtyEndpoint() override;
    bool open(QString *error);
    QString devicePath() const { return path_; }
    // Replies go out at least GapMs apart, so the console's reader (which ends a block after
    // 100 ms of silence) sees each as a block of its own, as with the real unit, even when
    // the reader's thread waits for a core a little. Less than the 150 ms between the asks
    // of a check: otherwise every answer waits a little longer than the one before, and the
    // last ones of a full check come after it has ended.
    static constexpr int GapMs = 140;
    void write(const QByteArray &bytes);
    // Close the master: to the console this is a pulled adapter.
    void hangUp();

signals:
    void received(const QByteArray &bytes);

private:
    void onReadable();
    void writeNow(const QByteArray &bytes);
    void drain();

    QList<QByteArray> queue_;
    QTimer pacer_;
    QElapsedTimer sinceLast_;
    int master_ = -1;
    int slaveKeep_ = -1;
    QString path_;
    QSocketNotifier *notifier_ = nullptr;
};

// The central unit's network side: a UDP socket on a loopback address of its own.
class UdpEndpoint : public QObject {
    Q_OBJECT
public:
    explicit UdpEndpoint(QObject *parent = nullptr);
    bool open(const QHostAddress &host, quint16 port, QString *error);
    void write(const QByteArray &bytes);  // to whoever sent last
    quint16 peerPort() const { return peerPort_; }

signals:
    void received(const QByteArray &datagram);

private:
    QUdpSocket socket_;
    QHostAddress peer_;
    quint16 peerPort_ = 0;
};

}  // namespace tavenra::sim
