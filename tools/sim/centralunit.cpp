#include "centralunit.h"

#include "hex.h"

namespace {

quint8 u(const QByteArray &b, int i) { return quint8(b.at(i)); }

QString frameName(quint8 command, quint8 operand)
{
    switch (command) {
    case 0x07:
        return operand == 0x00 ? QStringLiteral("connect probe")
                               : QStringLiteral("quit: release units");
    case 0x31:
        return QStringLiteral("quit: stop session");
    case 0x0A:
        return QStringLiteral("speech mode read");
    case 0x0B:
        return QStringLiteral("speech mode set");
    case 0x25:
        return QStringLiteral("camera pass-through");
    default:
        return QStringLiteral("command %1").arg(command, 2, 16, QLatin1Char('0')).toUpper();
    }
}

}  // namespace

CentralUnit::CentralUnit(Options options, QObject *parent) : QObject(parent), options_(options)
{
    // A message cut short by the sender is reported once nothing more arrives.
    idle_.setSingleShot(true);
    idle_.setInterval(300);
    connect(&idle_, &QTimer::timeout, this, [this] { parse(true); });
}

void CentralUnit::receiveStream(const QByteArray &bytes)
{
    buffer_.append(bytes);
    parse(false);
    if (!buffer_.isEmpty())
        idle_.start();
}

void CentralUnit::receiveDatagram(const QByteArray &datagram)
{
    buffer_ = datagram;
    parse(true);
}

int CentralUnit::messageLength(const QByteArray &b) const
{
    const int n = int(b.size());
    switch (u(b, 0)) {
    case 0xFE: {
        if (n < 2)
            return 0;
        if (u(b, 1) == 0x01) {
            // Framed: the first position where the running checksum and an FF end byte meet.
            unsigned sum = 1;
            for (int k = 2; k + 1 < n; ++k) {
                if (k > 2 && u(b, k) == (sum & 0xFF) && u(b, k + 1) == 0xFF)
                    return k + 2;
                sum += u(b, k);
            }
            return n > 260 ? -1 : 0;
        }
        if (u(b, 1) == 0x00) {
            if (n < 3)
                return 0;
            if (u(b, 2) == 0x23)
                return n >= 4 ? 4 : 0;
            if (u(b, 2) == 0x24)
                return n >= 8 ? 8 : 0;
        }
        return -1;
    }
    case 0xB1:
        // B1 address command operands… C2 (C3 for reads).
        for (int k = 4; k < n; ++k) {
            if (u(b, k) == 0xC2 || u(b, k) == 0xC3)
                return k + 1;
        }
        return n > 16 ? -1 : 0;
    case 0xBE:
        for (int k = 5; k < n; ++k) {
            if (u(b, k) == 0x0D || u(b, k) == 0xFF)
                return k + 1;
        }
        return n > 16 ? -1 : 0;
    case 0xEE:
        return n >= 5 ? 5 : 0;
    default:
        return -1;
    }
}

void CentralUnit::parse(bool endOfInput)
{
    while (!buffer_.isEmpty()) {
        const int len = messageLength(buffer_);
        if (len > 0) {
            if (!unknown_.isEmpty()) {
                emit line(QStringLiteral("UNKNOWN %1").arg(hex(unknown_)));
                unknown_.clear();
            }
            const QByteArray message = buffer_.left(len);
            buffer_.remove(0, len);
            handle(message);
            continue;
        }
        if (len == 0 && !endOfInput)
            break;
        unknown_.append(buffer_.at(0));
        buffer_.remove(0, 1);
    }
    if (endOfInput && !unknown_.isEmpty()) {
        emit line(QStringLiteral("UNKNOWN %1").arg(hex(unknown_)));
        unknown_.clear();
    }
}

void CentralUnit::handle(const QByteArray &m)
{
    switch (u(m, 0)) {
    case 0xFE:
        if (u(m, 1) == 0x01)
            handleFrame(m);
        else
            handleNetwork(m);
        break;
    case 0xB1:
        handleDirect(m);
        break;
    case 0xBE:
        emit line(QStringLiteral("VIDEO %1").arg(hex(m)));
        break;
    case 0xEE:
        emit line(QStringLiteral("IDENTITY %1 | unit %2 identity %3")
                      .arg(hex(m))
                      .arg(u(m, 1))
                      .arg(u(m, 2)));
        break;
    default:
        emit line(QStringLiteral("UNKNOWN %1").arg(hex(m)));
    }
}

void CentralUnit::handleFrame(const QByteArray &frame)
{
    const QByteArray payload = frame.mid(2, frame.size() - 4);
    const quint8 command = payload.size() > 1 ? u(payload, 1) : 0;
    const quint8 operand = payload.size() > 2 ? u(payload, 2) : 0;
    emit line(QStringLiteral("FRAME %1 | %2 | %3")
                  .arg(hex(payload), frameName(command, operand), hex(frame)));
    if (command == 0x07 && operand == 0x00) {
        QByteArray r("\xFE\x18\x01\x07", 4);
        r.append(char(options_.version[0]));
        r.append(char(options_.version[1]));
        r.append(char(options_.version[2]));
        r.append(char(0xFF));
        send(r);
    }
}

void CentralUnit::handleDirect(const QByteArray &m)
{
    emit line(QStringLiteral("DIRECT %1 | unit %2 command %3")
                  .arg(hex(m))
                  .arg(u(m, 1))
                  .arg(u(m, 2), 2, 16, QLatin1Char('0')));
}

void CentralUnit::handleNetwork(const QByteArray &m)
{
    emit line(QStringLiteral("NET %1").arg(hex(m)));
}

void CentralUnit::send(const QByteArray &bytes)
{
    if (options_.silent)
        return;
    emit line(QStringLiteral("TX %1").arg(hex(bytes)));
    emit reply(bytes);
}
