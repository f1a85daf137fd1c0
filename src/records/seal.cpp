/*
 * Gathers what a meeting's seal covers, stores the signed seal and finds meetings still without
 * one. readSealContent combines the chain head with the manifest of the meeting's rows, and
 * insertSeal signs and stores such content. Failures come back as a QSqlError; a
 * default-constructed one means success.
 */
#include "records/seal.h"

#include <QSqlQuery>
#include <QVariant>

namespace tavenra::records {

// The hash is that of the event with the highest id: with events 4, 6 and 9 the head counts 3 and
// takes the hash of 9. Without events max(id) is null, and the hash comes from the chain's start
// instead.
QSqlError readChainHead(QSqlDatabase &db, qint64 meeting, ChainHead *head)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*), max(id) from events where meeting = ?"));
    q.addBindValue(meeting);
    if (!q.exec() || !q.next())
        return q.lastError();
    head->events = q.value(0).toLongLong();
    head->lastEvent.reset();
    if (!q.value(1).isNull())
        head->lastEvent = q.value(1).toLongLong();
    q.finish();
    if (!head->lastEvent)
        return readChainStart(db, meeting, &head->hash);
    q.prepare(QStringLiteral("select hash from events where id = ?"));
    q.addBindValue(*head->lastEvent);
    if (!q.exec() || !q.next())
        return q.lastError();
    head->hash = q.value(0).toByteArray();
    return {};
}

QSqlError readSealContent(QSqlDatabase &db, qint64 meeting, SealKind kind, qint64 at,
                          SealContent *content)
{
    ChainHead head;
    if (const QSqlError error = readChainHead(db, meeting, &head); error.isValid())
        return error;
    std::vector<RowEntry> rows;
    if (const QSqlError error = meetingRows(db, meeting, &rows); error.isValid())
        return error;
    // Filled only after both reads succeeded, so an error leaves the caller's content untouched.
    content->meeting = meeting;
    content->kind = int(kind);
    content->at = at;
    content->lastEvent = head.lastEvent;
    content->events = head.events;
    content->head = head.hash;
    content->manifest = manifestBytes(rows);
    return {};
}

QSqlError insertSeal(QSqlDatabase &db, const SealContent &c, const KeyPair &key)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into seals (meeting, kind, at, last_event, events, head,"
                             " manifest, key_id, signature) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(c.meeting);
    q.addBindValue(c.kind);
    q.addBindValue(c.at);
    q.addBindValue(c.lastEvent ? QVariant(*c.lastEvent) : QVariant());
    q.addBindValue(c.events);
    q.addBindValue(c.head);
    q.addBindValue(c.manifest);
    q.addBindValue(key.pub.id);
    // The signature is made from the same content as the columns bound above, so the two must
    // change together.
    q.addBindValue(key.sign(sealMessage(c)));
    if (!q.exec())
        return q.lastError();
    return {};
}

// The limit is exclusive: with meetings 1 to 4, seals on 1 and 3, and before at 4, only 2 is
// returned.
QSqlError unsealedMeetings(QSqlDatabase &db, qint64 before, std::vector<qint64> *meetings)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select id from meetings m where id < ? and not exists"
                             " (select 1 from seals s where s.meeting = m.id) order by id"));
    q.addBindValue(before);
    if (!q.exec())
        return q.lastError();
    meetings->clear();
    while (q.next())
        meetings->push_back(q.value(0).toLongLong());
    return {};
}

}  // namespace tavenra::records
