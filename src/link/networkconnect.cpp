#include "link/networkconnect.h"

#include "base/error.h"
#include "link/messages.h"

#include <QStringList>

namespace tavenra::link {

namespace {

// The four address parts, each a decimal number 0..255; parts after the fourth are ignored
// when extra parts are allowed. False for anything else.
bool addressParts(const QString &text, bool allowExtra, QByteArray *bytes)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() < 4 || (!allowExtra && parts.size() != 4))
        return false;
    bytes->clear();
    for (int i = 0; i < 4; ++i) {
        const QString part = parts.at(i).trimmed();
        bool ok = !part.isEmpty() && part.size() <= 3;
        for (QChar c : part)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const int value = ok ? part.toInt() : -1;
        if (value < 0 || value > 255)
            return false;
        bytes->append(char(value));
    }
    return true;
}

}  // namespace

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
    QByteArray unused;
    if (!addressParts(ip, false, &unused))
        throw Error(addressErrorText(language_));

    sysIni_.setCostIP(ip);
    sysIni_.setCostPort(port);
    link_.setRemote(ip, port);
    // A port taken by another program leaves the serial link in use: switching first would
    // send every later command into a socket that was never opened.
    link_.udp().bind(portNumber);
    link_.setNetMode(1);
    time_.delay(100);
    link_.sendFrame(msg::connectProbe());
}

bool NetworkConnect::setDeviceAddress(const QString &ip)
{
    QByteArray address;
    if (!addressParts(ip, true, &address))
        return false;
    link_.sendRaw(QByteArray::fromHex("FE002401") + address);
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
