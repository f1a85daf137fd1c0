#include "link/networkconnect.h"

#include "base/error.h"
#include "link/address.h"
#include "link/messages.h"

namespace tavenra::link {

NetworkConnect::NetworkConnect(const LanguageState &language, settings::SysIni &sysIni, Link &link,
                               TimeSource &time)
    : language_(language), sysIni_(sysIni), link_(link), time_(time)
{
}

void NetworkConnect::queryAddress() { link_.sendRaw(QByteArray::fromHex("FE002301")); }

void NetworkConnect::connectNetwork(const QString &ip, const QString &port)
{
    // A port or an address that cannot work must not leave the console on a link where
    // every send fails.
    const quint16 portNumber = parsePort(port, language_);
    const std::optional<QHostAddress> address = ipv4Address(ip);
    if (!address)
        throw Error(addressErrorText(language_));

    // Stored as the address it is: "192.168.1.010" is kept as 192.168.1.10, so nothing that
    // reads it later can take the leading zero for an octal number.
    const QString normalised = ipv4Text(*address);
    sysIni_.setCostIP(normalised);
    sysIni_.setCostPort(port);
    link_.setRemote(normalised, port);
    // A port taken by another program leaves the serial link in use: switching first would
    // send every later command into a socket that was never opened.
    link_.udp().bind(portNumber);
    link_.setNetMode(1);
    time_.delay(100);
    link_.sendFrame(msg::connectProbe());
}

bool NetworkConnect::setDeviceAddress(const QString &ip)
{
    const std::optional<QHostAddress> address = ipv4Address(ip, true);
    if (!address)
        return false;
    const quint32 v = address->toIPv4Address();
    QByteArray message = QByteArray::fromHex("FE002401");
    for (int shift = 24; shift >= 0; shift -= 8)
        message.append(char((v >> shift) & 0xFF));
    link_.sendRaw(message);
    return true;
}

void NetworkConnect::useSerial() { link_.setNetMode(0); }

QString NetworkConnect::addressText(const LanguageState &language, quint8 a, quint8 b, quint8 c,
                                    quint8 d)
{
    return language.text("本机IP地址  ", "Dev IP  ") +
           QStringLiteral("%1.%2.%3.%4").arg(a).arg(b).arg(c).arg(d);
}

QString NetworkConnect::addressErrorText(const LanguageState &language)
{
    return language.text("IP地址格式不符", "IP address Error");
}

}  // namespace tavenra::link
