#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace tavenra {

// [Online] MicOL: "0", then ",address" for every present unit (state 1 or 2) in ascending
// order. The leading "0" is a placeholder, never an address.
QString micOLText(const std::array<quint8, 256> &unitState);

// The addresses a stored MicOL text restores, in order, each once (its first occurrence).
// Items that are not decimal numbers 0..255 are skipped; "0" alone (or nothing) restores
// none.
std::vector<quint8> micOLAddresses(const QString &text);

}  // namespace tavenra
