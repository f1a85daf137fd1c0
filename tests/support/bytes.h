#pragma once

#include <QByteArray>

namespace tavenra::test {

// Bytes as the tests write them, in hexadecimal: bytes("0E18") is two bytes.
inline QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }

}  // namespace tavenra::test
