#pragma once

#include <QString>
#include <QStringList>

namespace tavenra::test {

// The rows of a query on a records file, read through a connection of the test's own (as
// another program would see the file: only what has been committed), each row's fields
// joined by '|' (null as "-"). A failed query gives one row "ERROR: ...".
QStringList recordRows(const QString &file, const QString &sql);

// A records file as consoles of the first version wrote it (schema_version 1, before votes
// kept their rules and decision): meeting 1 "Budget meeting", 09:00 to 09:05 on the virtual
// clock's first day, with a named vote "Budget" (Yes 2, No 1, Abstain 0, Not 1) from 09:02:30
// to 09:02:32, its start and end events and unit 3's answer. Returns false if it could not be
// written.
bool writeFirstVersionRecords(const QString &file);

}  // namespace tavenra::test
