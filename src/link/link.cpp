#include "link/link.h"

#include "app/error.h"
#include "app/guard.h"
#include "link/dispatcher.h"
#include "link/frame.h"

namespace tavenra::link {

Link::Link(SharedState &state, SerialTransport &serial, UdpTransport &udp, Dispatcher &dispatcher,
           Notifier &notifier, QObject *parent)
    : QObject(parent), state_(state), serial_(serial), udp_(udp), dispatcher_(dispatcher),
      notifier_(notifier)
{
    connect(&serial_, &SerialTransport::blockReceived, this, &Link::CommImcsReceiveData);
    connect(&udp_, &UdpTransport::datagramReceived, this, &Link::UDPSvrUDPRead);
}

void Link::SendComm(const QByteArray &buf, int n)
{
    if (n < MinPayload || n > MaxPayload || n > buf.size())
        throw Error(state_
                        .text("命令长度错误：%1 字节（应为 1 到 249）",
                              "Command length error: %1 bytes (must be 1 to 249)")
                        .arg(n));
    const QByteArray frame = envelope(buf.left(n));
    route(frame);
    emit frameSent(hexPairs(frame));
}

void Link::LinkSendRaw(const QByteArray &buf, int count)
{
    if (count <= 0)
        return;
    route(buf.left(count));
}

void Link::route(const QByteArray &bytes)
{
    if (shutDown_)
        return;
    if (state_.NetMode != 1) {
        serial_.write(bytes);
        return;
    }
    const quint16 port = parsePort(state_.RemotePort, state_);
    const QHostAddress host(state_.RemoteHost.trimmed());
    if (host.protocol() != QAbstractSocket::IPv4Protocol)
        throw Error(state_.text("“%1”不是有效的IP地址", "'%1' is not a valid IP address")
                        .arg(state_.RemoteHost));
    udp_.send(bytes, host, port);
}

void Link::CommImcsReceiveData(const QByteArray &block)
{
    guarded(notifier_, [&] { dispatcher_.Rec_Pro(block.left(ReceiveBuffer)); });
}

void Link::UDPSvrUDPRead(const QByteArray &datagram, const QHostAddress &sender)
{
    if (state_.NetMode == 0)
        return;
    // Only the central unit we talk to may drive the console.
    const QHostAddress peer(state_.RemoteHost.trimmed());
    if (peer.isNull() || !sender.isEqual(peer, QHostAddress::ConvertV4MappedToIPv4))
        return;
    guardedSilently([&] { dispatcher_.Rec_Pro(datagram.left(ReceiveBuffer)); });
}

quint16 parsePort(const QString &text, const SharedState &state)
{
    bool ok = false;
    const QString t = text.trimmed();
    const uint port = t.toUInt(&ok, 10);
    if (!ok || port < 1 || port > 65535 || t.startsWith(QLatin1Char('+')))
        throw Error(state
                        .text("“%1”不是有效的端口号（1 到 65535）",
                              "'%1' is not a valid port number (1 to 65535)")
                        .arg(text));
    return quint16(port);
}

}  // namespace tavenra::link
