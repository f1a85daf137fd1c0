#include "link/link.h"

#include "base/error.h"
#include "base/guard.h"
#include "link/address.h"
#include "link/dispatcher.h"
#include "link/frame.h"

namespace tavenra::link {

Link::Link(const LanguageState &language, SerialTransport &serial, UdpTransport &udp,
           Dispatcher &dispatcher, Notifier &notifier, QObject *parent)
    : QObject(parent), language_(language), serial_(serial), udp_(udp), dispatcher_(dispatcher),
      notifier_(notifier)
{
    connect(&serial_, &Transport::blockReceived, this, &Link::receiveSerial);
    connect(&udp_, &Transport::blockReceived, this, &Link::receiveDatagram);
}

Transport &Link::live()
{
    if (state_.NetMode == 1)
        return udp_;
    return serial_;
}

const Transport &Link::live() const
{
    if (state_.NetMode == 1)
        return udp_;
    return serial_;
}

void Link::sendFrame(const QByteArray &buf, int n)
{
    // n may be less than the buffer's size; only the first n bytes are framed.
    if (n < MinPayload || n > MaxPayload || n > buf.size())
        throw Error(language_
                        .text("命令长度错误：%1 字节（应为 1 到 249）",
                              "Command length error: %1 bytes (must be 1 to 249)")
                        .arg(n));
    const QByteArray frame = envelope(buf.left(n));
    route(frame);
    // Reached only when route has not thrown, so a bad host or port gives no frameSent.
    emit frameSent(hexPairs(frame));
}

void Link::sendRaw(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    route(bytes);
}

void Link::route(const QByteArray &bytes)
{
    if (shutDown_)
        return;
    if (state_.NetMode == 1) {
        // An address that cannot be used is the operator's to correct: said, nothing sent.
        parsePort(state_.RemotePort, language_);
        if (!ipv4Address(state_.RemoteHost))
            throw Error(language_.text("“%1”不是有效的IP地址", "'%1' is not a valid IP address")
                            .arg(state_.RemoteHost));
    }
    live().write(bytes);
}

bool Link::canSend() const { return !shutDown_ && live().canSend(); }

void Link::resetConnection()
{
    state_.DeviceConnected = 0;
    // Makes the next connectReply count as the first one, which reports through linkStatus instead
    // of a notifier message.
    state_.FirstConnectPending = -1;
}

void Link::connectReply(quint8 p, quint8 q, quint8 r)
{
    if (state_.FirstConnectPending != 0) {
        state_.DeviceConnected = -1;
        state_.FirstConnectPending = 0;
        emit linkStatus(language_.text("软件与设备连接成功！", "Connect OK！"));
        return;
    }
    notifier_.information(language_.text("连接成功，硬件程序版本：", "Connect OK，Ver：") +
                          QStringLiteral("%1.%2.%3").arg(p).arg(q).arg(r));
}

void Link::setRemote(const QString &host, const QString &port)
{
    state_.RemoteHost = host;
    state_.RemotePort = port;
    udp_.setPeer(ipv4Address(host), portNumber(port).value_or(0));
}

void Link::setNetMode(qint32 mode) { state_.NetMode = mode; }

void Link::receiveSerial(const QByteArray &block)
{
    guarded(notifier_, [&] { dispatcher_.route(block.left(ReceiveBuffer)); });
}

void Link::receiveDatagram(const QByteArray &datagram)
{
    if (state_.NetMode == 0)
        return;
    guardedSilently([&] { dispatcher_.route(datagram.left(ReceiveBuffer)); });
}

std::optional<quint16> portNumber(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const uint port = t.toUInt(&ok, 10);
    if (!ok || port < 1 || port > 65535 || t.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return quint16(port);
}

quint16 parsePort(const QString &text, const LanguageState &language)
{
    const std::optional<quint16> port = portNumber(text);
    if (!port)
        throw Error(language
                        .text("“%1”不是有效的端口号（1 到 65535）",
                              "'%1' is not a valid port number (1 to 65535)")
                        .arg(text));
    return *port;
}

}  // namespace tavenra::link
