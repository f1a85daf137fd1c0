#include "centralunit.h"

#include "hex.h"

#include <QStringList>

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
    case 0xEB:
        return QStringLiteral("start position setting, microphone %1").arg(operand);
    case 0xEC:
        return QStringLiteral("stop position setting, microphone %1").arg(operand);
    case 0x0F:
        return QStringLiteral("linkage %1")
            .arg(operand ? QStringLiteral("on") : QStringLiteral("off"));
    default:
        return QStringLiteral("command %1").arg(command, 2, 16, QLatin1Char('0')).toUpper();
    }
}

QString modeName(quint8 mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("free");
    case 1:
        return QStringLiteral("first in first out");
    case 2:
        return QStringLiteral("limited");
    default:
        return QStringLiteral("mode %1").arg(mode);
    }
}

bool parseByte(const QString &text, int base, quint8 *out)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok, base);
    if (!ok || v > 255)
        return false;
    *out = quint8(v);
    return true;
}

}  // namespace

CentralUnit::CentralUnit(Options options, QObject *parent) : QObject(parent), options_(options)
{
    // A message cut short by the sender is reported once nothing more arrives.
    idle_.setSingleShot(true);
    idle_.setInterval(300);
    connect(&idle_, &QTimer::timeout, this, [this] { parse(true); });
    QString ignored;
    setUnits(defaultUnits(), &ignored);
}

bool CentralUnit::setUnits(const QString &units, QString *error)
{
    std::map<quint8, Unit> parsed;
    for (const QString &item : units.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        if (parts.size() < 2 || parts.size() > 3) {
            *error = QStringLiteral("unit item '%1': address:role[:status]").arg(item);
            return false;
        }
        const QStringList range = parts[0].split(QLatin1Char('-'));
        quint8 first = 0, last = 0, role = 0, status = 0;
        if (!parseByte(range.value(0), 10, &first) ||
            !parseByte(range.value(range.size() > 1 ? 1 : 0), 10, &last) || last < first ||
            range.size() > 2 || !parseByte(parts[1], 16, &role) ||
            (parts.size() == 3 && !parseByte(parts[2], 16, &status))) {
            *error = QStringLiteral("unit item '%1' is not valid").arg(item);
            return false;
        }
        for (int a = first; a <= last; ++a) {
            Unit unit;
            unit.role = role;
            unit.status = status;
            parsed[quint8(a)] = unit;
        }
    }
    units_ = std::move(parsed);
    return true;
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
    case 0xB1: {
        // B1 address command operand(s) C2, or C3 for the reads.
        if (n < 4)
            return 0;
        int len = 5;
        if (u(b, 2) == 0x0C && u(b, 3) == 0x01)
            len = 6;  // automatic numbering
        else if (u(b, 2) == 0x09 && u(b, 3) == 0x02)
            len = 9;  // result announcement with four counts
        if (n < len)
            return 0;
        return (u(b, len - 1) == 0xC2 || u(b, len - 1) == 0xC3) ? len : -1;
    }
    case 0xBE: {
        if (n < 2)
            return 0;
        int len = 0;
        if (u(b, 1) == 0x01)
            len = 7;  // matrix switch
        else if (u(b, 1) == 0x02)
            len = 8;  // tracking store records
        else if (u(b, 1) == 0x03)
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
        handleVideo(m);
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
    } else if (command == 0x0B && payload.size() >= 8) {
        speechModeSet(payload);
    } else if (command == 0x0A && operand == 0x00) {
        speechModeRead();
    } else if (command == 0x25) {
        handleCameraFrame(payload);
    }
}

void CentralUnit::handleDirect(const QByteArray &m)
{
    const quint8 address = u(m, 1);
    const quint8 command = u(m, 2);
    const quint8 operand = u(m, 3);
    if (handleVoting(m))
        return;
    QString what;
    switch (command) {
    case 0x0B:
        what = QStringLiteral("%1 microphone %2")
                   .arg(operand ? QStringLiteral("open") : QStringLiteral("close"))
                   .arg(address);
        break;
    case 0x10:
        what = QStringLiteral("all microphones off");
        break;
    case 0x0E:
        what = QStringLiteral("check unit %1").arg(address);
        break;
    case 0x0C:
        what = operand == 0x01 ? QStringLiteral("automatic numbering")
                               : QStringLiteral("start manual numbering");
        break;
    case 0x0D:
        what = QStringLiteral("download address %1").arg(operand);
        break;
    case 0x0F:
        what = QStringLiteral("stop numbering");
        break;
    default:
        what =
            QStringLiteral("unit %1 command %2").arg(address).arg(command, 2, 16, QLatin1Char('0'));
    }
    emit line(QStringLiteral("DIRECT %1 | %2").arg(hex(m), what));

    switch (command) {
    case 0x0B:
        if (operand)
            openMic(address);
        else
            closeMic(address);
        break;
    case 0x10:
        for (auto &[a, unit] : units_) {
            if (unit.micOpen) {
                unit.micOpen = false;
                reportMic(a, false);
            }
        }
        break;
    case 0x0E: {
        const auto it = units_.find(address);
        if (it != units_.end()) {
            QByteArray r;
            r.append(char(0xB2));
            r.append(char(address));
            r.append(char(0x0E));
            r.append(char(it->second.status));
            r.append(char(it->second.role));
            send(r);
        }
        break;
    }
    case 0x0C:
        if (operand == 0x01) {
            // Automatic numbering: the chain is renumbered 1..N in its order.
            std::map<quint8, Unit> renumbered;
            int next = 1;
            for (const auto &[a, unit] : units_) {
                Q_UNUSED(a);
                if (next > 255)
                    break;
                renumbered[quint8(next++)] = unit;
            }
            units_ = std::move(renumbered);
            emit line(QStringLiteral("NOTE units renumbered 1..%1").arg(units_.size()));
        }
        break;
    default:
        break;
    }
}

void CentralUnit::openMic(quint8 address)
{
    auto it = units_.find(address);
    if (it == units_.end())
        return;
    if (it->second.micOpen) {
        reportMic(address, true);
        return;
    }
    int openCount = 0;
    for (const auto &entry : units_)
        openCount += entry.second.micOpen ? 1 : 0;
    if (mode_ == 2 && openCount >= limitSpeakers_) {
        reportMic(address, false);  // refused: the limit is reached
        return;
    }
    if (mode_ == 1 && openCount >= fifoSpeakers_) {
        auto earliest = units_.end();
        for (auto e = units_.begin(); e != units_.end(); ++e) {
            if (e->second.micOpen &&
                (earliest == units_.end() || e->second.openedAt < earliest->second.openedAt))
                earliest = e;
        }
        if (earliest != units_.end()) {
            earliest->second.micOpen = false;
            reportMic(earliest->first, false);
        }
    }
    it->second.micOpen = true;
    it->second.openedAt = ++openCounter_;
    reportMic(address, true);
}

void CentralUnit::closeMic(quint8 address)
{
    auto it = units_.find(address);
    if (it == units_.end())
        return;
    it->second.micOpen = false;
    reportMic(address, false);
}

void CentralUnit::reportMic(quint8 address, bool open)
{
    QByteArray r("\xFD\xEF", 2);
    r.append(char(address));
    r.append(char(open ? 0x01 : 0x00));
    send(r);
}

void CentralUnit::speechModeSet(const QByteArray &p)
{
    mode_ = u(p, 2);
    chairmanTone_ = u(p, 3);
    silentMode_ = u(p, 4);
    chairmanPriority_ = u(p, 5);
    if (mode_ == 1)
        fifoSpeakers_ = u(p, 6);
    else if (mode_ == 2)
        limitSpeakers_ = u(p, 7);
    emit line(QStringLiteral("NOTE speech mode %1, speakers %2, tone %3, silent %4, priority %5")
                  .arg(modeName(mode_))
                  .arg(mode_ == 1   ? fifoSpeakers_
                       : mode_ == 2 ? limitSpeakers_
                                    : 0)
                  .arg(chairmanTone_)
                  .arg(silentMode_)
                  .arg(chairmanPriority_));
}

void CentralUnit::speechModeRead()
{
    QByteArray r("\xFE\x18\x01\x0A", 4);
    r.append(char(mode_));
    r.append(char(chairmanTone_));
    r.append(char(silentMode_));
    r.append(char(chairmanPriority_));
    r.append(char(fifoSpeakers_));
    r.append(char(limitSpeakers_));
    r.append(char(0xFF));
    send(r);
}

void CentralUnit::handleNetwork(const QByteArray &m)
{
    if (u(m, 2) == 0x23) {
        emit line(QStringLiteral("NET %1 | address query").arg(hex(m)));
        QByteArray r("\xFE\x00\x23\x01", 4);
        for (quint8 b : options_.address)
            r.append(char(b));
        send(r);
    } else {
        for (int i = 0; i < 4; ++i)
            options_.address[i] = u(m, 4 + i);
        emit line(QStringLiteral("NET %1 | new address %2.%3.%4.%5")
                      .arg(hex(m))
                      .arg(options_.address[0])
                      .arg(options_.address[1])
                      .arg(options_.address[2])
                      .arg(options_.address[3]));
    }
}

void CentralUnit::send(const QByteArray &bytes)
{
    if (options_.silent)
        return;
    emit line(QStringLiteral("TX %1").arg(hex(bytes)));
    emit reply(bytes);
}
