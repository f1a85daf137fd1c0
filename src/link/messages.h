#pragma once

#include <QByteArray>

namespace tavenra::link::msg {

// The central unit's framed commands used by the link itself (payloads, before the envelope).
inline QByteArray connectProbe() { return QByteArray("\x18\x07\x00", 3); }
inline QByteArray quitStop() { return QByteArray("\x18\x31\x00", 3); }
inline QByteArray quitRelease() { return QByteArray("\x18\x07\x01", 3); }

// A direct command to one unit (or FF for all): B1 aa cc operands… end, where end is C2, or
// C3 for the two reads.
constexpr char DirectEnd = char(0xC2);
constexpr char ReadEnd = char(0xC3);
inline QByteArray direct(quint8 address, quint8 command, QByteArray operands, char end = DirectEnd)
{
    QByteArray m;
    m.reserve(operands.size() + 4);
    m.append(char(0xB1));
    m.append(char(address));
    m.append(char(command));
    m.append(operands);
    m.append(end);
    return m;
}
inline QByteArray direct(quint8 address, quint8 command, quint8 operand, char end = DirectEnd)
{
    return direct(address, command, QByteArray(1, char(operand)), end);
}

// Leading bytes of the block families the central unit sends.
constexpr quint8 StatusReport = 0xFD;
constexpr quint8 UnitEvent = 0xB2;
constexpr quint8 Reply = 0xFE;
constexpr quint8 VideoReply = 0xBE;

}  // namespace tavenra::link::msg
