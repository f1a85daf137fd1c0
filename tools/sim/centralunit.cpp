/*
 * Turns the console's bytes into whole messages and prints, answers or hands on each one. Stream
 * and datagram input share one buffer, which the parser cuts from the front by message length,
 * choosing the handler by the first byte. The units, voting and camera parts are given this object
 * as their outlet, so what they print and send through it takes the same two functions as the
 * unit's own output. The silent option therefore acts in a single place.
 */
#include "centralunit.h"

#include "hex.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QStringList>

#include <algorithm>

namespace tavenra::sim {

namespace {

QString frameName(quint8 command, quint8 operand)
{
    // Only the text of the log line depends on this table; which frames get an answer is decided
    // separately in handleFrame.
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
    case 0xEB:
        return QStringLiteral("start position setting, microphone %1").arg(operand);
    case 0xEC:
        return QStringLiteral("stop position setting, microphone %1").arg(operand);
    case 0x0F:
        return QStringLiteral("linkage %1")
            .arg(operand ? QStringLiteral("on") : QStringLiteral("off"));
    default:
        // The whole text is upper-cased, not just the digits: command 0x4a gives "COMMAND 4A".
        return QStringLiteral("command %1").arg(command, 2, 16, QLatin1Char('0')).toUpper();
    }
}

bool parseVersion(const QString &text, quint8 out[3])
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    // Parts are stored as they are read, so out is complete only when true is returned: "1.0.300"
    // fills in 1 and 0 before 300 is refused.
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint v = parts[i].toUInt(&ok);
        if (!ok || v > 255)
            return false;
        out[i] = quint8(v);
    }
    return true;
}

}  // namespace

// units_ must stay declared before voting_ and camera_ in the header, since members are built in
// that order and voting_ takes a reference to units_. Renumbering is passed on to voting_ so that
// both keep using the same addresses.
CentralUnit::CentralUnit(QObject *parent)
    : QObject(parent), units_(*this), voting_(units_, *this), camera_(*this)
{
    // A message cut short by the sender is reported once nothing more arrives.
    idle_.setSingleShot(true);
    idle_.setInterval(300);
    connect(&idle_, &QTimer::timeout, this, [this] { parse(true); });
    units_.onRenumbered([this](const Units::Renumbering &moves) { voting_.renumber(moves); });
}

void CentralUnit::addOptions(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("version"),
                      QStringLiteral("Program version to report (default 1.0.12)."),
                      QStringLiteral("x.y.z"), QStringLiteral("1.0.12")});
    parser.addOption(
        {QStringLiteral("silent"), QStringLiteral("Print what arrives but never answer.")});
    Units::addOptions(parser);
    parser.addOption({QStringLiteral("address"),
                      QStringLiteral("Network address the unit reports (default: the --host of "
                                     "--udp, else 192.168.1.100)."),
                      QStringLiteral("a.b.c.d")});
}

bool CentralUnit::applyOptions(const QCommandLineParser &parser, const QString &networkHost,
                               QString *error)
{
    // Parsed into a local copy first, so a bad version leaves version_ as it was.
    quint8 version[3] = {};
    if (!parseVersion(parser.value(QStringLiteral("version")), version)) {
        *error = QStringLiteral("--version takes x.y.z with parts 0..255");
        return false;
    }
    std::copy(version, version + 3, version_);
    silent_ = parser.isSet(QStringLiteral("silent"));
    QString addressText = parser.value(QStringLiteral("address"));
    if (addressText.isEmpty())
        addressText = networkHost;
    // With neither an option nor a host, address_ keeps its built-in default.
    if (!addressText.isEmpty()) {
        bool ok = false;
        const quint32 v = QHostAddress(addressText).toIPv4Address(&ok);
        if (!ok) {
            *error = QStringLiteral("--address takes an IPv4 address");
            return false;
        }
        for (int i = 0; i < 4; ++i)
            address_[i] = quint8(v >> (24 - 8 * i));
    }
    return units_.applyOptions(parser, error);
}

void CentralUnit::receiveStream(const QByteArray &bytes)
{
    buffer_.append(bytes);
    parse(false);
    // Starting the timer again restarts it, so the 300 ms count from the latest piece and not from
    // the first.
    if (!buffer_.isEmpty())
        idle_.start();
}

void CentralUnit::receiveDatagram(const QByteArray &datagram)
{
    // A datagram is complete in itself, so it replaces the buffer, and parsing with endOfInput set
    // leaves nothing behind for the next one.
    buffer_ = datagram;
    parse(true);
}

int CentralUnit::messageLength(const QByteArray &b)
{
    // A positive result never exceeds n; parse relies on this when it cuts the message off the
    // buffer.
    const int n = int(b.size());
    switch (at(b, 0)) {
    case 0xFE: {
        if (n < 2)
            return 0;
        if (at(b, 1) == 0x01) {
            // Framed: the first position where the running checksum and an FF end byte meet.
            unsigned sum = 1;
            // Example: in FE 01 18 07 00 20 FF the sum starts at 01, grows to 19, 20 and 20 over
            // the payload, then meets the byte 20 followed by FF at k = 5, which gives length 7.
            // The test k > 2 asks for at least one payload byte.
            for (int k = 2; k + 1 < n; ++k) {
                if (k > 2 && at(b, k) == (sum & 0xFF) && at(b, k + 1) == 0xFF)
                    return k + 2;
                sum += at(b, k);
            }
            // Gives up on a start without an end, so that it cannot hold back the messages behind
            // it for as long as bytes keep coming.
            return n > 260 ? -1 : 0;
        }
        if (at(b, 1) == 0x00) {
            if (n < 3)
                return 0;
            if (at(b, 2) == 0x23)
                return n >= 4 ? 4 : 0;
            if (at(b, 2) == 0x24)
                return n >= 8 ? 8 : 0;
        }
        return -1;
    }
    case 0xB1: {
        // B1 address command operand(s) C2, or C3 for the reads.
        if (n < 4)
            return 0;
        // Command and first operand alone decide the length, which is why four bytes must be there
        // before it can be chosen.
        int len = 5;
        if (at(b, 2) == 0x0C && at(b, 3) == 0x01)
            len = 6;  // automatic numbering
        else if (at(b, 2) == 0x09 && at(b, 3) == 0x02)
            len = 9;  // result announcement with four counts
        if (n < len)
            return 0;
        // A wrong end byte rejects only this start; parse then tries again from the next byte.
        return (at(b, len - 1) == 0xC2 || at(b, len - 1) == 0xC3) ? len : -1;
    }
    case 0xBE: {
        if (n < 2)
            return 0;
        int len = 0;
        if (at(b, 1) == 0x01)
            len = 7;  // matrix switch
        else if (at(b, 1) == 0x02)
            len = 8;  // tracking store records
        else if (at(b, 1) == 0x03)
            len = 9;  // matrix mode settings
        else
            return -1;
        return n >= len ? len : 0;
    }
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
            // Stray bytes are reported as one line before the message that ends them.
            flushUnknown();
            const QByteArray message = buffer_.left(len);
            buffer_.remove(0, len);
            handle(message);
            continue;
        }
        if (len == 0 && !endOfInput)
            break;
        // Just one byte is given up per round, so a message beginning inside rejected bytes is
        // still found. With 55 EE 01 02 03 04, the 55 goes to unknown_ and the next round takes
        // the five bytes from EE. At the end of input an incomplete message is taken apart the
        // same way.
        unknown_.append(buffer_.at(0));
        buffer_.remove(0, 1);
    }
    if (endOfInput)
        flushUnknown();
}

void CentralUnit::flushUnknown()
{
    if (unknown_.isEmpty())
        return;
    print(QStringLiteral("UNKNOWN %1").arg(hex(unknown_)));
    unknown_.clear();
}

void CentralUnit::handle(const QByteArray &m)
{
    // messageLength has already checked type and length, so the handlers can read their fixed
    // positions without testing the size again.
    switch (at(m, 0)) {
    case 0xFE:
        if (at(m, 1) == 0x01)
            handleFrame(m);
        else
            handleNetwork(m);
        break;
    case 0xB1:
        handleDirect(m);
        break;
    case 0xBE:
        camera_.handleVideo(m);
        break;
    case 0xEE:
        print(QStringLiteral("IDENTITY %1 | unit %2 identity %3")
                  .arg(hex(m))
                  .arg(at(m, 1))
                  .arg(at(m, 2)));
        break;
    default:
        print(QStringLiteral("UNKNOWN %1").arg(hex(m)));
    }
}

void CentralUnit::handleFrame(const QByteArray &frame)
{
    // Drops FE 01 in front and checksum and FF behind. The shortest frame leaves one payload byte,
    // hence the size checks before command and operand are read.
    const QByteArray payload = frame.mid(2, frame.size() - 4);
    const quint8 command = payload.size() > 1 ? at(payload, 1) : 0;
    const quint8 operand = payload.size() > 2 ? at(payload, 2) : 0;
    print(QStringLiteral("FRAME %1 | %2 | %3")
              .arg(hex(payload), frameName(command, operand), hex(frame)));
    if (command == 0x07 && operand == 0x00) {
        // With version 1.0.12 the reply is FE 18 01 07 01 00 0C FF.
        QByteArray r("\xFE\x18\x01\x07", 4);
        r.append(char(version_[0]));
        r.append(char(version_[1]));
        r.append(char(version_[2]));
        r.append(char(0xFF));
        send(r);
    } else if (command == 0x0B && payload.size() >= 8) {
        // A set command with fewer than 8 payload bytes is printed but goes no further.
        units_.setSpeechMode(payload);
    } else if (command == 0x0A && operand == 0x00) {
        units_.readSpeechMode();
    } else if (command == 0x25) {
        camera_.handlePassThrough(payload);
    }
}

void CentralUnit::handleDirect(const QByteArray &m)
{
    // The concerns take disjoint commands; one neither takes is still printed, for the log.
    if (voting_.handleDirect(m) || units_.handleDirect(m))
        return;
    print(QStringLiteral("DIRECT %1 | %2")
              .arg(hex(m), QStringLiteral("unit %1 command %2")
                               .arg(at(m, 1))
                               .arg(at(m, 2), 2, 16, QLatin1Char('0'))));
}

void CentralUnit::handleNetwork(const QByteArray &m)
{
    if (at(m, 2) == 0x23) {
        print(QStringLiteral("NET %1 | address query").arg(hex(m)));
        // The length is given explicitly because the literal contains a zero byte, at which a
        // plain C string would end.
        QByteArray r("\xFE\x00\x23\x01", 4);
        for (quint8 b : address_)
            r.append(char(b));
        send(r);
    } else {
        // The new address stands in bytes 4 to 7 of the eight. It replaces the one set at start,
        // gets no reply, and is what the next address query reports.
        for (int i = 0; i < 4; ++i)
            address_[i] = at(m, 4 + i);
        print(QStringLiteral("NET %1 | new address %2.%3.%4.%5")
                  .arg(hex(m))
                  .arg(address_[0])
                  .arg(address_[1])
                  .arg(address_[2])
                  .arg(address_[3]));
    }
}

void CentralUnit::print(const QString &text) { emit line(text); }

void CentralUnit::send(const QByteArray &bytes)
{
    // Leaves before the TX line as well, so the log shows only replies that were really emitted.
    if (silent_)
        return;
    print(QStringLiteral("TX %1").arg(hex(bytes)));
    emit reply(bytes);
}

}  // namespace tavenra::sim
