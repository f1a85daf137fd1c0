#pragma once

#include <QByteArray>
#include <QString>

inline QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
