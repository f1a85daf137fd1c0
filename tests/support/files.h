#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace tavenra::test {

// A file's bytes as another program would read them. A file that cannot be read gives
// "<unreadable>", so a missing file never compares equal to an empty one.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Lays a file down as a test's fixture; a short or failed write fails the calling test.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace tavenra::test
