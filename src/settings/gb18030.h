#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra::settings {

// The Chinese code page of Sys.ini. Earlier consoles wrote GBK; GB18030 reads every GBK text
// as the same characters (the lone byte 0x80, the euro sign of the Windows code page,
// included) and holds every Unicode character, so nothing typed turns into '?' and no
// four-byte character read from the file is lost. Bytes that are not GB18030 read as U+FFFD.
QByteArray toGb18030(const QString &text);
QString fromGb18030(const QByteArray &bytes);

}  // namespace tavenra::settings
