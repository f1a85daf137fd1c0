#pragma once

#include <QByteArray>

namespace tavenra::link::msg {

// The central unit's framed commands used by the link itself (payloads, before the envelope).
inline QByteArray connectProbe() { return QByteArray("\x18\x07\x00", 3); }
inline QByteArray quitStop() { return QByteArray("\x18\x31\x00", 3); }
inline QByteArray quitRelease() { return QByteArray("\x18\x07\x01", 3); }

// Leading bytes of the block families the central unit sends.
constexpr quint8 StatusReport = 0xFD;
constexpr quint8 UnitEvent = 0xB2;
constexpr quint8 Reply = 0xFE;
constexpr quint8 VideoReply = 0xBE;

}  // namespace tavenra::link::msg
