#include "link/transport.h"

namespace tavenra::link {

void UdpTransport::setPeer(const std::optional<QHostAddress> &host, quint16 port)
{
    peer_ = host;
    peerPort_ = port;
}

void UdpTransport::write(const QByteArray &datagram)
{
    if (peer_)
        send(datagram, *peer_, peerPort_);
}

void UdpTransport::received(const QByteArray &datagram, const QHostAddress &sender)
{
    // Only the central unit we talk to may drive the console.
    if (peer_ && sender.isEqual(*peer_, QHostAddress::ConvertV4MappedToIPv4))
        emit blockReceived(datagram);
}

}  // namespace tavenra::link
