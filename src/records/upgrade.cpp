#include "records/upgrade.h"

#include "records/chain.h"

#include <QSqlError>
#include <QSqlQuery>

#include <vector>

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

// What version 3 adds: each event's link in its meeting's chain, the meetings chained only
// when an earlier console's file was upgraded, and the seals (records/chain.h).
const char *const version3[] = {
    "alter table events add column hash blob",
    "alter table meetings add column chained_late integer",  // 1: chained at an upgrade
    "create table seals ("
    " id integer primary key,"
    " meeting integer not null references meetings (id),"
    " kind integer not null,"  // records::SealKind
    " at integer not null,"
    " last_event integer,"  // null: the meeting has no event
    " events integer not null,"
    " head blob not null,"
    " manifest blob not null,"
    " key_id blob not null,"
    " signature blob not null)",
    "create index seals_by_meeting on seals (meeting)",
};

// The rows of an earlier console's file, chained in their order: each meeting's events by
// id, from the meeting's start, which now says that it was chained late.
QSqlError chainEarlierRows(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("update meetings set chained_late = 1")))
        return q.lastError();
    std::vector<qint64> meetings;
    if (!q.exec(QStringLiteral("select distinct meeting from events order by meeting")))
        return q.lastError();
    while (q.next())
        meetings.push_back(q.value(0).toLongLong());
    q.finish();
    QSqlQuery events(db);
    events.setForwardOnly(true);
    events.prepare(QStringLiteral("select %1 from events where meeting = ? order by id")
                       .arg(QLatin1String(eventColumns)));
    QSqlQuery update(db);
    update.prepare(QStringLiteral("update events set hash = ? where id = ?"));
    QVariantList values;
    for (const qint64 meeting : meetings) {
        QByteArray head;
        if (const QSqlError error = readChainStart(db, meeting, &head); error.isValid())
            return error;
        // A meeting's links are worked out before any is written: no row changes under the
        // query that reads them.
        std::vector<std::pair<qint64, QByteArray>> links;
        events.addBindValue(meeting);
        if (!events.exec())
            return events.lastError();
        while (events.next()) {
            values.clear();
            for (int i = 1; i < 12; ++i)
                values << events.value(i);
            const qint64 id = events.value(0).toLongLong();
            head = eventHash(head, id, values);
            links.emplace_back(id, head);
        }
        events.finish();
        for (const auto &[id, hash] : links) {
            update.addBindValue(hash);
            update.addBindValue(id);
            if (!update.exec())
                return update.lastError();
        }
    }
    return {};
}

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
    if (from < 3) {
        for (const char *statement : version3) {
            if (!q.exec(QLatin1String(statement)))
                return q.lastError();
        }
        if (const QSqlError error = chainEarlierRows(db); error.isValid())
            return error;
    }
    return {};
}

}  // namespace tavenra::records
