#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace tavenra::records {

// Records files written by earlier consoles stay readable and writable: each later version
// only adds columns, which older rows leave empty (null: not recorded then).
//
// Version 2: a vote's rules, its decision line and outcome, and the answers it left out of
// its tallies with the reason.
// Version 3: the chain of each meeting's events and the seals (records/chain.h). The rows of
// an earlier file are chained in their order, and its meetings marked as chained late.

// Adds to tables of version `from` what the later versions keep, inside the caller's
// transaction (the store's schema step, which also sets the version). Returns the error of
// the statement that failed; an invalid error when all went through.
QSqlError upgradeTables(QSqlDatabase &db, int from);

}  // namespace tavenra::records
