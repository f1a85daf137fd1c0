#pragma once

#include <QString>
#include <QtGlobal>

namespace tavenra {

// An English count with its noun in the right number: "1 error", "2 errors", "0 errors".
inline QString counted(qint64 n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

}  // namespace tavenra
