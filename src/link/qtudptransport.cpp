#include "link/qtudptransport.h"

#include "base/error.h"

#include <QNetworkDatagram>

namespace tavenra::link {

QtUdpTransport::QtUdpTransport(QObject *parent) : UdpTransport(parent)
{
    connect(&socket_, &QUdpSocket::readyRead, this, &QtUdpTransport::onReadyRead);
}

void QtUdpTransport::bind(quint16 port)
{
    if (isBound())
        return;
    // Address reuse lets a simulator on a loopback address of its own share the port number.
    if (!socket_.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::ReuseAddressHint)) {
        const QString reason = socket_.errorString();
        socket_.abort();
        throw Error(QStringLiteral("UDP %1: %2").arg(port).arg(reason));
    }
}

bool QtUdpTransport::isBound() const { return socket_.state() == QAbstractSocket::BoundState; }

quint16 QtUdpTransport::boundPort() const { return isBound() ? socket_.localPort() : 0; }

void QtUdpTransport::send(const QByteArray &datagram, const QHostAddress &host, quint16 port)
{
    socket_.writeDatagram(datagram, host, port);
}

void QtUdpTransport::onReadyRead()
{
    // The rest stay in the socket, whose notifier calls again at the next turn of the loop.
    for (int n = 0; n < BlocksPerTurn && socket_.hasPendingDatagrams(); ++n) {
        const QNetworkDatagram d = socket_.receiveDatagram();
        if (d.isValid())
            received(d.data(), d.senderAddress());
    }
}

}  // namespace tavenra::link
