#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::sim {

// Bytes as the decoded lines show them: "FE 01 18".
inline QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Callers have checked the length; the cut of the message guarantees it.
inline quint8 at(const QByteArray &bytes, int i) { return quint8(bytes.at(i)); }

}  // namespace tavenra::sim
