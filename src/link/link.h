#pragma once

#include "app/notifier.h"
#include "app/state.h"
#include "link/transport.h"

#include <QByteArray>
#include <QObject>

namespace tavenra::link {

class Dispatcher;

// Sends framed and raw messages on the link that NetMode selects, and hands every received
// block to the dispatcher.
class Link : public QObject {
    Q_OBJECT
public:
    static constexpr int ReceiveBuffer = 2000;

    Link(SharedState &state, SerialTransport &serial, UdpTransport &udp, Dispatcher &dispatcher,
         Notifier &notifier, QObject *parent = nullptr);

    // SendComm: the first n bytes of buf inside the FE 01 … checksum FF envelope.
    // Throws tavenra::Error (nothing sent) when n is outside 1..249 or past the buffer.
    void SendComm(const QByteArray &buf, int n);
    void sendFrame(const QByteArray &payload) { SendComm(payload, int(payload.size())); }

    // LinkSendRaw: the bytes unchanged, no echo.
    void LinkSendRaw(const QByteArray &buf, int count);
    void sendRaw(const QByteArray &bytes) { LinkSendRaw(bytes, int(bytes.size())); }

    // After the quit sequence nothing more goes to the central unit: a command sequence still
    // waiting in a Delay when the console closes must not reopen what the quit closed.
    void shutDown() { shutDown_ = true; }
    bool isShutDown() const { return shutDown_; }

    // Receive paths; public so the transports' signals and tests reach the same code.
    void CommImcsReceiveData(const QByteArray &block);
    void UDPSvrUDPRead(const QByteArray &datagram, const QHostAddress &sender);

    SerialTransport &serial() { return serial_; }
    UdpTransport &udp() { return udp_; }

signals:
    // The whole frame as hex pairs, for status panel 1.
    void frameSent(const QString &hexText);

private:
    void route(const QByteArray &bytes);

    SharedState &state_;
    SerialTransport &serial_;
    UdpTransport &udp_;
    Dispatcher &dispatcher_;
    Notifier &notifier_;
    bool shutDown_ = false;
};

// The decimal UDP port in text, 1..65535; throws tavenra::Error otherwise.
quint16 parsePort(const QString &text, const SharedState &state);

}  // namespace tavenra::link
