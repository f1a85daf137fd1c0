#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

namespace tavenra::link {

// The most received blocks (serial blocks, datagrams) handed on in one turn of the event
// loop; the rest wait for the next turn. A central unit that floods the link would otherwise
// hold the window thread for as long as blocks keep coming, while timers, paced walks and
// repaints wait, and the records commit once for all of them.
constexpr int BlocksPerTurn = 32;

// The serial side of the link: a port opened by device name with the fixed settings,
// ordered writes, and received bytes handed on as blocks.
class SerialTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws tavenra::Error (naming the port) when the port cannot be opened.
    virtual void open(const QString &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString device() const = 0;
    // Software flow control off in both directions.
    virtual void disableSoftwareFlowControl() = 0;
    // Dropped without notice while the port is closed.
    virtual void write(const QByteArray &bytes) = 0;

signals:
    void blockReceived(const QByteArray &block);
    // The device went away under an open port (a pulled adapter).
    void portLost(const QString &device);
    // The port was closed before the device took the last bytes written (it did not take
    // them within the time given): they were discarded.
    void outputDiscarded(const QString &device);
};

// The network side: one socket bound to every local IPv4 address.
class UdpTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Throws tavenra::Error when the port cannot be bound.
    virtual void bind(quint16 port) = 0;
    virtual bool isBound() const = 0;
    virtual quint16 boundPort() const = 0;
    virtual void send(const QByteArray &datagram, const QHostAddress &host, quint16 port) = 0;

signals:
    void datagramReceived(const QByteArray &datagram, const QHostAddress &sender);
};

}  // namespace tavenra::link
