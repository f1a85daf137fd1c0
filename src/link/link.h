#pragma once

#include "base/notifier.h"
#include "base/state.h"
#include "link/transport.h"

#include <QByteArray>
#include <QObject>

#include <optional>

namespace tavenra::link {

class Dispatcher;

// Sends framed and raw messages on the transport that NetMode selects, and hands every
// received block to the dispatcher. Owns the link's state: whether a central unit answered,
// and which link is in use with its address (which it gives the UDP transport as its peer).
class Link : public QObject {
    Q_OBJECT
public:
    static constexpr int ReceiveBuffer = 2000;

    Link(const LanguageState &language, SerialTransport &serial, UdpTransport &udp,
         Dispatcher &dispatcher, Notifier &notifier, QObject *parent = nullptr);

    const LinkState &state() const { return state_; }

    // The first n bytes of buf inside the FE 01 … checksum FF envelope.
    // Throws tavenra::Error (nothing sent) when n is outside 1..249 or past the buffer.
    void sendFrame(const QByteArray &buf, int n);
    void sendFrame(const QByteArray &payload) { sendFrame(payload, int(payload.size())); }

    // The bytes unchanged, no echo.
    void sendRaw(const QByteArray &bytes);

    // After the quit sequence nothing more goes to the central unit: a command sequence still
    // waiting in a Delay when the console closes must not reopen what the quit closed.
    void shutDown() { shutDown_ = true; }
    // Whether a message sent now would be handed to a transport: the serial port is open, or
    // on the network link the socket is bound and the central unit's address usable. When
    // not, a send is dropped (or refused) and nothing reaches the central unit.
    bool canSend() const;

    // Start-up: no central unit found yet, the first connect reply still to come.
    void resetConnection();
    // A probe of the port search failed: DeviceConnected := 0.
    void probeFailed() { state_.DeviceConnected = 0; }
    // The central unit answered the connect probe: the first answer connects the console
    // (status panel 0 says so), a later one shows the unit's program version.
    void connectReply(quint8 p, quint8 q, quint8 r);

    // The network link's address, as the network dialog stores it.
    void setRemote(const QString &host, const QString &port);
    // 1 network link, anything else the serial link.
    void setNetMode(qint32 mode);

    // Receive paths; public so the transports' signals and tests reach the same code. A
    // datagram has passed the UDP transport's peer filter already.
    void receiveSerial(const QByteArray &block);
    void receiveDatagram(const QByteArray &datagram);

    SerialTransport &serial() { return serial_; }
    UdpTransport &udp() { return udp_; }

signals:
    // The whole frame as hex pairs, for status panel 1.
    void frameSent(const QString &hexText);
    // Text for status panel 0 (the link status).
    void linkStatus(const QString &text);

private:
    void route(const QByteArray &bytes);
    // The transport NetMode chooses: 1 the network, anything else the serial port.
    Transport &live();
    const Transport &live() const;

    const LanguageState &language_;
    LinkState state_;
    SerialTransport &serial_;
    UdpTransport &udp_;
    Dispatcher &dispatcher_;
    // What the receive path has to say never waits for the operator.
    NoticeNotifier notifier_;
    bool shutDown_ = false;
};

// The decimal UDP port in text, 1..65535; throws tavenra::Error otherwise.
quint16 parsePort(const QString &text, const LanguageState &language);
// The same reading without the message: none when the text is no port.
std::optional<quint16> portNumber(const QString &text);

}  // namespace tavenra::link
