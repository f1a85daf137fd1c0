#pragma once

#include <QtGlobal>

namespace tavenra::miccolours {

// The colours of a microphone by its state, as 0xRRGGBB: the panel's buttons, the seats of
// the seat plan and its printed page draw a unit alike, so an open microphone is the same
// green wherever the operator looks.
constexpr quint32 Panel = 0x99B4D1;  // the panel, and a closed microphone
constexpr quint32 ClosedBorder = 0x6F8FB5;
constexpr quint32 ClosedText = 0x10243E;
constexpr quint32 Open = 0x3FA34D;
constexpr quint32 OpenBorder = 0x1E6B2A;
constexpr quint32 OpenText = 0xFFFFFF;
constexpr quint32 Warning = 0xF2A516;  // near the speech's limit
constexpr quint32 WarningBorder = 0x9A6100;
constexpr quint32 WarningText = 0x2B1B00;
constexpr quint32 Over = 0xD83A34;  // at the limit
constexpr quint32 OverBorder = 0x8A1510;
constexpr quint32 OverText = 0xFFFFFF;

}  // namespace tavenra::miccolours
