#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::link {

constexpr int MinPayload = 1;
constexpr int MaxPayload = 249;

// FE 01 payload checksum FF, the checksum being (1 + sum of the payload) mod 256.
// The caller checks the payload size; this only lays out the bytes.
QByteArray envelope(const QByteArray &payload);

// Every byte as two upper-case hex digits followed by a blank: "FE 01 18 07 00 20 FF ".
QString hexPairs(const QByteArray &bytes);

}  // namespace tavenra::link
