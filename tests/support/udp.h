#pragma once

#include <QHostAddress>
#include <QUdpSocket>

namespace tavenra::test {

// A UDP port nobody holds at this moment, on any address.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    return probe.localPort();
}

}  // namespace tavenra::test
