#pragma once

#include <QSqlDatabase>
#include <QString>

namespace tavenra::records {

// Records files written by earlier consoles stay readable and writable: each later version
// only adds columns, which older rows leave empty (null: not recorded then).
//
// Version 2: a vote's rules, its decision line and outcome, and the answers it left out of
// its tallies with the reason.

// Adds to tables of version `from` what the later versions keep, inside the caller's
// transaction. False with *reason when a statement fails.
bool upgradeTables(QSqlDatabase &db, int from, QString *reason);

// A file of an earlier version brought up to Store::SchemaVersion in one transaction, every
// row kept. False with *reason leaves the file as it was.
bool upgradeRecordsFile(QSqlDatabase &db, int version, QString *reason);

}  // namespace tavenra::records
