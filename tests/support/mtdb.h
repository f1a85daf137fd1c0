#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tavenra::test {

// Creates dir/mt.mdb as the build delivers it (the schema run through the sqlite3 tool).
bool createDeliveredDatabase(const QString &dir);
// The same, copied from one made once per test process.
bool copyDeliveredDatabase(const QString &dir);
// Runs statements on dir/mt.mdb through the sqlite3 tool, apart from the console's own
// connection; returns the tool's output (rows as a|b|c lines), or "ERROR: ..." on failure.
QString sqlite(const QString &dir, const QString &statements);
// The same on any database file (a records file changed by hand, say).
QString sqliteFile(const QString &file, const QString &statements);

}  // namespace tavenra::test
