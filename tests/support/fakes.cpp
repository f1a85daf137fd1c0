/*
 * Opens and binds the fake transports, throwing Error where a test asked for failure.
 */
#include "support/fakes.h"

#include "base/error.h"

namespace tavenra::test {

void FakeSerialTransport::open(const QString &device)
{
    opened << device;
    // After a failed reopen the port is closed, though device() still names the old one.
    open_ = false;
    if (!openResult_ || device.isEmpty())
        throw Error(QStringLiteral("%1: cannot open").arg(device));
    device_ = device;
    open_ = true;
}

void FakeUdpTransport::bind(quint16 port)
{
    if (port_ != 0)
        return;
    if (!bindResult_)
        throw Error(QStringLiteral("UDP %1: address in use").arg(port));
    port_ = port;
}

}  // namespace tavenra::test
