#pragma once

#include <QByteArray>
#include <QString>

namespace tavenra {

// What reading a small file the operator names gave: its bytes, or why there are none.
struct SmallFile {
    enum Outcome { Read, Missing, NotRegular, TooLarge, Failed };

    Outcome outcome = Failed;
    QByteArray bytes;  // the whole file when Read
    QString error;     // the system's words when Missing or Failed
};

// Reads the whole file at path when it is a regular file of at most maxBytes. Opened without
// waiting, so a pipe or a device put in its place never blocks the console.
SmallFile readSmallFile(const QString &path, qint64 maxBytes);

}  // namespace tavenra
