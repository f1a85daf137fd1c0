#pragma once

#include <QHostAddress>
#include <QTcpServer>

namespace tavenra::test {

// A port nobody listens on now, on loopback.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

}  // namespace tavenra::test
