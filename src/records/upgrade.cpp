#include "records/upgrade.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tavenra::records {

namespace {

// What version 2 adds. The rules are those in force at the vote's start (numbered as in
// Sys.ini's [Rules]); outcome is records::Outcome, not_counted_why records::LeftOut.
const char *const version2[] = {
    "alter table votes add column rule_decide integer",
    "alter table votes add column rule_quorum integer",
    "alter table votes add column rule_quorum_units integer",
    "alter table votes add column rule_quorum_percent integer",
    "alter table votes add column rule_majority integer",
    "alter table votes add column rule_base integer",
    "alter table votes add column rule_signed_in_only integer",
    "alter table votes add column outcome integer",
    "alter table votes add column decision text",
    "alter table votes add column not_counted integer",
    "alter table votes add column not_counted_why integer",
};

}  // namespace

QSqlError upgradeTables(QSqlDatabase &db, int from)
{
    QSqlQuery q(db);
    if (from < 2) {
        for (const char *statement : version2) {
            if (!q.exec(QLatin1String(statement)))
                return q.lastError();
        }
    }
    return {};
}

}  // namespace tavenra::records
