#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <optional>

namespace tavenra::link {

// The most received blocks (serial blocks, datagrams) handed on in one turn of the event
// loop; the rest wait for the next turn. A central unit that floods the link would otherwise
// hold the window thread for as long as blocks keep coming, while timers, paced walks and
// repaints wait, and the records commit once for all of them.
constexpr int BlocksPerTurn = 32;

// One way to the central unit: messages written to it, its replies handed on as received
// blocks. The serial port and the UDP socket are the two; Link holds both and NetMode
// chooses the one written to.
class Transport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether a message written now would leave for the central unit.
    virtual bool canSend() const = 0;
    // One message, in the order of the calls. Dropped without notice when it cannot go.
    virtual void write(const QByteArray &message) = 0;

signals:
    // A block as the central unit's replies are read: a serial block ended by silence, or
    // one datagram from the central unit's address.
    void blockReceived(const QByteArray &block);
    // The way went away under the console (a pulled adapter); where names it.
    void lost(const QString &where);
};

// The serial side: a port opened by device name with the fixed settings. The port search
// opens and closes it; Core turns software flow control off and shows discarded output.
class SerialTransport : public Transport {
    Q_OBJECT
public:
    using Transport::Transport;
    // Throws tavenra::Error (naming the port) when the port cannot be opened.
    virtual void open(const QString &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString device() const = 0;
    // Software flow control off in both directions.
    virtual void disableSoftwareFlowControl() = 0;
    bool canSend() const override { return isOpen(); }

signals:
    // The port was closed before the device took the last bytes written (it did not take
    // them within the time given): they were discarded.
    void outputDiscarded(const QString &device);
};

// The network side: one socket bound to every local IPv4 address, and the central unit's
// address. Writes go to that address; only datagrams from it are handed on, so no other
// sender can drive the console.
class UdpTransport : public Transport {
    Q_OBJECT
public:
    using Transport::Transport;
    // Throws tavenra::Error when the port cannot be bound.
    virtual void bind(quint16 port) = 0;
    virtual bool isBound() const = 0;
    virtual quint16 boundPort() const = 0;

    // The central unit: none while its address is not usable, port 0 while its port is not.
    void setPeer(const std::optional<QHostAddress> &host, quint16 port);
    const std::optional<QHostAddress> &peer() const { return peer_; }
    bool canSend() const override { return isBound() && peer_ && peerPort_ != 0; }
    // Sent to the central unit's address, bound or not (an unbound socket binds a port of
    // its own); dropped while the address is not usable.
    void write(const QByteArray &datagram) override;

protected:
    virtual void send(const QByteArray &datagram, const QHostAddress &host, quint16 port) = 0;
    // A datagram arrived: handed on when it came from the central unit's address.
    void received(const QByteArray &datagram, const QHostAddress &sender);

private:
    std::optional<QHostAddress> peer_;
    quint16 peerPort_ = 0;
};

}  // namespace tavenra::link
