#include "records/upgrade.h"

#include "records/store.h"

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

bool upgradeTables(QSqlDatabase &db, int from, QString *reason)
{
    QSqlQuery q(db);
    if (from < 2) {
        for (const char *statement : version2) {
            if (!q.exec(QLatin1String(statement))) {
                *reason = q.lastError().text();
                return false;
            }
        }
    }
    return true;
}

bool upgradeRecordsFile(QSqlDatabase &db, int version, QString *reason)
{
    if (!db.transaction()) {
        *reason = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    bool ok = upgradeTables(db, version, reason);
    if (ok) {
        q.prepare(QStringLiteral("update schema_version set version = ?"));
        q.addBindValue(Store::SchemaVersion);
        ok = q.exec();
        if (!ok)
            *reason = q.lastError().text();
    }
    if (ok && !db.commit()) {
        *reason = db.lastError().text();
        ok = false;
    }
    if (!ok)
        db.rollback();
    return ok;
}

}  // namespace tavenra::records
