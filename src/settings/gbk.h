#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::settings {

// The Chinese ANSI code page that Sys.ini has always been written in. Characters that GBK
// cannot hold are written as '?'; bytes that are not GBK read as U+FFFD.
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

}  // namespace tavenra::settings
