#pragma once

#include <QString>
#include <QStringList>

namespace tavenra::test {

// The rows of a query on a records file, read through a connection of the test's own (as
// another program would see the file: only what has been committed), each row's fields
// joined by '|' (null as "-"). A failed query gives one row "ERROR: ...".
QStringList recordRows(const QString &file, const QString &sql);

}  // namespace tavenra::test
